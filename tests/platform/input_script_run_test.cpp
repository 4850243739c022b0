// Input scripts through the real binary: a good script runs to the end, a
// malformed one is refused with its line number and exit status 2.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/engine_fixture.h"

namespace sh {
namespace {

struct RunResult {
    // No real exit status is negative, so -1 cannot be mistaken for one.
    int status = -1;
    std::string err;
};

// Both temporary files take their names from `name`, so runs that must not overwrite each other
// need different names.
RunResult runGame(const std::string& name, const std::string& scriptText, int frames = 8) {
    const std::string script = test::tempPath(name + ".txt"), err = test::tempPath(name + ".err");
    // The unnamed stream is closed at the end of this statement, so the whole script is on disk
    // before the game starts.
    std::ofstream(script) << scriptText;
    const std::string cmd = std::string("'") + STACKHOUSE_BINARY + "' --headless --frames " + std::to_string(frames) +
                            " --scene Sample --input '" + script + "' 2> '" + err + "'";
    const int raw = std::system(cmd.c_str());
    RunResult r;
    // std::system gives a wait status, not the exit code itself; a run ended by a signal becomes
    // -1 and so matches neither 0 nor 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::stringstream ss;
    ss << std::ifstream(err).rdbuf();
    r.err = ss.str();
    return r;
}

TEST(PlatformInputScriptRun, GoodScriptRunsToTheEnd) {
    const RunResult r = runGame("good",
                                "1 down 0 0\n2 move 1.5 -2\n3 move @Main Camera\n4 up\n5 down 10px 20px\n6 up\n"
                                "7 key down Escape\n7 key up Escape\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(PlatformInputScriptRun, MalformedScriptStopsWithItsLine) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;  // after "FILE:"
    };
    const Case cases[] = {
        {"unknown_word", "1 down 0 0\n2 move 1 1\n\n# lift\n3 lift\n", ":5: unknown event \"lift\""},
        {"frame_back", "4 down 0 0\n3 up\n", ":2: frame 3 comes before"},
        {"second_down", "1 down 0 0\n2 down 1 1\n", ":2: a second down"},
        {"nothing_named", "1 down 0 0\n2 move @Nobody\n", ":2: @Nobody names no active object in frame 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = runGame(c.name, c.text);
        EXPECT_EQ(r.status, 2);
        const std::string where = test::tempPath(std::string(c.name) + ".txt") + c.expected;
        EXPECT_NE(r.err.find(where), std::string::npos) << r.err;
        // Exactly one newline means the refusal is the only thing on stderr.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    }
}

}  // namespace
}  // namespace sh
