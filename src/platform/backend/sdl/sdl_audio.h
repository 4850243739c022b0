#pragma once
// The desktop's sound: the engine's Mixer fed to an SDL audio device, opened
// at the rate the game's clips are made at (kRate), in stereo. The mixer then
// plays those clips sample for sample, and SDL or the sound server converts
// the whole mix to the hardware's rate with a better filter than the mixer's
// linear resampler, which serves only clips made at other rates.
//
// A machine without a sound device (a CI runner, a server) still gets a
// running device: SDL's dummy output, which plays in real time to nothing.
// Trying the real drivers can print (ALSA's library writes its complaints to
// standard error) or hang (a sound server that accepts and never answers), so
// whether the default device opens is tried first in a short-lived child
// process, silenced and given a deadline; this process then opens the device
// that answered, or the dummy output by name, without probing anything. That
// case logs exactly one warning.
//
// SdlAudioStart does this while the window opens: the child starts at once,
// before any thread; the device opens on a thread of its own once SDL's video
// is up (SDL's hints and event queue are not for two threads starting at
// once), and the window's start waits for it only at the end.
#include <memory>
#include <thread>

#include "platform/audio/mixer_audio.h"

namespace sh {
class Engine;
}

namespace sh::sdl {

// An SDL audio device and the mixer its callback reads, opened or not.
struct OpenedDevice {
    uint32_t device = 0;
    std::unique_ptr<Mixer> mixer;
    bool dummyOutput = false;
};

class SdlAudio;

class SdlAudioStart {
public:
    // Starts the device check in a child process. Make it before any other thread is started.
    SdlAudioStart();
    ~SdlAudioStart();
    SdlAudioStart(const SdlAudioStart&) = delete;
    SdlAudioStart& operator=(const SdlAudioStart&) = delete;
    // Starts opening the device on a thread: call once SDL's video has started.
    void begin();
    // Waits for the device (opening it here when begin() was not called) and makes the backend,
    // warnings and all; null, after a warning, when not even the dummy output opens.
    std::unique_ptr<SdlAudio> finish(Engine& engine);
    // Waits for the device and closes it: the window did not come up.
    void abandon();

private:
    OpenedDevice opened_;
    std::thread thread_;
    bool begun_ = false;
#if defined(__unix__) && !defined(__ANDROID__)
    int child_ = -1;
#endif
};

class SdlAudio : public MixerAudio {
public:
    static constexpr int kRate = 22050;  // the rate tools/sfxgen makes the game's clips at
    static constexpr int kChannels = 2;
    enum class Output { Default, Dummy };
    // Opens `output` (Default: the device check first, then the dummy output when no device
    // opens), with SdlAudioStart's warnings; null when nothing opens.
    static std::unique_ptr<SdlAudio> open(Engine& engine, Output output = Output::Default);
    // Stops the device's thread before the mixer and the voices go.
    ~SdlAudio() override;

private:
    friend class SdlAudioStart;
    SdlAudio(Engine& engine, OpenedDevice opened);

    uint32_t device_;
};

}  // namespace sh::sdl
