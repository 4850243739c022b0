#pragma once
// The application log: info lines exactly as written, warnings and errors
// prefixed "warning: " and "error: ". Lines always go to standard error and,
// when a log file is open, to that file too.
#include <cstdio>
#include <string>
#include <string_view>

namespace sh {

class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Also write every line to `path`; false (and nothing changes) when it cannot be opened.
    bool openFile(const std::string& path);
    // Tests silence standard error to keep their output readable; the file and capture still get lines.
    void setEchoToStderr(bool on) { echo_ = on; }
    // Keeps a copy of every line in memory (tests read it back).
    void setCapture(bool on) { capture_ = on; }
    const std::string& captured() const { return captured_; }

    void info(std::string_view line);
    void warning(std::string_view line);
    void error(std::string_view line);

private:
    void write(std::string_view prefix, std::string_view line);
    std::FILE* file_ = nullptr;
    bool echo_ = true;
    bool capture_ = false;
    std::string captured_;
    std::string line_;  // the line being written
};

}  // namespace sh
