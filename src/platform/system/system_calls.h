#pragma once
// The operating system's process and network calls behind AppServices. The
// POSIX versions (system_calls_posix.cpp) serve the desktop and the headless
// runs; a platform without processes (the browser) provides its own in its
// backend, where they start nothing.
#include <string>
#include <vector>

namespace sh::system_calls {

// Starts `program` with `argument` as its one argument, directly (never through a shell).
bool startProgram(const std::string& program, const std::string& argument, int& pid);
// Whether the started program has ended (reaped); with wait, waits for it.
bool programFinished(int pid, bool wait);
// Whether any network interface other than the loopback is up.
bool networkInterfaceUp();
// The languages the user asked the system for, most wanted first, as the system writes them
// ("fr_FR.UTF-8", "pt-BR"): on POSIX the locale of messages (LC_ALL, else LC_MESSAGES, else
// LANG), in the browser navigator.languages.
std::vector<std::string> preferredLanguages();

}  // namespace sh::system_calls
