/*
 * Reads data files whole into memory, accepting regular files alone. A file that is not found
 * gives null or an empty optional, so callers can treat it as optional, while a folder, a device
 * or a failed read throws DataError naming the file. Both public readers share readWhole, which
 * opens through openDataFile.
 */
#include "platform/core/data_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/assets.h"

namespace sh {

namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

[[noreturn]] void cannotRead(const std::string& file, const std::string& why) {
    throw DataError(file + ": cannot be read (" + why + ")");
}

}  // namespace

std::string notRegularFile(const std::string& file) {
    struct stat st {};
    // An empty answer covers both a regular file and a name stat cannot reach, so it does not
    // prove the file exists.
    if (::stat(file.c_str(), &st) != 0) return "";
    return S_ISREG(st.st_mode) ? "" : "it is " + kindOf(st.st_mode);
}

bool dataFileExists(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) cannotRead(file, "it is " + kindOf(st.st_mode));
    return true;
}

FilePtr openDataFile(const std::string& file) {
    if (!dataFileExists(file)) return nullptr;
    // Opened without waiting, then checked again on the open file: what was checked by name a
    // moment ago may have been swapped for a FIFO since.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Removed since the check by name: reported as missing, not as an error.
        if (errno == ENOENT) return nullptr;
        cannotRead(file, std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        cannotRead(file, "it is " + kindOf(st.st_mode));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Not waiting was wanted for the open alone; reads through the stream block as usual.
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        cannotRead(file, std::strerror(errno));
    }
    return FilePtr(f);
}

namespace {

template <class Bytes>
std::optional<Bytes> readWhole(const std::string& file) {
    FilePtr f = openDataFile(file);
    if (!f) return std::nullopt;
    Bytes bytes;
    struct stat st {};
    // The size only reserves room; the loop below reads to the end whatever it says.
    if (::fstat(::fileno(f.get()), &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f.get())) > 0;) bytes.insert(bytes.end(), buf, buf + n);
    // fread gives 0 both at the end and on an error; without this test a half-read file would be
    // returned as whole.
    if (std::ferror(f.get())) cannotRead(file, "a read failed");
    return bytes;
}

}  // namespace

std::optional<std::string> readDataFile(const std::string& file) { return readWhole<std::string>(file); }

std::optional<std::vector<unsigned char>> readDataFileBytes(const std::string& file) {
    return readWhole<std::vector<unsigned char>>(file);
}

}  // namespace sh
