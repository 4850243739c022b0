// The web build ships its art as the vector pictures it is drawn from (art/NAME.svg, a
// fraction of the bytes of the same pictures as PNG) and lets the browser draw them: the page
// (web/pictures.js) has each one parsed while the data loads, and a texture's pixels are drawn
// from it, at the picture's own size, when the renderer first needs them. What the browser
// cannot parse is said when a scene names the picture, as for a PNG that does not decode.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/backend/web/web_text.h"
#include "platform/core/assets.h"
#include "platform/core/data_file.h"
#include "platform/core/png_file.h"

namespace sh::web {

namespace {

// 0 with the size in wh[0], wh[1]; else a malloc'd text saying why the picture cannot be drawn.
// clang-format off
EM_JS(char*, shPictureSize, (const char* file, int* wh), {
    return Module.shPictures.size(UTF8ToString(file), wh);
});
// clang-format on

// Draws the picture into w*h*4 bytes at `pixels`; null, or a malloc'd text saying why not.
// clang-format off
EM_JS(char*, shPictureDraw, (const char* file, unsigned char* pixels, int w, int h), {
    return Module.shPictures.draw(UTF8ToString(file), pixels, w, h);
});
// clang-format on

void readSize(Texture& t) {
    if (!dataFileExists(t.file)) throw DataError(t.file + ": texture \"" + t.name + "\" is missing");
    int wh[2] = {0, 0};
    if (char* why = shPictureSize(t.file.c_str(), wh))
        throw DataError(t.file + ": texture \"" + t.name + "\" cannot be decoded (" + takeText(why) + ")");
    if (wh[0] < 1 || wh[1] < 1 || wh[0] > kMaxPictureSide || wh[1] > kMaxPictureSide)
        throw DataError(t.file + ": texture \"" + t.name + "\" cannot be decoded (its size " + std::to_string(wh[0]) +
                        "x" + std::to_string(wh[1]) + " is outside 1.." + std::to_string(kMaxPictureSide) + ")");
    t.width = wh[0];
    t.height = wh[1];
}

unsigned char* decode(const std::string& file, int& width, int& height, std::string& error) {
    int wh[2] = {0, 0};
    if (char* why = shPictureSize(file.c_str(), wh)) {
        error = takeText(why);
        return nullptr;
    }
    const size_t bytes = static_cast<size_t>(wh[0]) * static_cast<size_t>(wh[1]) * 4;
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels) {
        error = "no memory for " + std::to_string(bytes) + " bytes of pixels";
        return nullptr;
    }
    if (char* why = shPictureDraw(file.c_str(), pixels, wh[0], wh[1])) {
        error = takeText(why);
        std::free(pixels);
        return nullptr;
    }
    width = wh[0];
    height = wh[1];
    return pixels;
}

[[maybe_unused]] const bool registered = (registerPictureFormat(PictureFormat{".svg", readSize, decode}), true);

}  // namespace

}  // namespace sh::web
