// The recording's lines (--record): what the recorder writes, the script gives back
// exactly (events, positions to the last bit, the frame clock, the screen and the
// network); the lines a recording adds are checked like every other line; and the
// old format keeps its own errors.
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "platform/core/screen.h"
#include "platform/input/input_recorder.h"
#include "platform/input/input_script.h"
#include "platform/system/app_services.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

using T = InputEvent::Type;

struct Pushed {
    long long frame;
    InputEvent e;
};

// Plays `text` into a fresh engine's input and returns every event it pushed, with its frame.
std::vector<Pushed> replay(Engine& e, const std::string& text, int frames) {
    InputScript script = InputScript::parse(text, "rec.txt");
    std::vector<Pushed> seen;
    e.input().setTap([&](const InputEvent& ev) { seen.push_back({e.frameCount(), ev}); });
    e.addInputFeedHook([&] { script.feed(e, e.frameCount()); });
    for (int i = 0; i < frames; ++i) {
        if (auto us = script.stepAt(e.frameCount() + 1)) e.setReplayStep(*us);
        e.runFrame();
    }
    e.input().setTap(nullptr);
    return seen;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(InputRecorder, EveryEventComesBackAsItWasTaken) {
    // Points the "px" form gives back and points it cannot (a bot's finger, a touch screen's
    // fractions, a point near the bottom edge), a lift where the finger was, and every kind.
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<std::pair<int, InputEvent>> taken = {
        {1, {T::MouseMove, Vec2(640, 360)}},
        {1, {T::FocusGained}},
        {2, {T::TouchDown, Vec2(1113.6f, 65.600006f)}},
        {2, {T::TouchMove, Vec2(224.00002f, 0.1f)}},
        {3, {T::TouchMove, Vec2(1e-7f, tiny)}},
        {3, {T::TouchUp, Vec2(-1)}},
        {4, {T::TouchDown, Vec2(3.25f, 719.99994f)}},
        {4, {T::TouchUp, Vec2(17.5f, 33.333332f)}},
        {5, {T::TouchDown, Vec2(10, 10)}},
        {5, {T::TouchCancel, Vec2(-1)}},
        {6, {T::MouseDown, Vec2(12, 700)}},
        {6, {T::MouseUp, Vec2(12.5f, 699.25f)}},
        {7, {T::KeyDown, Vec2(0), Key::Escape}},
        {7, {T::KeyUp, Vec2(0), Key::P}},
        {8, {T::KeyDown, Vec2(0), Key::R}},
        {8, {T::FocusLost}},
    };
    InputRecorder rec("# a recording\n", 1280, 720, true);
    for (int f = 1; f <= 8; ++f) {
        for (const auto& [at, ev] : taken)
            if (at == f) rec.take(ev);
        rec.frame(f, 20000, 1280, 720);
    }
    auto e = test::makeEngine();
    test::loadFixture(*e, "platform_input");
    const std::vector<Pushed> seen = replay(*e, rec.text(), 8);
    ASSERT_EQ(seen.size(), taken.size()) << rec.text();
    for (size_t i = 0; i < taken.size(); ++i) {
        SCOPED_TRACE(rec.text());
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].frame, taken[i].first);
        EXPECT_EQ(seen[i].e.type, taken[i].second.type);
        EXPECT_EQ(seen[i].e.key, taken[i].second.key);
        EXPECT_TRUE(sameBits(seen[i].e.position.x, taken[i].second.position.x) &&
                    sameBits(seen[i].e.position.y, taken[i].second.position.y))
            << seen[i].e.position.x << " " << seen[i].e.position.y;
    }
    // Whole pixels stay readable as the px form.
    EXPECT_NE(rec.text().find("1 mouse move 640px 360px\n"), std::string::npos) << rec.text();
}

TEST(InputRecorder, FrameClockScreenAndNetworkArePlayedBackFromTheirFrame) {
    InputRecorder rec("", 1280, 720, true);
    const int64_t steps[] = {16667, 16667, 33001, 16667, 250000};
    for (int f = 1; f <= 5; ++f) {
        rec.frame(f, steps[f - 1], f >= 4 ? 1920 : 1280, f >= 4 ? 1080 : 720);
        // The game asks during its frame, once the frame's input is in.
        rec.network(f, f < 3 || f >= 5);
    }
    const std::string text = rec.text();
    // Written when they change, not every frame.
    EXPECT_EQ(text,
              "1 time 16667us\n3 time 33001us\n3 network off\n4 time 16667us\n4 screen 1920 1080\n"
              "5 time 250000us\n5 network on\n");

    auto e = test::makeEngine();  // a 0.02 s step of its own, which the script's clock replaces
    test::loadFixture(*e, "platform_input");
    InputScript script = InputScript::parse(text, "rec.txt");
    e->addInputFeedHook([&] { script.feed(*e, e->frameCount()); });
    int64_t unscaled = 0;
    for (int f = 1; f <= 5; ++f) {
        SCOPED_TRACE(f);
        if (auto us = script.stepAt(f)) e->setReplayStep(*us);
        e->runFrame();
        EXPECT_EQ(e->time().stepMicros(), steps[f - 1]);
        unscaled += steps[f - 1];
        EXPECT_EQ(e->time().unscaledMicros(), unscaled);
        EXPECT_EQ(e->screen().width(), f >= 4 ? 1920 : 1280);
        EXPECT_EQ(e->app().networkReachable(), f < 3 || f >= 5);
    }
}

TEST(InputRecorder, RecordedLinesAreCheckedAndTheOldFormKeepsItsErrors) {
    struct Case {
        const char* text;
        const char* where;
        const char* what;
    };
    const Case cases[] = {
        {"1 time 20000\n", "rec.txt:1:", "time Nus"},
        {"1 time 0us\n", "rec.txt:1:", "1 to 1000000"},
        {"1 time -5us\n", "rec.txt:1:", "time Nus"},
        {"1 time 20000us 3\n", "rec.txt:1:", "time Nus"},
        {"1 screen 1280\n", "rec.txt:1:", "screen W H"},
        {"1 screen 0 720\n", "rec.txt:1:", "1 to 16384"},
        {"1 screen 1280.5 720\n", "rec.txt:1:", "screen W H"},
        {"1 network maybe\n", "rec.txt:1:", "network on"},
        {"1 touch press 1 2\n", "rec.txt:1:", "touch down|move POINT"},
        {"1 touch down\n", "rec.txt:1:", "needs X Y"},
        {"1 touch down screen 1\n", "rec.txt:1:", "\"screen\" needs X Y"},
        {"1 touch down screen x 2\n", "rec.txt:1:", "\"screen\" needs X Y"},
        {"1 mouse down\n", "rec.txt:1:", "needs X Y"},
        {"1 mouse click 1 2\n", "rec.txt:1:", "mouse down|move|up POINT"},
        {"# stackhouse replay {\"seed\": \n", "rec.txt:1:", "not readable JSON"},
        {"# stackhouse replay [1, 2]\n", "rec.txt:1:", "must be a JSON object"},
        // The old lines read as they always did: no screen points, no point on a lift.
        {"1 down screen 1 2\n", "rec.txt:1:", "\"down\" needs X Y, \"Xpx Ypx\" or @NAME"},
        {"1 down 0 0\n2 up 5 5\n", "rec.txt:2:", "\"up\" takes nothing after it"},
        {"1 up\n", "rec.txt:1:", "up with no finger down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            InputScript::parse(c.text, "rec.txt");
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            const std::string msg = e.what();
            EXPECT_EQ(msg.rfind(c.where, 0), 0u) << msg;
            EXPECT_NE(msg.find(c.what), std::string::npos) << msg;
        }
    }
    // A header only counts on the first line; anywhere else it is a comment like any other.
    EXPECT_FALSE(InputScript::parse("1 down 0 0\n# stackhouse replay {oops\n2 up\n", "rec.txt").header());
    EXPECT_EQ(InputScript::parse("# stackhouse replay {\"seed\": 3}\n", "rec.txt").header()->at("seed"), 3);
    // A platform's touches pass as they came: a second down or a lift of no finger is no error.
    EXPECT_EQ(InputScript::parse("1 touch down 1 1\n1 touch down 2 2\n2 touch up\n2 touch cancel\n", "rec.txt")
                  .lines()
                  .size(),
              4u);
}

}  // namespace
}  // namespace sh
