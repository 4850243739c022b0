#include "platform/backend/openal/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/efx.h>)
#include <AL/efx.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#if defined(__unix__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#define SH_PROBE_IN_CHILD 1
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/core/engine.h"

namespace sh::openal {

namespace {

#ifdef SH_PROBE_IN_CHILD
// Starts the try of OpenAL's default device in a child process, so that this process's
// OpenAL still has its driver choice ahead of it; -1 when no child could be made.
pid_t startDeviceCheck() {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The failing drivers print their complaints; the parent reports the outcome once.
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
    }
    ALCdevice* d = alcOpenDevice(nullptr);
    if (d) alcCloseDevice(d);
    _exit(d ? 0 : 1);
}

// Whether the child's device opened; a child that cannot be waited for lets the real attempt decide.
bool deviceCheckPassed(pid_t pid) {
    if (pid < 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0) return true;
        if (std::chrono::steady_clock::now() > deadline) {  // a driver that hangs counts as no device
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
#endif

// The game plays its clips straight, through no effect: a context without auxiliary sends
// leaves them out of every one of its voices (OpenAL Soft makes hundreds up front).
const ALCint* contextAttributes([[maybe_unused]] ALCdevice* device) {
#ifdef ALC_MAX_AUXILIARY_SENDS
    static const ALCint kNoSends[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    if (alcIsExtensionPresent(device, "ALC_EXT_EFX")) return kNoSends;
#endif
    return nullptr;
}

OpenedDevice openDevice(bool nullOutput) {
    OpenedDevice o;
    o.nullOutput = nullOutput;
    o.device = alcOpenDevice(nullptr);
    o.context = o.device ? alcCreateContext(o.device, contextAttributes(o.device)) : nullptr;
    if (!o.context || !alcMakeContextCurrent(o.context)) {
        if (o.context) alcDestroyContext(o.context);
        if (o.device) alcCloseDevice(o.device);
        o.device = nullptr;
        o.context = nullptr;
    }
    return o;
}

}  // namespace

OpenAlStart::OpenAlStart() {
#ifdef SH_PROBE_IN_CHILD
    child_ = startDeviceCheck();
    thread_ = std::thread([this] {
        deviceOpens_ = deviceCheckPassed(child_);
        if (deviceOpens_) opened_ = openDevice(false);
    });
#endif
}

OpenAlStart::~OpenAlStart() {
    if (thread_.joinable()) thread_.join();
    if (opened_.context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(opened_.context);
    }
    if (opened_.device) alcCloseDevice(opened_.device);
}

void OpenAlStart::chooseOutput() {
    if (chosen_) return;
    chosen_ = true;
#ifdef SH_PROBE_IN_CHILD
    thread_.join();
    if (deviceOpens_) return;
    setenv("ALSOFT_DRIVERS", "null", 1);
    thread_ = std::thread([this] { opened_ = openDevice(true); });
#else
    opened_ = openDevice(false);
#endif
}

std::unique_ptr<OpenAlAudio> OpenAlStart::finish(Engine& engine) {
    chooseOutput();
    if (thread_.joinable()) thread_.join();
    const OpenedDevice o = opened_;
    opened_ = OpenedDevice{};
    if (!o.context) {
        engine.log().warning("no sound device could be opened; the game runs without sound");
        return nullptr;
    }
    if (o.nullOutput) engine.log().warning("no sound device could be opened; sound plays to OpenAL's null output");
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(engine, o.device, o.context, o.nullOutput));
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::open(Engine& engine) { return OpenAlStart().finish(engine); }

OpenAlAudio::OpenAlAudio(Engine& engine, ALCdevice* device, ALCcontext* context, bool nullOutput)
    : engine_(engine), device_(device), context_(context), nullOutput_(nullOutput) {
    alListener3f(AL_POSITION, 0, 0, 0);
}

OpenAlAudio::~OpenAlAudio() {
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

void OpenAlAudio::play(AudioSource& s) {
    if (!s.clip) return;
    const unsigned buffer = bufferOf(*s.clip.ptr);
    Voice* v = voiceOf(s, true);
    if (!v) return;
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
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const auto& p) { return p.get() == v; }),
                  voices_.end());
}

}  // namespace sh::openal
