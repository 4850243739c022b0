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
    for (auto& v : voices_) {
        halt(*v);
        alDeleteSources(1, &v->source);
        if (v->pieces[0]) alDeleteBuffers(kQueued, v->pieces.data());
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
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) {
        if (!outOfSources_) engine_.log().warning("OpenAL has no more sound sources; some sounds stay silent");
        outOfSources_ = true;
        return nullptr;
    }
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
    if (clip.backendData) return static_cast<Buffer*>(clip.backendData)->id;
    engine_.assets().loadSamples(clip);
    auto b = std::make_unique<Buffer>();
    b->clip = &clip;
    alGenBuffers(1, &b->id);
    const ALenum format = clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(b->id, format, clip.samples.data(), static_cast<ALsizei>(clip.samples.size() * sizeof(int16_t)),
                 clip.sampleRate);
    // OpenAL keeps its own copy; should a buffer be made again, loadSamples reads the file again.
    std::vector<int16_t>().swap(clip.samples);
    clip.backendData = b.get();
    buffers_.push_back(std::move(b));
    return buffers_.back()->id;
}

void OpenAlAudio::halt(Voice& v) {
    alSourceStop(v.source);
    // A stopped source's queue is taken off whole by setting no buffer.
    alSourcei(v.source, AL_BUFFER, 0);
    v.paused = false;
}

bool OpenAlAudio::queuePiece(Voice& v, unsigned buffer) {
    AudioStream& stream = *v.stream;
    const auto frames = static_cast<size_t>(kPieceSeconds * stream.sampleRate());
    piece_.resize(frames * static_cast<size_t>(stream.channels()));
    stream.fill();
    const size_t got = stream.take(piece_.data(), frames);
    if (got == 0) return false;
    const ALenum format = stream.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, piece_.data(), static_cast<ALsizei>(got * stream.channels() * sizeof(int16_t)),
                 stream.sampleRate());
    ALuint id = buffer;
    alSourceQueueBuffers(v.source, 1, &id);
    ++v.piecesQueued;
    return true;
}

void OpenAlAudio::play(AudioSource& s) {
    if (!s.clip) return;
    AudioClip& clip = *s.clip.ptr;
    if (clip.streamed) {
        Voice* v = voiceOf(s, true);
        if (!v) return;
        halt(*v);
        if (!v->pieces[0]) alGenBuffers(kQueued, v->pieces.data());
        v->stream = std::make_unique<AudioStream>(clip, s.loop);
        v->piecesQueued = 0;
        for (unsigned buffer : v->pieces)
            if (!queuePiece(*v, buffer)) break;
        alSourcef(v->source, AL_GAIN, s.engine().audio().gain(s));
        alSourcei(v->source, AL_LOOPING, AL_FALSE);  // the stream loops by itself
        alSourcePlay(v->source);
        return;
    }
    const unsigned buffer = bufferOf(clip);
    Voice* v = voiceOf(s, true);
    if (!v) return;
    halt(*v);
    v->stream.reset();  // a source that streamed before plays a clip held whole now
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(v->source, AL_GAIN, s.engine().audio().gain(s));
    alSourcei(v->source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(v->source);
}

void OpenAlAudio::update() {
    for (auto& v : voices_) {
        if (!v->stream) continue;
        ALint played = 0;
        alGetSourcei(v->source, AL_BUFFERS_PROCESSED, &played);
        for (ALint k = 0; k < played; ++k) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(v->source, 1, &buffer);
            if (!queuePiece(*v, buffer)) break;  // the clip's end: the rest plays out
        }
        // A source that ran through its queue before it was refilled stops: it goes on.
        ALint state = 0, queued = 0;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        alGetSourcei(v->source, AL_BUFFERS_QUEUED, &queued);
        if (state == AL_STOPPED && queued > 0 && !v->paused && !v->stream->finished()) alSourcePlay(v->source);
    }
}

std::vector<OpenAlAudio::StreamReport> OpenAlAudio::streamReports() const {
    std::vector<StreamReport> out;
    for (const auto& v : voices_) {
        if (!v->stream) continue;
        StreamReport r;
        r.clip = v->owner->clip ? v->owner->clip->name : "";
        ALint queued = 0, state = 0;
        alGetSourcei(v->source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        r.queued = queued;
        r.pieces = v->piecesQueued;
        r.starves = v->stream->starves();
        r.playing = state == AL_PLAYING;
        out.push_back(std::move(r));
    }
    return out;
}

void OpenAlAudio::stop(AudioSource& s) {
    Voice* v = voiceOf(s, false);
    if (!v) return;
    alSourceStop(v->source);
    v->paused = false;
    if (v->stream) {
        halt(*v);
        v->stream.reset();  // its buffers stay for the next stream
    }
}

void OpenAlAudio::setVolume(AudioSource& s) {
    if (Voice* v = voiceOf(s, false)) alSourcef(v->source, AL_GAIN, s.engine().audio().gain(s));
}

void OpenAlAudio::pause(AudioSource& s) {
    if (Voice* v = voiceOf(s, false)) {
        alSourcePause(v->source);
        v->paused = true;
    }
}

// A paused AL source plays on from where it was paused.
void OpenAlAudio::resume(AudioSource& s) {
    if (Voice* v = voiceOf(s, false)) {
        alSourcePlay(v->source);
        v->paused = false;
    }
}

void OpenAlAudio::setMasterVolume(float v) { alListenerf(AL_GAIN, v); }

void OpenAlAudio::forget(AudioSource& s) {
    Voice* v = voiceOf(s, false);
    if (!v) return;
    halt(*v);
    alDeleteSources(1, &v->source);
    if (v->pieces[0]) alDeleteBuffers(kQueued, v->pieces.data());
    s.backendVoice = nullptr;
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const auto& p) { return p.get() == v; }),
                  voices_.end());
}

}  // namespace sh::openal
