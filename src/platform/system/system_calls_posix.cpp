/*
 * Starts a program, reaps it and checks the network interfaces. The pid that startProgram hands
 * out must later go to programFinished, or the ended child stays a zombie.
 */
#include "platform/system/system_calls.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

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

// waitpid gives 0 only while the child still runs under WNOHANG; anything else, an error included,
// counts as finished.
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

}  // namespace sh::system_calls
