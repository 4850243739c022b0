#pragma once
// A recording of a session (--record): every input event the engine took, frame by
// frame, written as an input script (input_script.h) that --input plays back to the
// same log and the same dumps. Besides the events it keeps what else a frame took
// from outside: its step (a window's real clock), the screen's size and the answers
// of the network check, each written when it changes.
//
// Events are taken as they are pushed (Input's tap) and written with the frame that
// reads them, once that frame's input is all in (frame()); positions as "Xpx Ypx"
// when that gives back the very same point, else as "screen X Y".
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace sh {

class InputRecorder {
public:
    // `header`: the script's first line, written as it stands; the screen and network the
    // run starts from (what the header names).
    InputRecorder(std::string header, int width, int height, bool network);

    // Writes the recording to `file` as it goes, a frame at a time, so a run that ends
    // badly still leaves what it played. False when the file cannot be written.
    bool openFile(const std::string& file);
    // False once a write to the file failed.
    bool fileGood() const { return !out_.is_open() || out_.good(); }

    void take(const InputEvent& e) { pending_.push_back(e); }
    // An answer of the network check during `frame`.
    void network(long long frame, bool up);
    // `frame`'s input is all in: its step, screen size and events are written.
    void frame(long long frame, int64_t stepUs, int width, int height);

    // The whole recording so far.
    const std::string& text() const { return text_; }

    // One event as a script line (without its frame number and newline).
    static std::string eventText(const InputEvent& e, int screenHeight);

private:
    void write(const std::string& chunk);

    std::string text_;
    std::ofstream out_;
    std::vector<InputEvent> pending_;
    std::optional<int64_t> step_;
    int width_, height_;
    bool network_;
};

}  // namespace sh
