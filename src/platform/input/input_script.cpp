/*
 * Parses a script into a list of lines and plays them into a running engine. parse() checks
 * grammar and frame order up front and stores positions in the form they were written; feed()
 * resolves them only when their frame comes, since the camera, the objects and the screen height
 * may have changed by then. Time lines also go to a list of their own, which stepAt() reads with a
 * separate cursor, so a frame's step can be asked for before its events are fed. Both cursors only
 * move forward, so frames have to be asked for in rising order.
 */
#include "platform/input/input_script.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/data_file.h"
#include "platform/core/number_text.h"
#include "platform/core/screen.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/render/render.h"
#include "platform/system/app_services.h"

namespace sh {

namespace {

bool parseNumber(const std::string& s, float& out) { return parseFloat(s, out); }

constexpr const char* kReplayHeader = "# stackhouse replay ";

}  // namespace

InputScript InputScript::load(const std::string& file) {
    // Only a regular file is read: a folder reads as nothing (never run as an empty script),
    // and a FIFO or a device would block the start for ever.
    std::optional<std::string> text;
    try {
        text = readDataFile(file);
    } catch (const DataError& e) {
        throw ScriptError(printable(e.what()));
    }
    if (!text) throw ScriptError(printable(file) + ": cannot be read");
    return parse(*text, file);
}

InputScript InputScript::parse(const std::string& text, const std::string& fileName) {
    InputScript script;
    script.file_ = fileName;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    long long lastFrame = 0;
    // Whether a finger is down after the lines read so far; the plain down, move and up lines are
    // checked against it.
    bool down = false;
    while (std::getline(in, raw)) {
        ++lineNo;
        // The line may hold any bytes (a binary file given by mistake): they are quoted escaped.
        auto fail = [&](const std::string& what) {
            throw ScriptError(printable(fileName + ":" + std::to_string(lineNo) + ": " + what));
        };
        if (lineNo == 1 && raw.starts_with(kReplayHeader)) {
            try {
                script.header_ = nlohmann::json::parse(raw.substr(std::strlen(kReplayHeader)));
            } catch (const nlohmann::json::exception& e) {
                fail(std::string("the replay header is not readable JSON (") + e.what() + ")");
            }
            if (!script.header_->is_object()) fail("the replay header must be a JSON object");
            continue;
        }
        // The cut comes before the split into words, so an object name cannot hold a "#": "@Box
        // #2" looks for "Box".
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        Line l;
        l.lineNo = lineNo;
        auto [p, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), l.frame);
        // The number has to fill the whole word: "12a" stops at the a and is refused, as is a
        // value too large for the frame type.
        if (ec != std::errc() || p != w[0].data() + w[0].size())
            fail("\"" + textExcerpt(w[0]) + "\" is not a frame number");
        if (l.frame < 1) fail("frame " + textExcerpt(w[0]) + " is below 1");
        // Equal frames are fine. The rising order is what lets feed() and stepAt() stop at the
        // first line of a later frame.
        if (l.frame < lastFrame) fail("frame " + textExcerpt(w[0]) + " comes before the previous line's frame");
        lastFrame = l.frame;
        if (w.size() < 2) fail("missing event after the frame number");
        const std::string& ev = w[1];
        // `screenForm`: the recorded lines' "screen X Y" is allowed too.
        auto point = [&](size_t at, bool screenForm = false) {
            // `at` is the index of the point's first word: 2 after a plain event, 3 after "touch
            // down" or "mouse up".
            Point pt;
            if (screenForm && w.size() > at && w[at] == "screen") {
                float x = 0, y = 0;
                if (w.size() != at + 3 || !parseNumber(w[at + 1], x) || !parseNumber(w[at + 2], y))
                    fail("\"screen\" needs X Y in screen pixels");
                pt.kind = Point::Kind::Screen;
                pt.value = Vec2(x, y);
                return pt;
            }
            if (w.size() > at && w[at][0] == '@') {
                // The name runs to the end of the line ("@Main Camera").
                pt.kind = Point::Kind::Named;
                pt.name = w[at].substr(1);
                // The split lost the original spacing, so the words are joined by one space each
                // and a name with two spaces in a row cannot be written.
                for (size_t i = at + 1; i < w.size(); ++i) pt.name += " " + w[i];
                if (pt.name.empty()) fail("\"@\" needs an object name");
                return pt;
            }
            if (w.size() != at + 2) fail("\"" + textExcerpt(ev) + "\" needs X Y, \"Xpx Ypx\" or @NAME");
            const bool px0 = w[at].size() > 2 && w[at].ends_with("px");
            const bool px1 = w[at + 1].size() > 2 && w[at + 1].ends_with("px");
            if (px0 != px1) fail("both coordinates must be pixels (\"px\") or both world units");
            float x = 0, y = 0;
            if (!parseNumber(px0 ? w[at].substr(0, w[at].size() - 2) : w[at], x) ||
                !parseNumber(px1 ? w[at + 1].substr(0, w[at + 1].size() - 2) : w[at + 1], y))
                fail("bad coordinates \"" + textExcerpt(w[at] + " " + w[at + 1]) + "\"");
            // Pixels stay counted from the top here; toScreen() flips them against the height of
            // the frame they are fed in.
            pt.kind = px0 ? Point::Kind::Pixels : Point::Kind::World;
            pt.value = Vec2(x, y);
            return pt;
        };
        if (ev == "down") {
            if (down) fail("a second down while a finger is already down");
            l.type = InputEvent::Type::TouchDown;
            l.point = point(2);
            down = true;
        } else if (ev == "move") {
            if (!down) fail("move with no finger down");
            l.type = InputEvent::Type::TouchMove;
            l.point = point(2);
        } else if (ev == "up") {
            if (!down) fail("up with no finger down");
            if (w.size() != 2) fail("\"up\" takes nothing after it");
            l.type = InputEvent::Type::TouchUp;
            l.point.kind = Point::Kind::None;  // lifts where the finger last was
            down = false;
        } else if (ev == "key") {
            if (w.size() != 4 || (w[2] != "down" && w[2] != "up"))
                fail("expected \"key down NAME\" or \"key up NAME\"");
            l.type = w[2] == "down" ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
            if (w[3] == "P")
                l.key = Key::P;
            else if (w[3] == "R")
                l.key = Key::R;
            else if (w[3] == "Escape")
                l.key = Key::Escape;
            else
                fail("unknown key \"" + textExcerpt(w[3]) + "\" (P, R or Escape)");
        } else if (ev == "focus") {
            if (w.size() != 3 || (w[2] != "lost" && w[2] != "gained"))
                fail("expected \"focus lost\" or \"focus gained\"");
            l.type = w[2] == "lost" ? InputEvent::Type::FocusLost : InputEvent::Type::FocusGained;
        } else if (ev == "touch") {
            // The finger as a platform reported it: a second down or a lift with no finger is
            // passed on as it came (the input ignores them), never refused.
            using T = InputEvent::Type;
            const std::string what = w.size() > 2 ? w[2] : "";
            if (what == "down" || what == "move") {
                l.type = what == "down" ? T::TouchDown : T::TouchMove;
                l.point = point(3, true);
                // Kept up to date though it is not checked here, so that plain move and up lines
                // can follow a recorded touch.
                if (what == "down") down = true;
            } else if (what == "up" || what == "cancel") {
                l.type = what == "up" ? T::TouchUp : T::TouchCancel;
                // With three words there is no point and the lift stays where the finger was;
                // anything longer has to be a valid point.
                if (w.size() == 3)
                    l.point.kind = Point::Kind::None;
                else
                    l.point = point(3, true);
                down = false;
            } else {
                fail("expected \"touch down|move POINT\" or \"touch up|cancel [POINT]\"");
            }
        } else if (ev == "mouse") {
            using T = InputEvent::Type;
            const std::string what = w.size() > 2 ? w[2] : "";
            if (what == "down")
                l.type = T::MouseDown;
            else if (what == "move")
                l.type = T::MouseMove;
            else if (what == "up")
                l.type = T::MouseUp;
            else
                fail("expected \"mouse down|move|up POINT\"");
            l.point = point(3, true);
        } else if (ev == "time") {
            l.kind = Line::Kind::Time;
            long long us = 0;
            const std::string v = w.size() == 3 ? w[2] : "";
            auto [tp, tec] = std::from_chars(v.data(), v.data() + v.size(), us);
            // tp points into v, whose terminator ends the view, so the rest of the word has to be
            // exactly "us": "16667us" gives 16667 with "us" left over.
            if (w.size() != 3 || tec != std::errc() || std::string_view(tp) != "us" || us < 1 || us > 1000000)
                fail("expected \"time Nus\": a frame's length in whole microseconds, 1 to 1000000");
            l.stepUs = us;
            // The line goes into lines_ as well, where feed() steps over it.
            script.steps_.emplace_back(l.frame, us);
        } else if (ev == "screen") {
            l.kind = Line::Kind::Screen;
            long long sw = 0, sh = 0;
            auto whole = [&](const std::string& v, long long& out) {
                auto [sp, sec] = std::from_chars(v.data(), v.data() + v.size(), out);
                // Refuses "1920.0", since reading stops at the dot, and keeps the value small
                // enough for the casts to int below.
                return sec == std::errc() && sp == v.data() + v.size() && out >= 1 && out <= 16384;
            };
            if (w.size() != 4 || !whole(w[2], sw) || !whole(w[3], sh))
                fail("expected \"screen W H\": whole pixels, 1 to 16384");
            l.width = static_cast<int>(sw);
            l.height = static_cast<int>(sh);
        } else if (ev == "network") {
            if (w.size() != 3 || (w[2] != "on" && w[2] != "off")) fail("expected \"network on\" or \"network off\"");
            l.kind = Line::Kind::Network;
            l.network = w[2] == "on";
        } else {
            fail("unknown event \"" + textExcerpt(ev) + "\"");
        }
        script.lines_.push_back(l);
    }
    return script;
}

// Gives the position in screen pixels from the bottom-left corner. The camera is fetched early but
// demanded late, because a named object whose component supplies an anchor needs none.
Vec2 InputScript::toScreen(Services& engine, const Line& l) const {
    const Point& p = l.point;
    if (p.kind == Point::Kind::None) return Vec2(-1);  // a lift where the finger was
    if (p.kind == Point::Kind::Screen) return p.value;
    // At height 1080, "100px 300px" becomes (100, 780).
    if (p.kind == Point::Kind::Pixels) return Vec2(p.value.x, static_cast<float>(engine.screen().height()) - p.value.y);
    Camera* cam = Camera::main(engine);
    if (p.kind == Point::Kind::World) {
        if (!cam) throw ScriptError(file_ + ":" + std::to_string(l.lineNo) + ": world coordinates need a camera");
        return Vec2(cam->worldToScreenPoint(Vec3(p.value, 0)));
    }
    GameObject* o = engine.world().findByName(p.name);
    if (!o)
        throw ScriptError(printable(file_ + ":" + std::to_string(l.lineNo) + ": @" + textExcerpt(p.name) +
                                    " names no active object in frame " + std::to_string(l.frame)));
    // The first component that offers an anchor wins; only without one is the object's world
    // position projected.
    for (auto& c : o->components()) {
        Vec2 anchor;
        if (c->screenAnchor(anchor)) return anchor;
    }
    if (!cam)
        throw ScriptError(
            printable(file_ + ":" + std::to_string(l.lineNo) + ": @" + textExcerpt(p.name) + " needs a camera"));
    return Vec2(cam->worldToScreenPoint(o->position()));
}

void InputScript::feed(Services& engine, long long frame) {
    using T = InputEvent::Type;
    // Takes lines of earlier frames too, so a jump from frame 3 to 6 still applies those of 4 and
    // 5, in file order.
    while (next_ < lines_.size() && lines_[next_].frame <= frame) {
        // The cursor moves on before the line is applied, so a line that throws is not tried again
        // by a later call.
        const Line& l = lines_[next_++];
        if (l.kind == Line::Kind::Time) continue;  // taken before the frame began (stepAt)
        if (l.kind == Line::Kind::Screen) {
            // Applied in file order, so that pixel points on later lines of the same frame are
            // flipped against the new height.
            engine.screen().resize(l.width, l.height);
            continue;
        }
        if (l.kind == Line::Kind::Network) {
            engine.app().setNetworkOverride(l.network);
            continue;
        }
        InputEvent e;
        e.type = l.type;
        e.key = l.key;
        // Key and focus lines carry no point. Theirs stays at the default World kind, for which
        // toScreen() would throw without a camera, so they skip it.
        if (l.type == T::TouchDown || l.type == T::TouchMove || l.type == T::MouseDown || l.type == T::MouseMove ||
            l.type == T::MouseUp) {
            e.position = toScreen(engine, l);
        } else if (l.type == T::TouchUp || l.type == T::TouchCancel) {
            e.position = toScreen(engine, l);  // without a point: where the finger last was
        }
        engine.input().push(e);
    }
}

std::optional<int64_t> InputScript::stepAt(long long frame) {
    // Frames are asked in order: the cursor only moves on.
    while (nextStep_ < steps_.size() && steps_[nextStep_].first <= frame) step_ = steps_[nextStep_++].second;
    // Empty until the first time line is reached, then the last step holds: with 16667 from frame
    // 2 and 33333 from frame 10, frame 1 gives nothing and frame 9 gives 16667.
    return step_;
}

}  // namespace sh
