// The command line contract, through the real binary.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/settings/sqlite_settings_store.h"
#include "support/engine_fixture.h"
#include "support/run_binary.h"

namespace sh {
namespace {

// Drives the real game binary through test::runGame and judges it by its exit status, its output
// streams and the log, dump and settings files it leaves. Runs share nothing but what is on disk,
// so most tests first delete the database they name and then start the game on it, sometimes
// twice, to see what the first run stored. Runs that name no settings file fall back on the
// player's store, which PlayersStore redirects into a test folder for as long as it lives. Later
// runs depend on what earlier ones wrote, so the order of calls inside a test matters.
TEST(CommandLine, BadArgumentsExitTwoWithOneLine) {
    // Some rows are wrong only in combination: with --frames 10, a --dump-at of 11 lies past the
    // last frame, and 0 lies before the first because frames count from 1. Likewise --bot-pace
    // casual is a good value, refused here for want of --bot.
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "0", "--headless"},
        {"--headless"},
        {"--headless", "--frames", "10", "--dump-at", "11", "--dump", "x.json"},
        {"--headless", "--frames", "10", "--dump-at", "0", "--dump", "x.json"},
        {"--headless", "--frames", "10", "--screenshot", "x.png"},
        {"--frames", "10", "--screenshot", "x.png", "--screenshot-at", "11"},
        {"--bogus"},
        {"--set", "coin"},
        {"--set", "coin=q:1"},
        {"--set", "coin=i:twelve"},
        {"--network", "maybe"},
        {"--width", "800"},
        {"--fixed-dt", "-1", "--headless", "--frames", "2"},
        {"--headless", "--frames", "2", "--scene", "../../etc/passwd"},
        {"--headless", "--frames", "2", "--bot", "--bot-pace", "sloth"},
        {"--headless", "--frames", "2", "--bot-pace", "casual"},
        {"--headless", "--frames", "2", "--bot", "--bot-pace"},
    };
    for (const auto& args : cases) {
        const auto r = test::runGame(args);
        EXPECT_EQ(r.status, 2) << args[0] << " ... " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test. Together with the single newline it pins the whole message to one
        // prefixed line.
        EXPECT_EQ(r.err.rfind("stackhouse: ", 0), 0u) << r.err;
    }
}

TEST(CommandLine, HelpAndVersion) {
    EXPECT_EQ(test::runGame({"--help"}).status, 0);
    // The help text must arrive on standard output, not on the error stream that refusals use.
    EXPECT_NE(test::runGame({"--help"}).out.find("--print-settings"), std::string::npos);
    EXPECT_NE(test::runGame({"--help"}).out.find("--bot"), std::string::npos);
    EXPECT_NE(test::runGame({"--help"}).out.find("--bot-pace novice|casual|expert"), std::string::npos);
    EXPECT_EQ(test::runGame({"--version"}).out.rfind("stackhouse ", 0), 0u);
}

TEST(CommandLine, SetThenPrintSettingsAcrossTwoRuns) {
    const std::string store = test::tempPath("cli_settings.db");
    // A database left at this path could already hold the expected values and hide a --set that
    // stored nothing.
    std::remove(store.c_str());
    auto r = test::runGame({"--settings", store, "--set", "coin=i:250", "--set", "musicvolume=f:0.5", "--set",
                            "gameMode=s:CAREER", "--print-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    // No --set this time, so whatever is printed can only have come from the file the first run
    // wrote.
    r = test::runGame({"--settings", store, "--print-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["coin"]["type"], "int");
    EXPECT_EQ(doc["coin"]["value"], 250);
    EXPECT_EQ(doc["musicvolume"]["type"], "float");
    // 0.5 has an exact binary form, so it compares equal after a trip through a 32-bit float. A
    // value such as 0.1 would come back slightly different and fail here.
    EXPECT_EQ(doc["musicvolume"]["value"], 0.5);
    EXPECT_EQ(doc["gameMode"]["type"], "string");
    EXPECT_EQ(doc["gameMode"]["value"], "CAREER");
}

// Text that is not UTF-8 never enters the store by --set (it would make every later
// --print-settings abort), and text already stored that way prints escaped.
TEST(CommandLine, SetRefusesTextThatIsNotUtf8AndPrintSettingsEscapesIt) {
    const std::string store = test::tempPath("cli_utf8.db");
    std::remove(store.c_str());
    // Gives the store one known key, so the checks after the refusals can tell an untouched store
    // from a damaged or emptied one.
    ASSERT_EQ(test::runGame({"--settings", store, "--set", "coin=i:250", "--print-settings"}).status, 0);
    const std::vector<std::string> refused = {
        "co\xffin=i:1",  // a byte no UTF-8 text holds, in the key
        "gameMode=s:CAR\xc3"
        "EER",                      // a sequence cut short
        "name=s:\xc0\xaf",          // an overlong "/"
        "name=s:\xed\xa0\x80",      // a UTF-16 surrogate
        "name=s:\xf4\x90\x80\x80",  // beyond U+10FFFF
        "name=s:ok\xe2\x82",        // cut short at the end
    };
    // All the refused texts go to the same store, so a write that slipped through in any round
    // shows up in the key count below.
    for (const std::string& set : refused) {
        const auto r = test::runGame({"--settings", store, "--set", set, "--print-settings"});
        EXPECT_EQ(r.status, 2) << set;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("not UTF-8"), std::string::npos) << r.err;
        // The loop variable is unsigned on purpose: where plain char is signed, a raw byte such as
        // 0xff would be negative and pass the comparison.
        for (unsigned char c : r.err) EXPECT_LT(c, 0x80) << "the message quotes the bytes escaped: " << r.err;
    }
    // Covers a two-byte and a four-byte sequence, both well formed, to show that the check refuses
    // broken text and not everything beyond ASCII.
    auto r = test::runGame({"--settings", store, "--set", "name=s:Zo\xc3\xab \xf0\x9f\x8d\x94", "--print-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["name"]["value"], "Zo\xc3\xab \xf0\x9f\x8d\x94") << "UTF-8 text is taken as it is";
    EXPECT_EQ(doc["coin"]["value"], 250) << "a refused --set wrote nothing";
    // Just coin and name: neither a gameMode entry nor a second, mangled coin key got in.
    EXPECT_EQ(doc.size(), 2u) << r.out;

    {
        // Written by another program (or an older game) straight into the file.
        SqliteSettingsStore s(store);
        // The literal is split because a hex escape takes every hex digit that follows, and the E
        // of "EER" is one. The inner scope ends the store object before the next run opens the
        // file.
        s.setString("gameMode",
                    "CAR\xff"
                    "EER");
        s.setString("k\xfe\x01y", "caf\xe9\n");
    }
    r = test::runGame({"--settings", store, "--print-settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["gameMode"]["type"], "string");
    EXPECT_EQ(doc["gameMode"]["value"], "CAR\\xffEER");
    // Only the invalid byte is escaped. The key's four bytes k, 0xfe, 0x01, y come back as seven
    // characters: k, then backslash, x, f, e, then 0x01 and y, since 0x01 is valid UTF-8 and JSON
    // can carry it.
    EXPECT_EQ(doc["k\\xfe\x01y"]["value"], "caf\\xe9\n");
    EXPECT_EQ(doc["coin"]["value"], 250);
    EXPECT_EQ(doc["name"]["value"], "Zo\xc3\xab \xf0\x9f\x8d\x94");
}

TEST(CommandLine, TwoHeadlessRunsGiveTheSameLogAndDump) {
    // The sample scene, and the game scene with customers, a scripted order and the ad service.
    const std::vector<std::vector<std::string>> runs = {
        {"--frames", "400", "--seed", "7", "--scene", "Sample", "--dump-at", "1,200,400"},
        {"--frames", "1500", "--seed", "5", "--scene", "Game-vx", "--dump-at", "500,1500", "--input",
         test::fixturePath("scripts/plain_burger_seed11.txt")},
        {"--frames", "3000", "--seed", "9", "--scene", "Menu-vx", "--dump-at", "1,3000", "--bot"},
    };
    // The rows are read by position below: args[1] is the frame count and args[5] the scene, so a
    // new row must begin with --frames, --seed and --scene in that order.
    for (const auto& args : runs) {
        std::string logs[2], dumps[2];
        for (int i = 0; i < 2; ++i) {
            // The scene and the round number go into the name, so no two runs share a database,
            // log or dump, and the second cannot start from what the first one stored.
            const std::string base = test::tempPath("det" + args[5] + std::to_string(i));
            std::remove((base + ".db").c_str());
            std::vector<std::string> all = {"--headless",  "--settings", base + ".db",  "--log",
                                            base + ".log", "--dump",     base + ".json"};
            all.insert(all.end(), args.begin(), args.end());
            const auto r = test::runGame(all);
            ASSERT_EQ(r.status, 0) << r.err;
            logs[i] = test::readFile(base + ".log");
            dumps[i] = test::readFile(base + ".json");
        }
        EXPECT_EQ(logs[0], logs[1]) << args[5];
        EXPECT_EQ(dumps[0], dumps[1]) << args[5];
        const auto doc = nlohmann::json::parse(dumps[0]);
        // Each --dump-at list ends at its row's frame count (400, 1500, 3000), so the last dumped
        // frame also proves that the run went its full length.
        EXPECT_EQ(doc["frames"].back()["frame"], std::stoi(args[1]));
        EXPECT_EQ(doc["frames"][0]["scene"], args[5]);
        // Two empty logs would be equal as well, which would make the comparison above worthless.
        EXPECT_FALSE(logs[0].empty());
    }
}

TEST(CommandLine, BotPlaysFreePlayFromTheMenuHeadless) {
    const std::string base = test::tempPath("botdemo");
    std::remove((base + ".db").c_str());
    const auto r = test::runGame({"--headless", "--scene", "Menu-vx", "--bot", "--frames", "3000", "--seed", "4",
                                  "--settings", base + ".db", "--log", base + ".log", "--dump", base + ".json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string log = test::readFile(base + ".log");
    int paid = 0;
    // Counts the log's payments by searching again from one character past each hit until nothing
    // more is found.
    for (size_t at = log.find("FinalMoney: "); at != std::string::npos; at = log.find("FinalMoney: ", at + 1)) ++paid;
    EXPECT_GE(paid, 3) << log;
    EXPECT_EQ(log.find("Order is not correct."), std::string::npos);
    const auto doc = nlohmann::json::parse(test::readFile(base + ".json"));
    // Without --dump-at the dump holds just the last frame, so this shows that the bot had left
    // Menu-vx, where the run started, and was in the game scene at the end.
    EXPECT_EQ(doc["frames"][0]["scene"], "Game-vx");
    EXPECT_EQ(doc["frames"][0]["shared"]["MainGameController.gameMode"], "FREEPLAY");
}

// The player's own store, in a folder of the test's: XDG_DATA_HOME points the game there.
class PlayersStore {
public:
    PlayersStore() : folder_(test::tempPath("players-home")) {
        std::filesystem::remove_all(folder_);
        // The old value is copied before setenv runs, because the pointer from getenv may not
        // outlive a change to the variable.
        if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
        ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    }
    // Puts the variable back as it was, so later tests in this process do not inherit the folder.
    // One that was not set is removed again, not left empty.
    ~PlayersStore() {
        if (saved_)
            ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    // Every stored key, as --print-settings lists them.
    nlohmann::json read() const {
        // No --settings here: the game has to find the store through XDG_DATA_HOME, as it would
        // for a player.
        const auto r = test::runGame({"--print-settings"});
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out);
    }

private:
    std::string folder_;
    // Empty means the variable was not set at all, which differs from being set to an empty
    // string.
    std::optional<std::string> saved_;
};

// A demo never changes what a person has stored: the bot plays on a copy in memory of the
// player's store, unless --settings names a store file (the career tests pass one).
TEST(CommandLine, TheBotPlaysOnACopyOfThePlayersStoreUnlessASettingsFileIsNamed) {
    // Must exist before the first run below, or those runs would use the real store of whoever
    // runs the tests.
    PlayersStore home;
    ASSERT_EQ(test::runGame({"--set", "coin=i:40", "--set", "PlayerMoney=i:40", "--print-settings"}).status, 0);
    const nlohmann::json before = home.read();
    ASSERT_EQ(before["coin"]["value"], 40);
    // guideDone is a key that play stores, as the named file shows at the end. Its absence now
    // means the comparisons below would notice the bot's writes.
    ASSERT_FALSE(before.contains("guideDone"));
    const std::vector<std::string> career = {"--scene", "Game-vx",
                                             "--set",   "gameMode=s:CAREER",
                                             "--set",   "careerLevelID=i:1",
                                             "--set",   "careerPrize=i:50",
                                             "--set",   "careerGoalBallance=i:100",
                                             "--set",   "careerAvailableTime=i:120",
                                             "--set",   "availableProducts=i:1",
                                             "--set",   "careerProduct_0=i:1",
                                             "--set",   "canUseCandy=i:0"};
    const std::string named = test::tempPath("named-store.db");
    std::remove(named.c_str());
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* paid;  // a log line the run must show
    };
    std::vector<Case> cases = {
        {"the demo from the menu serves an order", {"--scene", "Menu-vx"}, "Order is correct."},
        {"a career level played to its win", career, "Wow, You beat the level! :)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = test::tempPath("bot-copy.log");
        std::vector<std::string> args = {"--headless", "--bot", "--frames", "6000", "--seed", "4", "--log", log};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = test::runGame(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // Checked before the store is compared: an unchanged store proves nothing if the bot never
        // got as far as playing.
        ASSERT_NE(test::readFile(log).find(c.paid), std::string::npos) << "the bot did not get that far";
        // Compares the whole document, so an added, changed or missing key fails, including the
        // career values passed by --set.
        EXPECT_EQ(home.read(), before) << "the player's store changed";
    }
    // Named, the file is the bot's store and keeps what it played.
    std::vector<std::string> args = {"--headless", "--bot", "--frames", "6000", "--seed", "4", "--settings", named};
    args.insert(args.end(), career.begin(), career.end());
    ASSERT_EQ(test::runGame(args).status, 0);
    const auto stored = test::runGame({"--settings", named, "--print-settings"});
    const nlohmann::json kept = nlohmann::json::parse(stored.out);
    EXPECT_EQ(kept["guideDone"]["value"], 1);
    EXPECT_GE(kept["careerStars_1"]["value"], 1);
    // The floor is the 100 given as careerGoalBallance above.
    EXPECT_GE(kept["careerBest_1"]["value"], 100);
    EXPECT_EQ(home.read(), before);
}

}  // namespace
}  // namespace sh
