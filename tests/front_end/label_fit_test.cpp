// Every label of every scene fits its box, at 1280x720 and at 640x360: each
// text a label can show is laid out by the renderer's own layout code
// (text_layout.h) with the font the game draws and its own metrics, and the
// laid-out glyphs must stay inside the label's box.
//
// A UI label's box is its rectangle; its text wraps to the rectangle's width,
// so the wrapped lines must also fit its height. A 3D label's box is the one it
// sits on: the box collider of the nearest object above it that has one (a
// button, a level tile), else the quad drawn behind it as its own child (a
// caption's back), else the box collider of a sibling whose box holds the
// label's place (a panel's back), else the camera's view (moved by whole widths where
// the label starts off the view, as the map's later pages do); a 3D label
// does not wrap and is held to its box's width.
//
// The texts of a label: the one its scene shows once started, and those the
// game writes into it, listed per label (object path; '*' matches within one
// name) and scene in tests/fixtures/label_texts.json. Another language
// adds its texts to those lists.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "front_end/settings_keys.h"
#include "platform/backend/gles3/text_layout.h"
#include "platform/core/assets.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// x0, y0, x1, y1 in window pixels.
struct Extent {
    float x0 = std::numeric_limits<float>::max(), y0 = std::numeric_limits<float>::max();
    float x1 = std::numeric_limits<float>::lowest(), y1 = std::numeric_limits<float>::lowest();
    void add(float x, float y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool empty() const { return x1 < x0; }
    float width() const { return empty() ? 0 : x1 - x0; }
    float height() const { return empty() ? 0 : y1 - y0; }
    bool holds(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Rounding in the layout's sums may put a glyph's edge a hair past a box it fills exactly.
constexpr float kSlackPx = 0.01f;

// '*' matches any run of characters other than '/'.
bool globMatch(const char* pattern, const char* text) {
    if (*pattern == '\0') return *text == '\0';
    if (*pattern == '*') {
        for (const char* t = text;; ++t) {
            if (globMatch(pattern + 1, t)) return true;
            if (*t == '\0' || *t == '/') return false;
        }
    }
    return *pattern == *text && globMatch(pattern + 1, text + 1);
}

// The texts the game writes into labels, by scene and label path.
struct TextCatalogue {
    nlohmann::json data;
    TextCatalogue() {
        const std::string file = test::fixturePath("label_texts.json");
        std::ifstream in(file);
        EXPECT_TRUE(in) << file << " cannot be read";
        data = in ? nlohmann::json::parse(in) : nlohmann::json::object();
    }
    std::vector<std::string> textsFor(const std::string& scene, const std::string& path, std::set<std::string>& used) const {
        std::vector<std::string> out;
        if (!data.contains(scene)) return out;
        for (const auto& [pattern, texts] : data[scene].items()) {
            if (!globMatch(pattern.c_str(), path.c_str())) continue;
            used.insert(pattern);
            for (const auto& t : texts) out.push_back(t.get<std::string>());
        }
        return out;
    }
};

std::vector<std::string> shippedScenes() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(STACKHOUSE_DATA_DIR "/scenes"))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Resolution {
    int width, height;
};

// One scene started at one window size, with what its labels are measured against.
struct LabelCheck {
    std::unique_ptr<Engine> e;
    const gles3::FontAtlas& font;
    std::string scene;
    Camera* cam = nullptr;
    Vec3 right{1, 0, 0}, up{0, 1, 0};
    std::vector<gles3::GlyphQuad> quads;
    std::vector<std::string> faults;

    LabelCheck(const gles3::FontAtlas& f, const std::string& sceneName, Resolution r) : font(f), scene(sceneName) {
        test::EngineOptions o;
        o.width = r.width;
        o.height = r.height;
        e = test::makeEngine(o);
        // Every career level open, so each tile shows its number (a fresh store also shows the
        // first-order guide, and with it its caption).
        e->settings().setInt(keys::kUserLevelAdvance, 30);
        test::loadGameScene(*e, scene);
        e->runFrame();
        cam = Camera::main(*e);
        if (cam) {
            const Quat rot = cam->gameObject().rotation();
            right = rot * Vec3(1, 0, 0);
            up = rot * Vec3(0, 1, 0);
        }
    }

    // The screen rectangle of a box of `size` around `center` in the object's space, seen face on.
    Extent screenBoxOf(const GameObject& o, const Vec3& center, const Vec3& size) const {
        Extent ext;
        const Mat4& m = o.worldMatrix();
        for (float sx : {-0.5f, 0.5f})
            for (float sy : {-0.5f, 0.5f}) {
                const Vec3 local = center + Vec3(size.x * sx, size.y * sy, 0);
                const Vec3 p = cam->worldToScreenPoint(Vec3(m * Vec4(local, 1)));
                ext.add(p.x, p.y);
            }
        return ext;
    }

    // The box a 3D label sits on (see the top of the file), and what it is.
    Extent boxOf(const GameObject& label, std::string& what) const {
        for (const GameObject* p = label.parent(); p; p = p->parent())
            if (const auto* box = p->get<BoxCollider>()) {
                what = "the collider of " + p->path();
                return screenBoxOf(*p, box->center, box->size);
            }
        for (const ObjRef& c : label.children()) {
            const GameObject* child = c.get();
            const auto* back = child ? child->get<Renderer>() : nullptr;
            if (back && back->mesh == "quad") {
                what = "its back, " + child->path();
                return screenBoxOf(*child, Vec3(0), back->meshScale);
            }
        }
        const Vec3 at = cam->worldToScreenPoint(label.position());
        Extent found;
        auto consider = [&](const GameObject& sibling) {
            const auto* box = sibling.get<BoxCollider>();
            if (&sibling == &label || !box || !found.empty()) return;
            const Extent ext = screenBoxOf(sibling, box->center, box->size);
            if (ext.holds(at.x, at.y)) {
                found = ext;
                what = "the collider of " + sibling.path();
            }
        };
        if (const GameObject* parent = label.parent()) {
            for (const ObjRef& c : parent->children())
                if (const GameObject* s = c.get()) consider(*s);
        } else {
            e->world().forEach([&](GameObject& o) {
                if (!o.parent()) consider(o);
            });
        }
        if (!found.empty()) return found;
        const Vec4 vp = cam->viewport();
        what = "the camera's view";
        Extent view;
        view.add(vp.x, vp.y);
        view.add(vp.x + vp.z, vp.y + vp.w);
        if (view.holds(at.x, at.y)) return view;
        // Off the view where the scene starts (a page of the map, which slides in by whole
        // views): the view as many widths over as hold the label's place.
        const float shift = std::floor((at.x - vp.x) / vp.z) * vp.z;
        what = "the camera's view " + formatFloat(shift) + " px over";
        Extent over;
        over.add(vp.x + shift, vp.y);
        over.add(vp.x + vp.z + shift, vp.y + vp.w);
        return over;
    }

    void fault(const std::string& path, const std::string& text, const std::string& how) {
        std::ostringstream s;
        s << scene << " at " << e->screen().width() << "x" << e->screen().height() << ": " << path << " \"" << text
          << "\" " << how;
        faults.push_back(s.str());
    }

    static std::string px(float v) { return formatFloat(std::round(v * 10) / 10) + " px"; }

    void checkUiText(const UiText& t, const std::string& text) {
        const Vec4 r = t.screenRect();
        quads.clear();
        const gles3::TextPlacement at = gles3::layoutUiText(font, text, t.fontSize * e->ui().scale(),
                                                            gles3::parseTextAlign(t.alignment), r, quads);
        Extent ink;
        for (const gles3::GlyphQuad& g : quads) {
            ink.add(at.origin.x + g.p0.x * at.scale, at.origin.y + g.p0.y * at.scale);
            ink.add(at.origin.x + g.p1.x * at.scale, at.origin.y + g.p1.y * at.scale);
        }
        if (ink.empty()) return;
        const std::string path = t.gameObject().path();
        if (ink.x0 < r.x - kSlackPx || ink.x1 > r.x + r.z + kSlackPx)
            fault(path, text, "is laid out " + px(ink.width()) + " wide in its " + px(r.z) + " wide rectangle");
        if (ink.y0 < r.y - kSlackPx || ink.y1 > r.y + r.w + kSlackPx)
            fault(path, text, "is laid out " + px(ink.height()) + " high in its " + px(r.w) + " high rectangle");
    }

    void checkTextMesh(const TextMesh& t, const std::string& text, const Extent& box, const std::string& what) {
        quads.clear();
        font.layout(text, gles3::parseTextAlign(t.alignment), quads);
        const gles3::WorldTextAxes axes = gles3::worldTextAxes(font, t, right, up);
        Extent ink;
        for (const gles3::GlyphQuad& g : quads)
            for (const Vec2& corner : {g.p0, g.p1, Vec2(g.p0.x, g.p1.y), Vec2(g.p1.x, g.p0.y)}) {
                const Vec3 p = cam->worldToScreenPoint(axes.at(corner.x, corner.y));
                ink.add(p.x, p.y);
            }
        if (ink.empty()) return;
        if (ink.x0 < box.x0 - kSlackPx || ink.x1 > box.x1 + kSlackPx)
            fault(t.gameObject().path(), text,
                  "is laid out " + px(ink.width()) + " wide (" + px(ink.x0) + " to " + px(ink.x1) + ") on " + what +
                      ", " + px(box.width()) + " wide (" + px(box.x0) + " to " + px(box.x1) + ")");
    }

    // Every label of the scene with every text it can show; the catalogue's entries used are added to `used`.
    void run(const TextCatalogue& catalogue, std::set<std::string>& used, int& labels) {
        e->world().forEach([&](GameObject& o) {
            const std::string path = o.path();
            for (const UiText* t : o.getAll<UiText>()) {
                ++labels;
                checkUiText(*t, t->text);
                for (const std::string& text : catalogue.textsFor(scene, path, used)) checkUiText(*t, text);
            }
            for (const TextMesh* t : o.getAll<TextMesh>()) {
                ++labels;
                if (!cam) {
                    fault(path, t->text, "is a 3D label in a scene without a camera");
                    continue;
                }
                std::string what;
                const Extent box = boxOf(o, what);
                checkTextMesh(*t, t->text, box, what);
                for (const std::string& text : catalogue.textsFor(scene, path, used)) checkTextMesh(*t, text, box, what);
            }
        });
    }
};

TEST(LabelFit, EveryTextOfEveryLabelOfEverySceneFitsItsBox) {
    test::EngineOptions o;
    auto probe = test::makeEngine(o);
    const auto font = gles3::FontAtlas::bake(probe->assets().path("fonts/DejaVuSans.ttf"));
    const TextCatalogue catalogue;
    std::map<std::string, std::set<std::string>> used;
    std::vector<std::string> faults;
    int labels = 0;
    const std::vector<std::string> scenes = shippedScenes();
    for (const std::string& scene : scenes)
        for (Resolution r : {Resolution{1280, 720}, Resolution{640, 360}}) {
            LabelCheck check(*font, scene, r);
            check.run(catalogue, used[scene], labels);
            faults.insert(faults.end(), check.faults.begin(), check.faults.end());
        }
    for (const std::string& f : faults) ADD_FAILURE() << f;
    EXPECT_GT(labels, 300) << "the scenes' labels, twice";
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), "Game-vx"), scenes.end());
    // The catalogue names only labels that exist, so none of its texts goes unmeasured.
    for (const auto& [scene, patterns] : catalogue.data.items()) {
        EXPECT_NE(std::find(scenes.begin(), scenes.end(), scene), scenes.end()) << scene << " is no scene of the build";
        for (const auto& [pattern, texts] : patterns.items())
            EXPECT_TRUE(used[scene].count(pattern)) << scene << ": \"" << pattern << "\" names no label";
    }
}

// The fault as a player met it: "How to play" once tapped says the guide is back on, in the
// rectangle of its button.
TEST(LabelFit, HowToPlayTappedStillFitsItsButton) {
    for (Resolution r : {Resolution{1280, 720}, Resolution{640, 360}}) {
        test::EngineOptions o;
        auto probe = test::makeEngine(o);
        const auto font = gles3::FontAtlas::bake(probe->assets().path("fonts/DejaVuSans.ttf"));
        LabelCheck check(*font, "Menu-vx", r);
        test::tapObject(*check.e, test::byName(*check.e, "Btn-Settings"));
        check.e->runFrame();
        GameObject* button = test::byName(*check.e, "Btn-HowToPlay");
        ASSERT_TRUE(button && button->activeInHierarchy());
        test::tapObject(*check.e, button);
        check.e->runFrame();
        const UiText* label = button->children().front()->get<UiText>();
        ASSERT_EQ(label->text, "Guide on: next game");
        check.checkUiText(*label, label->text);
        for (const std::string& f : check.faults) ADD_FAILURE() << f;
    }
}

}  // namespace
}  // namespace sh
