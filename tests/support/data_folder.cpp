/*
 * Builds a throwaway data folder out of links to the built data, so a test can leave out or
 * replace one file without touching the build. Only the folders on the path to that file are real;
 * for sound/tap.wav that means a new sound folder, with everything beside it linked.
 */
#include "support/data_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/engine_fixture.h"
#include "support/run_binary.h"

namespace sh::test {

namespace fs = std::filesystem;

std::string dataFolderWithout(const std::string& name, const std::string& rel) {
    const fs::path src = STACKHOUSE_DATA_DIR, dst = tempPath(name), file = rel;
    // Clears what an earlier call with the same name left, since creating a link over an existing
    // entry would fail. Removing a link leaves its target alone.
    fs::remove_all(dst);
    fs::create_directories(dst);
    // Linked entry by entry down the path to the file; the file itself is left out.
    fs::path from = src, to = dst;
    for (auto part = file.begin(); part != file.end(); ++part) {
        for (const auto& entry : fs::directory_iterator(from))
            if (entry.path().filename() != *part) fs::create_symlink(entry.path(), to / entry.path().filename());
        from /= *part;
        to /= *part;
        if (std::next(part) != file.end()) fs::create_directory(to);
    }
    return dst.string();
}

std::string dataFolderWith(const std::string& name, const std::string& rel, const std::string& bytes) {
    const std::string dir = dataFolderWithout(name, rel);
    std::ofstream(fs::path(dir) / rel, std::ios::binary) << bytes;
    return dir;
}

std::string builtDataFile(const std::string& rel) { return readFile(std::string(STACKHOUSE_DATA_DIR) + "/" + rel); }

std::vector<std::string> shippedSceneNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(STACKHOUSE_DATA_DIR "/scenes"))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace sh::test
