// Input as components read it, fed by scripts and by the event queue through
// the real engine: per-frame touch and mouse states, keys, and the script's
// coordinate forms.
#include <gtest/gtest.h>

#include "platform/core/registry.h"
#include "platform/core/screen.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/render/render.h"
#include "support/engine_fixture.h"

namespace sh {

// What a component sees in its per-frame step.
struct InputFrame {
    int touches = 0;
    TouchPhase phase = TouchPhase::Stationary;
    Vec2 touchPos{0};
    // `held` is the state as the frame sees it, while `down` and `up` mark changes within the
    // frame; a press and lift sharing a frame give both marks with `held` false.
    bool held = false, down = false, up = false;
    Vec2 mousePos{0};
    bool pDown = false, pUp = false, escDown = false;
    bool focusLost = false, focusGained = false;
};

// Copies the whole input state once per update, so entry i of `frames` belongs to frame i + 1. The
// tests check the number of entries before indexing, which also proves that no frame was skipped
// or updated twice.
class PlatformInputProbe : public Component {
    SH_COMPONENT(PlatformInputProbe)
public:
    std::vector<InputFrame> frames;
    void update() override {
        const Input& in = engine().input();
        InputFrame f;
        f.touches = in.touchCount();
        f.phase = in.touchPhase();
        f.touchPos = in.touchPosition();
        f.held = in.mouseHeld();
        f.down = in.mouseWentDown();
        f.up = in.mouseWentUp();
        f.mousePos = in.mousePosition();
        f.pDown = in.keyWentDown(Key::P);
        f.pUp = in.keyWentUp(Key::P);
        f.escDown = in.keyWentDown(Key::Escape);
        f.focusLost = in.focusLost();
        f.focusGained = in.focusGained();
        frames.push_back(f);
    }
};
SH_REGISTER_COMPONENT(PlatformInputProbe);

namespace {

// Keeps the engine and script alive together, because the engine's feed hook refers to the script.
// Both are on the heap, so their addresses stay the same when this struct is returned. `probe` is
// a borrowed pointer into the loaded scene and must not be used after the engine is gone.
struct Scripted {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<InputScript> script;
    PlatformInputProbe* probe = nullptr;
};

// Loads the input fixture and feeds the script the way the runner does.
Scripted runScript(const std::string& text, int frames, test::EngineOptions opts = {}) {
    Scripted s;
    s.engine = test::makeEngine(opts);
    test::loadFixture(*s.engine, "platform_input");
    s.script = std::make_unique<InputScript>(InputScript::parse(text, "drag.txt"));
    Engine& e = *s.engine;
    InputScript& script = *s.script;
    // The references captured here are to the heap objects, not to the local `s`, so they still
    // hold after the return. The hook has to be added before the first frame runs, or that frame's
    // lines would not be fed in time.
    e.addInputFeedHook([&e, &script] { script.feed(e, e.frameCount()); });
    s.probe = test::byName(e, "Probe")->get<PlatformInputProbe>();
    test::runFrames(e, frames);
    return s;
}

// Goes through the scene's main camera, so expected positions follow the window size and
// letterboxing instead of being fixed numbers.
Vec2 screenOfWorld(Engine& e, float x, float y) { return Vec2(Camera::main(e)->worldToScreenPoint(Vec3(x, y, 0))); }

TEST(PlatformInput, ScriptedDragGivesEachFramesState) {
    auto s = runScript(
        "# a drag from the centre two units to the right\n"
        "2 down 0 0\n"
        "3 move 1 0\n"
        "4 move 2 0\n"
        "\n"
        "5 move 2 0   # no change: the finger rests\n"
        "6 up\n",
        7);
    Engine& e = *s.engine;
    const Vec2 a = screenOfWorld(e, 0, 0), b = screenOfWorld(e, 1, 0), c = screenOfWorld(e, 2, 0);
    using P = TouchPhase;
    struct Row {
        int touches;
        P phase;
        bool held, down, up;
        Vec2 pos;
    };
    // Row i is frame i + 1. The phase in a row without touches and the position in the first row
    // are placeholders that the loop below does not compare.
    const Row expected[] = {
        {0, P::Stationary, false, false, false, Vec2(0)},  // 1: nothing yet
        {1, P::Began, true, true, false, a},               // 2: went down once
        {1, P::Moved, true, false, false, b},              // 3: held, first touch moved
        {1, P::Moved, true, false, false, c},              // 4
        {1, P::Stationary, true, false, false, c},         // 5: held, resting
        {1, P::Ended, false, false, true, c},              // 6: went up once, the touch still counts
        {0, P::Ended, false, false, false, c},             // 7: released seen the frame after
    };
    ASSERT_EQ(s.probe->frames.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const InputFrame& f = s.probe->frames[i];
        const Row& r = expected[i];
        EXPECT_EQ(f.touches, r.touches);
        // With no touch there is no phase worth pinning down, so it is compared only while a touch
        // is counted.
        if (r.touches > 0) {
            EXPECT_EQ(f.phase, r.phase);
        }
        EXPECT_EQ(f.held, r.held);
        EXPECT_EQ(f.down, r.down);
        EXPECT_EQ(f.up, r.up);
        // Before the first event no position has been given, so frame 1 is left out.
        if (i > 0) {
            EXPECT_EQ(f.touchPos, r.pos);
            EXPECT_EQ(f.mousePos, r.pos) << "the first touch is also the mouse";
        }
    }
    // 1280x720 with an orthographic size of 5: one world unit is 72 pixels.
    EXPECT_EQ(a, Vec2(640, 360));
    // The view is 2 * 5 = 10 units high, so 720 / 10 = 72 pixels a unit, and x = 1 lands at 640 +
    // 72 = 712.
    EXPECT_EQ(b, Vec2(712, 360));
}

// With no move between them, the down and the up are not spread over frames. The touch is still
// counted in that frame, already in its Ended phase, and is gone in the next.
TEST(PlatformInput, DownAndUpInOneFrameShowBoth) {
    auto s = runScript("2 down 1 1\n2 up\n", 3);
    const auto& f = s.probe->frames;
    ASSERT_EQ(f.size(), 3u);
    EXPECT_TRUE(f[1].down);
    EXPECT_TRUE(f[1].up);
    EXPECT_FALSE(f[1].held);
    EXPECT_EQ(f[1].touches, 1);
    EXPECT_EQ(f[1].phase, TouchPhase::Ended);
    EXPECT_EQ(f[2].touches, 0);
    EXPECT_FALSE(f[2].down || f[2].up || f[2].held);
}

// What the game must see of a press whatever a frame's events: where it went down, where
// it moved, where it lifted, and the release before the next press. Frames from 2 on.
TEST(PlatformInput, EveryStepOfAPressIsSeenWhateverShareAFrame) {
    using P = TouchPhase;
    struct Row {
        int touches;
        P phase;
        bool held, down, up;
        char at;  // 'a', 'b', 'c': world (0, 0), (1, 0), (2, 0); ' ': not checked
    };
    struct Case {
        const char* what;
        const char* script;
        // One row for each frame from frame 2 on; their number also decides how many frames the
        // case runs.
        std::vector<Row> rows;
    };
    // In the first case the move to x = 1 waits for frame 3, where the move to x = 2 joins it;
    // frame 3 therefore shows 'c', and 'b' is not seen. In the third, all events are given in
    // frame 2 but show in frames 2, 3 and 4, and a fourth row checks that the touch is then gone.
    // In the fifth, the second down waits past the empty frame 4 and meets its own up in frame 5.
    const Case cases[] = {
        {"a move in the frame of the down comes a frame later",
         "2 down 0 0\n2 move 1 0\n3 move 2 0\n4 up\n",
         {{1, P::Began, true, true, false, 'a'},
          {1, P::Moved, true, false, false, 'c'},
          {1, P::Ended, false, false, true, 'c'},
          {0, P::Ended, false, false, false, ' '}}},
        {"a lift in the frame of a move comes a frame later",
         "2 down 0 0\n3 move 1 0\n3 up\n",
         {{1, P::Began, true, true, false, 'a'},
          {1, P::Moved, true, false, false, 'b'},
          {1, P::Ended, false, false, true, 'b'},
          {0, P::Ended, false, false, false, ' '}}},
        {"down, move and lift in one frame take three",
         "2 down 0 0\n2 move 1 0\n2 up\n",
         {{1, P::Began, true, true, false, 'a'},
          {1, P::Moved, true, false, false, 'b'},
          {1, P::Ended, false, false, true, 'b'},
          {0, P::Ended, false, false, false, ' '}}},
        {"a move that stays where the finger went down does not wait",
         "2 down 0 0\n2 move 0 0\n3 up\n",
         {{1, P::Began, true, true, false, 'a'}, {1, P::Ended, false, false, true, 'a'}}},
        {"a new touch in the frame of a lift waits for the release to be seen",
         "2 down 0 0\n3 up\n3 down 1 0\n4 up\n",
         {{1, P::Began, true, true, false, 'a'},
          {1, P::Ended, false, false, true, 'a'},
          {0, P::Ended, false, false, false, ' '},
          {1, P::Ended, false, true, true, 'b'},  // a down and an up with no move share a frame
          {0, P::Ended, false, false, false, ' '}}},
        {"a new touch the frame after a lift waits for the release to be seen",
         "2 down 0 0\n3 up\n4 down 1 0\n6 up\n",
         {{1, P::Began, true, true, false, 'a'},
          {1, P::Ended, false, false, true, 'a'},
          {0, P::Ended, false, false, false, ' '},
          {1, P::Began, true, true, false, 'b'},
          {1, P::Ended, false, false, true, 'b'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The extra one is frame 1, in which these scripts do nothing: four rows run five frames.
        const int frames = 1 + static_cast<int>(c.rows.size());
        auto s = runScript(c.script, frames);
        Engine& e = *s.engine;
        ASSERT_EQ(s.probe->frames.size(), static_cast<size_t>(frames));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i + 2));
            // Row 0 is frame 2, which the probe stored at index 1, hence the shift by one.
            const InputFrame& f = s.probe->frames[i + 1];
            const Row& r = c.rows[i];
            EXPECT_EQ(f.touches, r.touches);
            if (r.touches > 0) {
                EXPECT_EQ(f.phase, r.phase);
            }
            EXPECT_EQ(f.held, r.held);
            EXPECT_EQ(f.down, r.down);
            EXPECT_EQ(f.up, r.up);
            if (r.at != ' ') {
                // The letter's distance from 'a' is the world x: 'c' gives 2, so the point is
                // world (2, 0).
                EXPECT_EQ(f.touchPos, screenOfWorld(e, static_cast<float>(r.at - 'a'), 0));
                EXPECT_EQ(f.mousePos, f.touchPos);
            }
        }
    }
}

// Same rule as for touches, but the events go straight into the queue, already in screen pixels
// and with no script in between.
TEST(PlatformInput, EveryStepOfAMousePressIsSeenWhateverShareAFrame) {
    using T = InputEvent::Type;
    const Vec2 a(10, 20), b(90, 20), c(170, 20);
    struct Seen {
        bool held, down, up;
        Vec2 at;
    };
    struct Case {
        const char* what;
        // An empty inner list still runs a frame; that is where an event held back from the frame
        // before must appear.
        std::vector<std::vector<InputEvent>> frames;  // the events pushed before each frame
        std::vector<Seen> seen;
    };
    // In the second case the motion and the release are both pushed before frame 2. Frame 2 shows
    // the button still held at b, and only frame 3, with nothing pushed, shows the release.
    const Case cases[] = {
        {"a motion in the frame of the press comes a frame later",
         {{{T::MouseDown, a}, {T::MouseMove, b}}, {}},
         {{true, true, false, a}, {true, false, false, b}}},
        {"a release in the frame of a motion comes a frame later",
         {{{T::MouseDown, a}}, {{T::MouseMove, b}, {T::MouseUp, b}}, {}},
         {{true, true, false, a}, {true, false, false, b}, {false, false, true, b}}},
        {"a press in the frame of a release comes a frame later",
         {{{T::MouseDown, a}}, {{T::MouseUp, a}, {T::MouseDown, c}}, {}},
         {{true, true, false, a}, {false, false, true, a}, {true, true, false, c}}},
        {"hovering before a press does not hold it back",
         {{{T::MouseMove, b}, {T::MouseDown, c}}},
         {{true, true, false, c}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new engine for each case, so no pressed button or waiting event carries over into the
        // next one.
        auto e = test::makeEngine();
        test::loadFixture(*e, "platform_input");
        auto* probe = test::byName(*e, "Probe")->get<PlatformInputProbe>();
        for (const auto& events : k.frames) {
            // All of the list is queued before the frame runs, which is what makes the events
            // share a frame.
            for (const InputEvent& ev : events) e->input().push(ev);
            e->runFrame();
        }
        ASSERT_EQ(probe->frames.size(), k.seen.size());
        for (size_t i = 0; i < k.seen.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            const InputFrame& f = probe->frames[i];
            // Touches also drive the mouse, but the mouse must not count as a touch.
            EXPECT_EQ(f.touches, 0);
            EXPECT_EQ(f.held, k.seen[i].held);
            EXPECT_EQ(f.down, k.seen[i].down);
            EXPECT_EQ(f.up, k.seen[i].up);
            EXPECT_EQ(f.mousePos, k.seen[i].at);
        }
    }
}

// The touch's down, move and up all arrive in frame 2 and are spread over frames 2, 3 and 4. P
// goes down in frame 2 and up in frame 3, each on time, although the touch's later steps are still
// waiting then.
TEST(PlatformInput, KeysAreNotHeldBackWithAPressThatWaits) {
    auto s = runScript("2 down 0 0\n2 move 1 0\n2 key down P\n2 up\n3 key up P\n", 4);
    const auto& f = s.probe->frames;
    ASSERT_EQ(f.size(), 4u);
    EXPECT_TRUE(f[1].pDown);
    EXPECT_TRUE(f[2].pUp);
    EXPECT_EQ(f[2].phase, TouchPhase::Moved);
    EXPECT_EQ(f[3].phase, TouchPhase::Ended);
}

// P is released a frame after its press, while Escape goes down and up within frame 4. The short
// press must still be reported in that frame, and must leave the key neither held nor reported
// again in frame 5.
TEST(PlatformInput, KeysGoDownAndUpInTheirFrames) {
    auto s = runScript("2 key down P\n3 key up P\n4 key down Escape\n4 key up Escape\n", 5);
    const auto& f = s.probe->frames;
    ASSERT_EQ(f.size(), 5u);
    EXPECT_TRUE(f[1].pDown);
    EXPECT_FALSE(f[1].pUp);
    EXPECT_FALSE(f[2].pDown);
    EXPECT_TRUE(f[2].pUp);
    EXPECT_TRUE(f[3].escDown);
    EXPECT_FALSE(f[4].escDown);
    EXPECT_EQ(s.engine->input().keyHeld(Key::Escape), false);
}

TEST(PlatformInput, FocusLostAndGainedAreSeenInTheirFrameOnly) {
    auto s = runScript("2 focus lost\n4 focus gained\n5 focus lost\n5 focus gained\n", 6);
    const auto& f = s.probe->frames;
    ASSERT_EQ(f.size(), 6u);
    // Indexed by frame minus one. Losing and gaining focus in frame 5 sets both flags there, so
    // neither event cancels or delays the other.
    const bool lost[] = {false, true, false, false, true, false};
    const bool gained[] = {false, false, false, true, true, false};
    for (size_t i = 0; i < f.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(f[i].focusLost, lost[i]);
        EXPECT_EQ(f[i].focusGained, gained[i]);
    }
}

TEST(PlatformInput, ScriptPointsInPixelsAndByName) {
    // 1000x1000: the 16:9 view is letterboxed, so pixels and world points differ from 1280x720.
    test::EngineOptions opts;
    opts.width = 1000;
    opts.height = 1000;
    auto s = runScript(
        "2 down 100px 200px\n"
        "3 move @Crate\n"
        "4 move @Play Label\n"
        "5 up\n",
        5, opts);
    Engine& e = *s.engine;
    const auto& f = s.probe->frames;
    ASSERT_EQ(f.size(), 5u);
    // Touch positions count y from the bottom while the script's pixels count from the top, so
    // 200px becomes 1000 - 200 = 800.
    EXPECT_EQ(f[1].touchPos, Vec2(100, 800)) << "pixels count from the top-left corner";
    EXPECT_EQ(f[2].touchPos, screenOfWorld(e, 3, 2));
    // The label sits 100 canvas units from the left and 60 below the top of the canvas,
    // which is 1000x562.5 pixels and centred in the window.
    const float scale = 1000.0f / 1280.0f, top = 500 + 562.5f / 2;
    EXPECT_NEAR(f[3].touchPos.x, 100 * scale, 1e-3);
    EXPECT_NEAR(f[3].touchPos.y, top - 60 * scale, 1e-3);
}

TEST(PlatformInput, MouseAloneHasNoTouches) {
    auto e = test::makeEngine();
    test::loadFixture(*e, "platform_input");
    auto* probe = test::byName(*e, "Probe")->get<PlatformInputProbe>();
    e->input().push({InputEvent::Type::MouseDown, Vec2(10, 20)});
    e->runFrame();
    e->input().push({InputEvent::Type::MouseMove, Vec2(30, 40)});
    e->runFrame();
    e->input().push({InputEvent::Type::MouseUp, Vec2(30, 40)});
    e->runFrame();
    // A frame without events, to see that the release is reported for one frame and not repeated.
    e->runFrame();
    ASSERT_EQ(probe->frames.size(), 4u);
    for (const InputFrame& f : probe->frames) EXPECT_EQ(f.touches, 0);
    EXPECT_TRUE(probe->frames[0].down && probe->frames[0].held);
    EXPECT_EQ(probe->frames[1].mousePos, Vec2(30, 40));
    EXPECT_TRUE(probe->frames[1].held);
    EXPECT_TRUE(probe->frames[2].up && !probe->frames[2].held);
    EXPECT_FALSE(probe->frames[3].up || probe->frames[3].held);
}

TEST(PlatformInput, MalformedScriptLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* where;
        const char* what;
    };
    const Case cases[] = {
        {"1 down 0 0\n2 jump\n", "drag.txt:2:", "unknown event \"jump\""},
        {"# start\n0 down 0 0\n", "drag.txt:2:", "below 1"},
        {"5 down 0 0\n\n4 up\n", "drag.txt:3:", "before the previous line"},
        {"1 move 0 0\n", "drag.txt:1:", "no finger down"},
        {"1 up\n", "drag.txt:1:", "no finger down"},
        {"1 down 0 0\n2 down 1 1\n", "drag.txt:2:", "second down"},
        {"1 down 0\n", "drag.txt:1:", "needs X Y"},
        {"1 down 3px 4\n", "drag.txt:1:", "both coordinates"},
        {"1 down x y\n", "drag.txt:1:", "bad coordinates"},
        {"1 down nan 0\n", "drag.txt:1:", "bad coordinates"},
        {"1 key down Q\n", "drag.txt:1:", "unknown key \"Q\""},
        {"1 key press P\n", "drag.txt:1:", "key down NAME"},
        {"one down 0 0\n", "drag.txt:1:", "not a frame number"},
        {"1 focus away\n", "drag.txt:1:", "focus lost"},
        {"1 focus\n", "drag.txt:1:", "focus gained"},
        {"1 down 0 0\n2 up now\n", "drag.txt:2:", "takes nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            InputScript::parse(c.text, "drag.txt");
            // Reached only when parse returns without throwing, so a bad line that is accepted
            // fails the test instead of passing unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            const std::string msg = e.what();
            // Searching backwards from position 0 can match only at the very start, so the message
            // has to begin with the file and line.
            EXPECT_EQ(msg.rfind(c.where, 0), 0u) << msg;
            EXPECT_NE(msg.find(c.what), std::string::npos) << msg;
        }
    }
}

// Names are looked up when their line is fed, not when the script is parsed, since which objects
// are active depends on the frame. Parsing therefore succeeds here, and the error comes out of
// runFrame by way of the feed hook.
TEST(PlatformInput, NameThatIsNotActiveInItsFrameIsRefused) {
    auto e = test::makeEngine();
    test::loadFixture(*e, "platform_input");
    InputScript script = InputScript::parse("1 down 0 0\n2 move @Hidden Crate\n", "named.txt");
    e->addInputFeedHook([&] { script.feed(*e, e->frameCount()); });
    // Frame 1 is run outside the try block: its plain down must work, and an error this early
    // fails the test instead of being taken for the expected one.
    e->runFrame();
    try {
        e->runFrame();
        ADD_FAILURE() << "an inactive object was accepted";
    } catch (const ScriptError& err) {
        EXPECT_NE(std::string(err.what()).find("named.txt:2: @Hidden Crate"), std::string::npos) << err.what();
    }
}

}  // namespace
}  // namespace sh
