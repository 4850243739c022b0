// Picture detail follows the screen: a picture drawn at a fraction of its size
// keeps only the coarse levels those draws blend, and must come back in full
// detail once it is drawn larger. Drawn small first and then at its own size,
// it shows exactly what it shows when drawn at its own size from the start.
// Pictures no object of a new scene shows are let go when it loads, and come
// back the same when a later scene shows them again. A picture that only
// still layers show lets go of its copy and comes back the same when the
// layer goes; one drawn by itself, or merely off screen, keeps it.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/platform.h"
#include "platform/backend/gles3/gl_textures.h"
#include "platform/core/registry.h"
#include "platform/render/render.h"
#include "platform/settings/sqlite_settings_store.h"
#include "platform/system/app_services.h"
#include "support/engine_fixture.h"
#include "window/window_support.h"

namespace sh::test {
namespace {

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

TEST(PictureDetail, LevelsLeftOutAreTheOnesTheDrawsBlendUnderOnePercentOf) {
    struct Case {
        int w, h;
        float texelsPerPixel;
        int leftOut;
    };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{256, 256, 0, 0},      // not known: every level
                          Case{256, 256, 1.5f, 0},   // level 0 weighs half
                          Case{256, 256, 1.98f, 0},  // level 0 weighs just over 1%
                          Case{256, 256, 1.99f, 1},  // under 1%
                          Case{256, 256, 2, 1}, Case{256, 256, 3.9f, 1}, Case{256, 256, 4, 2},
                          Case{256, 256, 100, 2},                        // the base keeps 64 texels
                          Case{1024, 512, 100, 4}, Case{512, 48, 3, 1},  // the longer side counts
                          Case{100, 30, 8, 0},                           // halved, it would be under 64
                          Case{64, 64, 8, 0}, Case{1024, 512, inf, 4},   // a picture scaled to nothing
                          Case{1024, 512, nan, 0}})
        EXPECT_EQ(gles3::levelsLeftOut(c.w, c.h, c.texelsPerPixel), c.leftOut)
            << c.w << "x" << c.h << " at " << c.texelsPerPixel << " texels a pixel";
}

// The game's engine with its real window and renderer, driven frame by frame.
struct Windowed {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Platform> desktop;

    Windowed() {
        EngineConfig cfg;
        cfg.dataDir = STACKHOUSE_DATA_DIR;
        cfg.headless = false;
        cfg.seed = 1;
        cfg.width = 1280;
        cfg.height = 720;
        engine = std::make_unique<Engine>(cfg);
        engine->log().setEchoToStderr(false);
        engine->setSettings(std::make_unique<SqliteSettingsStore>(""));
        engine->app().setNetworkOverride(false);
        WindowConfig wc;
        wc.width = cfg.width;
        wc.height = cfg.height;
        desktop = openPlatform(*engine, wc);
        ComponentRegistry::instance().runStartupHooks(*engine);
    }
    ~Windowed() { desktop.reset(); }  // the window goes before the engine, as in the game

    void frames(int n) {
        for (int f = 0; f < n; ++f) {
            desktop->pumpEvents();
            engine->setRealStep(20000);
            engine->runFrame();
        }
    }
    // The next frame, kept and read back as a screenshot.
    Picture shootNext(const std::string& name, const std::function<void()>& frame) {
        engine->render().backend()->keepNextFrame();
        frame();
        const std::string shot = tempPath("picture_detail_" + name + ".png");
        std::filesystem::remove(shot);
        std::string error;
        EXPECT_TRUE(engine->render().backend()->screenshot(shot, error)) << error;
        return Picture::load(shot);
    }
    // The fixture's picture (1024x512) at its own size: 64 pixels a world unit, so the quad
    // covers 1024x512 window pixels, texel for pixel. The frame drawn so is returned.
    Picture fullSize(const std::string& name) {
        byName(*engine, "Picture")->setLocalScale(Vec3(16, 8, 1));
        return shootNext(name, [&] { frames(1); });
    }
};

// Channels that differ between two frames of the same size (the worst difference in `worst`).
size_t differing(const Picture& a, const Picture& b, int& worst) {
    size_t off = 0;
    worst = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        const int d = std::abs(a.rgb[i] - b.rgb[i]);
        worst = std::max(worst, d);
        if (d > 0) ++off;
    }
    return off;
}

Picture freshFullSize() {
    Windowed w;
    loadFixture(*w.engine, "render_picture_detail");
    return w.fullSize("fresh");
}

TEST(PictureDetail, APictureDrawnSmallComesBackInFullDetailWhenDrawnLarger) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display (the test command runs these under xvfb-run)";
    const Picture fresh = freshFullSize();
    Windowed w;
    loadFixture(*w.engine, "render_picture_detail");
    w.frames(3);  // at 1/8 of its size
    const Picture grown = w.fullSize("grown");
    ASSERT_FALSE(fresh.empty());
    ASSERT_EQ(fresh.rgb.size(), grown.rgb.size());
    int worst = 0;
    EXPECT_EQ(differing(fresh, grown, worst), 0u) << "channels differ, the worst by " << worst;
    // The checkered tiles are sharp: a pixel inside a light tile next to one in a dark tile.
    const Vec3 light = fresh.at(128 + 32, 104 + 512 - 32), dark = fresh.at(128 + 96, 104 + 512 - 32);
    EXPECT_GT(std::abs(light.x - dark.x) + std::abs(light.y - dark.y) + std::abs(light.z - dark.z), 150.0f);
}

TEST(PictureDetail, PicturesNoObjectOfTheNewSceneShowsAreLetGoAndReadAgainWhenShownAgain) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display (the test command runs these under xvfb-run)";
    const Picture fresh = freshFullSize();
    Windowed w;
    Texture* floor = w.engine->assets().texture("floor");
    Texture* wall = w.engine->assets().texture("wall");
    loadFixture(*w.engine, "render_picture_detail");
    w.frames(2);
    EXPECT_NE(floor->gpu, nullptr);
    loadFixture(*w.engine, "render_picture_other");
    w.frames(2);
    EXPECT_EQ(floor->gpu, nullptr) << "the last scene's picture is still held";
    EXPECT_NE(wall->gpu, nullptr);
    loadFixture(*w.engine, "render_picture_detail");
    w.frames(2);
    EXPECT_EQ(wall->gpu, nullptr);
    const Picture again = w.fullSize("again");
    ASSERT_EQ(fresh.rgb.size(), again.rgb.size());
    int worst = 0;
    EXPECT_EQ(differing(fresh, again, worst), 0u) << "channels differ, the worst by " << worst;
}

// The residency fixture: three small pictures (each a layer of its own once still; Covered's
// is the background layer) and a mover, at one of two places in turn so that its draw is
// never still.
struct Residency : Windowed {
    GameObject* mover;
    int stepped = 0;
    Residency() {
        loadFixture(*engine, "render_layer_residency");
        mover = byName(*engine, "Mover");
    }
    void step(int n) {
        for (int f = 0; f < n; ++f, ++stepped) {
            mover->setLocalPosition(Vec3(stepped % 2 ? 3.5f : 3.0f, -2, 0));
            frames(1);
        }
    }
    // A frame with the mover at its first place.
    Picture shoot(const std::string& name) {
        return shootNext(name, [&] {
            stepped = 0;
            step(1);
        });
    }
};

TEST(PictureResidency, APictureOnlyTheBackgroundLayerShowsLetsGoOfItsCopyAndComesBackTheSame) {
    if (!haveDisplay()) GTEST_SKIP() << "no X display (the test command runs these under xvfb-run)";
    using gles3::TextureCache;
    const Picture direct = Residency().shoot("residency_direct");  // a first frame: nothing from layers
    Residency w;
    Texture* floor = w.engine->assets().texture("floor");
    Texture* wall = w.engine->assets().texture("wall");
    Texture* counter = w.engine->assets().texture("counter");
    Texture* window = w.engine->assets().texture("window");
    w.step(3);
    byName(*w.engine, "OffScreen")->setActive(false);
    w.step(static_cast<int>(TextureCache::kCoveredFrames / 2));
    EXPECT_TRUE(TextureCache::hasCopy(*floor)) << "let go before its layer has stood long";
    w.step(static_cast<int>(TextureCache::kCoveredFrames / 2 + 2 * TextureCache::kSweepFrames));
    EXPECT_FALSE(TextureCache::hasCopy(*floor)) << "only the background layer shows it, yet its copy is held";
    EXPECT_TRUE(TextureCache::hasCopy(*wall)) << "a layer of play shows it, and it lost its copy";
    EXPECT_TRUE(TextureCache::hasCopy(*window)) << "drawn every frame, and it lost its copy";
    EXPECT_TRUE(TextureCache::hasCopy(*counter)) << "off screen, no layer shows it, and it lost its copy";
    for (const Texture* t : {floor, wall, window, counter}) EXPECT_EQ(TextureCache::readsOf(*t), 1) << t->name;

    // The layer goes (its picture moves away a frame, and back): the picture is read again.
    GameObject* covered = byName(*w.engine, "Covered");
    covered->setLocalPosition(Vec3(-4, 2.5f, 0));
    w.step(1);
    EXPECT_TRUE(TextureCache::hasCopy(*floor));
    EXPECT_EQ(TextureCache::readsOf(*floor), 2);
    covered->setLocalPosition(Vec3(-4, 2, 0));
    byName(*w.engine, "OffScreen")->setActive(true);
    const Picture again = w.shoot("residency_again");
    ASSERT_FALSE(direct.empty());
    ASSERT_EQ(direct.rgb.size(), again.rgb.size());
    // StillWall still comes from its layer, which may round a level or two.
    size_t off = 0;
    int worst = 0;
    for (size_t i = 0; i < direct.rgb.size(); ++i) {
        const int d = std::abs(direct.rgb[i] - again.rgb[i]);
        worst = std::max(worst, d);
        if (d > 3) ++off;
    }
    EXPECT_EQ(off, 0u) << "channels off by more than 3 levels; the worst by " << worst;

    // Scenery that changed once may change again: its copy now stays.
    w.step(static_cast<int>(TextureCache::kCoveredFrames + 2 * TextureCache::kSweepFrames));
    EXPECT_TRUE(TextureCache::hasCopy(*floor)) << "read again once, and let go again";
    EXPECT_EQ(TextureCache::readsOf(*floor), 2);
}

}  // namespace
}  // namespace sh::test
