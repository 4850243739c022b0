/*
 * Reads the size of a PNG picture without unpacking a pixel, and refuses a file whose header and
 * chunks do not fit together. readPngHeader opens the file and hands it to readChunks, which walks
 * the chunks up to IEND, has readIhdr judge the header and adds up the image data on the way. A
 * failure inside is thrown as a bare reason, which readPngHeader turns into the DataError naming
 * the file and the texture.
 */
#include "platform/core/png_file.h"

#include <cstdint>
#include <cstring>

#include "platform/core/assets.h"
#include "platform/core/data_file.h"

namespace sh {

namespace {

constexpr uint64_t kDeflateMostRatio = 1032;

// PNG numbers have their highest byte first: 00 00 01 2C is 300. Each byte is widened before its
// shift, since a first byte of 0x80 or more would overflow a signed int.
uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// What is wrong with the picture, in the words the renderer's decode errors use.
struct Unreadable {
    std::string why;
};
[[noreturn]] void bad(const std::string&, const std::string& why) { throw Unreadable{why}; }

// Samples a pixel for the colour type, 0 when the type and depth go together in no PNG.
int samplesPerPixel(int colourType, int depth) {
    const bool d8or16 = depth == 8 || depth == 16;
    switch (colourType) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || d8or16 ? 1 : 0;      // grey
        case 2: return d8or16 ? 3 : 0;                                                // RGB
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8 ? 1 : 0;  // palette
        case 4: return d8or16 ? 2 : 0;                                                // grey + alpha
        case 6: return d8or16 ? 4 : 0;                                                // RGBA
        default: return 0;
    }
}

// IHDR's 13 bytes: the size, checked against the kinds of PNG there are.
PngHeader readIhdr(const std::string& file, const unsigned char* h, uint64_t& rawBytes) {
    // The side limit also bounds the sum below: 2^24 pixels of 4 samples at 16 bits make 2^27
    // bytes a row and about 2^51 in all, well inside 64 bits. Rows round up to whole bytes: grey,
    // depth 1, 10 wide and 2 high needs (10 + 7) / 8 = 2 bytes a row plus 2 filter bytes, 6 in
    // all.
    const uint32_t w = be32(h), ht = be32(h + 4);
    const int depth = h[8], colourType = h[9];
    if (w == 0 || ht == 0 || w > uint32_t(kMaxPictureSide) || ht > uint32_t(kMaxPictureSide))
        bad(file, "a PNG header size of " + std::to_string(w) + " x " + std::to_string(ht) +
                      " pixels (each side must be 1 to " + std::to_string(kMaxPictureSide) + ")");
    const int samples = samplesPerPixel(colourType, depth);
    if (!samples || h[10] != 0 || h[11] != 0 || h[12] > 1)
        bad(file,
            "colour type " + std::to_string(colourType) + ", bit depth " + std::to_string(depth) + " is no PNG's");
    // Each row is a filter byte and the row's samples.
    rawBytes = (uint64_t(w) * uint64_t(samples) * uint64_t(depth) + 7) / 8 * ht + ht;
    return PngHeader{static_cast<int>(w), static_cast<int>(ht)};
}

// A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence the 12 bytes added
// to each length. The CRC is skipped, not compared.
PngHeader readChunks(const std::string& file, std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) bad(file, "cannot be read");
    const long size = std::ftell(f);
    std::rewind(f);
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[8];
    if (size < 8 || std::fread(head, 1, 8, f) != 8 || std::memcmp(head, sig, 8) != 0) bad(file, "not a PNG file");
    PngHeader header;
    uint64_t rawBytes = 0, imageData = 0;
    bool first = true;
    for (long pos = 8;; first = false) {
        unsigned char ch[8];
        if (pos + 12 > size || std::fseek(f, pos, SEEK_SET) != 0 || std::fread(ch, 1, 8, f) != 8)
            bad(file, "it ends before its IEND chunk");
        const uint32_t bytes = be32(ch);
        const std::string type(reinterpret_cast<const char*>(ch + 4), 4);
        const long left = size - pos - 12;  // after the chunk's length, type and CRC
        // Checked before pos moves on, so a huge claimed length can neither overflow the position
        // nor lead past the end.
        if (bytes > static_cast<uint64_t>(left))
            bad(file, "its \"" + textExcerpt(type) + "\" chunk claims " + std::to_string(bytes) + " bytes, but only " +
                          std::to_string(left) + " follow in the file");
        // One comparison refuses both a first chunk of another type and a second IHDR.
        if (first != (type == "IHDR")) bad(file, "IHDR must come first, once");
        if (type == "IHDR") {
            unsigned char h[13];
            if (bytes != 13 || std::fread(h, 1, 13, f) != 13) bad(file, "its IHDR chunk is not 13 bytes");
            header = readIhdr(file, h, rawBytes);
        } else if (type == "IDAT") {
            // The data may be split over several IDAT chunks, so the total is what counts.
            imageData += bytes;
        } else if (type == "IEND") {
            break;
        }
        pos += 12 + static_cast<long>(bytes);
    }
    // zlib's two header bytes and its checksum come on top of what deflate packs.
    if (imageData == 0 || rawBytes > imageData * kDeflateMostRatio + kDeflateMostRatio)
        bad(file, "its header claims " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                      " pixels, more than its " + std::to_string(imageData) + " bytes of image data can hold");
    return header;
}

}  // namespace

PngHeader readPngHeader(const std::string& file, const std::string& name) {
    FilePtr in = openDataFile(file);
    if (!in) throw DataError(file + ": texture \"" + name + "\" is missing");
    try {
        return readChunks(file, in.get());
    } catch (const Unreadable& e) {
        throw DataError(file + ": texture \"" + name + "\" cannot be decoded (" + e.why + ")");
    }
}

}  // namespace sh
