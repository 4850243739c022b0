#pragma once
// What a port implements to sound (app/platform.h names it with the rest): the AudioSystem
// tells the backend when a source starts, stops, changes volume, is held or goes away; the
// backend mixes. A source's timing is the AudioSystem's own (a clip plays for its length in
// unscaled time), so a backend only makes the sound: the engine's mixer on an SDL device
// (audio/mixer_audio.h), OpenAL in a browser (backend/openal), nothing in the null port.
namespace sh {

class AudioSource;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void play(AudioSource& s) = 0;
    virtual void stop(AudioSource& s) = 0;
    virtual void setVolume(AudioSource& s) = 0;  // the source's gain: AudioSystem::gain
    virtual void setMasterVolume(float v) = 0;
    virtual void forget(AudioSource& s) = 0;  // the source is going away
    // Hold a playing source where it stands, and let it go on from there.
    virtual void pause(AudioSource&) {}
    virtual void resume(AudioSource&) {}
    // Once a frame, after the sources that ended are let go.
    virtual void update() {}
};

}  // namespace sh
