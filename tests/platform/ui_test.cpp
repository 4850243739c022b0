// Screen-space UI through the real engine: buttons bound by name act on a tap,
// not when not interactable; a panel in front takes the pointer from the UI
// and the picks behind it; sliders follow the finger; draw order follows the
// UI tree.
#include <gtest/gtest.h>

#include "platform/core/registry.h"
#include "platform/core/screen.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"

namespace sh {

// These tests queue input events, run frames and read what the UI did, mostly through a component
// that counts calls. Its method table publishes two operations by name, which is how a button in a
// loaded scene can reach it without knowing its type. Most tests start from loadUi, look objects
// up by name and turn them into screen points. The press and lift helpers each run one frame, so a
// test that needs several events in the same frame pushes them itself.
class PlatformTapCounter : public Component {
    SH_COMPONENT(PlatformTapCounter)
public:
    int presses = 0, resumes = 0;
    void methods(MethodTable& m) override {
        m("Press", [this] { ++presses; });
        m("Resume", [this] { ++resumes; });
    }
};
SH_REGISTER_COMPONENT(PlatformTapCounter);

namespace {

// Owns the engine; counter is a plain pointer to a component living inside it, so it must not be
// used after e is gone. Returning the struct by value keeps it valid, because only the unique_ptr
// moves, not the engine.
struct UiScene {
    std::unique_ptr<Engine> e;
    PlatformTapCounter* counter = nullptr;
    GameObject* obj(const std::string& name) { return test::byName(*e, name); }
};

UiScene loadUi(int w = 1280, int h = 720) {
    UiScene s;
    s.e = test::makeEngine({.width = w, .height = h});
    test::loadFixture(*s.e, "platform_ui");
    // Looked up only after the fixture has loaded, since the object comes from it. The result is
    // dereferenced directly, so the fixture must contain an object named Counter.
    s.counter = s.obj("Counter")->get<PlatformTapCounter>();
    return s;
}

// Leaves the finger down: the touch lasts over later frames until lift is called.
void press(Engine& e, const Vec2& p) {
    e.input().push({InputEvent::Type::TouchDown, p});
    e.runFrame();
}
void lift(Engine& e, const Vec2& p) {
    e.input().push({InputEvent::Type::TouchUp, p});
    e.runFrame();
}

TEST(PlatformUi, BoundButtonIsCalledOncePerTap) {
    // Wide, square and extra wide windows (ratios of about 1.78, 1 and 2.67): the tap point is
    // worked out anew for each, so layout and hit testing have to agree at every shape.
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1000, 1000}, std::pair{2400, 900}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        UiScene s = loadUi(w, h);
        GameObject* play = s.obj("Play Button");
        test::tapObject(*s.e, play);
        EXPECT_EQ(s.counter->presses, 1);
        test::runFrames(*s.e, 3);
        EXPECT_EQ(s.counter->presses, 1) << "nothing more without a new tap";
        test::tapObject(*s.e, play);
        test::tapObject(*s.e, play);
        EXPECT_EQ(s.counter->presses, 3);
        // Holding the finger on the button does nothing until it lifts.
        const Vec2 p = test::screenOf(*s.e, play);
        press(*s.e, p);
        test::runFrames(*s.e, 5);
        EXPECT_EQ(s.counter->presses, 3);
        lift(*s.e, p);
        EXPECT_EQ(s.counter->presses, 4);
    }
}

TEST(PlatformUi, TapMustGoDownAndUpOnTheButton) {
    UiScene s = loadUi();
    const Vec2 on = test::screenOf(*s.e, s.obj("Play Button")), off(1000, 600);
    press(*s.e, on);
    s.e->input().push({InputEvent::Type::TouchMove, off});
    s.e->runFrame();
    lift(*s.e, off);
    EXPECT_EQ(s.counter->presses, 0) << "lifted elsewhere";
    s.e->runFrame();  // the finger is off the screen for a frame between two touches
    press(*s.e, off);
    s.e->input().push({InputEvent::Type::TouchMove, on});
    s.e->runFrame();
    lift(*s.e, on);
    EXPECT_EQ(s.counter->presses, 0) << "went down elsewhere";
    s.e->runFrame();
    // A down and an up in one frame are a tap.
    s.e->input().push({InputEvent::Type::TouchDown, on});
    s.e->input().push({InputEvent::Type::TouchUp, on});
    s.e->runFrame();
    EXPECT_EQ(s.counter->presses, 1);
}

TEST(PlatformUi, ButtonThatIsNotInteractableDoesNothingButStillCovers) {
    UiScene s = loadUi();
    GameObject* locked = s.obj("Locked Button");
    test::tapObject(*s.e, locked);
    EXPECT_EQ(s.counter->presses, 0);
    // The hit test still returns the locked button, so whatever lies behind it does not get the
    // pointer.
    EXPECT_EQ(s.e->ui().hit(test::screenOf(*s.e, locked)), locked->get<UiButton>());
    // Made interactable, it acts; turned off between down and up, it does not.
    locked->get<UiButton>()->interactable = true;
    test::tapObject(*s.e, locked);
    EXPECT_EQ(s.counter->presses, 1);
    const Vec2 p = test::screenOf(*s.e, locked);
    press(*s.e, p);
    // Switched between the two frames: the down landed on a working button, so an unchanged count
    // shows that interactable also matters at release.
    locked->get<UiButton>()->interactable = false;
    lift(*s.e, p);
    EXPECT_EQ(s.counter->presses, 1);
}

TEST(PlatformUi, PanelInFrontBlocksPicksAndTheUiBehind) {
    UiScene s = loadUi();
    Engine& e = *s.e;
    Camera* cam = Camera::main(e);
    const Vec2 centre = Vec2(cam->worldToScreenPoint(Vec3(0, 0, 0)));
    const Vec2 play = test::screenOf(e, s.obj("Play Button"));
    RaycastHit hit;
    ASSERT_TRUE(e.physics().pick(centre, hit)) << "the caption does not take the pointer";
    EXPECT_EQ(hit.object->name(), "Dish");

    s.obj("Pause Panel")->setActive(true);
    EXPECT_FALSE(e.physics().pick(centre, hit));
    // hit still held the dish from the earlier pick, so a null here shows that a blocked pick
    // clears the old result.
    EXPECT_EQ(hit.object, nullptr);
    EXPECT_FALSE(e.physics().raycast(cam->screenPointToRay(centre), hit)) << "the camera's ray through the panel";
    // A ray that is not the camera's, and the camera's ray beside the panel, still hit.
    EXPECT_TRUE(e.physics().raycast(Ray{Vec3(0, 0, -5), Vec3(0, 0, 1)}, hit));
    const Vec2 corner(20, 20);
    EXPECT_FALSE(s.e->ui().hit(corner));
    EXPECT_FALSE(e.physics().raycast(cam->screenPointToRay(corner), hit));  // nothing there to hit
    // Puts the dish under the corner, at depth 10 from the camera. The same ray now hits, so the
    // miss above came from empty space and not from the panel.
    s.obj("Dish")->setPosition(Vec3(Camera::main(e)->screenToWorldPoint(Vec3(corner, 10))));
    EXPECT_TRUE(e.physics().raycast(cam->screenPointToRay(corner), hit));

    // The panel covers the play button: a tap there reaches neither it nor the game,
    // and the finger's held and released state is the game's as always.
    press(e, play);
    EXPECT_TRUE(e.input().mouseHeld());
    EXPECT_TRUE(e.input().mouseWentDown());
    lift(e, play);
    EXPECT_TRUE(e.input().mouseWentUp());
    EXPECT_EQ(s.counter->presses, 0);
    // The panel's own button draws over it (children over their parent, whatever their order).
    test::tapObject(e, s.obj("Resume Button"));
    EXPECT_EQ(s.counter->resumes, 1);

    s.obj("Pause Panel")->setActive(false);
    // The same tap counts once the panel is hidden, so the panel alone was stopping it.
    test::tapObject(e, s.obj("Play Button"));
    EXPECT_EQ(s.counter->presses, 1);
    EXPECT_FALSE(e.ui().hit(test::screenOf(e, s.obj("Resume Button")))) << "hidden with its panel";
}

TEST(PlatformUi, SliderFollowsTheFingerHeldOnIt) {
    UiScene s = loadUi();
    Engine& e = *s.e;
    auto* slider = s.obj("Volume")->get<UiSlider>();
    // The rectangle is x, y, width, height: r.z is the width of the track and r.w its height, and
    // y below is its middle line.
    const Vec4 r = slider->screenRect();
    const float y = r.y + r.w / 2;
    EXPECT_FLOAT_EQ(slider->value, 0.25f);
    press(e, Vec2(r.x + r.z * 0.5f, y));
    EXPECT_FLOAT_EQ(slider->value, 0.5f) << "changes in the frame the finger goes down";
    // Only the horizontal position sets the value: three quarters along gives 0.75 although the
    // finger is 200 pixels off the line.
    e.input().push({InputEvent::Type::TouchMove, Vec2(r.x + r.z * 0.75f, y + 200)});
    e.runFrame();
    EXPECT_FLOAT_EQ(slider->value, 0.75f) << "follows off the track while held";
    // Three widths along would be 3, which is held to 1.
    e.input().push({InputEvent::Type::TouchMove, Vec2(r.x + r.z * 3, y)});
    e.runFrame();
    EXPECT_FLOAT_EQ(slider->value, 1.0f) << "clamped";
    // The release position counts too: lifting at the left edge takes the value from 1 to 0.
    lift(e, Vec2(r.x, y));
    EXPECT_FLOAT_EQ(slider->value, 0.0f);
    // If this touch were taken, the value would become 0.75.
    press(e, Vec2(r.x + r.z * 0.75f, y + 300));
    lift(e, Vec2(r.x + r.z * 0.75f, y + 300));
    EXPECT_FLOAT_EQ(slider->value, 0.0f) << "a finger that went down off the slider";
}

TEST(PlatformUi, DrawListFollowsTheTreeAndOrders) {
    UiScene s = loadUi();
    s.obj("Pause Panel")->setActive(true);
    std::vector<std::string> names;
    for (UiElement* el : s.e->ui().drawList()) names.push_back(el->gameObject().name());
    const std::vector<std::string> expected = {"Play Button", "Locked Button", "Volume",
                                               "Pause Panel", "Resume Button", "Caption"};
    EXPECT_EQ(names, expected);
    s.obj("Play Button")->get<UiButton>()->order = 7;
    names.clear();
    for (UiElement* el : s.e->ui().drawList()) names.push_back(el->gameObject().name());
    const std::vector<std::string> moved = {"Locked Button", "Volume",      "Pause Panel",
                                            "Resume Button", "Play Button", "Caption"};
    EXPECT_EQ(names, moved);
    EXPECT_EQ(s.obj("Caption")->get<UiText>()->drawOrder(), 5);
}

// A child's anchor is a point of its parent's rectangle (0.5, 0.5 its centre): on a full-screen
// panel the corners of the canvas, which on a view wider than 16:9 are the screen's own. Each
// case: where the element's centre lies, in canvas units from the canvas's left or right edge
// (a negative x counts from the right) and from its bottom.
TEST(PlatformUi, ChildrenSitAtTheirAnchorOnTheParentsRectangle) {
    struct Place {
        const char* name;
        Vec2 fromEdges;
    };
    const Place places[] = {
        {"Top Left", {80, 640}},                        // 80 in from the left, 80 down from the top
        {"Bottom Right", {-130, 60}},                   // 130 in from the right, 60 up from the bottom
        {"Bottom Right Label", {-130 + 110 - 10, 60}},  // at its button's right edge, 10 in
        {"Panel Corner", {640 + 180, 360 + 50 + 130}},  // the small panel's top right, 20 in
    };
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1688, 780}, std::pair{2600, 1170}, std::pair{1600, 720},
                               std::pair{1000, 1000}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto e = test::makeEngine({.width = w, .height = h});
        test::loadFixture(*e, "platform_ui_anchors");
        e->runFrame();
        UiSystem& ui = e->ui();
        const float s = ui.scale(), cw = ui.canvasWidth();
        const Vec2 origin = ui.canvasToScreen(Vec2(0));
        for (const Place& p : places) {
            GameObject* o = test::byName(*e, p.name);
            ASSERT_TRUE(o) << p.name;
            Vec2 c;
            o->get<UiElement>()->screenAnchor(c);
            // The small panel stays centred: its corner counts from the canvas's centre.
            const float wantX = std::string(p.name) == "Panel Corner" ? p.fromEdges.x + (cw - 1280) * 0.5f
                                : p.fromEdges.x < 0                   ? cw + p.fromEdges.x
                                                                      : p.fromEdges.x;
            EXPECT_NEAR(c.x, origin.x + wantX * s, 1e-2) << p.name;
            EXPECT_NEAR(c.y, origin.y + p.fromEdges.y * s, 1e-2) << p.name;
        }
        // A child at the default anchor keeps to its parent's centre plus its offset.
        Vec2 c;
        test::byName(*e, "Near The Centre")->get<UiElement>()->screenAnchor(c);
        EXPECT_NEAR(c.x, origin.x + (cw * 0.5f + 200) * s, 1e-2);
        EXPECT_NEAR(c.y, origin.y + (360 - 40) * s, 1e-2);
        // On a screen from 16:9 to 20:9 the canvas is the whole window: the corner buttons keep
        // their distance from the window's own edges.
        if (w * 9 >= h * 16) {
            const Vec4 tl = test::byName(*e, "Top Left")->get<UiElement>()->screenRect();
            const Vec4 br = test::byName(*e, "Bottom Right")->get<UiElement>()->screenRect();
            EXPECT_NEAR(tl.x, (80 - 52) * s, 1e-2);
            EXPECT_NEAR(static_cast<float>(w) - (br.x + br.z), (130 - 110) * s, 1e-2);
        }
    }
}

TEST(PlatformUi, CanvasWithoutCameraFillsTheWindowAtItsAspect) {
    auto e = test::makeEngine({.width = 640, .height = 720});
    test::loadFixture(*e, "platform_no_camera");
    const Vec4 r = test::byName(*e, "Banner")->get<UiImage>()->screenRect();
    // 640x360 canvas centred vertically: it starts 180 pixels up.
    EXPECT_FLOAT_EQ(r.x, 0);
    EXPECT_FLOAT_EQ(r.z, 640);
    // Half of the height left over: (720 - 360) / 2 = 180.
    EXPECT_FLOAT_EQ(r.y, 180);
    EXPECT_FLOAT_EQ(r.w, 50);
}

TEST(PlatformUi, ButtonBoundToAMissingOperationIsRefusedAtLoad) {
    auto e = test::makeEngine();
    // Caught by hand because the message is checked as well: it has to name the object, the field
    // and the unknown operation, so that a bad scene can be corrected from the text alone.
    try {
        test::loadFixture(*e, "platform_ui_bad_binding");
        ADD_FAILURE() << "loaded";
    } catch (const DataError& err) {
        const std::string msg = err.what();
        EXPECT_NE(msg.find("Broken Button"), std::string::npos) << msg;
        EXPECT_NE(msg.find("\"method\""), std::string::npos) << msg;
        EXPECT_NE(msg.find("no operation \"Explode\""), std::string::npos) << msg;
    }
}

}  // namespace
}  // namespace sh
