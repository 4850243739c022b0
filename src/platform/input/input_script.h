#pragma once
// Scripted input (--input FILE), one event a line:
//   FRAME down X Y | FRAME move X Y | FRAME up | FRAME key down|up NAME (P, R, Escape)
//   FRAME focus lost|gained (the app hidden or minimised, and back)
// X Y are world units on the z = 0 plane seen by the main camera, window pixels
// from the top-left corner when written "123px 456px", or "@NAME": the screen
// position of the first active object named NAME in creation order (a UI
// element's rectangle centre), looked up in that frame. Blank lines and "#"
// comments are skipped. Events of one frame apply in file order.
#include <stdexcept>
#include <string>
#include <vector>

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
        enum class Kind { World, Pixels, Named } kind = Kind::World;
        Vec2 value{0};
        std::string name;
    };
    struct Line {
        int lineNo = 0;
        long long frame = 0;
        InputEvent::Type type = InputEvent::Type::TouchDown;
        Point point;
        Key key = Key::P;
    };

    // Throws ScriptError "FILE:LINE: what" for a malformed line.
    static InputScript parse(const std::string& text, const std::string& fileName);
    static InputScript load(const std::string& file);

    // Pushes this frame's events into the engine's input (call at the frame's start).
    // Throws ScriptError when an @NAME names nothing active.
    void feed(Services& engine, long long frame);
    const std::vector<Line>& lines() const { return lines_; }

private:
    Vec2 toScreen(Services& engine, const Line& l) const;
    std::string file_;
    std::vector<Line> lines_;
    size_t next_ = 0;
};

}  // namespace sh
