#pragma once
// Sound through the engine's own Mixer: each playback of an AudioSource is a
// mixer voice (a source playing again gets a new one, the old one fading out),
// the source's gain is the voice's, the master volume the mixer's. A clip's
// samples are read on its first play and stay in the clip, where the voices
// read them. Whoever owns the output (a device, an offline render) calls
// mixer().mix(); the backend only steers the voices, from the game thread.
#include <array>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"

namespace sh {

class MixerAudio : public AudioBackend {
public:
    MixerAudio(Services& engine, std::unique_ptr<Mixer> mixer);
    // Sources it played no longer name its voices.
    ~MixerAudio() override;

    void play(AudioSource& s) override;
    void stop(AudioSource& s) override;
    void setVolume(AudioSource& s) override;
    void setMasterVolume(float v) override;
    void forget(AudioSource& s) override;
    void pause(AudioSource& s) override;
    void resume(AudioSource& s) override;

    Mixer& mixer() { return *mixer_; }

private:
    static Mixer::Voice voiceOf(const AudioSource& s);
    // Stops the source's playback (fading out) and forgets it.
    void release(AudioSource& s);

    Services& engine_;
    std::unique_ptr<Mixer> mixer_;
    std::array<AudioSource*, Mixer::kVoices> owners_{};  // who last played in each slot
    bool toldBusy_ = false;
};

}  // namespace sh
