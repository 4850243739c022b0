#pragma once
// Runs the real game binary (headless) and collects its exit status and output.
#include <string>
#include <vector>

namespace sh::test {

struct RunResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out, err;
};

RunResult runGame(const std::vector<std::string>& args);
std::string readFile(const std::string& path);

}  // namespace sh::test
