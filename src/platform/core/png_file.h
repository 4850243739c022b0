#pragma once
// The pictures' PNG header: the size read when a texture is first named (the
// pixels are decoded later, by the renderer). The header must describe a PNG
// the file can hold: a known colour type and bit depth, chunks that lie inside
// the file, and image data enough for the size it claims (deflate packs at most
// 1032 bytes into one), so a small file never claims gigabytes of pixels.
#include <string>

namespace sh {

struct PngHeader {
    int width = 0, height = 0;
};

// The largest side stb_image decodes.
inline constexpr int kMaxPictureSide = 1 << 24;

// Throws DataError "FILE: texture \"NAME\" is missing" or "... cannot be decoded (WHY)".
PngHeader readPngHeader(const std::string& file, const std::string& name);

}  // namespace sh
