#include "platform/core/log.h"

namespace sh {

Log::~Log() {
    if (file_) std::fclose(file_);
}

bool Log::openFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    if (file_) std::fclose(file_);
    file_ = f;
    return true;
}

void Log::info(std::string_view line) { write("", line); }
// Standard error may be buffered (a headless run): a warning or an error goes out at once.
void Log::warning(std::string_view line) {
    write("warning: ", line);
    if (echo_) std::fflush(stderr);
}
void Log::error(std::string_view line) {
    write("error: ", line);
    if (echo_) std::fflush(stderr);
}

void Log::write(std::string_view prefix, std::string_view line) {
    // One buffer for every line: a line is written whole (one write to standard error),
    // and logging allocates nothing once the buffer has grown to the longest line.
    std::string& text = line_;
    text.clear();
    text.append(prefix).append(line).push_back('\n');
    if (echo_) std::fwrite(text.data(), 1, text.size(), stderr);
    if (file_) {
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fflush(file_);
    }
    if (capture_) captured_ += text;
}

}  // namespace sh
