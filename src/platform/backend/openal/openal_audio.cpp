/*
 * Plays clips by joining an OpenAL source, made per AudioSource, to a buffer, made per clip, each
 * created when first needed. voices_ and buffers_ own these objects, while backendVoice and
 * backendData are plain pointers to them. The destructor writes through the owners, so a source
 * must be passed to forget before it is destroyed.
 */
#include "platform/backend/openal/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "platform/engine/engine.h"

namespace sh::openal {

std::unique_ptr<OpenAlAudio> OpenAlAudio::open(Engine& engine) {
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (!context || !alcMakeContextCurrent(context)) {
        // Any step may have failed, so only what was opened is released, the context before its
        // device.
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
        engine.log().warning("no sound device could be opened; the game runs without sound");
        return nullptr;
    }
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(engine, device, context));
}

OpenAlAudio::OpenAlAudio(Engine& engine, ALCdevice* device, ALCcontext* context)
    : engine_(engine), device_(device), context_(context) {
    alListener3f(AL_POSITION, 0, 0, 0);
}

OpenAlAudio::~OpenAlAudio() {
    // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
    // source. Both need the context, which is therefore released last.
    for (auto& v : voices_) {
        alDeleteSources(1, &v->source);
        if (v->owner->backendVoice == v.get()) v->owner->backendVoice = nullptr;
    }
    for (auto& b : buffers_) {
        alDeleteBuffers(1, &b->id);
        if (b->clip->backendData == b.get()) b->clip->backendData = nullptr;
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

OpenAlAudio::Voice* OpenAlAudio::voiceOf(AudioSource& s, bool create) {
    if (s.backendVoice || !create) return static_cast<Voice*>(s.backendVoice);
    // Clears any earlier error, so the check after alGenSources sees only that call's own.
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) {
        // The warning is given once, but each later play tries again for a source.
        if (!outOfSources_) engine_.log().warning("OpenAL has no more sound sources; some sounds stay silent");
        outOfSources_ = true;
        return nullptr;
    }
    // Placed at zero relative to the listener, the source gets no panning or fading with distance.
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(id, AL_POSITION, 0, 0, 0);
    auto v = std::make_unique<Voice>();
    v->source = id;
    v->owner = &s;
    s.backendVoice = v.get();
    voices_.push_back(std::move(v));
    return voices_.back().get();
}

unsigned OpenAlAudio::bufferOf(AudioClip& clip) {
    // All sources playing a clip share one buffer, so its samples are loaded only the first time.
    if (clip.backendData) return static_cast<Buffer*>(clip.backendData)->id;
    engine_.assets().loadSamples(clip);
    auto b = std::make_unique<Buffer>();
    b->clip = &clip;
    alGenBuffers(1, &b->id);
    const ALenum format = clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // The size is in bytes: 1000 stereo frames are 2000 samples, or 4000 bytes.
    alBufferData(b->id, format, clip.samples.data(), static_cast<ALsizei>(clip.samples.size() * sizeof(int16_t)),
                 clip.sampleRate);
    // OpenAL keeps its own copy; should a buffer be made again, loadSamples reads the file again.
    std::vector<int16_t>().swap(clip.samples);
    clip.backendData = b.get();
    buffers_.push_back(std::move(b));
    return buffers_.back()->id;
}

void OpenAlAudio::play(AudioSource& s) {
    if (!s.clip) return;
    const unsigned buffer = bufferOf(*s.clip.ptr);
    Voice* v = voiceOf(s, true);
    if (!v) return;
    // OpenAL does not let a playing or paused source change its buffer, so it is stopped first;
    // playing again also starts the clip from its beginning.
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(v->source, AL_GAIN, s.engine().audio().gain(s));
    alSourcei(v->source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(v->source);
}

void OpenAlAudio::stop(AudioSource& s) {
    if (Voice* v = voiceOf(s, false)) alSourceStop(v->source);
}

void OpenAlAudio::setVolume(AudioSource& s) {
    if (Voice* v = voiceOf(s, false)) alSourcef(v->source, AL_GAIN, s.engine().audio().gain(s));
}

void OpenAlAudio::pause(AudioSource& s) {
    if (Voice* v = voiceOf(s, false)) alSourcePause(v->source);
}

// A paused AL source plays on from where it was paused.
void OpenAlAudio::resume(AudioSource& s) {
    if (Voice* v = voiceOf(s, false)) alSourcePlay(v->source);
}

void OpenAlAudio::setMasterVolume(float v) { alListenerf(AL_GAIN, v); }

void OpenAlAudio::forget(AudioSource& s) {
    Voice* v = voiceOf(s, false);
    if (!v) return;
    alSourceStop(v->source);
    alDeleteSources(1, &v->source);
    s.backendVoice = nullptr;
    // Erasing frees the Voice, so this comes after the last use of v and after backendVoice is
    // cleared.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const auto& p) { return p.get() == v; }),
                  voices_.end());
}

}  // namespace sh::openal
