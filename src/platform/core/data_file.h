#pragma once
// Opening the files the game reads from its data folder, --ads and --input: only
// a regular file is read. A FIFO or a device would block open() for ever (or read
// without end), and a folder reads as nothing, so each is refused by name before
// anything waits on it. The one-line messages read "FILE: cannot be read (it is a FIFO)".
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sh {

// "" when `file` is a regular file or nothing is there; otherwise what stands there
// instead ("a folder", "a FIFO", "a device", "a socket", "not a regular file").
std::string notRegularFile(const std::string& file);

// Whether the data file is there: true for a regular file, false when nothing is there;
// throws DataError for anything else.
bool dataFileExists(const std::string& file);

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The data file opened for binary reading; null when it is not there. Throws DataError
// when something other than a regular file stands there, or when it is there but cannot
// be opened. The open itself never waits (a FIFO slipped in after the check is refused too).
FilePtr openDataFile(const std::string& file);

// The whole data file; nothing when it is not there (errors as openDataFile, and a read
// that fails part way).
std::optional<std::string> readDataFile(const std::string& file);
std::optional<std::vector<unsigned char>> readDataFileBytes(const std::string& file);

}  // namespace sh
