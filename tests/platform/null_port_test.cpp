// The null port (what headless runs use, and what a new port copies): opened in the order the
// runner calls a port, it installs a renderer and a sound that do nothing, paces every frame
// at the fixed step and runs a blocking loop; closed, it takes them out again. Its store keeps
// values in memory only.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/platform.h"
#include "platform/audio/audio.h"
#include "platform/backend/null/null_port.h"
#include "platform/core/screen.h"
#include "platform/render/render.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

TEST(NullPort, OpensRunsAndClosesAsTheRunnerCallsIt) {
    auto e = test::makeEngine();
    // A sound the first scene started before the port opened goes on under the null sound.
    auto* music = e->createObject("Music")->add<AudioSource>();
    music->setClip(ClipRef{e->assets().clip("music_menu")});
    music->loop = true;
    music->play();

    std::unique_ptr<PlatformStart> start = null_port::startPlatform();
    EXPECT_FALSE(start->alongside()) << "nothing to start on another thread";
    start->run();
    WindowConfig cfg;
    cfg.width = 640;
    cfg.height = 360;
    std::unique_ptr<Platform> platform = null_port::openPlatform(*e, cfg, std::move(start));
    EXPECT_NE(dynamic_cast<NullRenderBackend*>(e->render().backend()), nullptr);
    EXPECT_NE(dynamic_cast<NullAudioBackend*>(e->audio().backend()), nullptr);
    EXPECT_EQ(e->screen().width(), 640);
    EXPECT_EQ(e->screen().height(), 360);
    EXPECT_TRUE(music->isPlaying());

    std::vector<std::string> calls;
    platform->runLoop(
        [&] {
            if (!platform->pumpEvents()) return false;
            EXPECT_EQ(platform->paceFrame(), 20000) << "every frame lasts the fixed step";
            e->runFrame();
            calls.push_back("frame " + std::to_string(e->frameCount()));
            return e->frameCount() < 3;
        },
        [&] { calls.push_back("done"); });
    EXPECT_EQ(calls, (std::vector<std::string>{"frame 1", "frame 2", "frame 3", "done"}));

    std::string error;
    EXPECT_FALSE(e->render().backend()->screenshot("shot.png", error));
    EXPECT_NE(error.find("shot.png"), std::string::npos) << error;

    platform.reset();
    EXPECT_EQ(e->render().backend(), nullptr);
    EXPECT_EQ(e->audio().backend(), nullptr);
    test::runFrames(*e, 2);
    EXPECT_EQ(e->frameCount(), 5);
    EXPECT_TRUE(music->isPlaying()) << "the sources' clocks go on without a backend";
}

TEST(NullPort, RefusesAnotherPlatformsStart) {
    struct OtherStart : PlatformStart {};
    auto e = test::makeEngine();
    EXPECT_THROW(null_port::openPlatform(*e, WindowConfig{}, std::make_unique<OtherStart>()), std::runtime_error);
    EXPECT_EQ(e->render().backend(), nullptr);
}

TEST(NullPort, StoreKeepsValuesInMemoryOnly) {
    std::vector<std::string> warnings;
    auto warn = [&](const std::string& w) { warnings.push_back(w); };
    auto memory = null_port::openPlatformStore(std::nullopt, warn);
    memory->setInt("coin", 120);
    memory->setString("gameMode", "CAREER");
    memory->flush();
    EXPECT_EQ(memory->getInt("coin"), 120);
    EXPECT_EQ(memory->getString("gameMode"), "CAREER");
    EXPECT_EQ(memory->path(), "");
    EXPECT_TRUE(warnings.empty());

    const std::string file = test::tempPath("null_port/settings.db");
    auto named = null_port::openPlatformStore(file, warn);
    named->setInt("coin", 5);
    named->flush();
    EXPECT_EQ(named->getInt("coin"), 5);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(file), std::string::npos) << warnings[0];
    EXPECT_FALSE(std::filesystem::exists(file)) << "a path given to the null port's store writes nothing";
}

}  // namespace
}  // namespace sh
