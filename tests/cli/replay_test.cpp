// Replays through the real binary: a session recorded with --record plays back with
// --input alone to the same log and the same dumps, from the settings its header
// names and without touching the player's store; a recorded replay records the same
// lines again; bad headers and an unwritable --record stop with one line and exit 2.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "support/run_binary.h"

namespace sh {
namespace {

namespace fs = std::filesystem;

// Drops the first line, so two recordings are compared by their event lines and not by their
// headers. If the text has no newline, find gives npos, npos + 1 wraps to 0 and the whole text
// comes back.
std::string body(const std::string& script) { return script.substr(script.find('\n') + 1); }

// The player's own store lives under XDG_DATA_HOME: a test folder for the runs of one test.
struct PlayerFolder {
    std::string dir = test::tempPath("replay-home");
    // Empty means the variable was not set at all, which the destructor must tell apart from a
    // variable set to an empty text.
    std::optional<std::string> old;
    // The folder is emptied first because the test ends by checking that nothing was stored in it,
    // and leftovers of an earlier run would fail that. The old value is copied into a string
    // before setenv, since the pointer from getenv may not stay valid after it.
    PlayerFolder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (const char* x = std::getenv("XDG_DATA_HOME")) old = x;
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
    // Puts the environment back as it was, because later tests in the same process would otherwise
    // inherit this folder. The folder itself stays on disk until the next PlayerFolder clears it.
    ~PlayerFolder() {
        if (old)
            setenv("XDG_DATA_HOME", old->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
};

TEST(Replay, RecordedBotSessionPlaysBackToTheSameLogAndDumps) {
    PlayerFolder home;
    const std::string rec = test::tempPath("replay-rec.txt"), store = test::tempPath("replay-rec.db");
    // A store left by an earlier run would add its own settings to the recording, so the run
    // starts without one.
    fs::remove(store);
    // Shared by the recording and the replays, since dumps can match only when taken at the same
    // frames. The last one, 1500, is also the last frame of the run.
    const std::string dumpAt = "1,700,1500";
    const auto recorded = test::runGame({"--headless", "--scene",
                                         "Game-vx",    "--seed",
                                         "3",          "--frames",
                                         "1500",       "--bot",
                                         "--settings", store,
                                         "--set",      "guideDone=i:1",
                                         "--set",      "musicvolume=f:0.3",
                                         "--set",      "gameMode=s:FREE",
                                         "--record",   rec,
                                         "--log",      test::tempPath("replay-a.log"),
                                         "--dump",     test::tempPath("replay-a.json"),
                                         "--dump-at",  dumpAt});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::string script = test::readFile(rec);
    // rfind with position 0 can match only at the start, so a result of 0 means "starts with". The
    // expected text stops after the scene, which leaves the rest of the header free.
    ASSERT_EQ(
        script.rfind("# stackhouse replay {\"version\": \"stackhouse 0.1.0\", \"seed\": 3, \"scene\": \"Game-vx\"", 0),
        0u)
        << script.substr(0, 300);
    // The value must be written as the short 0.3. The same float widened to a double would print
    // as 0.30000001192092896.
    EXPECT_NE(script.find("\"musicvolume\": {\"type\": \"float\", \"value\": 0.3}"), std::string::npos);
    // The leading newline ties the match to frame 1; without it the line of frame 11 or 21 would
    // do as well. 20000us is a step of 0.02 s.
    EXPECT_NE(script.find("\n1 time 20000us\n"), std::string::npos);
    EXPECT_NE(script.find(" touch down "), std::string::npos) << "the bot's finger is recorded";
    const std::string log = test::readFile(test::tempPath("replay-a.log"));
    // Guards the comparisons below: two runs in which nothing happened would also give equal logs.
    ASSERT_NE(log.find("Order is correct."), std::string::npos) << "the bot served someone";

    // No --seed, --scene or --settings: the header gives them; another --fixed-dt changes
    // nothing, the recorded frame clock holds.
    struct Replay {
        const char* name;
        std::vector<std::string> extra;
    };
    // With a step of 0.05 s the 1500 frames would last 75 s of game time instead of the recorded
    // 30 s, so the log would differ if the option won over the recording.
    const Replay replays[] = {{"plain", {}}, {"fixed-dt", {"--fixed-dt", "0.05"}}};
    for (const Replay& r : replays) {
        SCOPED_TRACE(r.name);
        // The name goes into the path so that the two passes write separate logs, dumps and
        // recordings.
        const std::string b = test::tempPath(std::string("replay-b-") + r.name);
        std::vector<std::string> args = {"--headless", "--frames", "1500",    "--input",   rec,
                                         "--log",      b + ".log", "--dump",  b + ".json", "--dump-at",
                                         dumpAt,       "--record", b + ".txt"};
        args.insert(args.end(), r.extra.begin(), r.extra.end());
        const auto played = test::runGame(args);
        ASSERT_EQ(played.status, 0) << played.err;
        EXPECT_EQ(test::readFile(b + ".log"), log);
        EXPECT_EQ(test::readFile(b + ".json"), test::readFile(test::tempPath("replay-a.json")));
        // Recording the replay gives the same lines again: every event it took was the recording's.
        EXPECT_EQ(body(test::readFile(b + ".txt")), body(script));
    }
    // The recording run was given its own store by --settings, so this folder has to be empty
    // after that run and both replays.
    EXPECT_TRUE(fs::is_empty(home.dir)) << "a replay without --settings stores nothing";

    // What the command line says instead of the header is used, with a warning.
    const auto other = test::runGame({"--headless", "--frames", "5", "--input", rec, "--seed", "4"});
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_NE(other.err.find("warning: " + rec + ": recorded with --seed 3, played with 4: the replay may not match"),
              std::string::npos)
        << other.err;
}

// Each header in the table has one fault, and the message must name it. After the table come a
// valid header with a faulty event line and a recording path that cannot be opened.
TEST(Replay, BadHeadersAndAnUnwritableRecordingStopWithOneLine) {
    const std::string good =
        R"({"version": "stackhouse 0.1.0", "seed": 3, "scene": "Sample", "screen": [1280, 720], "network": true, "settings": {}})";
    struct Case {
        std::string header;
        const char* what;
    };
    // The faults are a missing field, wrong types or shapes, values that do not fit their declared
    // type, broken JSON and an unknown scene. For example 1e300 is a valid JSON number, but the
    // largest 32-bit float is about 3.4e38.
    const std::vector<Case> cases = {
        {R"({"version": "stackhouse 0.1.0", "scene": "Sample", "screen": [1280, 720], "network": true, "settings": {}})",
         "\"seed\" is missing"},
        {R"({"version": "stackhouse 0.1.0", "seed": -1, "scene": "Sample", "screen": [1280, 720], "network": true, "settings": {}})",
         "\"seed\" must be a whole number"},
        {R"({"version": "stackhouse 0.1.0", "seed": 1, "scene": "Sample", "screen": [1280], "network": true, "settings": {}})",
         "\"screen\" must be [W, H]"},
        {R"({"version": "stackhouse 0.1.0", "seed": 1, "scene": "Sample", "screen": [1280, 720], "network": "yes", "settings": {}})",
         "\"network\" must be true or false"},
        {R"({"version": "stackhouse 0.1.0", "seed": 1, "scene": "Sample", "screen": [1280, 720], "network": true, "settings": {"coin": {"type": "int", "value": 1.5}}})",
         "setting \"coin\" must be a whole number"},
        {R"({"version": "stackhouse 0.1.0", "seed": 1, "scene": "Sample", "screen": [1280, 720], "network": true, "settings": {"coin": {"type": "bool", "value": true}}})",
         "the type must be int, float or string"},
        {R"({"version": "stackhouse 0.1.0", "seed": 1, "scene": "Sample", "screen": [1280, 720], "network": true, "settings": {"v": {"type": "float", "value": 1e300}}})",
         "beyond what a 32-bit float holds"},
        {"{\"seed\": 1", "not readable JSON"},
        {R"({"version": "stackhouse 0.1.0", "seed": 1, "scene": "Nowhere", "screen": [1280, 720], "network": true, "settings": {}})",
         "\"scene\" names no scene of this build: \"Nowhere\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const std::string file = test::tempPath("bad-replay.txt");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the binary opens the file.
        std::ofstream(file) << "# stackhouse replay " << c.header << "\n1 time 20000us\n";
        const auto r = test::runGame({"--headless", "--frames", "5", "--input", file});
        EXPECT_EQ(r.status, 2) << r.err;
        // One newline in the whole error output means that no second message or usage text follows
        // the first.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("bad-replay.txt:1: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.what), std::string::npos) << r.err;
    }
    const std::string file = test::tempPath("good-replay.txt");
    std::ofstream(file) << "# stackhouse replay " << good << "\n1 time 20000us\n3 touch down screen 1.5\n";
    const auto bad = test::runGame({"--headless", "--frames", "5", "--input", file});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("good-replay.txt:3: \"screen\" needs X Y"), std::string::npos) << bad.err;

    const std::string folder = test::tempPath("record-folder");
    // A folder stands where the recording should go, so opening it for writing fails whatever
    // rights the user has.
    fs::create_directories(folder);
    const auto r = test::runGame({"--headless", "--scene", "Sample", "--frames", "5", "--record", folder});
    EXPECT_EQ(r.status, 2);
    // Compared whole, so anything else printed to the error output fails the test too.
    EXPECT_EQ(r.err, "stackhouse: --record: cannot write " + folder + "\n");
}

}  // namespace
}  // namespace sh
