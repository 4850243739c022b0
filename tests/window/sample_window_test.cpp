// The Sample scene in a real window on the X display: the screenshot shows the
// sprite, the 3D text, the box and the UI panel where the scene's numbers and
// the camera put them, undistorted, with bars around the 16:9 view.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/core/screen.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"
#include "window/window_support.h"

namespace sh::test {
namespace {

// Checks one screenshot of a scene drawn in a real window against a headless engine that loads the
// same scene at the same size. SetUp runs first and leaves the run's output, the picture, the
// engine, its camera and the background colour in the fixture. The check methods only read these,
// turning world positions into pixels with the headless camera and comparing the colours found
// there. One parameterised test calls all the checks in turn, so each window size costs a single
// windowed run.
bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// Straight-line distance between two colours of 0-255 channels. A limit of 3 lets every channel be
// off by 1 (about 1.7), but not by 2 (about 3.5).
float gap(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

struct WindowSize {
    int width, height;
};
// Lets GoogleTest print a failing case's size as 900x900 rather than as raw bytes.
std::ostream& operator<<(std::ostream& o, const WindowSize& s) { return o << s.width << "x" << s.height; }

class SampleWindow : public ::testing::TestWithParam<WindowSize> {
protected:
    // A skip or a failed ASSERT in here keeps the test body from running, so the checks can count
    // on a loaded picture and a camera.
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "no X display (the test command runs these under xvfb-run)";
        const auto [w, h] = GetParam();
        const std::string shot = tempPath("sample_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        // A picture left by an earlier run would otherwise pass for this run's if the window wrote
        // none.
        std::filesystem::remove(shot);
        // The picture of frame 5; the run goes on past the ad service's load delay on any machine.
        run = runWindowed({"--scene", "Sample", "--frames", "60", "--screenshot", shot, "--screenshot-at", "5",
                           "--width", std::to_string(w), "--height", std::to_string(h), "--settings",
                           tempPath("window_settings.db")});
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        pic = Picture::load(shot);
        ASSERT_FALSE(pic.empty()) << "no screenshot at " << shot << "\n" << run.stderrText;
        // The expected positions are worked out for w by h, so a picture of another size would
        // make every later comparison meaningless.
        ASSERT_EQ(pic.width, w);
        ASSERT_EQ(pic.height, h);
        // The same scene headless at the same size says where everything belongs.
        engine = makeEngine({.width = w, .height = h});
        loadGameScene(*engine, "Sample");
        runFrames(*engine, 1);
        cam = Camera::main(*engine);
        ASSERT_NE(cam, nullptr);
        background = to255(cam->background);
    }

    // Pixels count from the bottom left, y upwards, in the camera's results and in the picture
    // alike, so no flip is needed.
    Vec2 screen(const Vec3& world) const { return Vec2(cam->worldToScreenPoint(world)); }
    // The viewport is x, y, width, height, and the orthographic size is half the view's height in
    // world units. A view 720 pixels high with a size of 5 gives 72 pixels per unit.
    float pixelsPerUnit() const { return cam->viewport().w / (2 * cam->orthographicSize); }

    // How far the colour `c` reaches from `from` along `step` (pixels), within `tolerance`.
    float reach(Vec2 from, Vec2 step, const Vec3& c, float tolerance) const {
        // The starting pixel counts too, so two opposite reaches added together hold it twice:
        // from column 50 of a box over columns 0 to 99, left gives 51 and right 50, 101 in all.
        // The result is 0 if the start itself is off colour, and the walk ends at the picture's
        // edge.
        float n = 0;
        for (Vec2 p = from; pic.inside(int(p.x), int(p.y)) && gap(pic.at(p), c) < tolerance; p += step) n += 1;
        return n;
    }

    void checkViewKeepsItsAspectWithBlackBarsAround() {
        const Vec4 vp = cam->viewport();
        EXPECT_LT(gap(pic.at(screen(Vec3(0, 1.6f, 0))), background), 3) << "background at an empty spot";
        // Every pixel column/row outside the viewport is black; just inside it is the background.
        const int mid = pic.width / 2, midY = pic.height / 2;
        // Bars are sampled two pixels out from the view, so they are looked for only where they
        // are at least that thick; otherwise the view must reach the window's corners.
        if (vp.y >= 2) {
            EXPECT_EQ(pic.at(mid, int(vp.y) - 2), Vec3(0)) << "bar below the view";
            EXPECT_EQ(pic.at(mid, int(vp.y + vp.w) + 1), Vec3(0)) << "bar above the view";
            EXPECT_LT(gap(pic.at(2, int(vp.y) + 2), background), 3);
        } else {
            EXPECT_LT(gap(pic.at(2, 2), background), 3) << "the view fills the window";
            EXPECT_LT(gap(pic.at(pic.width - 3, pic.height - 3), background), 3);
        }
        if (vp.x >= 2) {
            EXPECT_EQ(pic.at(int(vp.x) - 2, midY), Vec3(0)) << "bar left of the view";
        }

        // The box is drawn at its size in world units: its width over its height is its scale's.
        GameObject* crate = byName(*engine, "Crate");
        ASSERT_NE(crate, nullptr);
        const Material* m = crate->get<Renderer>()->currentMaterial();
        ASSERT_NE(m, nullptr);
        const Vec3 c = to255(m->color), s = crate->localScale(), p = crate->position();
        const Vec2 centre = screen(p);
        // Stops here on a mismatch: with a wrong colour at the centre every reach could be 0 and
        // the ratio below would divide by zero. The limit of 4 is under the 6 used by the reaches,
        // so each of them is at least 1.
        ASSERT_LT(gap(pic.at(centre), c), 4) << "the box's colour at its centre";
        const float left = reach(centre, Vec2(-1, 0), c, 6), right = reach(centre, Vec2(1, 0), c, 6);
        const float down = reach(centre, Vec2(0, -1), c, 6), up = reach(centre, Vec2(0, 1), c, 6);
        const float ppu = pixelsPerUnit();
        EXPECT_NEAR(left + right, s.x * ppu, 2.5f);
        EXPECT_NEAR(down + up, s.y * ppu, 2.5f);
        EXPECT_NEAR((left + right) / (down + up), s.x / s.y, 0.03f);
        // Size alone would not notice a shifted box, so the left and bottom edges are also
        // compared with where the camera puts that corner.
        EXPECT_NEAR(centre.x - left, screen(p - s * 0.5f).x, 1.5f);
        EXPECT_NEAR(centre.y - down, screen(p - s * 0.5f).y, 1.5f);
    }

    void checkSpriteShowsItsPictureWhereTheCameraPutsIt() {
        GameObject* burger = byName(*engine, "Burger");
        ASSERT_NE(burger, nullptr);
        const Material* m = burger->get<Renderer>()->currentMaterial();
        ASSERT_TRUE(m && m->texture);
        const TexturePixels tex = TexturePixels::load(m->texture->file);
        const auto spots = tex.flatOpaqueSpots(5, 16);
        // With few or no spots the loop below would pass having compared almost nothing.
        ASSERT_GE(spots.size(), 8u) << "the picture has flat opaque areas to compare";
        const Vec3 p = burger->position(), s = burger->localScale();
        for (const Vec2& uv : spots) {
            // The picture spans the object's scale about its position, so uv 0.5 is the centre.
            // With a scale of 2, u = 0.75 lies half a unit to the right.
            const Vec2 at = screen(p + Vec3((uv.x - 0.5f) * s.x, (uv.y - 0.5f) * s.y, 0));
            EXPECT_LT(gap(pic.at(at), tex.colorAt(uv)), 14)
                << "uv " << uv.x << "," << uv.y << " at " << at.x << "," << at.y;
        }
    }

    void checkTextLabelSitsCentredOnItsObjectOneLineHigh() {
        GameObject* title = byName(*engine, "Title");
        ASSERT_NE(title, nullptr);
        const TextMesh* t = title->get<TextMesh>();
        const Vec3 ink = to255(t->color);
        const Vec2 c = screen(title->position());
        const float line = t->characterSize * pixelsPerUnit();
        const Vec4 vp = cam->viewport();
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        int count = 0;
        // Searches a full line above and below the centre, twice the height allowed further down,
        // so a label that sits too high or low is caught instead of being cut off by the search.
        for (int y = int(c.y - line); y <= int(c.y + line); ++y)
            for (int x = int(vp.x); x < int(vp.x + vp.z); ++x)
                if (pic.inside(x, y) && gap(pic.at(x, y), ink) < 30) {
                    ++count;
                    minX = std::min(minX, float(x)), maxX = std::max(maxX, float(x));
                    minY = std::min(minY, float(y)), maxY = std::max(maxY, float(y));
                }
        // Must come before the bounds are used: without any ink they would still hold their
        // starting values of plus and minus 1e9.
        ASSERT_GT(count, int(line * line * 0.5f)) << "ink of the label";
        EXPECT_GE(minY, c.y - line * 0.5f - 2);
        EXPECT_LE(maxY, c.y + line * 0.5f + 2);
        EXPECT_GT(maxY - minY, line * 0.5f) << "letters are most of a line tall";
        EXPECT_NEAR((minX + maxX) * 0.5f, c.x, line * 0.15f) << "centred on the object";
        EXPECT_GT(maxX - minX, line * 4) << "a whole title, not a glyph";
    }

    void checkPanelAndItsControlsDrawOverTheView() {
        GameObject* panelObj = byName(*engine, "Panel");
        ASSERT_NE(panelObj, nullptr);
        const UiImage* panel = panelObj->get<UiImage>();
        const Vec4 r = panel->screenRect();
        const float a = panel->color.a;
        // The panel is see-through, so its colour is mixed with the background by its alpha: at
        // 0.8, a channel of 50 over 100 shows as 60.
        const Vec3 expected = to255(panel->color) * a + background * (1 - a);
        std::vector<Vec4> covered;
        for (const char* name : {"Order Button", "Volume Label", "Volume Slider"}) {
            GameObject* o = byName(*engine, name);
            ASSERT_NE(o, nullptr) << name;
            for (auto& comp : o->components())
                if (auto* el = dynamic_cast<UiElement*>(comp.get())) {
                    const Vec4 cr = el->screenRect();
                    // Edges blend over a pixel or two; a slider's knob overhangs its track.
                    const float grow = 6 + (dynamic_cast<UiSlider*>(el) ? cr.w * 0.3f : 0);
                    // Moves the corner out by the margin and adds it twice to the size, so the
                    // rectangle grows equally on all four sides.
                    covered.push_back(Vec4(cr.x - grow, cr.y - grow, cr.z + 2 * grow, cr.w + 2 * grow));
                }
        }
        int checked = 0;
        // A grid of 11 by 5 inner points, none on the panel's edge. Points under a control are
        // left out, as their colour is not the panel's.
        for (int gy = 1; gy < 6; ++gy)
            for (int gx = 1; gx < 12; ++gx) {
                const Vec2 at(r.x + r.z * float(gx) / 12, r.y + r.w * float(gy) / 6);
                const bool free = std::none_of(covered.begin(), covered.end(), [&](const Vec4& k) {
                    return at.x >= k.x && at.x <= k.x + k.z && at.y >= k.y && at.y <= k.y + k.w;
                });
                if (!free) continue;
                ++checked;
                EXPECT_LT(gap(pic.at(at), expected), 4) << "panel at " << at.x << "," << at.y;
            }
        // Guards against a layout where the controls hide nearly all the points and the loop
        // checks next to nothing.
        EXPECT_GE(checked, 6);
        // The button's white label is drawn over the button.
        const UiText* label = byName(*engine, "Order Label")->get<UiText>();
        const Vec4 lr = label->screenRect();
        int ink = 0;
        for (int y = int(lr.y); y < int(lr.y + lr.w); ++y)
            for (int x = int(lr.x); x < int(lr.x + lr.z); ++x) ink += gap(pic.at(x, y), to255(label->color)) < 40;
        // The ink expected grows with the font's size on screen: size 30 at scale 1 needs more
        // than 60 pixels.
        EXPECT_GT(ink, int(label->fontSize * engine->ui().scale() * 2)) << "letters of \"" << label->text << "\"";
    }

    // Info lines are the game's own log (the ad service's load lines come once the run outlasts
    // its load delay, as it does here, and on a slow machine in any run): no error, and no
    // warning but the one for a missing sound device.
    void checkRunsQuietlyApartFromAtMostTheSoundWarning() {
        int warnings = 0;
        for (const std::string& l : lines(run.stderrText)) {
            // Searching backwards from position 0 can match only at the start of the line, so a
            // line that merely mentions an error further on is not counted.
            EXPECT_NE(l.rfind("error: ", 0), 0u) << "unexpected error: " << l;
            if (l.rfind("warning: ", 0) != 0) continue;
            EXPECT_EQ(l, "warning: no sound device could be opened; sound plays to SDL's dummy output");
            ++warnings;
        }
        EXPECT_LE(warnings, 1);
    }

    WindowRun run;
    Picture pic;
    // Must outlive the camera pointer below, which comes from this engine's scene.
    std::unique_ptr<Engine> engine;
    Camera* cam = nullptr;
    Vec3 background;
};

TEST_P(SampleWindow, ShowsTheSceneWhereTheCameraPutsIt) {
    {
        // Each trace lasts to the end of its block and names the check in any failure. A failed
        // ASSERT leaves only its own check method, so the later checks still run.
        SCOPED_TRACE("ViewKeepsItsAspectWithBlackBarsAround");
        checkViewKeepsItsAspectWithBlackBarsAround();
    }
    {
        SCOPED_TRACE("SpriteShowsItsPictureWhereTheCameraPutsIt");
        checkSpriteShowsItsPictureWhereTheCameraPutsIt();
    }
    {
        SCOPED_TRACE("TextLabelSitsCentredOnItsObjectOneLineHigh");
        checkTextLabelSitsCentredOnItsObjectOneLineHigh();
    }
    {
        SCOPED_TRACE("PanelAndItsControlsDrawOverTheView");
        checkPanelAndItsControlsDrawOverTheView();
    }
    {
        SCOPED_TRACE("RunsQuietlyApartFromAtMostTheSoundWarning");
        checkRunsQuietlyApartFromAtMostTheSoundWarning();
    }
}

// The first size is exactly 16:9 and leaves no bars; in the square one the view is about 506
// pixels high, with bars of about 197 above and below.
INSTANTIATE_TEST_SUITE_P(Sizes, SampleWindow, ::testing::Values(WindowSize{1280, 720}, WindowSize{900, 900}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace sh::test
