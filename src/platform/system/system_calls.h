#pragma once
// The operating system's process and network calls behind AppServices. The
// POSIX versions (system_calls_posix.cpp) serve the desktop and the headless
// runs; a platform without processes (the browser) provides its own in its
// backend, where they start nothing.
#include <string>

namespace sh::system_calls {

// Starts `program` with `argument` as its one argument, directly (never through a shell).
bool startProgram(const std::string& program, const std::string& argument, int& pid);
// Whether the started program has ended (reaped); with wait, waits for it.
bool programFinished(int pid, bool wait);
// Whether any network interface other than the loopback is up.
bool networkInterfaceUp();

}  // namespace sh::system_calls
