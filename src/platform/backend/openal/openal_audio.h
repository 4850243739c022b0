#pragma once
// Sound through OpenAL Soft: one AL buffer per clip (its samples read on first
// play), one AL source per AudioSource, the source's volume as its gain and
// the master volume as the listener's gain. Sources are not placed in space.
//
// A machine without a sound device (a CI runner, a server) still gets a working
// OpenAL device: OpenAL Soft's null output, which plays in real time to
// nothing. OpenAL Soft picks its driver once, at its first call, so whether the
// default device opens is tried first in a short-lived child process, and the
// null output is chosen before this process makes any OpenAL call. That case
// logs exactly one warning.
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
    // Opens the default device, or the null output when none opens. Returns null (after a
    // warning) when not even that works: the engine then keeps its silent backend.
    static std::unique_ptr<OpenAlAudio> open(Engine& engine);
    ~OpenAlAudio() override;

    void play(AudioSource& s) override;
    void stop(AudioSource& s) override;
    void setVolume(AudioSource& s) override;
    void setMasterVolume(float v) override;
    void forget(AudioSource& s) override;
    void pause(AudioSource& s) override;
    void resume(AudioSource& s) override;

    // True when this device is the null output.
    bool nullOutput() const { return nullOutput_; }

private:
    struct Voice {
        unsigned source = 0;
        AudioSource* owner = nullptr;
    };
    struct Buffer {
        unsigned id = 0;
        AudioClip* clip = nullptr;
    };
    OpenAlAudio(Engine& engine, ALCdevice* device, ALCcontext* context, bool nullOutput);
    Voice* voiceOf(AudioSource& s, bool create);
    unsigned bufferOf(AudioClip& clip);

    Engine& engine_;
    ALCdevice* device_;
    ALCcontext* context_;
    bool nullOutput_;
    bool outOfSources_ = false;
    std::vector<std::unique_ptr<Voice>> voices_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
};

}  // namespace sh::openal
