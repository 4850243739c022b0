/*
 * Turns input events and changes of frame state into script lines, kept in memory and, once a file
 * is open, flushed to it chunk by chunk. Events handed to take() wait in a queue until frame()
 * stamps them with its frame number. The step and screen lines go out ahead of those events,
 * because lines of one frame apply in file order and a position counted from the top needs the
 * height already in force.
 */
#include "platform/input/input_recorder.h"

#include "platform/core/number_text.h"

namespace sh {

namespace {

// "Xpx Ypx" (top-left origin) when reading it back gives this very point, as it does for
// a mouse's whole pixels; otherwise the engine's own screen pixels, "screen X Y".
std::string pointText(const Vec2& p, int screenHeight) {
    const float h = static_cast<float>(screenHeight);
    const float fromTop = h - p.y;
    // The subtraction can round: at height 1080, y 300.5 gives 779.5 and back 300.5, but y 0.00001
    // gives 1080 and back 0, so it takes the screen form.
    if (h - fromTop == p.y) return formatFloat(p.x) + "px " + formatFloat(fromTop) + "px";
    return "screen " + formatFloat(p.x) + " " + formatFloat(p.y);
}

const char* keyName(Key k) {
    switch (k) {
        case Key::P: return "P";
        case Key::R: return "R";
        case Key::Escape: return "Escape";
        default: return "P";
    }
}

}  // namespace

InputRecorder::InputRecorder(std::string header, int width, int height, bool network)
    : text_(std::move(header)), width_(width), height_(height), network_(network) {
    if (!text_.empty() && text_.back() != '\n') text_ += '\n';
}

bool InputRecorder::openFile(const std::string& file) {
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_) return false;
    // Whatever was recorded before the file was opened goes in first, so file and text_ hold the
    // same.
    out_ << text_;
    out_.flush();
    return out_.good();
}

void InputRecorder::write(const std::string& chunk) {
    text_ += chunk;
    if (out_.is_open()) {
        out_ << chunk;
        out_.flush();
    }
}

void InputRecorder::network(long long frame, bool up) {
    if (up == network_) return;
    network_ = up;
    // The script parser refuses frames below 1, so an answer that comes before the first frame is
    // filed under 1.
    write(std::to_string(frame < 1 ? 1 : frame) + " network " + (up ? "on" : "off") + "\n");
}

std::string InputRecorder::eventText(const InputEvent& e, int screenHeight) {
    using T = InputEvent::Type;
    const bool lifted = e.position == Vec2(-1);  // a lift where the finger was
    switch (e.type) {
        case T::TouchDown: return "touch down " + pointText(e.position, screenHeight);
        case T::TouchMove: return "touch move " + pointText(e.position, screenHeight);
        case T::TouchUp: return lifted ? "touch up" : "touch up " + pointText(e.position, screenHeight);
        case T::TouchCancel: return lifted ? "touch cancel" : "touch cancel " + pointText(e.position, screenHeight);
        case T::MouseDown: return "mouse down " + pointText(e.position, screenHeight);
        case T::MouseMove: return "mouse move " + pointText(e.position, screenHeight);
        case T::MouseUp: return "mouse up " + pointText(e.position, screenHeight);
        case T::KeyDown: return std::string("key down ") + keyName(e.key);
        case T::KeyUp: return std::string("key up ") + keyName(e.key);
        case T::FocusLost: return "focus lost";
        case T::FocusGained: return "focus gained";
    }
    return "";
}

void InputRecorder::frame(long long frame, int64_t stepUs, int width, int height) {
    const std::string f = std::to_string(frame) + " ";
    std::string chunk;
    // step_ starts empty and so differs from any value: the first call writes a time line.
    if (step_ != stepUs) {
        step_ = stepUs;
        chunk += f + "time " + std::to_string(stepUs) + "us\n";
    }
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        chunk += f + "screen " + std::to_string(width) + " " + std::to_string(height) + "\n";
    }
    for (const InputEvent& e : pending_) chunk += f + eventText(e, height) + "\n";
    pending_.clear();
    if (!chunk.empty()) write(chunk);
}

}  // namespace sh
