// Texts over busy backgrounds read, measured on real frames of the game in a window, at
// 1280x720 and on a landscape phone's 844x390: the floating "Wrong order" over the red wall
// when a wrong burger is served, the shops' "You need N more coins" line over the 3D shop's
// checkered floor and over the classic shop's panel, and the career map's line for a locked
// level over the map, each brought up through play.
//
// What is measured. The frame is drawn twice from the same state, once with the text and
// once with it emptied; the pixels that differ are the text's, its letters and its outline.
// Of those, the letters are the pixels nearer the text's colour than the outline's and the
// background's (thin strokes of small text never reach the text's colour itself, their soft
// edges blend it with the outline). The surround is every pixel two pixels from the letters and no nearer:
// what the eye sets the letters against, inside the outline where there is one (it is at
// least two and a half pixels wide), else the background itself. The ratio is the web's
// contrast ratio of relative luminances, the text's colour against each surround pixel;
// nine tenths of the surround must stand at 4.5:1 or more. So must the letters as drawn
// (their median pixel, lighter or darker than the text's colour where thin strokes blend
// with the outline) against the surround's median. Reported with them: the text's colour
// against the background behind the surround (what it would have without an outline), and
// the outline against that background.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "customers/customer_controller.h"
#include "effects/text_mesh_controller.h"
#include "front_end/flow_support.h"
#include "front_end/settings_keys.h"
#include "platform/app/platform.h"
#include "platform/backend/gles3/text_outline.h"
#include "platform/core/registry.h"
#include "platform/render/render.h"
#include "platform/settings/sqlite_settings_store.h"
#include "platform/system/app_services.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"
#include "window/window_support.h"

namespace sh::test {
namespace {

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// The game's engine with its real window and renderer, a fresh store that has seen the guide.
struct Windowed {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Platform> desktop;

    Windowed(int width, int height) {
        EngineConfig cfg;
        cfg.dataDir = STACKHOUSE_DATA_DIR;
        cfg.headless = false;
        cfg.seed = 1;
        cfg.width = width;
        cfg.height = height;
        engine = std::make_unique<Engine>(cfg);
        engine->log().setEchoToStderr(false);
        engine->setSettings(std::make_unique<SqliteSettingsStore>(""));
        engine->settings().setInt(keys::kGuideDone, 1);
        engine->app().setNetworkOverride(true);  // the 3D shop sells only when connected
        WindowConfig wc;
        wc.width = width;
        wc.height = height;
        desktop = openPlatform(*engine, wc);
        ComponentRegistry::instance().runStartupHooks(*engine);
    }
    ~Windowed() { desktop.reset(); }  // the window goes before the engine, as in the game

    // The frame the next step draws, and the same state drawn again once `hide` has emptied
    // the text: the two screenshots, written as NAME.png and NAME-without.png.
    std::pair<Picture, Picture> shootWithAndWithout(const std::string& name, const std::function<void()>& hide) {
        const auto shoot = [&](const std::string& file, const std::function<void()>& draw) {
            engine->render().backend()->keepNextFrame();
            draw();
            std::filesystem::remove(file);
            std::string error;
            EXPECT_TRUE(engine->render().backend()->screenshot(file, error)) << error;
            return Picture::load(file);
        };
        const std::string with = tempPath(name + ".png"), without = tempPath(name + "-without.png");
        Picture a = shoot(with, [&] { engine->runFrame(); });
        hide();
        Picture b = shoot(without, [&] { engine->render().draw(); });
        std::cout << "[ shot     ] " << with << " (and " << without << ")\n";
        return {std::move(a), std::move(b)};
    }
};

// Relative luminance of a pixel (0-255 channels), and the contrast ratio of two, as the
// outline is chosen by.
float luminance(const Vec3& rgb255) {
    return gles3::relativeLuminance(Color{rgb255.x / 255.0f, rgb255.y / 255.0f, rgb255.z / 255.0f, 1});
}
float contrast(float a, float b) { return gles3::contrastRatio(a, b); }

struct Contrast {
    size_t letters = 0, surround = 0;
    float worstDecile = 0;          // the surround's tenth nearest the text's colour, against it
    float median = 0;               // the surround's median, against the text's colour
    float drawn = 0;                // the letters' median drawn colour against the surround's median
    float withoutOutline = 0;       // the text's colour against the background behind the surround
    float outlineOnBackground = 0;  // the surround against the background behind it (median)
    std::string describe() const {
        std::ostringstream s;
        s.precision(3);
        s << "text against what is right around it " << median << ":1 (worst tenth " << worstDecile << ":1, as drawn "
          << drawn << ":1); without the outline " << withoutOutline << ":1; the outline against the background "
          << outlineOnBackground << ":1 (" << letters << " letter px, " << surround << " surround px)";
        return s.str();
    }
};

float median(std::vector<float> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The text's contrast in the box of half size `half` about `centre` (screen pixels).
Contrast measure(const Picture& with, const Picture& without, const Color& text, const Vec2& centre, const Vec2& half) {
    const Vec3 fill = to255(text), outline = to255(gles3::outlineColor(text));
    const int x0 = std::max(0, static_cast<int>(centre.x - half.x)),
              x1 = std::min(with.width - 1, static_cast<int>(centre.x + half.x));
    const int y0 = std::max(0, static_cast<int>(centre.y - half.y)),
              y1 = std::min(with.height - 1, static_cast<int>(centre.y + half.y));
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (w <= 4 || h <= 4) return {};
    std::vector<char> letter(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    const auto idx = [&](int x, int y) { return static_cast<size_t>(y - y0) * static_cast<size_t>(w) + (x - x0); };
    Contrast c;
    std::vector<float> drawnLetters;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Vec3 a = with.at(x, y), b = without.at(x, y);
            if (glm::length(a - b) <= 8) continue;  // not the text's
            // Nearer the text's colour than the outline's and than the background's: a letter,
            // not the soft outer edge of the outline.
            const float d = glm::length(a - fill);
            if (d >= glm::length(a - outline) || d >= glm::length(a - b)) continue;
            letter[idx(x, y)] = 1;
            drawnLetters.push_back(luminance(a));
            ++c.letters;
        }
    // Chebyshev distance to the nearest letter pixel, up to 2 (3: further).
    const auto nearestLetter = [&](int x, int y) {
        int best = 3;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int qx = x + dx, qy = y + dy;
                if (qx < x0 || qy < y0 || qx > x1 || qy > y1 || !letter[idx(qx, qy)]) continue;
                best = std::min(best, std::max(std::abs(dx), std::abs(dy)));
            }
        return best;
    };
    const float lt = luminance(fill);
    std::vector<float> againstText, around, behind, outlineRatio;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (letter[idx(x, y)] || nearestLetter(x, y) != 2) continue;
            const float la = luminance(with.at(x, y)), lb = luminance(without.at(x, y));
            againstText.push_back(contrast(lt, la));
            around.push_back(la);
            behind.push_back(contrast(lt, lb));
            outlineRatio.push_back(contrast(la, lb));
        }
    c.surround = againstText.size();
    if (againstText.empty()) return c;
    std::vector<float> sorted = againstText;
    std::sort(sorted.begin(), sorted.end());
    c.worstDecile = sorted[sorted.size() / 10];
    c.median = median(againstText);
    c.drawn = contrast(median(drawnLetters), median(around));
    c.withoutOutline = median(behind);
    c.outlineOnBackground = median(outlineRatio);
    return c;
}

constexpr float kLeast = 4.5f;
const std::pair<int, int> kSizes[] = {{1280, 720}, {844, 390}};

std::string sizeName(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

TEST(TextContrast, WrongOrderOverTheRedWallReads) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display (the test command runs these under xvfb-run)";
    for (const auto& [width, height] : kSizes) {
        SCOPED_TRACE(sizeName(width, height));
        Windowed w(width, height);
        Engine& e = *w.engine;
        loadGameScene(e, "Game-vx");
        Player player(e);
        // The first customer to sit down gets a bottom bun alone: never an order.
        CustomerController* guest = nullptr;
        ASSERT_TRUE(player.runUntil(
            [&] {
                for (GameObject* c : e.findAllWithTag("customer"))
                    if (auto* cc = c->get<CustomerController>(); cc && cc->isOnSeat && !cc->isLeaving) guest = cc;
                return guest != nullptr;
            },
            3000, "a seated customer"));
        player.drag(byName(e, "Dispenser-BottomBun")->position(), byName(e, "ServerPlate")->position());
        runFrames(e, 5);
        player.drag(byName(e, "ServerPlate")->position(), guest->gameObject().position());
        GameObject* said = nullptr;
        ASSERT_TRUE(player.runUntil(
            [&] {
                e.world().forEach([&](GameObject& o) {
                    if (auto* t = o.get<TextMeshController>(); t && t->myText == "Wrong order") said = &o;
                });
                return said && said->localScale().x >= 2.0f;  // grown to its full size
            },
            200, "\"Wrong order\" at its full size"));
        TextMesh* label = said->get<TextMesh>();
        ASSERT_EQ(label->text, "Wrong order");
        const Color fill = label->color;
        const ObjRef text = said->ref();
        auto [with, without] = w.shootWithAndWithout("wrong_order_" + sizeName(width, height),
                                                     [&] { text->get<TextMesh>()->setText(""); });
        ASSERT_FALSE(with.empty());
        const Vec2 at(Camera::main(e)->worldToScreenPoint(text->position()));
        const Contrast c = measure(with, without, fill, at, Vec2(width * 0.25f, height * 0.15f));
        std::cout << "[ contrast ] \"Wrong order\" at " << sizeName(width, height) << ": " << c.describe() << "\n";
        EXPECT_GT(c.letters, 40u) << "the letters were not found";
        EXPECT_GT(c.surround, 100u);
        EXPECT_GE(c.worstDecile, kLeast) << c.describe();
        EXPECT_GE(c.drawn, kLeast) << c.describe();
    }
}

TEST(TextContrast, TheShopsMoreCoinsLineAndTheMapsLockedLineRead) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display (the test command runs these under xvfb-run)";
    struct Case {
        const char* scene;
        const char* item;     // tapped with a fresh store's 100 coins
        const char* message;  // the label that says it
        const char* said;
    };
    const Case cases[] = {
        {"Shop-vx", "shopItem-2", "ShopMessage", "You need 600 more coins"},  // over the checkered floor
        {"Shop-ui", "Btn-Seat", "Message", "You need 900 more coins"},
        {"LevelSelection-vx", "Level5", "MapMessage", "Win level 4 to open level 5"},  // a locked level, over the map
    };
    for (const Case& c : cases)
        for (const auto& [width, height] : kSizes) {
            SCOPED_TRACE(std::string(c.scene) + " " + sizeName(width, height));
            Windowed w(width, height);
            Engine& e = *w.engine;
            e.settings().setInt(keys::kCoin, 100);
            loadGameScene(e, c.scene);
            runFrames(e, 2);
            tapObject(e, byName(e, c.item));
            runFrames(e, 30);  // the shake is over
            GameObject* message = byName(e, c.message);
            ASSERT_NE(message, nullptr);
            Vec2 at;
            Color fill;
            std::function<void()> hide;
            if (auto* t = message->get<TextMesh>()) {
                ASSERT_EQ(t->text, c.said);
                fill = t->color;
                at = Vec2(Camera::main(e)->worldToScreenPoint(message->position()));
                hide = [t] { t->setText(""); };
            } else {
                auto* u = message->get<UiText>();
                ASSERT_NE(u, nullptr);
                ASSERT_EQ(u->text, c.said);
                fill = u->color;
                ASSERT_TRUE(u->screenAnchor(at));
                hide = [u] { u->setText(""); };
            }
            const std::string name = std::string("refused_") + c.scene + "_" + sizeName(width, height);
            auto [with, without] = w.shootWithAndWithout(name, hide);
            ASSERT_FALSE(with.empty());
            const Contrast m = measure(with, without, fill, at, Vec2(width * 0.3f, height * 0.08f));
            std::cout << "[ contrast ] \"" << c.said << "\" in " << c.scene << " at " << sizeName(width, height) << ": "
                      << m.describe() << "\n";
            EXPECT_GT(m.letters, 40u) << "the letters were not found";
            EXPECT_GT(m.surround, 100u);
            EXPECT_GE(m.worstDecile, kLeast) << m.describe();
            EXPECT_GE(m.drawn, kLeast) << m.describe();
        }
}

}  // namespace
}  // namespace sh::test
