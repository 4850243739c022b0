// Outside input through the real binary: a folder given as the input script, a
// binary script, words of thousands of bytes, a float no 32-bit float holds, and the last frame's dump and
// screenshot when the game quits before --frames.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/run_binary.h"

namespace sh {
namespace {

std::string writeTemp(const std::string& name, const std::string& bytes) {
    const std::string path = test::tempPath(name);
    // Binary mode keeps the control bytes and line ends as given, and the temporary stream closes
    // the file before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

bool oneCleanLine(const std::string& err) {
    // Empty text has no newline and fails the first test, so back() is never called on it.
    if (std::count(err.begin(), err.end(), '\n') != 1 || err.back() != '\n') return false;
    // The loop stops before the final newline, the one control character allowed. The cast keeps
    // bytes from 0x80 up from turning negative and being taken for control characters.
    for (size_t i = 0; i + 1 < err.size(); ++i)
        if (static_cast<unsigned char>(err[i]) < 0x20 || err[i] == 0x7f) return false;
    return true;
}

TEST(CommandLineInput, BadInputIsRefusedWithOneReadableLine) {
    const std::string folder = test::tempPath("input-folder");
    std::filesystem::create_directories(folder);
    const std::string binary = writeTemp("binary-script.txt", std::string("1 \x01\x02\x1b[2J\x7f down 0 0\n", 18));
    // Words of thousands of bytes are quoted as short excerpts, the line stays short.
    const std::string longFrame = writeTemp("long-frame.txt", std::string(5000, '7') + "x down 0 0\n");
    const std::string longEvent = writeTemp("long-event.txt", "1 " + std::string(3000, '\x01') + " 0 0\n");
    const std::string longName = writeTemp("long-name.txt", "1 down @" + std::string(5000, 'N') + "\n2 up\n");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> mustSay;
    };
    const std::vector<Case> cases = {
        {{"--input", folder}, {"input-folder: cannot be read (it is a folder)"}},
        {{"--input", binary}, {"binary-script.txt:1:", "unknown event \"\\x01\\x02\\x1b[2J\\x7f\""}},
        {{"--input", longFrame}, {"long-frame.txt:1: \"7777", "...\" is not a frame number"}},
        {{"--input", longEvent}, {"long-event.txt:1: unknown event \"\\x01\\x01", "...\""}},
        {{"--input", longName}, {"long-name.txt:1: @NNNN", "... names no active object in frame 1"}},
        {{"--ads", folder}, {"input-folder: cannot be read (it is a folder)"}},
        {{"--set", "musicvolume=f:1e300"}, {"--set musicvolume", "beyond what a 32-bit float holds"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {
            "--headless", "--scene", "Sample", "--frames", "5", "--settings", test::tempPath("input.db")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = test::runGame(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(oneCleanLine(r.err)) << r.err;
        EXPECT_LT(r.err.size(), 400u) << r.err;
        for (const std::string& part : c.mustSay)
            EXPECT_NE(r.err.find(part), std::string::npos) << r.err << " lacks " << part;
    }
}

// The exit button and its confirmation on the main menu quit the game long before --frames.
TEST(CommandLineInput, DumpWithoutDumpAtKeepsTheFrameInWhichTheGameQuits) {
    const std::string script = writeTemp("quit.txt", "5 down @Btn-Exit\n6 up\n10 down @Btn-ExitYes\n11 up\n");
    const std::string noAds = writeTemp("quit-ads.json", R"({"fillRate": 0})");  // no card over the confirmation
    const std::string dump = test::tempPath("quit-dump.json"), store = test::tempPath("quit.db");
    std::filesystem::remove(dump);
    std::filesystem::remove(store);
    const auto r = test::runGame({"--headless", "--scene", "Menu-vx", "--frames", "3000", "--input", script, "--ads",
                                  noAds, "--settings", store, "--dump", dump});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto doc = nlohmann::json::parse(test::readFile(dump));
    ASSERT_EQ(doc["frames"].size(), 1u) << "the last frame that ran";
    EXPECT_GE(doc["frames"][0]["frame"].get<int>(), 11);
    EXPECT_LT(doc["frames"][0]["frame"].get<int>(), 20);
    EXPECT_EQ(doc["frames"][0]["scene"], "Menu-vx");
}

}  // namespace
}  // namespace sh
