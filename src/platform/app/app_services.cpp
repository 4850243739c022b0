/*
 * Connects the game to the desktop around it: links, quitting, network state, screen wake and the
 * data folder. A link passes isSafeUrl(), is recorded, and then is either logged in a headless run
 * or given to launchOpener(), which a subclass can replace. Network state and screen wake can be
 * steered from outside through an override and a callback.
 */
#include "platform/app/app_services.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/core/engine.h"

// POSIX leaves it to the program to declare this; it passes the game's own environment on to the
// opener.
extern char** environ;

namespace sh {

bool AppServices::isSafeUrl(const std::string& url) {
    static const char* kSchemes[] = {"http://", "https://", "mailto:", "market://"};
    bool schemeOk = false;
    for (const char* s : kSchemes)
        if (url.rfind(s, 0) == 0 && url.size() > std::strlen(s)) schemeOk = true;
    if (!schemeOk || url.size() > 2048) return false;
    for (unsigned char c : url) {
        const bool ok = std::isalnum(c) || std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
        if (!ok || c == '\'') return false;  // no quotes, spaces, backticks or control characters
    }
    return true;
}

bool AppServices::openUrl(const std::string& url) {
    if (!isSafeUrl(url)) {
        engine_.log().warning("refused to open \"" + url + "\": not an http, https, mailto or store address");
        return false;
    }
    // Recorded before the launch, so openedUrls() also holds addresses whose opener failed to
    // start.
    opened_.push_back(url);
    if (engine_.config().headless) {
        engine_.log().info("Opening " + url);
        return true;
    }
    return launchOpener(url);
}

bool AppServices::launchOpener(const std::string& url) {
    // posix_spawnp runs the opener directly: the address is one argv entry, never shell text.
    std::string prog = "xdg-open";
    // argv wants writable char pointers, hence the std::string for the program name and the cast
    // for the address. The list must end with a null pointer.
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid;
    // Gives an error number, not -1, so anything but 0 is a failure. Success means that the opener
    // started, not that a page was shown.
    if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) {
        engine_.log().warning("could not start the system opener for " + url);
        return false;
    }
    // The opener returns at once; reap it without blocking the frame.
    waitpid(pid, nullptr, WNOHANG);
    return true;
}

void AppServices::quit() { engine_.requestQuit(); }

// The override wins, then a headless run counts as online, and only then are the interfaces read.
// One that is up, is not loopback and has an address is enough; no host is contacted.
bool AppServices::networkReachable() const {
    if (network_) return *network_;
    if (engine_.config().headless) return true;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a; a = a->ifa_next)
        if ((a->ifa_flags & IFF_UP) && !(a->ifa_flags & IFF_LOOPBACK) && a->ifa_addr) up = true;
    freeifaddrs(list);
    return up;
}

// The wish is stored even when no keeper is set, so screenKeptOn() reports it either way.
void AppServices::keepScreenOn(bool on) {
    screenOn_ = on;
    if (keeper_) keeper_(on);
}

// A variable that is set but empty counts as unset. With only HOME=/home/me the base is
// /home/me/.local/share; with neither variable it is the temporary folder.
std::string AppServices::userDataFolder() {
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::filesystem::path(h) / ".local/share";
    else
        base = std::filesystem::temp_directory_path();
    std::filesystem::path dir = base / "stackhouse";
    std::error_code ec;
    // The error code form does not throw, so the path is returned even when the folder could not
    // be made.
    std::filesystem::create_directories(dir, ec);
    return dir.string();
}

}  // namespace sh
