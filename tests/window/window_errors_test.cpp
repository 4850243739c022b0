// What the windowed game says when it cannot do its job: a picture that does
// not decode names its file, and no sound device means one warning and
// silence, not a failure.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/data_folder.h"
#include "support/engine_fixture.h"
#include "window/window_support.h"

namespace sh::test {
namespace {

namespace fs = std::filesystem;

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// A data folder like the build's, linked file by file, with FOLDER/FILE replaced by `bytes`.
std::string dataWithBrokenFile(const std::string& folder, const std::string& file, const std::string& bytes) {
    const fs::path src = STACKHOUSE_DATA_DIR, dst = tempPath("broken_data");
    fs::remove_all(dst);
    fs::create_directories(dst / folder);
    for (const auto& entry : fs::directory_iterator(src))
        if (entry.path().filename() != folder)
            fs::create_directory_symlink(entry.path(), dst / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(src / folder))
        if (entry.path().filename() != file) fs::create_symlink(entry.path(), dst / folder / entry.path().filename());
    std::ofstream(dst / folder / file, std::ios::binary) << bytes;
    return dst.string();
}

std::string dataWithBrokenArt(const std::string& name, const std::string& bytes) {
    return dataWithBrokenFile("art", name + ".png", bytes);
}

TEST(WindowErrors, PictureThatDoesNotDecodeIsAnErrorNamingItsFile) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display";
    // A real PNG header (so the size reads) followed by a body that is not image data.
    std::ifstream real(std::string(STACKHOUSE_DATA_DIR) + "/art/burger_8.png", std::ios::binary);
    std::string head(33, '\0');
    real.read(head.data(), 33);
    const std::string data = dataWithBrokenArt("burger_8", head + std::string(64, 'x'));
    const WindowRun r = runWindowed(
        {"--data", data, "--scene", "Sample", "--frames", "3", "--settings", tempPath("errors_settings.db")});
    EXPECT_EQ(r.exitCode, 2) << r.stderrText;
    EXPECT_NE(r.stderrText.find(data + "/art/burger_8.png"), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find("cannot be decoded"), std::string::npos) << r.stderrText;
}

// The first scene loads while the window comes up: what is wrong with it still ends the run
// with its one-line message and exit 2, and so does a window that cannot start.
TEST(WindowErrors, FirstSceneOrWindowThatFailsEndsTheRunWithItsMessage) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string message;
    };
    const std::string brokenScene = dataWithBrokenFile("scenes", "Sample.json", "{\"objects\": [");
    const std::vector<Case> cases = {
        {"a scene file that is not JSON",
         {"--data", brokenScene, "--scene", "Sample"},
         {},
         brokenScene + "/scenes/Sample.json: not valid JSON"},
        {"a scene the build does not hold",
         {"--scene", "NoSuchScene"},
         {},
         "scene \"NoSuchScene\" is not in the build"},
        {"no display to open a window on",
         {"--scene", "Sample"},
         {"DISPLAY=:9999", "SDL_VIDEODRIVER=x11"},
         "cannot open a window: SDL cannot start its video"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        for (const char* a : {"--frames", "3", "--settings"}) args.push_back(a);
        args.push_back(tempPath("scene_errors_settings.db"));
        const WindowRun r = runWindowed(args, c.env);
        EXPECT_EQ(r.exitCode, 2) << r.stderrText;
        EXPECT_NE(r.stderrText.find("stackhouse: " + c.message), std::string::npos) << r.stderrText;
    }
}

// The font is baked as the window comes up: a font cut short or text in its place crashed
// there inside stb_truetype, a folder threw std::bad_alloc; each now ends the run with its line.
TEST(WindowErrors, FontThatIsNoFontEndsTheRunWithItsMessage) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display";
    const std::string real = builtDataFile("fonts/DejaVuSans.ttf");
    const std::string rel = "fonts/DejaVuSans.ttf";
    struct Case {
        const char* what;
        std::string data, message;
    };
    const std::string cut = dataFolderWith("font_cut", rel, real.substr(0, 1000));
    const std::string half = dataFolderWith("font_half", rel, real.substr(0, real.size() / 2));
    const std::string text = dataFolderWith("font_text", rel, "not a font at all\n");
    const std::string folder = dataFolderWithout("font_folder", rel);
    fs::create_directories(folder + "/" + rel);
    const Case cases[] = {
        {"cut to 1000 bytes", cut, cut + "/" + rel + ": not a readable TrueType font ("},
        {"cut in half", half, half + "/" + rel + ": not a readable TrueType font ("},
        {"text", text, text + "/" + rel + ": not a readable TrueType font (no TrueType header)"},
        {"a folder", folder, folder + "/" + rel + ": cannot be read (it is a folder)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowRun r = runWindowed({"--data", c.data, "--scene", "Sample", "--frames", "3", "--settings",
                                         tempPath("font_errors_settings.db")});
        EXPECT_EQ(r.exitCode, 2) << r.stderrText;
        EXPECT_NE(r.stderrText.find("stackhouse: " + c.message), std::string::npos) << r.stderrText;
    }
}

TEST(WindowErrors, NoSoundDeviceFallsBackQuietlyWithOneWarning) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display";
    // A driver SDL does not know: no device opens, as on a machine without sound.
    // 60 frames outlast the ad service's load delay on any machine, so its load lines always come.
    const WindowRun r =
        runWindowed({"--scene", "Sample", "--frames", "60", "--settings", tempPath("nosound_settings.db")},
                    {"SDL_AUDIODRIVER=no-such-driver"});
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    // Info lines (the ad service loading, on a machine slow enough to reach it) may come too:
    // what counts is the one warning and no error.
    std::vector<std::string> warnings, errors;
    std::istringstream lines(r.stderrText);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("warning: ", 0) == 0) warnings.push_back(line);
        if (line.rfind("error: ", 0) == 0) errors.push_back(line);
    }
    EXPECT_EQ(warnings,
              std::vector<std::string>{"warning: no sound device could be opened; sound plays to SDL's dummy output"})
        << r.stderrText;
    EXPECT_TRUE(errors.empty()) << r.stderrText;
}

}  // namespace
}  // namespace sh::test
