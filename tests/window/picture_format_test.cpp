// Picture formats besides PNG (the web build registers its SVG pictures so): a texture whose
// PNG is not there comes from a registered format's file, with its size and pixels from that
// format, decoded as a PNG is (premultiplied, bottom row first); a PNG beside it wins, and a
// texture with neither is named as the PNG it would be.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/backend/gles3/gl_textures.h"
#include "platform/core/assets.h"
#include "platform/core/data_file.h"
#include "support/engine_fixture.h"

namespace sh::test {
namespace {

// A test format: "W H" in text, then W*H pixels of RGBA, all pixels `r g b a` of the first line.
struct Flat {
    int w = 0, h = 0, r = 0, g = 0, b = 0, a = 0;
};

Flat readFlat(const std::string& file) {
    std::ifstream in(file);
    Flat f;
    if (!(in >> f.w >> f.h >> f.r >> f.g >> f.b >> f.a)) throw DataError(file + ": not a flat picture");
    return f;
}

void flatSize(Texture& t) {
    const Flat f = readFlat(t.file);
    t.width = f.w;
    t.height = f.h;
}

unsigned char* flatDecode(const std::string& file, int& w, int& h, std::string& error) {
    const Flat f = readFlat(file);
    if (f.a == 0) {
        error = "it is all clear";
        return nullptr;
    }
    auto* px = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(f.w) * f.h * 4));
    for (int i = 0; i < f.w * f.h; ++i) {
        // The top row a little redder, to show the rows' order.
        px[i * 4] = static_cast<unsigned char>(i < f.w ? f.r + 1 : f.r);
        px[i * 4 + 1] = static_cast<unsigned char>(f.g);
        px[i * 4 + 2] = static_cast<unsigned char>(f.b);
        px[i * 4 + 3] = static_cast<unsigned char>(f.a);
    }
    w = f.w;
    h = f.h;
    return px;
}

const bool registered = (registerPictureFormat(PictureFormat{".flat", flatSize, flatDecode}), true);

std::string folder() {
    const std::string dir = tempPath("picture_formats");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/art");
    std::ofstream(dir + "/art/square.flat") << "4 2 201 100 50 128";
    std::ofstream(dir + "/art/clear.flat") << "2 2 0 0 0 0";
    std::ofstream(dir + "/art/broken.flat") << "wide";
    std::filesystem::copy_file(STACKHOUSE_DATA_DIR "/art/coin.png", dir + "/art/coin.png");
    std::ofstream(dir + "/art/coin.flat") << "1 1 0 0 0 255";
    return dir;
}

TEST(PictureFormat, ATextureWithoutAPngComesFromARegisteredFormat) {
    ASSERT_TRUE(registered);
    const std::string dir = folder();
    AssetDb assets(dir);
    Texture* t = assets.texture("square");
    EXPECT_EQ(t->file, dir + "/art/square.flat");
    EXPECT_EQ(t->format, pictureFormatOf(t->file));
    EXPECT_EQ(t->width, 4);
    EXPECT_EQ(t->height, 2);
    EXPECT_EQ(assets.material("square")->texture, t) << "a plain name is a material of its picture";

    const gles3::DecodedPicture pic = gles3::decodePicture(t->file);
    ASSERT_TRUE(pic.pixels) << pic.error;
    ASSERT_EQ(pic.width, 4);
    const unsigned char* bottom = pic.pixels.get();
    const unsigned char* top = pic.pixels.get() + 4 * 4;
    EXPECT_EQ(bottom[0], (201 * 128 + 127) / 255) << "premultiplied";
    EXPECT_EQ(top[0], (202 * 128 + 127) / 255) << "the top row is last";
    EXPECT_EQ(top[3], 128);

    const gles3::DecodedPicture clear = gles3::decodePicture(dir + "/art/clear.flat");
    EXPECT_FALSE(clear.pixels);
    EXPECT_EQ(clear.error, "it is all clear");
}

TEST(PictureFormat, APngWinsAndAMissingPictureIsNamedAsItsPng) {
    const std::string dir = folder();
    AssetDb assets(dir);
    Texture* coin = assets.texture("coin");
    EXPECT_EQ(coin->file, dir + "/art/coin.png");
    EXPECT_EQ(coin->format, nullptr);
    EXPECT_GT(coin->width, 1);

    for (const auto& [name, message] :
         {std::pair<std::string, std::string>{"absent", dir + "/art/absent.png: texture \"absent\" is missing"},
          {"broken", dir + "/art/broken.flat: not a flat picture"}}) {
        SCOPED_TRACE(name);
        try {
            assets.texture(name);
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    EXPECT_THROW(assets.material("absent"), DataError);
}

}  // namespace
}  // namespace sh::test
