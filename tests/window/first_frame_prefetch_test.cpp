// The first frame's prefetch: which pictures it makes ready (what the loaded
// scene shows, in the order it draws them), and that whatever it hands over is what the renderer would
// have made itself, whichever thread made it and in whatever order it is asked.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/backend/gles3/first_frame_prefetch.h"
#include "support/engine_fixture.h"

namespace sh::test {
namespace {

std::vector<std::string> names(const std::vector<const Texture*>& pictures) {
    std::vector<std::string> out;
    for (const Texture* t : pictures) out.push_back(t->name);
    return out;
}

TEST(FirstFramePrefetch, PicturesAreWhatTheLoadedSceneShowsEachOnceInTheOrderItDrawsThem) {
    auto e = makeEngine();
    loadFixture(*e, "first_frame_pictures");
    // Back to front (the near wall was made first), then by sortingOrder, then the UI.
    EXPECT_EQ(names(gles3::firstFramePictures(*e)),
              (std::vector<std::string>{"floor", "counter", "wall", "logo", "slider_track", "slider_knob"}))
        << "inactive objects and disabled renderers show nothing";
}

bool samePixels(const gles3::DecodedPicture& a, const gles3::DecodedPicture& b) {
    return a.width == b.width && a.height == b.height && a.pixels && b.pixels &&
           std::memcmp(a.pixels.get(), b.pixels.get(), static_cast<size_t>(a.width) * a.height * 4) == 0;
}

// With room for every picture ahead, and for one only (the thread waits for each to be taken).
class PrefetchRoom : public ::testing::TestWithParam<size_t> {};

TEST_P(PrefetchRoom, HandsOverWhatTheRendererWouldMakeOnceEach) {
    auto e = makeEngine();
    const std::vector<std::string> wanted{"floor", "wall", "counter", "seat", "plate", "grill"};
    std::vector<const Texture*> pictures;
    for (const std::string& n : wanted) pictures.push_back(e->assets().texture(n));
    const Texture* other = e->assets().texture("candy");
    gles3::FirstFramePrefetch prefetch(STACKHOUSE_DATA_DIR "/fonts/DejaVuSans.ttf", pictures, GetParam());
    // Asked from the last: the early ones are ready or being made, the late ones perhaps not
    // started (made by the caller then, without mipmaps).
    for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) {
        SCOPED_TRACE((*it)->name);
        std::optional<gles3::DecodedPicture> got = prefetch.take(**it);
        ASSERT_TRUE(got.has_value());
        const gles3::DecodedPicture own = gles3::decodePicture((*it)->file);
        EXPECT_TRUE(samePixels(*got, own));
        if (got->mipmapped) {
            const size_t level0 = static_cast<size_t>(own.width) * static_cast<size_t>(own.height) * 4;
            const size_t bytes = gles3::mipmapBytes(4, own.width, own.height);
            std::vector<unsigned char> levels(bytes);
            gles3::buildMipmaps(4, own.pixels.get(), own.width, own.height, levels.data());
            EXPECT_EQ(std::memcmp(got->pixels.get() + level0, levels.data(), bytes), 0) << "its mipmaps follow it";
        }
        EXPECT_FALSE(prefetch.take(**it).has_value()) << "handed over once";
    }
    EXPECT_FALSE(prefetch.take(*other).has_value()) << "a picture it was not given is the caller's to decode";
    std::unique_ptr<gles3::FontAtlas> font = prefetch.takeFont();
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->lineHeight(), 0);
    EXPECT_EQ(prefetch.takeFont(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Room, PrefetchRoom, ::testing::Values(gles3::FirstFramePrefetch::kAheadBytes, size_t{1}));

TEST(FirstFramePrefetch, PicturesNeverTakenAreLetGoWithIt) {
    auto e = makeEngine();
    std::vector<const Texture*> pictures{e->assets().texture("floor"), e->assets().texture("wall"),
                                         e->assets().texture("counter")};
    // One picture of room: the thread waits for a take that never comes, and ends with the prefetch.
    auto prefetch =
        std::make_unique<gles3::FirstFramePrefetch>(STACKHOUSE_DATA_DIR "/fonts/DejaVuSans.ttf", pictures, 1);
    ASSERT_TRUE(prefetch->take(*pictures[2]).has_value());
    prefetch.reset();
}

TEST(FirstFramePrefetch, BrokenFilesFailAsTheyWouldWithoutIt) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("prefetch_broken_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not a picture";
    Texture broken;
    broken.name = "broken";
    broken.file = (dir / "broken.png").string();
    gles3::FirstFramePrefetch prefetch((dir / "no_such_font.ttf").string(), {&broken});
    std::optional<gles3::DecodedPicture> got = prefetch.take(broken);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->pixels, nullptr);
    EXPECT_EQ(got->error, gles3::decodePicture(broken.file).error);
    EXPECT_FALSE(got->error.empty());
    try {
        prefetch.takeFont();
        ADD_FAILURE() << "a missing font is a data error";
    } catch (const DataError& err) {
        EXPECT_NE(std::string(err.what()).find("no_such_font.ttf: font is missing"), std::string::npos) << err.what();
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sh::test
