// Still layers: a scene that stands still is drawn in its first frame straight
// from the pictures, and from the second on from layers made of them (see the
// GL renderer). Both frames must show the same picture: the layers may round a
// colour by a level or two, never move, drop or blur anything.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "window/window_support.h"

namespace sh::test {
namespace {

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

struct StillCase {
    const char* scene;
    int width, height;  // 16:9, letterboxed and pillarboxed views
};

Picture shootFrame(const StillCase& c, int frame) {
    const std::string scene = c.scene;
    const std::string shot = tempPath("still_" + scene + "_" + std::to_string(frame) + ".png");
    std::filesystem::remove(shot);
    const std::string store = tempPath("still_" + scene + ".db");
    std::filesystem::remove(store);
    const WindowRun run =
        runWindowed({"--scene", scene, "--frames", std::to_string(frame), "--screenshot", shot, "--network", "off",
                     "--settings", store, "--width", std::to_string(c.width), "--height", std::to_string(c.height)});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    return Picture::load(shot);
}

class StillLayers : public ::testing::TestWithParam<StillCase> {};

TEST_P(StillLayers, DrawTheFrameAsThePicturesDo) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display (the test command runs these under xvfb-run)";
    const Picture direct = shootFrame(GetParam(), 1), layered = shootFrame(GetParam(), 4);
    ASSERT_FALSE(direct.empty());
    ASSERT_EQ(direct.width, layered.width);
    ASSERT_EQ(direct.height, layered.height);
    int worst = 0;
    size_t off = 0;
    for (size_t i = 0; i < direct.rgb.size(); ++i) {
        const int d = std::abs(direct.rgb[i] - layered.rgb[i]);
        worst = std::max(worst, d);
        if (d > 3) ++off;
    }
    EXPECT_EQ(off, 0u) << "channels off by more than 3 levels; the worst by " << worst;
}

// Scenes with nothing moving in their first frames.
INSTANTIATE_TEST_SUITE_P(Scenes, StillLayers,
                         ::testing::Values(StillCase{"Privacy", 1280, 720}, StillCase{"Shop-vx", 1280, 720},
                                           StillCase{"Shop-ui", 900, 900}, StillCase{"BuyCoinPack-vx", 1400, 600}),
                         [](const auto& info) {
                             std::string n = info.param.scene;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n + "_" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace sh::test
