// Full screen without a window manager (as under Xvfb): the window really
// covers the display and the frame is drawn at the size the window has, at
// start (--fullscreen) and after F11 toggles it on and off again.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "window/window_support.h"

// Last: X11's macros (None, Status ...) would clash with the engine's names.
#if defined(SH_HAVE_X11)
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace sh::test {
namespace {

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

std::string command(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

struct Size {
    int w = 0, h = 0;
};

Size rootSize() {
    const std::string info = command("xwininfo -root");
    std::smatch m;
    Size s;
    if (std::regex_search(info, m, std::regex("Width: (\\d+)"))) s.w = std::stoi(m[1]);
    if (std::regex_search(info, m, std::regex("Height: (\\d+)"))) s.h = std::stoi(m[1]);
    return s;
}

// The game window's X id and size as the X server has it (0 when it is not mapped yet).
Size gameWindow(unsigned long* id = nullptr) {
    const std::string tree = command("xwininfo -root -tree");
    std::smatch m;
    if (!std::regex_search(tree, m, std::regex("(0x[0-9a-f]+) \"Stackhouse\".*? (\\d+)x(\\d+)\\+"))) return {};
    if (id) *id = std::stoul(m[1], nullptr, 16);
    return {std::stoi(m[2]), std::stoi(m[3])};
}

template <class Pred>
bool waitFor(Pred pred, int ms = 20000) {  // a bound for a loaded machine, not a timing
    for (int t = 0; t < ms; t += 50) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

pid_t startGame(const std::vector<std::string>& args) {
    std::vector<std::string> all{STACKHOUSE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

#if defined(SH_HAVE_X11)
// A key press and release sent to the game's window, as the keyboard would.
void pressKey(unsigned long window, KeySym key) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    XEvent ev{};
    ev.xkey.display = d;
    ev.xkey.window = window;
    ev.xkey.root = DefaultRootWindow(d);
    ev.xkey.keycode = XKeysymToKeycode(d, key);
    ev.xkey.same_screen = True;
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    for (int type : {KeyPress, KeyRelease}) {
        ev.type = type;
        XSendEvent(d, window, True, KeyPressMask | KeyReleaseMask, &ev);
    }
    XSync(d, False);
    XCloseDisplay(d);
}
#endif

TEST(WindowFullscreen, WithoutAWindowManagerTheWindowReallyCoversTheDisplay) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display (the test command runs these under xvfb-run)";
    if (command("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos)
        GTEST_SKIP() << "a window manager runs";
    const Size root = rootSize();
    ASSERT_GT(root.w, 640);
    const pid_t pid = startGame({"--scene", "Sample", "--frames", "100000", "--fullscreen", "--width", "640",
                                 "--height", "360", "--settings", tempPath("fullscreen.db")});
    ASSERT_GT(pid, 0);
    unsigned long id = 0;
    EXPECT_TRUE(waitFor([&] { return gameWindow(&id).w == root.w && gameWindow().h == root.h; }))
        << "the window stays " << gameWindow().w << "x" << gameWindow().h << " on a " << root.w << "x" << root.h
        << " display";
#if defined(SH_HAVE_X11)
    pressKey(id, XK_F11);  // back to the window it had
    EXPECT_TRUE(waitFor([&] { return gameWindow().w == 640 && gameWindow().h == 360; }))
        << gameWindow().w << "x" << gameWindow().h;
    pressKey(id, XK_F11);  // and full screen again
    EXPECT_TRUE(waitFor([&] { return gameWindow().w == root.w && gameWindow().h == root.h; }))
        << gameWindow().w << "x" << gameWindow().h;
#endif
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace
}  // namespace sh::test
