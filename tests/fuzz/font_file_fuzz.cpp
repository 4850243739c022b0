// The font file check and the atlas bake (fonts/DejaVuSans.ttf): the bytes are the
// font file. Either the check refuses it with a DataError naming the file, or the
// atlas bakes from it and lays a line out; stb_truetype never reads outside the file
// (the sanitizers watch every read).
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/backend/gles3/font_atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = sh::fuzz::writeScratch("font.ttf", data, size);
    try {
        auto atlas = sh::gles3::FontAtlas::bake(file);
        std::vector<sh::gles3::GlyphQuad> quads;
        atlas->layout("Wave AVA \xe2\x82\xac 1.5 caf\xc3\xa9\n\xe2\x98\x85 To", sh::gles3::TextAlign::Center, quads);
    } catch (const sh::DataError&) {}
    return 0;
}
