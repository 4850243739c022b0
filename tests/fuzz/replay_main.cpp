// A fuzz target as a plain program: runs the target once on every file named
// on the command line (folders: every file in them, in name order) and says how
// many ran. A fault shows as the sanitizer's report or an uncaught exception, with
// the file named first, so ctest fails on it and the log says which input it was.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

std::vector<std::filesystem::path> inputs(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            std::vector<std::filesystem::path> in;
            for (const auto& f : std::filesystem::directory_iterator(p))
                if (f.is_regular_file()) in.push_back(f.path());
            std::sort(in.begin(), in.end());
            files.insert(files.end(), in.begin(), in.end());
        } else {
            files.push_back(p);
        }
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    int ran = 0;
    for (const auto& f : inputs(argc, argv)) {
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", f.c_str());
            return 2;
        }
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "input %s\n", f.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++ran;
    }
    std::printf("%d inputs ran without a fault\n", ran);
    return 0;
}
