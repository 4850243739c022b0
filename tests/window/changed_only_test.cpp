// Frames redraw only what changed: the damage a frame's draws give against the
// last frame's (the rules, case by case), and the game in play drawn so into a
// buffer that keeps the last frame, compared with the same state drawn whole.
// A full diner drawn whole stays within its budget of draw calls.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "customers/customer_controller.h"
#include "platform/app/platform.h"
#include "platform/backend/gles3/frame_damage.h"
#include "platform/backend/gles3/gles3_renderer.h"
#include "platform/core/registry.h"
#include "platform/render/render.h"
#include "platform/settings/sqlite_settings_store.h"
#include "platform/system/app_services.h"
#include "support/engine_fixture.h"
#include "window/window_support.h"

namespace sh::test {
namespace {

using gles3::FrameDamage;
using gles3::PixelRect;

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

struct Draw {
    uint64_t key;
    PixelRect rect;
};

bool sameRect(const PixelRect& a, const PixelRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

std::string text(const PixelRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

TEST(FrameDamage, DrawsWhatChangedSinceTheFrameTheBackBufferHolds) {
    const PixelRect window{0, 0, 200, 100}, none{};
    const Draw a{1, {10, 10, 20, 20}}, b{2, {50, 10, 20, 20}}, c{3, {100, 50, 30, 30}};
    const Draw aMoved{1, {14, 10, 20, 20}}, bRecoloured{7, {50, 10, 20, 20}}, aOverB{1, {50, 10, 20, 20}};
    struct Frame {
        std::vector<Draw> draws;
        int age;
        PixelRect expected;
        const char* what;
        bool whole = false, invalidate = false;
        int w = 200, h = 100;
    };
    const std::vector<Frame> frames{
        {{a, b, c}, 1, window, "the first frame: nothing is known before it"},
        {{a, b, c}, 1, none, "nothing changed"},
        {{a, b, c}, 0, window, "an age that cannot tell"},
        {{aMoved, b, c}, 1, {10, 10, 24, 20}, "a draw moved: where it was and where it is"},
        {{aMoved, bRecoloured, c}, 1, {50, 10, 20, 20}, "a draw changed in place"},
        {{aMoved, bRecoloured, c}, 2, {50, 10, 20, 20}, "two frames back: this change and the last"},
        {{aMoved, bRecoloured, c}, 4, {10, 10, 60, 20}, "four frames back reaches the move"},
        {{aMoved, bRecoloured}, 1, {100, 50, 30, 30}, "a draw gone"},
        {{aMoved, bRecoloured, c}, 1, {100, 50, 30, 30}, "a draw back"},
        {{aMoved, c, bRecoloured}, 1, {50, 10, 20, 20}, "two draws swapped: the one out of order"},
        {{aMoved, c, bRecoloured}, 5, window, "older than the damage kept"},
        {{aMoved, c, bRecoloured}, 1, window, "a kept screenshot", true},
        {{aMoved, c, bRecoloured}, 1, none, "after it, nothing changed"},
        {{aMoved, c, bRecoloured}, 1, window, "a new view", false, true},
        {{aMoved, c, bRecoloured}, 2, window, "two frames back reaches the new view"},
        {{aMoved, c, bRecoloured}, 2, none, "two frames after the new view"},
        {{aMoved, c, bRecoloured}, 1, {0, 0, 300, 100}, "a resize", false, false, 300},
        {{aMoved, c, bRecoloured, aOverB},
         1,
         {50, 10, 20, 20},
         "the same draw twice, the second over b",
         false,
         false,
         300},
        {{aMoved, c, bRecoloured, aOverB}, 1, none, "both copies matched again", false, false, 300},
        {{Draw{9, {-50, -50, 100, 100}}, aMoved, c, bRecoloured, aOverB},
         1,
         {0, 0, 50, 50},
         "clipped to the window",
         false,
         false,
         300},
    };
    FrameDamage damage;
    for (const Frame& f : frames) {
        damage.begin(f.w, f.h);
        if (f.invalidate) damage.invalidate();
        for (const Draw& d : f.draws) damage.add(d.key, d.rect);
        const PixelRect got = damage.finish(f.age, f.whole);
        const bool match = f.expected.empty() ? got.empty() : sameRect(got, f.expected);
        EXPECT_TRUE(match) << f.what << ": drew " << text(got) << ", expected " << text(f.expected);
    }
}

// The game with its real window and renderer, every frame drawn into a buffer that keeps the
// last one, driven frame by frame.
struct Windowed {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Platform> desktop;
    gles3::Gles3Renderer* renderer = nullptr;

    explicit Windowed(uint64_t seed) {
        EngineConfig cfg;
        cfg.dataDir = STACKHOUSE_DATA_DIR;
        cfg.headless = false;
        cfg.seed = seed;
        cfg.width = 1280;
        cfg.height = 720;
        engine = std::make_unique<Engine>(cfg);
        engine->log().setEchoToStderr(false);
        engine->setSettings(std::make_unique<SqliteSettingsStore>(""));
        engine->settings().setInt("guideDone", 1);
        engine->app().setNetworkOverride(false);
        WindowConfig wc;
        wc.width = cfg.width;
        wc.height = cfg.height;
        ComponentRegistry::instance().runStartupHooks(*engine);
        engine->scenes().loadNow("Game-vx");
        desktop = openPlatform(*engine, wc);
        renderer = dynamic_cast<gles3::Gles3Renderer*>(engine->render().backend());
    }
    ~Windowed() { desktop.reset(); }  // the window goes before the engine, as in the game

    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    // Window events are left unread: another test's window on the shared display taking the
    // focus would pause the game, as losing the window does, and the diner would not fill.
    void frame() {
        engine->setRealStep(20000);
        engine->runFrame();
    }
    Picture shot(const std::string& name) {
        const std::string file = tempPath("changed_only_" + name + ".png");
        std::filesystem::remove(file);
        std::string error;
        EXPECT_TRUE(engine->render().backend()->screenshot(file, error)) << error;
        return Picture::load(file);
    }
    // The state the last frame showed, drawn again as a whole.
    Picture redrawnWhole(const std::string& name) {
        engine->render().backend()->keepNextFrame();
        engine->render().draw();
        EXPECT_TRUE(renderer->lastFrame().whole);
        return shot(name);
    }
    // Customers sitting with their orders showing.
    int customersWaiting() {
        int n = 0;
        engine->world().forEach([&](GameObject& o) {
            if (!o.activeInHierarchy() || o.destroyed()) return;
            for (const CustomerController* c : o.getAll<CustomerController>()) n += c->acceptsItems() ? 1 : 0;
        });
        return n;
    }
};

TEST(ChangedOnly, FramesInPlayShowWhatTheSameStateDrawnWholeShows) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display (the test command runs these under xvfb-run)";
    Windowed w(2);
    ASSERT_NE(w.renderer, nullptr);
    w.renderer->keepEveryFrame(true);
    int frame = 0, whole = 0;
    long long drawnPixels = 0;
    for (const int at : {150, 420, 900, 1860}) {
        while (frame < at) {
            w.frame();
            ++frame;
            if (frame > 3) {
                whole += w.renderer->lastFrame().whole ? 1 : 0;
                drawnPixels += w.renderer->lastFrame().drawn.area();
            }
        }
        const std::string name = std::to_string(at);
        const Picture inPlay = w.shot(name), drawnWhole = w.redrawnWhole(name + "_whole");
        ASSERT_FALSE(inPlay.empty());
        ASSERT_EQ(inPlay.rgb.size(), drawnWhole.rgb.size());
        int worst = 0;
        size_t off = 0;
        for (size_t i = 0; i < inPlay.rgb.size(); ++i) {
            const int d = std::abs(inPlay.rgb[i] - drawnWhole.rgb[i]);
            worst = std::max(worst, d);
            if (d > 3) ++off;
        }
        EXPECT_EQ(off, 0u) << "frame " << at << ": channels off by more than 3 levels; the worst by " << worst;
    }
    EXPECT_EQ(w.customersWaiting(), 4) << "the diner is full at frame 1860 of seed 2";
    // The diner in play redraws a part of its frames, not the whole.
    EXPECT_LT(whole, frame / 20) << whole << " of " << frame << " frames drawn whole";
    EXPECT_LT(drawnPixels / (frame - 3), 1280LL * 720 / 4) << "pixels drawn a frame on average";
}

// A full diner (four customers seated, waiting, with the kitchen, counters and bars), drawn
// whole: its draw calls, counted by the renderer (every mesh draw, batch and layer copy).
TEST(ChangedOnly, AFullDinerDrawnWholeTakesAtMostTwelveDrawCalls) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display (the test command runs these under xvfb-run)";
    Windowed w(2);
    ASSERT_NE(w.renderer, nullptr);
    w.frames(1860);
    ASSERT_EQ(w.customersWaiting(), 4);
    for (int i = 0; i < 3; ++i) {  // the first frame of a still state, and the ones from its layers
        w.engine->render().backend()->keepNextFrame();
        w.frame();
        const auto& stats = w.renderer->lastFrame();
        EXPECT_TRUE(stats.whole);
        EXPECT_LE(stats.drawCalls, 12) << "frame " << 1861 + i;
        std::printf("full diner drawn whole, frame %d: %d draw calls\n", 1861 + i, stats.drawCalls);
    }
}

}  // namespace
}  // namespace sh::test
