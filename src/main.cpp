// Stackhouse: the game's components are linked in and register themselves;
// the engine's runner does the rest.
#include "platform/app/runner.h"

int main(int argc, char** argv) { return sh::runFromCommandLine(std::vector<std::string>(argv, argv + argc)); }
