// The pictures' PNG load (data/art/NAME.png): the bytes are the file. Either the
// header check refuses it with a DataError, or the renderer's decode either fails
// with a reason or gives the pixels of exactly the size the header claimed, with and
// without mipmaps. No header makes the decode hold more than its data can fill.
#include <stdexcept>

#include "fuzz_support.h"
#include "platform/backend/gles3/gl_textures.h"
#include "platform/core/assets.h"
#include "platform/core/png_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = sh::fuzz::writeScratch("picture.png", data, size);
    sh::PngHeader header;
    try {
        header = sh::readPngHeader(file, "picture");
    } catch (const sh::DataError&) {
        return 0;
    }
    for (const bool mipmaps : {false, true}) {
        const sh::gles3::DecodedPicture pic =
            mipmaps ? sh::gles3::decodePictureWithMipmaps(file) : sh::gles3::decodePicture(file);
        if (!pic.pixels) {
            if (pic.error.empty()) throw std::logic_error("a picture failed to decode without a reason");
            continue;
        }
        if (pic.width != header.width || pic.height != header.height)
            throw std::logic_error("a picture decoded to another size than its header claims");
    }
    return 0;
}
