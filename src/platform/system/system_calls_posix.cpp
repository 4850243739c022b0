#include "platform/system/system_calls.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

extern char** environ;

namespace sh::system_calls {

bool startProgram(const std::string& program, const std::string& argument, int& pid) {
    // posix_spawnp runs the program directly: the argument is one argv entry, never shell text.
    std::string prog = program;
    std::string arg = argument;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t child;
    if (posix_spawnp(&child, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    pid = child;
    return true;
}

bool programFinished(int pid, bool wait) { return waitpid(pid, nullptr, wait ? 0 : WNOHANG) != 0; }

bool networkInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a; a = a->ifa_next)
        if ((a->ifa_flags & IFF_UP) && !(a->ifa_flags & IFF_LOOPBACK) && a->ifa_addr) up = true;
    freeifaddrs(list);
    return up;
}

std::vector<std::string> preferredLanguages() {
    // The first of these that is set and not empty decides, as it does for the C library.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return {v};
    }
    return {};
}

}  // namespace sh::system_calls
