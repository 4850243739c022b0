#pragma once
// Sound through OpenAL, the web's (emscripten's OpenAL over Web Audio): one AL
// buffer per clip (its samples read on first play), one AL source per
// AudioSource, the source's volume as its gain and the master volume as the
// listener's gain. Sources are not placed in space. The desktop mixes its own
// sound instead (backend/sdl/sdl_audio.h).
#include <memory>
#include <vector>

#include <AL/alc.h>

#include "platform/audio/audio.h"

namespace sh {
class Engine;
struct AudioClip;
}

namespace sh::openal {

class OpenAlAudio : public AudioBackend {
public:
    // Opens the default device. Returns null (after a warning) when none opens: the engine
    // then keeps its silent backend.
    static std::unique_ptr<OpenAlAudio> open(Engine& engine);
    ~OpenAlAudio() override;

    void play(AudioSource& s) override;
    void stop(AudioSource& s) override;
    void setVolume(AudioSource& s) override;
    void setMasterVolume(float v) override;
    void forget(AudioSource& s) override;
    void pause(AudioSource& s) override;
    void resume(AudioSource& s) override;

private:
    struct Voice {
        unsigned source = 0;
        AudioSource* owner = nullptr;
    };
    struct Buffer {
        unsigned id = 0;
        AudioClip* clip = nullptr;
    };
    OpenAlAudio(Engine& engine, ALCdevice* device, ALCcontext* context);
    Voice* voiceOf(AudioSource& s, bool create);
    unsigned bufferOf(AudioClip& clip);

    Engine& engine_;
    ALCdevice* device_;
    ALCcontext* context_;
    bool outOfSources_ = false;
    std::vector<std::unique_ptr<Voice>> voices_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
};

}  // namespace sh::openal
