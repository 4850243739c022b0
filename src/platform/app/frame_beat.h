#pragma once
// Which of the display's frames a game that asks for fewer draws: frames keep to a beat of the
// game's rate, each drawn at the first display frame that reaches its beat (a little early
// counts, for the display's jitter), so 50 a second on a 60 Hz display draws five display
// frames of six. The beat is kept on the display frames' own times, so how late a frame's work
// starts never pushes the next beat back; a frame after a stall starts the beat again.
namespace sh {

class FrameBeat {
public:
    static constexpr double kSlackMs = 4;

    // Whether the display frame at `nowMs` is drawn at `fps` a second (0 or less: every one).
    bool due(double nowMs, int fps);

private:
    bool started_ = false;
    double nextMs_ = 0;
};

}  // namespace sh
