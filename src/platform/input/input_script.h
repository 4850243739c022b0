#pragma once
// Scripted input (--input FILE), one event a line:
//   FRAME down X Y | FRAME move X Y | FRAME up | FRAME key down|up NAME (P, R, Escape)
//   FRAME focus lost|gained (the app hidden or minimised, and back)
// X Y are world units on the z = 0 plane seen by the main camera, window pixels
// from the top-left corner when written "123px 456px", or "@NAME": the screen
// position of the first active object named NAME in creation order (a UI
// element's rectangle centre), looked up in that frame. Blank lines and "#"
// comments are skipped. Events of one frame apply in file order.
//
// What a recording (--record) writes besides, one line each, for a session to play
// back exactly (input_recorder.h):
//   FRAME touch down|move POINT | FRAME touch up|cancel [POINT]   the finger as the
//       platform reported it (up and cancel without a point lift where it was)
//   FRAME mouse down|move|up POINT   the desktop's mouse, which is no touch
//   FRAME time Nus     from this frame on each frame lasts N microseconds (the frame
//                      clock of the recorded run, in place of --fixed-dt or the real clock)
//   FRAME screen W H   the screen (the window's drawable) is W x H pixels from this frame on
//   FRAME network on|off   what the device's connection check answers from this frame on
// POINT there may also be "screen X Y": screen pixels from the bottom-left corner, exactly
// as the engine keeps them (what "Xpx Ypx" cannot give back to the last bit).
// A first line "# stackhouse replay {JSON}" is the recording's header: the build, seed,
// first scene, screen, network and the stored settings the run started from (an older
// reader skips it as a comment).
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/types.h"
#include "platform/input/input.h"

namespace sh {

class Services;

struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class InputScript {
public:
    struct Point {
        enum class Kind { None, World, Pixels, Named, Screen } kind = Kind::World;
        Vec2 value{0};
        std::string name;
    };
    struct Line {
        // An input event, or a change of the frame clock, the screen or the network.
        enum class Kind { Event, Time, Screen, Network } kind = Kind::Event;
        int lineNo = 0;
        long long frame = 0;
        InputEvent::Type type = InputEvent::Type::TouchDown;
        Point point;
        Key key = Key::P;
        int64_t stepUs = 0;
        int width = 0, height = 0;
        bool network = true;
    };

    // Throws ScriptError "FILE:LINE: what" for a malformed line.
    static InputScript parse(const std::string& text, const std::string& fileName);
    static InputScript load(const std::string& file);

    // Pushes this frame's events into the engine's input (call at the frame's start), and
    // applies its screen and network lines. Throws ScriptError when an @NAME names nothing
    // active.
    void feed(Services& engine, long long frame);
    // The step of `frame` that the script's time lines give (the last at or before it);
    // asked frame after frame, in order.
    std::optional<int64_t> stepAt(long long frame);
    const std::vector<Line>& lines() const { return lines_; }
    // The recording's header (line 1), when the script has one: a JSON object.
    const std::optional<nlohmann::json>& header() const { return header_; }
    const std::string& fileName() const { return file_; }

private:
    Vec2 toScreen(Services& engine, const Line& l) const;
    std::string file_;
    std::vector<Line> lines_;
    std::vector<std::pair<long long, int64_t>> steps_;  // (frame, step) of the time lines
    std::optional<nlohmann::json> header_;
    size_t next_ = 0, nextStep_ = 0;
    std::optional<int64_t> step_;
};

}  // namespace sh
