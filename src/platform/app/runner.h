#pragma once
// Runs the game from the command line: backends, stored settings, the first
// scene and the frame loop, windowed or headless. Knows nothing of the game
// itself: its components come linked in and registered.
#include <string>
#include <vector>

namespace sh {

// Returns the process exit status: 0 normal end, 2 bad arguments or bad data.
int runFromCommandLine(const std::vector<std::string>& args);

// Where the built data folder is, for the executable at argv0.
std::string findDataDir(const std::string& argv0);

}  // namespace sh
