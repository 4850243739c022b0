// The windowed game that quits before --frames still leaves its picture: the
// last frame that ran.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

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
    std::ofstream(script) << "5 down @Btn-Exit\n6 up\n10 down @Btn-ExitYes\n11 up\n";
    std::filesystem::remove(shot);
    const auto run = runWindowed({"--scene", "Menu-vx", "--frames", "3000", "--input", script, "--screenshot", shot,
                                  "--width", "640", "--height", "360", "--settings", tempPath("window-quit.db"),
                                  "--network", "off"});  // no ad card over the exit panel
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const Picture pic = Picture::load(shot);
    ASSERT_FALSE(pic.empty()) << run.stderrText;
    EXPECT_EQ(pic.width, 640);
    EXPECT_EQ(pic.height, 360);
}

}  // namespace
}  // namespace sh::test
