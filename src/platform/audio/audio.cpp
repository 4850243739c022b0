/*
 * Times each source on the engine's unscaled clock and passes starts, stops, holds and volumes on
 * to a backend when there is one. play() stamps the start and end and enters the source in the
 * system's playing list; stop() or the per-frame update() takes it out again. pauseAll() also puts
 * sounding sources in a held list, and resumeAll() shifts their times by the length of the hold.
 * Both lists store plain pointers, so a source has to leave them before it dies, which is why
 * onDestroy() calls stop().
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"

namespace sh {

void AudioSource::fields(FieldVisitor& f) {
    f("clip", clip);
    f("volume", volume);
    f("loop", loop);
    f("playOnAwake", playOnAwake);
}

void AudioSource::start() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
    stop();
    // Needed even when stop() returned early: after update() ends a source, its backend voice may
    // still be playing out.
    if (AudioBackend* b = services().audio().backend()) b->forget(*this);
}

void AudioSource::play() {
    // A refused call leaves a playback already under way untouched.
    if (!clip || !isActiveAndEnabled()) return;
    AudioSystem& a = services().audio();
    AudioBackend* b = a.backend();
    if (playing && b) b->stop(*this);
    // Clears an earlier hold, or resumeAll() would shift the new times stamped below.
    a.release(this);
    startedAtUs = services().time().unscaledMicros();
    endsAtUs = startedAtUs + static_cast<int64_t>(std::llround(clip->length * 1e6));
    playing = true;
    a.track(this);
    if (b) b->play(*this);
}

void AudioSource::stop() {
    if (!playing) return;
    playing = false;
    services().audio().release(this);
    services().audio().untrack(this);
    if (AudioBackend* b = services().audio().backend()) b->stop(*this);
}

bool AudioSource::isPlaying() const {
    if (!playing) return false;
    // A looping clip plays until stopped; another ends after its length (a held one waits).
    return loop || isPaused() || services().time().unscaledMicros() < endsAtUs;
}

void playIfIdle(AudioSource* source, ClipRef clip) {
    if (!source) return;
    source->setClip(clip);
    if (!source->isPlaying()) source->play();
}

void AudioSource::setVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    if (AudioBackend* b = services().audio().backend(); b && playing) b->setVolume(*this);
}

AudioSystem::AudioSystem(Services& e) : engine_(e) {
    // Room for every sound a busy diner plays at once: starting one allocates nothing.
    playing_.reserve(kPlayingRoom);
}
AudioSystem::~AudioSystem() = default;

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> b) {
    backend_ = std::move(b);
    if (!backend_) return;
    backend_->setMasterVolume(master_);
    // What sounds now goes on in the new backend (from the clip's start), held sounds stay held.
    for (AudioSource* s : playing_) {
        // A one-shot past its end stays listed until the next update(); it must not start afresh
        // here.
        if (!s->isPlaying()) continue;
        backend_->play(*s);
        if (s->isPaused()) backend_->pause(*s);
    }
}

void AudioSystem::setMasterVolume(float v) {
    master_ = std::clamp(v, 0.0f, 1.0f);
    if (backend_) backend_->setMasterVolume(master_);
}

void AudioSystem::setEffectsVolume(float v) {
    effects_ = std::clamp(v, 0.0f, 1.0f);
    if (!backend_) return;
    for (AudioSource* s : playing_)
        if (!s->loop) backend_->setVolume(*s);
}

void AudioSystem::track(AudioSource* s) {
    if (std::find(playing_.begin(), playing_.end(), s) == playing_.end()) playing_.push_back(s);
}

void AudioSystem::untrack(AudioSource* s) {
    playing_.erase(std::remove(playing_.begin(), playing_.end(), s), playing_.end());
}

void AudioSystem::pauseAll() {
    for (AudioSource* s : playing_) {
        // Skipping held sources keeps their first pause time and avoids a second entry in held_,
        // which would shift their times twice.
        if (s->isPaused() || !s->isPlaying()) continue;
        s->pausedAtUs = engine_.time().unscaledMicros();
        held_.push_back(s);
        if (backend_) backend_->pause(*s);
    }
}

void AudioSystem::resumeAll() {
    const int64_t now = engine_.time().unscaledMicros();
    for (AudioSource* s : held_) {
        // A clip running from 2.0 s to 3.5 s, held at 2.5 s and resumed at 4.5 s, shifts by 2.0 s:
        // it now ends at 5.5 s, with its last second still to play.
        const int64_t heldFor = now - s->pausedAtUs;
        s->startedAtUs += heldFor;
        s->endsAtUs += heldFor;
        s->pausedAtUs = -1;
        if (backend_) backend_->resume(*s);
    }
    held_.clear();
}

void AudioSystem::release(AudioSource* s) {
    if (!s->isPaused()) return;
    s->pausedAtUs = -1;
    held_.erase(std::remove(held_.begin(), held_.end(), s), held_.end());
}

void AudioSystem::update() {
    const int64_t now = engine_.time().unscaledMicros();
    for (size_t i = 0; i < playing_.size();) {
        AudioSource* s = playing_[i];
        if (!s->loop && !s->isPaused() && now >= s->endsAtUs) {
            // The backend's voice plays out by itself: stopping it here would cut (or fade) the
            // last moments of a clip whose device runs a buffer behind the game's clock.
            s->playing = false;
            // The next source slides into slot i, so i stays put on this branch.
            playing_.erase(playing_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    if (backend_) backend_->update();
}

SH_REGISTER_COMPONENT(AudioSource);

}  // namespace sh
