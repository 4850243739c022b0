// The desktop game: --help explains every option in a line, and `cmake --install`
// gives a game that runs from any folder, finds its data beside its program and
// keeps its store in the XDG data folder.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/run_binary.h"

// Checks the game as a desktop user meets it, first by its help text and then as an installed
// program. The help tests take options and script lines from what --help prints and hold the text,
// or the game, to them. The install test goes through runIn, which starts a program in a chosen
// folder with a cleaned environment, so that the installed game has to find its data and store by
// itself. There the order counts: install, then a short run that creates the store, then a run
// that prints it.
extern char** environ;

namespace sh {
namespace {

namespace fs = std::filesystem;

TEST(Desktop, HelpExplainsEveryOptionOfTheSynopsisInALine) {
    const auto r = test::runGame({"--help"});
    ASSERT_EQ(r.status, 0);
    // The first blank line divides the synopsis, where options are collected, from the text that
    // has to explain them.
    const size_t blank = r.out.find("\n\n");
    ASSERT_NE(blank, std::string::npos) << r.out;
    const std::string synopsis = r.out.substr(0, blank), rest = r.out.substr(blank);
    std::set<std::string> options;
    const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(synopsis.begin(), synopsis.end(), option); it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    // Guards the loop below, which would pass without checking anything if the pattern stopped
    // matching the synopsis.
    EXPECT_GE(options.size(), 20u);
    for (const std::string& o : options) {
        SCOPED_TRACE(o);
        // The space or equals sign at the end keeps a line for --bot-pace from counting as the
        // explanation of --bot.
        const std::regex line("\n  " + o + "[ =]");  // "--width W --height H" explains --height on --width's line
        EXPECT_TRUE(std::regex_search(rest, line) || rest.find(" " + o + " ") != std::string::npos) << rest;
    }
}

// Every kind of line the input script takes is named in --help's text for --input, and a
// script made of exactly those lines runs.
TEST(Desktop, HelpNamesEveryLineOfTheInputScript) {
    const std::string help = test::runGame({"--help"}).out;
    // The examples are joined in this order, so their frame numbers rise from 2 to 8 and all fall
    // within the 10 frames of the run.
    const std::pair<const char*, const char*> lines[] = {
        {"FRAME down|move X Y", "2 down 100px 100px\n3 move 120px 100px\n"},
        {"FRAME up", "4 up\n"},
        {"FRAME key down|up P|R|Escape", "5 key down Escape\n6 key up Escape\n"},
        {"FRAME focus lost|gained", "7 focus lost\n8 focus gained\n"},
    };
    std::string script;
    for (const auto& [named, example] : lines) {
        EXPECT_NE(help.find(named), std::string::npos) << named << " is missing from:\n" << help;
        script += example;
    }
    const std::string file = test::tempPath("help-lines.txt");
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before the game reads it.
    std::ofstream(file) << script;
    const auto r = test::runGame({"--headless", "--scene", "Sample", "--frames", "10", "--input", file});
    EXPECT_EQ(r.status, 0) << r.err;
}

// Runs `argv` in `cwd` with `env` added; returns the exit status, standard output in `out`.
int runIn(const std::string& cwd, const std::vector<std::string>& argv, const std::vector<std::string>& env,
          std::string* out = nullptr) {
    const std::string outFile = test::tempPath("desktop-run.out");
    std::vector<std::string> envStore;
    // Drops both variables from the inherited environment, so a developer's own settings cannot
    // decide where the game looks. A caller that wants one passes it in env.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("STACKHOUSE_DATA=", 0) != 0 && std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0)
            envStore.push_back(*e);
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<std::string> args = argv;
    std::vector<char*> a, e;
    // The pointers refer into args and envStore, so neither may change from here until the exec.
    // Both arrays need the closing null pointer.
    for (auto& s : args) a.push_back(s.data());
    for (auto& s : envStore) e.push_back(s.data());
    a.push_back(nullptr);
    e.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child leaves by _exit, not exit, so it neither flushes stdio buffers copied from the
        // test process nor runs its exit handlers.
        if (chdir(cwd.c_str()) != 0) _exit(126);
        const int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, STDOUT_FILENO);
        // execvp hands on environ and searches PATH, which is why the install step can name plain
        // "cmake".
        environ = e.data();
        execvp(a[0], a.data());
        _exit(127);
    }
    int status = 0;
    // A program killed by a signal has no exit status, so it gives -1, as a failed fork or wait
    // does.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    if (out) *out = test::readFile(outFile);
    return WEXITSTATUS(status);
}

TEST(Desktop, InstalledGameRunsFromAnyFolderAndKeepsItsStoreInTheXdgDataFolder) {
    const fs::path root = test::tempPath("install"), prefix = root / "prefix", xdg = root / "xdg",
                   cwd = root / "elsewhere";
    // Clears what a failed earlier run left, since a failing ASSERT returns before the cleanup at
    // the end.
    fs::remove_all(root);
    fs::create_directories(cwd);
    ASSERT_EQ(runIn(cwd, {"cmake", "--install", STACKHOUSE_BUILD_DIR, "--prefix", prefix.string()}, {}), 0);

    for (const char* f : {"bin/stackhouse", "share/stackhouse/build.json", "share/stackhouse/scenes/Game-vx.json",
                          "share/stackhouse/fonts/DejaVuSans.ttf", "share/applications/stackhouse.desktop",
                          "share/icons/hicolor/scalable/apps/stackhouse.svg"})
        EXPECT_TRUE(fs::exists(prefix / f)) << f;
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
        EXPECT_TRUE(fs::exists(prefix / ("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                                         "/apps/stackhouse.png")))
            << size;
    const std::string entry = test::readFile((prefix / "share/applications/stackhouse.desktop").string());
    for (const char* line : {"[Desktop Entry]", "\nType=Application\n", "\nExec=stackhouse\n", "\nIcon=stackhouse\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;

    const std::string game = (prefix / "bin/stackhouse").string(), xdgEnv = "XDG_DATA_HOME=" + xdg.string();
    // Neither a data folder nor a settings file is named, and the working folder is an empty one
    // elsewhere.
    EXPECT_EQ(runIn(cwd, {game, "--headless", "--scene", "Menu-vx", "--frames", "3"}, {xdgEnv}), 0);
    EXPECT_TRUE(fs::exists(xdg / "stackhouse/settings.db"));
    std::string printed;
    ASSERT_EQ(runIn(cwd, {game, "--print-settings"}, {xdgEnv}, &printed), 0);
    EXPECT_EQ(nlohmann::json::parse(printed)["coin"]["value"], 100) << "the menu of the installed game ran";
    fs::remove_all(root);
}

}  // namespace
}  // namespace sh
