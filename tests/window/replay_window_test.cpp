// A bot session of 3,000 frames played in a real window, on the window's own frame
// clock, recorded with --record and played back headless: the same log and the same
// dumps, frame for frame.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "support/run_binary.h"
#include "window/window_support.h"

namespace sh::test {
namespace {

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

TEST(WindowReplay, BotSessionInAWindowReplaysHeadlessToTheSameLogAndDumps) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display (the test command runs these under xvfb-run)";
    const std::string rec = tempPath("window-replay.txt"), store = tempPath("window-replay.db");
    const std::string dumpAt = "1,1000,2000,3000";
    std::filesystem::remove(store);
    // A sound device that opens (SDL's dummy one): without it the window's log opens with a
    // warning about the machine, which is no part of the session.
    const auto run = runWindowed({"--scene", "Game-vx", "--seed", "5", "--frames", "3000", "--bot", "--settings", store,
                                  "--set", "guideDone=i:1", "--record", rec, "--log", tempPath("window-replay-a.log"),
                                  "--dump", tempPath("window-replay-a.json"), "--dump-at", dumpAt},
                                 {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const std::string script = readFile(rec), log = readFile(tempPath("window-replay-a.log"));
    ASSERT_NE(script.find("\"window\": true, \"bot\": true"), std::string::npos) << script.substr(0, 300);
    // The window's clock is real: its frames are of many lengths, and every one is kept; and
    // the window's own events are there (the pointer, the focus; on a display that other
    // tests' windows share, a focus lost to one of them pauses the game, and the bot rests).
    std::set<std::string> steps;
    int events = 0;
    std::istringstream lines(script);
    for (std::string l; std::getline(lines, l);) {
        if (auto at = l.find(" time "); at != std::string::npos)
            steps.insert(l.substr(at));
        else if (l[0] != '#')
            ++events;
    }
    EXPECT_GT(steps.size(), 1u);
    EXPECT_GT(events, 0);

    const auto played =
        runGame({"--headless", "--frames", "3000", "--input", rec, "--log", tempPath("window-replay-b.log"), "--dump",
                 tempPath("window-replay-b.json"), "--dump-at", dumpAt});
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(readFile(tempPath("window-replay-b.log")), log);
    EXPECT_EQ(readFile(tempPath("window-replay-b.json")), readFile(tempPath("window-replay-a.json")));
}

}  // namespace
}  // namespace sh::test
