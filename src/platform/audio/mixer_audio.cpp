#include "platform/audio/mixer_audio.h"

#include <cstdint>

#include "platform/core/assets.h"
#include "platform/core/log.h"

namespace sh {

namespace {

// A source keeps its playback's handle where a backend keeps its own note of it.
void* asNote(Mixer::Voice v) { return reinterpret_cast<void*>(static_cast<uintptr_t>(v)); }

}  // namespace

MixerAudio::MixerAudio(Services& engine, std::unique_ptr<Mixer> mixer) : engine_(engine), mixer_(std::move(mixer)) {}

MixerAudio::~MixerAudio() {
    for (AudioSource* s : owners_)
        if (s) s->backendVoice = nullptr;
}

Mixer::Voice MixerAudio::voiceOf(const AudioSource& s) {
    return static_cast<Mixer::Voice>(reinterpret_cast<uintptr_t>(s.backendVoice));
}

void MixerAudio::play(AudioSource& s) {
    if (!s.clip) return;
    AudioClip& clip = *s.clip.ptr;
    engine_.assets().loadSamples(clip);  // reads the file on the clip's first play only
    release(s);
    const Mixer::Voice v = mixer_->play(clip, engine_.audio().gain(s), s.loop);
    if (!v) {
        // A clip without samples has nothing to play; any other was refused for want of a voice.
        if (!clip.samples.empty() && !toldBusy_) {
            engine_.log().warning("every sound voice is busy; some sounds stay silent");
            toldBusy_ = true;
        }
        return;
    }
    // The slot's previous playback is over: its source no longer names it.
    AudioSource*& owner = owners_[Mixer::slotOf(v)];
    if (owner) owner->backendVoice = nullptr;
    owner = &s;
    s.backendVoice = asNote(v);
}

void MixerAudio::stop(AudioSource& s) { mixer_->stop(voiceOf(s)); }

void MixerAudio::setVolume(AudioSource& s) { mixer_->setGain(voiceOf(s), engine_.audio().gain(s)); }

void MixerAudio::setMasterVolume(float v) { mixer_->setMasterGain(v); }

void MixerAudio::pause(AudioSource& s) { mixer_->pause(voiceOf(s)); }

void MixerAudio::resume(AudioSource& s) { mixer_->resume(voiceOf(s)); }

// Rule: owners_[k] is the one source whose backendVoice names a playback in slot k.
void MixerAudio::release(AudioSource& s) {
    const Mixer::Voice v = voiceOf(s);
    if (!v) return;
    mixer_->stop(v);
    AudioSource*& owner = owners_[Mixer::slotOf(v)];
    if (owner == &s) owner = nullptr;
    s.backendVoice = nullptr;
}

void MixerAudio::forget(AudioSource& s) { release(s); }

}  // namespace sh
