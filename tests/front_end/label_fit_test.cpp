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
// label's place (a panel's back), else the camera's view (moved by the map's page distance
// where the label starts off the view on a later page, by whole widths in other scenes); a 3D label
// does not wrap and is held to its box's width.
//
// The texts of a label: the one its scene shows once started, and those the
// game writes into it, listed per label (object path; '*' matches within one
// name) and scene in tests/fixtures/label_texts.json. An entry there is a text
// shown as written in every language, an {"id", "args"} entry of the string
// tables with its places filled (args are entries too), an {"anyOf": [...]}
// whose entries are texts of their own, or a list of entries joined. Every
// check runs in every shipped language, and no character of any text may be
// one the font lacks. The test writes label_fit_longest.md beside the data
// folder: the longest text of each label in each language at 1280x720, and
// how much of its box's width it takes.
#include <algorithm>
#include <cmath>
#include <cstdio>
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

#include "front_end/career_map_manager.h"
#include "front_end/settings_keys.h"
#include "platform/backend/gles3/text_layout.h"
#include "platform/core/assets.h"
#include "platform/core/screen.h"
#include "platform/core/text_table.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "session/main_game_controller.h"
#include "support/data_folder.h"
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

// Every text an entry of the catalogue stands for, in the language in use.
std::vector<std::string> expand(const nlohmann::json& entry, const TextTable& texts) {
    if (entry.is_string()) return {entry.get<std::string>()};
    if (entry.is_array()) {
        std::vector<std::string> out{""};
        for (const auto& part : entry) {
            std::vector<std::string> next;
            for (const std::string& head : out)
                for (const std::string& tail : expand(part, texts)) next.push_back(head + tail);
            out = std::move(next);
        }
        return out;
    }
    if (entry.contains("anyOf")) {
        std::vector<std::string> out;
        for (const auto& one : entry["anyOf"])
            for (std::string& t : expand(one, texts)) out.push_back(std::move(t));
        return out;
    }
    const std::string id = entry.at("id").get<std::string>();
    EXPECT_NE(texts.find(id), nullptr) << "label_texts.json: \"" << id << "\" is in no string table";
    std::vector<std::vector<std::string>> args;
    for (const auto& a : entry.value("args", nlohmann::json::array())) args.push_back(expand(a, texts));
    // Every choice of the arguments, the first varying slowest.
    std::vector<std::string> out;
    std::vector<size_t> pick(args.size(), 0);
    for (;;) {
        std::vector<std::string_view> chosen;
        for (size_t i = 0; i < args.size(); ++i) chosen.push_back(args[i][pick[i]]);
        std::string text;
        TextTable::fill(text, texts.text(id), chosen.data(), chosen.size());
        out.push_back(text);
        size_t i = args.size();
        while (i > 0 && ++pick[i - 1] == args[i - 1].size()) pick[--i] = 0;
        if (i == 0) break;
    }
    return out;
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
    std::vector<std::string> textsFor(const std::string& scene, const std::string& path, std::set<std::string>& used,
                                      const TextTable& table) const {
        std::vector<std::string> out;
        if (!data.contains(scene)) return out;
        for (const auto& [pattern, texts] : data[scene].items()) {
            if (!globMatch(pattern.c_str(), path.c_str())) continue;
            used.insert(pattern);
            for (const auto& t : texts)
                for (std::string& one : expand(t, table)) out.push_back(std::move(one));
        }
        return out;
    }
};

struct Resolution {
    int width, height;
};

// One text measured on its label: how wide its ink is, and the box's width.
struct Measure {
    std::string path, text;
    float ink, box;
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
    std::vector<Measure> measures;

    LabelCheck(const gles3::FontAtlas& f, const std::string& sceneName, Resolution r,
               const std::string& language = "en")
        : font(f), scene(sceneName) {
        test::EngineOptions o;
        o.width = r.width;
        o.height = r.height;
        e = test::makeEngine(o);
        e->settings().setString(Engine::kLanguageKey, language);
        // Every career level open, so each tile shows its number (a fresh store also shows the
        // first-order guide, and with it its caption).
        e->settings().setInt(keys::kUserLevelAdvance, 30);
        test::loadGameScene(*e, scene);
        e->runFrame();
        if (scene == "Game-vx") addSaveReplayButton();
        cam = Camera::main(*e);
        if (cam) {
            const Quat rot = cam->gameObject().rotation();
            right = rot * Vec3(1, 0, 0);
            up = rot * Vec3(0, 1, 0);
        }
    }

    // The web build's recorder adds "Save replay" to the pause panel; it is placed here the way the
    // pause manager places it, so its label is measured with the panel's.
    void addSaveReplayButton() {
        GameObject* panel = e->world().findByPath("PausePanel");
        ASSERT_NE(panel, nullptr);
        GameObject* button = e->instantiate(TemplateRef{e->assets().getTemplate("SaveReplayButton")});
        ASSERT_NE(button, nullptr);
        const Vec3 at = button->position() - panel->position();
        button->setParent(panel, false);
        button->setLocalPosition(at);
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
        // Off the view where the scene starts (a page of the map, which slides in a page's
        // distance at a time; in a scene without pages, a whole view): the view as many of
        // those steps over as bring the label's place nearest its centre.
        float step = vp.z;
        e->world().forEach([&](GameObject& o) {
            if (const auto* map = o.get<CareerMapManager>())
                step =
                    cam->worldToScreenPoint(Vec3(map->transitionAmount, 0, 0)).x - cam->worldToScreenPoint(Vec3(0)).x;
        });
        const float shift = std::round((at.x - vp.x - vp.z * 0.5f) / step) * step;
        what = "the camera's view " + formatFloat(shift) + " px over";
        Extent over;
        over.add(vp.x + shift, vp.y);
        over.add(vp.x + vp.z + shift, vp.y + vp.w);
        return over;
    }

    void fault(const std::string& path, const std::string& text, const std::string& how) {
        std::ostringstream s;
        s << scene << " in " << e->texts().language() << " at " << e->screen().width() << "x" << e->screen().height()
          << ": " << path << " \"" << text << "\" " << how;
        faults.push_back(s.str());
    }

    void checkGlyphs(const std::string& path, const std::string& text) {
        for (int cp : font.missingCodepoints(text)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", cp);
            fault(path, text, std::string("holds ") + code + ", which the font does not draw");
        }
    }

    static std::string px(float v) { return formatFloat(std::round(v * 10) / 10) + " px"; }

    void checkUiText(const UiText& t, const std::string& text) {
        const Vec4 r = t.screenRect();
        quads.clear();
        const gles3::TextPlacement at =
            gles3::layoutUiText(font, text, t.fontSize * e->ui().scale(), gles3::parseTextAlign(t.alignment), r, quads);
        Extent ink;
        for (const gles3::GlyphQuad& g : quads) {
            ink.add(at.origin.x + g.p0.x * at.scale, at.origin.y + g.p0.y * at.scale);
            ink.add(at.origin.x + g.p1.x * at.scale, at.origin.y + g.p1.y * at.scale);
        }
        const std::string path = t.gameObject().path();
        checkGlyphs(path, text);
        if (ink.empty()) return;
        measures.push_back({path, text, ink.width(), r.z});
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
        checkGlyphs(t.gameObject().path(), text);
        if (ink.empty()) return;
        measures.push_back({t.gameObject().path(), text, ink.width(), box.width()});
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
                for (const std::string& text : catalogue.textsFor(scene, path, used, e->texts())) checkUiText(*t, text);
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
                for (const std::string& text : catalogue.textsFor(scene, path, used, e->texts()))
                    checkTextMesh(*t, text, box, what);
            }
        });
    }
};

// The longest text of each label in each language (at one size), written as a table.
class LongestTable {
public:
    void add(const std::string& language, const std::string& scene, const std::vector<Measure>& measures) {
        for (const Measure& m : measures) {
            Measure& best = rows_[scene + " " + m.path][language];
            if (m.ink > best.ink) best = m;
        }
        if (std::find(languages_.begin(), languages_.end(), language) == languages_.end())
            languages_.push_back(language);
    }
    // Labels whose text differs between languages, one row each.
    void write(const std::string& file) const {
        std::ofstream out(file);
        out << "| label |";
        for (const std::string& l : languages_) out << " " << l << " |";
        out << "\n|---|";
        for (size_t i = 0; i < languages_.size(); ++i) out << "---|";
        out << "\n";
        for (const auto& [label, byLanguage] : rows_) {
            std::set<std::string> distinct;
            for (const auto& [l, m] : byLanguage) distinct.insert(m.text);
            if (distinct.size() < 2) continue;
            out << "| " << label << " |";
            for (const std::string& l : languages_) {
                auto it = byLanguage.find(l);
                if (it == byLanguage.end()) {
                    out << " |";
                    continue;
                }
                const Measure& m = it->second;
                out << " " << m.text << " (" << static_cast<int>(std::lround(100 * m.ink / m.box)) << "%) |";
            }
            out << "\n";
        }
    }

private:
    std::vector<std::string> languages_;
    std::map<std::string, std::map<std::string, Measure>> rows_;
};

TEST(LabelFit, EveryTextOfEveryLabelOfEverySceneFitsItsBoxInEveryLanguage) {
    test::EngineOptions o;
    auto probe = test::makeEngine(o);
    const auto font = gles3::FontAtlas::bake(probe->assets().path("fonts/DejaVuSans.ttf"));
    const TextCatalogue catalogue;
    std::map<std::string, std::set<std::string>> used;
    std::vector<std::string> faults;
    int labels = 0;
    LongestTable longest;
    const std::vector<std::string> scenes = test::shippedSceneNames();
    const std::vector<std::string> languages = probe->texts().languages();
    EXPECT_EQ(languages.size(), 6u);
    for (const std::string& language : languages)
        for (const std::string& scene : scenes)
            for (Resolution r : {Resolution{1280, 720}, Resolution{640, 360}}) {
                LabelCheck check(*font, scene, r, language);
                EXPECT_EQ(check.e->texts().language(), language);
                check.run(catalogue, used[scene], labels);
                faults.insert(faults.end(), check.faults.begin(), check.faults.end());
                if (r.width == 1280) longest.add(language, scene, check.measures);
            }
    for (const std::string& f : faults) ADD_FAILURE() << f;
    EXPECT_GT(labels, 300 * 6) << "the scenes' labels, twice in every language";
    const std::string table = STACKHOUSE_DATA_DIR "/../label_fit_longest.md";
    longest.write(table);
    std::printf("the longest text of each label per language: %s\n", table.c_str());
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), "Game-vx"), scenes.end());
    // The catalogue names only labels that exist, so none of its texts goes unmeasured.
    for (const auto& [scene, patterns] : catalogue.data.items()) {
        EXPECT_NE(std::find(scenes.begin(), scenes.end(), scene), scenes.end()) << scene << " is no scene of the build";
        for (const auto& [pattern, texts] : patterns.items())
            EXPECT_TRUE(used[scene].count(pattern)) << scene << ": \"" << pattern << "\" names no label";
    }
}

// The fault as a player met it: "How to play" once tapped says the guide is back on, in the
// rectangle of its button, in every language.
TEST(LabelFit, HowToPlayTappedStillFitsItsButton) {
    test::EngineOptions o;
    auto probe = test::makeEngine(o);
    const auto font = gles3::FontAtlas::bake(probe->assets().path("fonts/DejaVuSans.ttf"));
    for (const std::string& language : probe->texts().languages()) {
        for (Resolution r : {Resolution{1280, 720}, Resolution{640, 360}}) {
            LabelCheck check(*font, "Menu-vx", r, language);
            test::tapObject(*check.e, test::byName(*check.e, "Btn-Settings"));
            check.e->runFrame();
            GameObject* button = test::byName(*check.e, "Btn-HowToPlay");
            ASSERT_TRUE(button && button->activeInHierarchy());
            test::tapObject(*check.e, button);
            check.e->runFrame();
            const UiText* label = button->children().front()->get<UiText>();
            ASSERT_EQ(label->text, check.e->texts().text("Menu-vx/guideOn"));
            if (language == "en") EXPECT_EQ(label->text, "Guide on: next game");
            check.checkUiText(*label, label->text);
            for (const std::string& f : check.faults) ADD_FAILURE() << f;
        }
    }
}

}  // namespace
}  // namespace sh
