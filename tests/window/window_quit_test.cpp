// The windowed game that quits before --frames still leaves its picture: the
// last frame that ran.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "window/window_support.h"

namespace sh::test {
namespace {

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

TEST(WindowQuit, ScreenshotWithoutScreenshotAtIsTheFrameInWhichTheGameQuits) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display (the test command runs these under xvfb-run)";
    const std::string script = tempPath("window-quit.txt"), shot = tempPath("window-quit.png");
    const std::string noAds = tempPath("window-quit-ads.json");
    std::ofstream(script) << "5 down @Btn-Exit\n6 up\n10 down @Btn-ExitYes\n11 up\n";
    // The exit button asks for an ad; one that filled would cover the confirmation (in a window
    // frames run in real time, so whether it loaded in time would depend on the machine).
    std::ofstream(noAds) << R"({"fillRate": 0})";
    std::filesystem::remove(shot);
    const std::string dump = tempPath("window-quit.json");
    const auto run =
        runWindowed({"--scene", "Menu-vx", "--frames", "3000", "--input", script, "--ads", noAds, "--screenshot", shot,
                     "--dump", dump, "--width", "640", "--height", "360", "--settings", tempPath("window-quit.db")});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const auto frames = nlohmann::json::parse(std::ifstream(dump))["frames"];
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_LT(frames[0]["frame"].get<int>(), 100) << "the game quit through its exit button";
    const Picture pic = Picture::load(shot);
    ASSERT_FALSE(pic.empty()) << run.stderrText;
    EXPECT_EQ(pic.width, 640);
    EXPECT_EQ(pic.height, 360);
}

}  // namespace
}  // namespace sh::test
