// Sound and drawing state when headless: with no sound device a clip plays
// for its length in unscaled time, which is what the game's "play only if not
// already playing" rule relies on; renderers tint their own material copy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/backend/null/null_port.h"
#include "platform/render/render.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// The game's playSfx: set the clip and start it only when nothing is playing.
bool playSfx(AudioSource& source, ClipRef clip) {
    if (source.isPlaying()) return false;
    source.setClip(clip);
    source.play();
    return true;
}

TEST(PlatformSound, PlaysOnlyIfNotAlreadyPlaying) {
    for (const float scale : {1.0f, 0.0f, 3.0f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        auto e = test::makeEngine();
        e->time().setTimeScale(scale);
        GameObject* o = e->createObject("Speaker");
        auto* source = o->add<AudioSource>();
        ClipRef clip{e->assets().clip("pick")};
        ASSERT_TRUE(clip);
        ASSERT_GT(clip->length, 0.0);
        // Asked every frame, a clip restarts only once it has played its whole length
        // of unscaled time (0.02 s a frame), whatever the time scale.
        const int framesPerPlay = static_cast<int>(std::ceil(clip->length / 0.02 - 1e-9));
        std::vector<int64_t> startFrames;
        for (int i = 0; i < 3 * framesPerPlay; ++i) {
            e->runFrame();
            if (playSfx(*source, clip)) startFrames.push_back(e->frameCount());
            EXPECT_TRUE(source->isPlaying());
        }
        ASSERT_EQ(startFrames.size(), 3u);
        EXPECT_EQ(startFrames[1] - startFrames[0], framesPerPlay);
        EXPECT_EQ(startFrames[2] - startFrames[1], framesPerPlay);
    }
}

TEST(PlatformSound, StopAndLoopAndMasterVolume) {
    auto e = test::makeEngine();
    GameObject* o = e->createObject("Speaker");
    auto* source = o->add<AudioSource>();
    source->setClip(ClipRef{e->assets().clip("music_menu")});
    source->loop = true;
    source->play();
    test::runFrames(*e, static_cast<int>(source->clip->length / 0.02) + 5);
    EXPECT_TRUE(source->isPlaying()) << "a looping clip plays until stopped";
    e->audio().setMasterVolume(0);
    EXPECT_TRUE(source->isPlaying()) << "silenced, not stopped";
    EXPECT_EQ(e->audio().masterVolume(), 0);
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    source->play();
    o->setActive(false);
    EXPECT_FALSE(source->isPlaying()) << "an inactive object plays nothing";
    source->play();
    EXPECT_FALSE(source->isPlaying());
}

TEST(PlatformDrawing, RendererTintsItsOwnCopy) {
    auto e = test::makeEngine();
    MaterialRef shared{e->assets().material("ing_cheese")};
    ASSERT_TRUE(shared);
    auto* a = e->createObject("A")->add<Renderer>();
    auto* b = e->createObject("B")->add<Renderer>();
    a->setSharedMaterial(shared);
    b->setSharedMaterial(shared);
    const Color grey{0.5f, 0.5f, 0.5f, 1}, white{1, 1, 1, 1};
    a->setColor(grey);
    EXPECT_EQ(a->currentMaterial()->color, grey);
    EXPECT_EQ(b->currentMaterial(), shared.ptr);
    EXPECT_EQ(shared->color, white);
    a->setSharedMaterial(shared);
    EXPECT_FALSE(a->hasOwnMaterial());
    auto* label = e->createObject("Label")->add<TextMesh>();
    label->setText("$120");
    EXPECT_EQ(label->text, "$120");
}

// Records what reaches it, as a sound device would hear it.
struct RecordingBackend : NullAudioBackend {
    std::vector<std::string> calls;
    void play(AudioSource& s) override { calls.push_back("play " + s.gameObject().name()); }
    void pause(AudioSource& s) override { calls.push_back("pause " + s.gameObject().name()); }
};

// The window's sound may come up after the first scene has started its music: what sounds
// then is handed to it, a held sound stays held, and a finished or stopped one stays quiet.
TEST(PlatformSound, ABackendInstalledLaterTakesOverWhatSounds) {
    auto e = test::makeEngine();
    auto speaker = [&](const std::string& name, const std::string& clip, bool loop) {
        auto* s = e->createObject(name)->add<AudioSource>();
        s->setClip(ClipRef{e->assets().clip(clip)});
        s->loop = loop;
        return s;
    };
    AudioSource* music = speaker("Music", "music_menu", true);
    AudioSource* held = speaker("Held", "music_game", true);
    AudioSource* stopped = speaker("Stopped", "coin", false);
    AudioSource* finished = speaker("Finished", "tap", false);
    test::runFrames(*e, 1);
    finished->play();
    test::runFrames(*e, static_cast<int>(std::ceil(finished->clip->length / 0.02)) + 1);
    ASSERT_FALSE(finished->isPlaying());
    held->play();
    e->audio().pauseAll();
    music->play();
    stopped->play();
    stopped->stop();
    auto backend = std::make_unique<RecordingBackend>();
    RecordingBackend* seen = backend.get();
    e->audio().setBackend(std::move(backend));
    EXPECT_EQ(seen->calls, (std::vector<std::string>{"play Held", "pause Held", "play Music"}));
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(held->isPaused());
}

}  // namespace
}  // namespace sh
