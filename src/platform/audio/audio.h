#pragma once
// Sound sources and the master volume. A clip plays for its length in
// unscaled time (real time in a window, the fixed step when headless); the
// pause silences everything through the master volume. The sounds of the
// moment can also be held (pauseAll) and go on from where they stood
// (resumeAll), as when the app loses focus. The effects volume scales every
// one-shot source (loop off): the sound effects; looping sources are music and
// keep their own volume. The backend (audio_backend.h) mixes: the engine's own
// Mixer on an SDL device on the desktop, OpenAL (Web Audio) in a browser, the
// null port's no output when headless. Without a backend nothing sounds, and
// every source still plays for exactly its clip's length.
#include <memory>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace sh {

class AudioSource : public Component {
    SH_COMPONENT(AudioSource)
public:
    ClipRef clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;

    void fields(FieldVisitor& f) override;
    void start() override;
    void onDisable() override;
    void onDestroy() override;

    void play();
    void stop();
    // True while the clip sounds or is held by AudioSystem::pauseAll (it has not finished).
    bool isPlaying() const;
    bool isPaused() const { return pausedAtUs >= 0; }
    void setClip(ClipRef c) { clip = c; }
    void setVolume(float v);

    // Kept by the audio system: when the current playback started and ends (unscaled µs).
    int64_t startedAtUs = 0;
    int64_t endsAtUs = 0;
    bool playing = false;
    int64_t pausedAtUs = -1;  // when pauseAll held it; -1 when not held
    void* backendVoice = nullptr;
};

// Sets the clip and starts it unless the source is still sounding: a sound
// asked for while another plays replaces the clip but does not cut it off.
// Nothing happens without a source.
void playIfIdle(AudioSource* source, ClipRef clip);

class AudioSystem {
public:
    explicit AudioSystem(Services& e);
    ~AudioSystem();
    // Null: no sound from now on (the sources' clocks go on).
    void setBackend(std::unique_ptr<AudioBackend> b);
    AudioBackend* backend() const { return backend_.get(); }
    float masterVolume() const { return master_; }
    void setMasterVolume(float v);
    // Holds every source that sounds now; resumeAll lets them go on where they stood (a
    // non-looping clip plays out the rest of its length). A source played or stopped
    // meanwhile is no longer held. Sources started while held play as usual.
    void pauseAll();
    void resumeAll();
    float effectsVolume() const { return effects_; }
    // Clamped to 0..1; applies at once to the effects that are sounding.
    void setEffectsVolume(float v);
    // What the backend plays a source at, before the master volume.
    float gain(const AudioSource& s) const { return s.loop ? s.volume : s.volume * effects_; }
    // Ends finished playbacks (called once a frame by the engine).
    void update();
    void track(AudioSource* s);
    void untrack(AudioSource* s);
    void release(AudioSource* s);  // no longer held (played again, stopped or gone)

private:
    Services& engine_;
    std::unique_ptr<AudioBackend> backend_;
    static constexpr size_t kPlayingRoom = 64;
    std::vector<AudioSource*> playing_;
    std::vector<AudioSource*> held_;
    float master_ = 1;
    float effects_ = 1;
};

}  // namespace sh
