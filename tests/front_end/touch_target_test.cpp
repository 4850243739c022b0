// Touch targets a finger can hit on a landscape phone: at 844x390 CSS pixels at a device
// pixel ratio of 3 (a 2532x1170 canvas), every dispenser, item, button, slider and the plate
// of every scene takes a touch anywhere in the square of 44 CSS pixels centred on it, and
// so no two of those squares overlap (a point picks one thing only).
//
// What takes a touch is asked of the engine as the game asks it: the UI's hit test first
// (a button, a slider, or a panel that blocks what lies under it), else the main camera's
// pick ray through the point.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "front_end/career_map_manager.h"
#include "front_end/settings_keys.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/ui.h"
#include "session/main_game_controller.h"
#include "support/data_folder.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

constexpr int kCssW = 844, kCssH = 390, kDeviceRatio = 3;
constexpr float kMinCss = 44;

// The object that takes a touch at a screen point (pixels, bottom-left origin), or null.
const GameObject* takerAt(Engine& e, const Vec2& p) {
    if (const UiElement* el = e.ui().hit(p)) return &el->gameObject();
    RaycastHit hit;
    return e.physics().pick(p, hit) ? hit.object : nullptr;
}

struct Pickable {
    const GameObject* object;
    Vec2 centre;  // screen pixels
    std::string what;
};

// Everything a finger can take in the scene as it stands, with its centre on the screen.
std::vector<Pickable> pickables(Engine& e) {
    std::vector<Pickable> out;
    Camera* cam = Camera::main(e);
    e.world().forEach([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (const UiElement* el : o.getAll<UiElement>()) {
            if (!el->enabled() || !el->raycastTarget) continue;
            if (!dynamic_cast<const UiButton*>(el) && !dynamic_cast<const UiSlider*>(el)) continue;
            Vec2 c;
            el->screenAnchor(c);
            out.push_back({&o, c, "the UI rectangle of"});
        }
        // A panel's blocker catches what would reach the scene under the panel: no target.
        if (!cam || o.name().ends_with("Blocker")) return;
        for (const Collider* col : o.getAll<Collider>()) {
            if (!col->enabled()) continue;
            Vec3 local{0};
            if (const auto* box = dynamic_cast<const BoxCollider*>(col)) local = box->center;
            if (const auto* sphere = dynamic_cast<const SphereCollider*>(col)) local = sphere->center;
            const Vec3 world = Vec3(o.worldMatrix() * Vec4(local, 1));
            out.push_back({&o, Vec2(cam->worldToScreenPoint(world)), "the collider of"});
        }
    });
    return out;
}

std::string at(const Vec2& p) {
    std::ostringstream s;
    s << "(" << std::round(p.x / kDeviceRatio) << ", " << std::round((kCssH * kDeviceRatio - p.y) / kDeviceRatio)
      << ") CSS px";
    return s.str();
}

// How far the object's touch area reaches across and up through a point, in CSS pixels.
Vec2 spanAt(Engine& e, const GameObject* object, const Vec2& c) {
    const auto reach = [&](Vec2 step) {
        float n = 0;
        while (n < kMinCss * kDeviceRatio && takerAt(e, c + step * (n + 1)) == object) ++n;
        return n;
    };
    return Vec2((reach(Vec2(1, 0)) + reach(Vec2(-1, 0)) + 1) / kDeviceRatio,
                (reach(Vec2(0, 1)) + reach(Vec2(0, -1)) + 1) / kDeviceRatio);
}

// Faults of one scene as it stands: a pickable on the screen and not under a panel whose
// square is not all its own.
void checkScene(Engine& e, const std::string& scene, std::vector<std::string>& faults, int& checked,
                std::vector<std::string>* paths = nullptr) {
    const Screen& screen = e.screen();
    const float half = kMinCss * kDeviceRatio * 0.5f;
    constexpr int kSteps = 8;  // points per side of the square, its edges included
    for (const Pickable& p : pickables(e)) {
        if (p.centre.x < 0 || p.centre.y < 0 || p.centre.x > screen.width() || p.centre.y > screen.height()) continue;
        // Something else takes the very centre (a panel over it): not a target now.
        if (takerAt(e, p.centre) != p.object) continue;
        ++checked;
        if (paths) paths->push_back(p.object->path());
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; j <= kSteps; ++j) {
                // Just inside the square's edges, so two squares that touch do not share a point.
                const float inset = 0.5f;
                const Vec2 q(p.centre.x - half + inset + (2 * (half - inset)) * i / kSteps,
                             p.centre.y - half + inset + (2 * (half - inset)) * j / kSteps);
                const GameObject* taker = takerAt(e, q);
                if (taker == p.object) continue;
                std::ostringstream s;
                const Vec2 span = spanAt(e, p.object, p.centre);
                s << scene << ": " << p.what << " " << p.object->path() << " centred at " << at(p.centre)
                  << " does not take a touch at " << at(q) << ", " << (taker ? taker->path() : std::string("nothing"))
                  << " does (its area reaches " << std::round(span.x) << " by " << std::round(span.y)
                  << " CSS px through its centre)";
                faults.push_back(s.str());
                i = j = kSteps + 1;  // one fault per pickable
            }
    }
}

// A landscape phone 390 CSS pixels high: 844 wide by default (19.5:9), 866.67 at 20:9.
std::unique_ptr<Engine> phone(int deviceWidth = kCssW * kDeviceRatio) {
    test::EngineOptions o;
    o.width = deviceWidth;
    o.height = kCssH * kDeviceRatio;
    return test::makeEngine(o);
}

TEST(TouchTargets, EveryPickableOfEverySceneTakesA44CssPixelSquareOnALandscapePhone) {
    // 19.5:9 and 20:9: the view widens with the screen, and what is at its sides moves out.
    for (const int width : {kCssW * kDeviceRatio, 2600}) {
        SCOPED_TRACE("screen " + std::to_string(width) + "x" + std::to_string(kCssH * kDeviceRatio));
        std::vector<std::string> faults;
        int checked = 0;
        for (const std::string& scene : test::shippedSceneNames()) {
            auto e = phone(width);
            e->settings().setInt(keys::kUserLevelAdvance, 30);  // every map tile open
            test::loadGameScene(*e, scene);
            e->runFrame();
            checkScene(*e, scene, faults, checked);
        }
        for (const std::string& f : faults) ADD_FAILURE() << f;
        EXPECT_GT(checked, 40);
    }
}

// A 20:9 phone shows the diner across its whole screen: no bars, and the wall, the counter and
// the floor reach both edges; the UI canvas is as wide, so a panel's centre stays the screen's.
TEST(TouchTargets, AWidePhoneShowsTheDinerToItsEdges) {
    auto e = phone(2600);
    e->settings().setInt(keys::kGuideDone, 1);
    test::loadGameScene(*e, "Game-vx");
    test::runFrames(*e, 2);
    Camera* cam = Camera::main(*e);
    ASSERT_TRUE(cam);
    const Vec4 vp = cam->viewport();
    EXPECT_NEAR(vp.x, 0, 1e-3);
    EXPECT_NEAR(vp.z, 2600, 1e-3);
    EXPECT_NEAR(vp.w, 1170, 1e-3);
    for (const char* name : {"Floor", "Wall", "Counter"}) {
        GameObject* o = test::byName(*e, name);
        ASSERT_TRUE(o) << name;
        const float left = cam->worldToScreenPoint(Vec3(o->worldMatrix() * Vec4(-0.5f, 0, 0, 1))).x;
        const float right = cam->worldToScreenPoint(Vec3(o->worldMatrix() * Vec4(0.5f, 0, 0, 1))).x;
        EXPECT_LE(left, 0.5f) << name << " reaches the left edge";
        EXPECT_GE(right, 2599.5f) << name << " reaches the right edge";
    }
    // The pause button keeps its distance from the right edge, the money from the left.
    EXPECT_NEAR(test::byName(*e, "PauseBtn")->position().x, 9.2f + 2.5f, 1e-4);
    EXPECT_NEAR(test::byName(*e, "MoneyLabel")->position().x, -7.0f - 2.5f, 1e-4);
    EXPECT_NEAR(test::byName(*e, "ClockLabel")->position().x, 0, 1e-6);
    EXPECT_NEAR(e->ui().canvasWidth(), 720.0f * 2600 / 1170, 1e-2);
    EXPECT_NEAR(e->ui().canvasToScreen(Vec2(e->ui().canvasWidth() / 2, 360)).x, 1300, 1e-2);
    // Back at 16:9 the diner is as laid out.
    e->screen().resize(1280, 720);
    e->runFrame();
    EXPECT_FLOAT_EQ(test::byName(*e, "Floor")->localScale().x, 20);
    EXPECT_NEAR(test::byName(*e, "PauseBtn")->position().x, 9.2f, 1e-4);
    EXPECT_FLOAT_EQ(e->ui().canvasWidth(), 1280);
}

// The career map on a phone's wide screen: the page shown, and no part of another page's
// tiles, whichever way the page was reached (the opening page, an arrow, a swipe), and every
// turn lands exactly a page's distance over. At the screen's side edges a tap meets no tile.
TEST(TouchTargets, AWidePhoneShowsOnlyTheMapPageShown) {
    // 16:9, 19.5:9 and 20:9 at the same height.
    for (const int width : {2080, kCssW * kDeviceRatio, 2600}) {
        SCOPED_TRACE("screen " + std::to_string(width) + "x" + std::to_string(kCssH * kDeviceRatio));
        auto e = phone(width);
        e->settings().setInt(keys::kUserLevelAdvance, 30);  // every tile open, and so pickable
        test::loadGameScene(*e, "LevelSelection-vx");
        test::runFrames(*e, 2);
        auto* map = test::byName(*e, "CareerMap")->get<CareerMapManager>();
        GameObject* holder = test::byName(*e, "MapHolder");
        Camera* cam = Camera::main(*e);
        ASSERT_TRUE(map && holder && cam);
        const Vec4 vp = cam->viewport();
        const auto swipe = [&](float dx) {
            const Vec2 from(vp.x + vp.z * 0.5f, vp.y + vp.w * 0.3f);
            e->input().push({InputEvent::Type::TouchDown, from});
            e->runFrame();
            e->input().push({InputEvent::Type::TouchMove, from + Vec2(dx * 0.5f, 0)});
            e->runFrame();
            e->input().push({InputEvent::Type::TouchUp, from + Vec2(dx, 0)});
            e->runFrame();
        };
        const auto check = [&](int page, const std::string& how) {
            SCOPED_TRACE("page " + std::to_string(page) + ", reached " + how);
            test::runFrames(*e, 30);  // a slide lasts 0.4 s
            ASSERT_EQ(map->currentHolderIndex, page);
            EXPECT_EQ(map->masterHolderX, -map->transitionAmount * static_cast<float>(page - 1));
            EXPECT_EQ(holder->position().x, map->masterHolderX) << "the turn lands exactly";
            for (const ObjRef& pageRef : holder->children()) {
                GameObject* pg = pageRef.get();
                const bool shown = pg->name() == "Page" + std::to_string(page);
                for (const ObjRef& tileRef : pg->children()) {
                    GameObject* tile = tileRef.get();
                    const Renderer* r = tile->get<Renderer>();
                    if (!r) continue;
                    const Mat4& m = tile->worldMatrix();
                    const float left = cam->worldToScreenPoint(Vec3(m * Vec4(-0.5f * r->meshScale.x, 0, 0, 1))).x;
                    const float right = cam->worldToScreenPoint(Vec3(m * Vec4(0.5f * r->meshScale.x, 0, 0, 1))).x;
                    if (shown) {
                        EXPECT_GE(left, vp.x) << tile->path() << " is cut by the left edge";
                        EXPECT_LE(right, vp.x + vp.z) << tile->path() << " is cut by the right edge";
                    } else {
                        EXPECT_TRUE(right <= vp.x || left >= vp.x + vp.z)
                            << tile->path() << " shows from " << left << " px to " << right << " px on a view from "
                            << vp.x << " px to " << vp.x + vp.z << " px";
                    }
                }
            }
            // A finger at either side edge, at the height of each row of tiles, meets no tile.
            for (const float worldY : {1.2f, -2.1f}) {
                const float y = cam->worldToScreenPoint(Vec3(0, worldY, 0)).y;
                for (const float x : {vp.x + 1, vp.x + vp.z - 1}) {
                    const GameObject* taker = takerAt(*e, Vec2(x, y));
                    EXPECT_TRUE(!taker || taker->tag() != "levelSelectionItem")
                        << taker->path() << " takes a touch at the screen's edge (" << x << " px)";
                }
            }
        };
        check(1, "at the start");
        test::tapObject(*e, test::byName(*e, "ArrowNext"));
        check(2, "by the next arrow");
        swipe(-vp.z * 0.3f);
        check(3, "by a swipe to the left");
        swipe(vp.z * 0.3f);
        check(2, "by a swipe to the right");
        test::tapObject(*e, test::byName(*e, "ArrowPrev"));
        check(1, "by the previous arrow");
    }
    // The opening page that follows the progress.
    for (const int width : {kCssW * kDeviceRatio, 2600})
        for (const auto& [advance, page] : {std::pair{15, 2}, std::pair{22, 3}}) {
            auto e = phone(width);
            e->settings().setInt(keys::kUserLevelAdvance, advance);
            test::loadGameScene(*e, "LevelSelection-vx");
            test::runFrames(*e, 10);
            Camera* cam = Camera::main(*e);
            const Vec4 vp = cam->viewport();
            for (int id = 1; id <= 30; ++id) {
                GameObject* tile = test::byName(*e, "Level" + std::to_string(id));
                const float x = cam->worldToScreenPoint(tile->position()).x;
                const float halfWide =
                    cam->worldToScreenPoint(tile->position() + Vec3(tile->localScale().x * 0.5f, 0, 0)).x - x;
                const bool onPage = (id - 1) / 10 + 1 == page;
                EXPECT_EQ(x + halfWide > vp.x && x - halfWide < vp.x + vp.z, onPage)
                    << "level " << id << " at " << width << " px wide, opening on page " << page;
            }
        }
}

// The corner buttons of full-screen panels keep their distance from the screen's corner as laid
// out at 16:9, as the HUD does: the menu's settings, the mode scene's back and the map's Modes.
TEST(TouchTargets, CornerButtonsOfFullScreenPanelsFollowAWideScreensEdges) {
    struct Case {
        const char* scene;
        const char* button;
        bool right;  // the corner it keeps to: top right, else top left
    };
    const Case cases[] = {
        {"Menu-vx", "Btn-Settings", false},
        {"mode", "Btn-Back", false},
        {"LevelSelection-vx", "Btn-Modes", true},
    };
    for (const Case& c : cases) {
        // Its distance from the corner at 16:9, in canvas units (720 to the screen's height).
        const auto fromCorner = [&](int width, int height) {
            test::EngineOptions o;
            o.width = width;
            o.height = height;
            auto e = test::makeEngine(o);
            test::loadGameScene(*e, c.scene);
            e->runFrame();
            GameObject* b = test::byName(*e, c.button);
            EXPECT_TRUE(b && b->activeInHierarchy()) << c.scene << ": " << c.button;
            if (!b) return Vec2(0);
            const Vec4 r = b->get<UiElement>()->screenRect();
            const float s = e->ui().scale();
            const float side = c.right ? static_cast<float>(width) - (r.x + r.z) : r.x;
            // A tap on it is its own.
            EXPECT_EQ(takerAt(*e, Vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f)), b) << c.scene << ": " << c.button;
            return Vec2(side / s, (static_cast<float>(height) - (r.y + r.w)) / s);
        };
        const Vec2 laidOut = fromCorner(1280, 720);
        EXPECT_LT(laidOut.x, 100) << c.scene << ": " << c.button << " sits at a corner";
        for (const auto& [w, h] :
             {std::pair{2532, 1170}, std::pair{1688, 780}, std::pair{2600, 1170}, std::pair{1600, 720}}) {
            const Vec2 wide = fromCorner(w, h);
            EXPECT_NEAR(wide.x, laidOut.x, 0.05f) << c.scene << ": " << c.button << " at " << w << "x" << h;
            EXPECT_NEAR(wide.y, laidOut.y, 0.05f) << c.scene << ": " << c.button << " at " << w << "x" << h;
        }
    }
}

// Items once laid down: a patty on the grill, a bun on the plate, fries waiting for a customer.
TEST(TouchTargets, ItemsLaidDownKeepTheirTargets) {
    auto e = phone();
    e->settings().setInt(keys::kGuideDone, 1);
    test::loadGameScene(*e, "Game-vx");
    test::runFrames(*e, 5);
    const auto drag = [&](const char* from, Vec2 to) {
        GameObject* o = test::byName(*e, from);
        ASSERT_TRUE(o) << from;
        const Vec3 p = o->position();
        test::touchDown(*e, p.x, p.y);
        e->runFrame();
        for (int i = 1; i <= 10; ++i) {
            test::touchMove(*e, p.x + (to.x - p.x) * i / 10, p.y + (to.y - p.y) * i / 10);
            e->runFrame();
        }
        test::touchUp(*e);
        test::runFrames(*e, 10);
    };
    drag("Dispenser-Patty", Vec2(-5, -2.6));
    drag("Dispenser-BottomBun", Vec2(0.5, -2.7));
    std::vector<std::string> faults, paths;
    int checked = 0;
    checkScene(*e, "Game-vx with items laid down", faults, checked, &paths);
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Grill/Ingredient2-RAW"), paths.end())
        << "the patty on the grill is a target";
    for (const std::string& f : faults) ADD_FAILURE() << f;
}

// The panels a tap opens, with the buttons on them.
TEST(TouchTargets, ThePanelsATapOpensKeepTheirTargets) {
    struct Case {
        const char* scene;
        std::vector<const char*> taps;  // objects tapped in turn, each with a second to settle
        const char* shown;              // an object that the last tap shows
    };
    const Case cases[] = {
        {"Game-vx", {"PauseBtn"}, "Btn-Resume"},
        {"Menu-vx", {"Btn-Settings"}, "Btn-SettingsOk"},
        {"Menu-vx", {"Btn-Exit"}, "Btn-ExitYes"},
    };
    std::vector<std::string> faults;
    for (const Case& c : cases) {
        auto e = phone();
        test::loadGameScene(*e, c.scene);
        e->runFrame();
        for (const char* name : c.taps) {
            GameObject* o = test::byName(*e, name);
            ASSERT_TRUE(o && o->activeInHierarchy()) << c.scene << ": " << name;
            test::tapObject(*e, o);
            test::runFrames(*e, 50);
        }
        GameObject* shown = test::byName(*e, c.shown);
        ASSERT_TRUE(shown && shown->activeInHierarchy()) << c.scene << ": " << c.shown << " is not shown";
        int checked = 0;
        checkScene(*e, std::string(c.scene) + " after " + c.taps.back(), faults, checked);
        EXPECT_GE(checked, 2) << c.scene;
    }
    for (const std::string& f : faults) ADD_FAILURE() << f;
}

// The end panel of a career session, won and lost: a level with a goal of nothing is won in its
// first frame, one of a second with a goal out of reach is lost when its clock runs out.
TEST(TouchTargets, TheEndPanelOfACareerSessionKeepsItsTargets) {
    struct Case {
        const char* what;
        int goal, seconds;
        bool next;  // the Next button shows
    };
    const Case cases[] = {{"won", 0, 60, true}, {"lost", 5000, 1, false}};
    for (const int width : {kCssW * kDeviceRatio, 2600}) {
        std::vector<std::string> faults;
        for (const Case& c : cases) {
            auto e = phone(width);
            SettingsStore& s = e->settings();
            s.setInt(keys::kGuideDone, 1);
            s.setString(keys::kGameMode, keys::kModeCareer);
            s.setInt(keys::kCareerLevelId, 1);
            s.setInt(keys::kCareerGoalBallance, c.goal);
            s.setInt(keys::kCareerAvailableTime, c.seconds);
            test::loadGameScene(*e, "Game-vx");
            for (int i = 0; i < 60 * 50 && !MainGameController::gameIsFinished; ++i) e->runFrame();
            ASSERT_TRUE(MainGameController::gameIsFinished) << c.what;
            test::runFrames(*e, 120);  // the goal card of a level won at once has gone
            ASSERT_TRUE(test::byName(*e, "EndGamePanel")->activeInHierarchy()) << c.what;
            ASSERT_EQ(test::byName(*e, "End-Next")->activeInHierarchy(), c.next) << c.what;
            std::vector<std::string> paths;
            int checked = 0;
            checkScene(*e,
                       "Game-vx, the end panel of a session " + std::string(c.what) + ", " + std::to_string(width) +
                           " px wide",
                       faults, checked, &paths);
            for (const char* button : {"End-Restart", "End-Menu", "End-Next"}) {
                const bool shown = std::string(button) != "End-Next" || c.next;
                EXPECT_EQ(std::count(paths.begin(), paths.end(), std::string("EndGamePanel/") + button), shown ? 1 : 0)
                    << c.what << ": " << button << (shown ? " is not a target" : " is a target");
            }
        }
        for (const std::string& f : faults) ADD_FAILURE() << f;
    }
}

// The career map's second and last pages, brought up by its arrows, every level open.
TEST(TouchTargets, TheCareerMapsLaterPagesKeepTheirTargets) {
    for (const int width : {kCssW * kDeviceRatio, 2600}) {
        std::vector<std::string> faults;
        auto e = phone(width);
        e->settings().setInt(keys::kUserLevelAdvance, 30);  // every tile open; the map opens on page 1
        test::loadGameScene(*e, "LevelSelection-vx");
        test::runFrames(*e, 10);
        const auto* map = test::byName(*e, "CareerMap")->get<CareerMapManager>();
        ASSERT_EQ(map->currentHolderIndex, 1);
        for (const int page : {2, 3}) {
            test::tapObject(*e, test::byName(*e, "ArrowNext"));
            test::runFrames(*e, 30);  // the slide lasts 0.4 s
            ASSERT_EQ(map->currentHolderIndex, page);
            ASSERT_TRUE(map->canTap);
            std::vector<std::string> paths;
            int checked = 0;
            checkScene(*e,
                       "LevelSelection-vx, page " + std::to_string(page) + ", " + std::to_string(width) + " px wide",
                       faults, checked, &paths);
            // Its ten levels and the map's own controls.
            for (int id = page * 10 - 9; id <= page * 10; ++id) {
                const std::string level = "Level" + std::to_string(id);
                EXPECT_NE(std::find_if(paths.begin(), paths.end(),
                                       [&](const std::string& p) { return p.ends_with("/" + level); }),
                          paths.end())
                    << "page " << page << ": " << level << " is not a target";
            }
            EXPECT_GE(checked, 13) << "page " << page;
        }
        for (const std::string& f : faults) ADD_FAILURE() << f;
    }
}

// The words an object shows: its 3D text, its UI text, or its first child's UI text.
std::string wordsOf(Engine& e, const std::string& path) {
    GameObject* o = e.world().findByPath(path);
    if (!o) return "<no " + path + ">";
    if (const auto* t = o->get<TextMesh>()) return t->text;
    if (const auto* t = o->get<UiText>()) return t->text;
    for (const ObjRef& c : o->children())
        if (const auto* t = c->get<UiText>()) return t->text;
    return "<no text on " + path + ">";
}

// The shops once an item is tapped: an item too dear says how many more coins are needed (and
// shakes), one bought is owned (the 3D shop reloads to show it); a coin pack brings up its ad,
// whose close or skip control takes a touch like any button.
TEST(TouchTargets, TheShopsAfterAnItemIsTappedKeepTheirTargets) {
    struct Case {
        const char* scene;
        int coin;
        const char* item;
        int settle;          // frames after the tap
        const char* label;   // an object whose words the tap changes (null for a coin pack)
        const char* words;   // what it then says
        const char* target;  // an object the tap shows that must be a target (null: none)
    };
    const Case cases[] = {
        {"Shop-vx", 250, "shopItem-2", 40, "ShopMessage", "You need 450 more coins", nullptr},  // too dear
        {"Shop-vx", 5000, "shopItem-1", 80, "PriceTag-1/Price", "Owned", nullptr},  // bought: after the reload
        {"Shop-ui", 500, "Btn-Seat", 40, "Panel/Message", "You need 500 more coins", nullptr},
        {"Shop-ui", 5000, "Btn-Jukebox", 40, "Panel/Btn-Jukebox", "Owned", nullptr},
        {"BuyCoinPack-vx", 50, "coinpack_1", 160, nullptr, nullptr, "AdClose"},  // the house ad, past its countdown
        {"BuyCoinPack-vx", 50, "coinpack_2", 10, nullptr, nullptr, "AdSkip"},    // a rewarded video
    };
    for (const int width : {kCssW * kDeviceRatio, 2600}) {
        std::vector<std::string> faults;
        for (const Case& c : cases) {
            const std::string what = std::string(c.scene) + " after a tap on " + c.item + " with " +
                                     std::to_string(c.coin) + " coins, " + std::to_string(width) + " px wide";
            auto e = phone(width);
            e->settings().setInt(keys::kCoin, c.coin);
            test::loadGameScene(*e, c.scene);
            test::runFrames(*e, 150);  // the ads have loaded
            GameObject* item = test::byName(*e, c.item);
            ASSERT_TRUE(item && item->activeInHierarchy()) << what;
            test::tapObject(*e, item);
            test::runFrames(*e, c.settle);
            ASSERT_EQ(e->scenes().activeName(), c.scene) << what;
            if (c.label) EXPECT_EQ(wordsOf(*e, c.label), c.words) << what;
            std::vector<std::string> paths;
            int checked = 0;
            checkScene(*e, what, faults, checked, &paths);
            EXPECT_GE(checked, c.target ? 1 : 2) << what;  // a video shows its skip control alone
            if (c.target)
                EXPECT_NE(std::find_if(paths.begin(), paths.end(),
                                       [&](const std::string& p) { return p.ends_with(c.target); }),
                          paths.end())
                    << what << ": " << c.target << " is not a target";
        }
        for (const std::string& f : faults) ADD_FAILURE() << f;
    }
}

// The ad card's close and skip controls keep to the screen's top right corner on a wide screen,
// as far from it as at 16:9 (a player looks for them there).
TEST(TouchTargets, TheAdCardsControlsKeepToTheScreensCorner) {
    struct Case {
        const char* pack;
        int settle;
        const char* control;
    };
    for (const Case& c : {Case{"coinpack_1", 160, "AdClose"}, Case{"coinpack_2", 10, "AdSkip"}}) {
        const auto fromCorner = [&](int width, int height) {
            test::EngineOptions o;
            o.width = width;
            o.height = height;
            auto e = test::makeEngine(o);
            e->settings().setInt(keys::kCoin, 50);
            test::loadGameScene(*e, "BuyCoinPack-vx");
            test::runFrames(*e, 150);  // the ads have loaded
            test::tapObject(*e, test::byName(*e, c.pack));
            test::runFrames(*e, c.settle);
            GameObject* b = test::byName(*e, c.control);
            EXPECT_TRUE(b && b->activeInHierarchy()) << c.control;
            if (!b) return Vec2(0);
            const Vec4 r = b->get<UiElement>()->screenRect();
            const float s = e->ui().scale();
            EXPECT_EQ(takerAt(*e, Vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f)), b) << c.control << " takes its tap";
            return Vec2((static_cast<float>(width) - (r.x + r.z)) / s, (static_cast<float>(height) - (r.y + r.w)) / s);
        };
        const Vec2 laidOut = fromCorner(1280, 720);
        for (const auto& [w, h] : {std::pair{2600, 1170}, std::pair{1688, 780}}) {
            const Vec2 wide = fromCorner(w, h);
            EXPECT_NEAR(wide.x, laidOut.x, 0.05f) << c.control << " at " << w << "x" << h;
            EXPECT_NEAR(wide.y, laidOut.y, 0.05f) << c.control << " at " << w << "x" << h;
        }
    }
}

}  // namespace
}  // namespace sh
