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
//
// OpenAlStart does the same while the window opens: the check and the device's
// start run on a thread of their own, and the window's start waits for
// neither. Only the switch to the null output (an environment variable that
// OpenAL reads) is made on the calling thread, at a moment it chooses.
#include <memory>
#include <thread>
#include <vector>

#include <AL/alc.h>

#include "platform/audio/audio.h"

namespace sh {
class Engine;
struct AudioClip;
}

namespace sh::openal {

// A device and its context, opened or not.
struct OpenedDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool nullOutput = false;
};

class OpenAlAudio;

class OpenAlStart {
public:
    // Starts the device check in a child process, and the thread that waits for it and opens
    // the default device when it works. Make it before any other thread is started.
    OpenAlStart();
    ~OpenAlStart();
    OpenAlStart(const OpenAlStart&) = delete;
    OpenAlStart& operator=(const OpenAlStart&) = delete;
    // Waits for the check; when no device opens, switches OpenAL to its null output and starts
    // opening that. The switch writes the environment: call it while no other thread reads it.
    void chooseOutput();
    // Waits for the device (choosing the output first if that was not done) and makes the
    // backend, as OpenAlAudio::open does, warnings and all.
    std::unique_ptr<OpenAlAudio> finish(Engine& engine);

private:
    bool deviceOpens_ = true;
    bool chosen_ = false;
    OpenedDevice opened_;
    std::thread thread_;
#if defined(__unix__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    int child_ = -1;
#endif
};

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
    friend class OpenAlStart;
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
