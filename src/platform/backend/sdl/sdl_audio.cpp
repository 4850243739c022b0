#include "platform/backend/sdl/sdl_audio.h"

#include <SDL2/SDL.h>

#include <chrono>

#if defined(__unix__) && !defined(__ANDROID__)
#define SH_CHECK_IN_CHILD 1
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

#include "platform/engine/engine.h"

namespace sh::sdl {

namespace {

// 512 frames at 22050 Hz: a buffer of 23 ms, short enough for a tap's sound to follow the tap.
constexpr int kBufferFrames = 512;

void feed(void* mixer, Uint8* stream, int bytes) {
    static_cast<Mixer*>(mixer)->mix(reinterpret_cast<int16_t*>(stream),
                                    bytes / static_cast<int>(sizeof(int16_t) * SdlAudio::kChannels));
}

// No changes allowed: whatever the hardware takes, SDL converts the mix to it.
SDL_AudioSpec wantedSpec(Mixer* mixer) {
    SDL_AudioSpec want{};
    want.freq = SdlAudio::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = SdlAudio::kChannels;
    want.samples = kBufferFrames;
    want.callback = mixer ? feed : nullptr;
    want.userdata = mixer;
    return want;
}

// Starts SDL's audio on `driver` (null: SDL's own choice) and opens its default device.
uint32_t openOn(const char* driver, Mixer* mixer) {
    if (SDL_AudioInit(driver) != 0) return 0;
    SDL_AudioSpec want = wantedSpec(mixer);
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (id == 0) SDL_AudioQuit();
    return id;
}

void close(OpenedDevice& o) {
    if (!o.device) return;
    SDL_CloseAudioDevice(o.device);  // waits for the callback to return
    SDL_AudioQuit();
    o.device = 0;
}

OpenedDevice openDevice(bool tryDefault) {
    OpenedDevice o;
    o.mixer = std::make_unique<Mixer>(SdlAudio::kRate, SdlAudio::kChannels);
    if (tryDefault) o.device = openOn(nullptr, o.mixer.get());
    if (!o.device) {
        o.dummyOutput = true;
        o.device = openOn("dummy", o.mixer.get());
    }
    if (o.device) SDL_PauseAudioDevice(o.device, 0);
    return o;
}

#ifdef SH_CHECK_IN_CHILD
// Starts the try of the default device in a child process; -1 when no child could be made.
pid_t startDeviceCheck() {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The failing drivers print their complaints; the parent reports the outcome once.
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
    }
    _exit(openOn(nullptr, nullptr) ? 0 : 1);
}

// Whether the child's device opened; a child that cannot be waited for lets the real attempt
// decide, one that takes longer than the deadline counts as no device.
bool deviceCheckPassed(pid_t pid) {
    if (pid < 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0) return true;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
#endif

}  // namespace

SdlAudioStart::SdlAudioStart() {
#ifdef SH_CHECK_IN_CHILD
    child_ = startDeviceCheck();
#endif
}

SdlAudioStart::~SdlAudioStart() { abandon(); }

void SdlAudioStart::begin() {
    if (begun_) return;
    begun_ = true;
    thread_ = std::thread([this] {
#ifdef SH_CHECK_IN_CHILD
        const bool deviceOpens = deviceCheckPassed(child_);
        child_ = -1;
#else
        const bool deviceOpens = true;
#endif
        opened_ = openDevice(deviceOpens);
    });
}

void SdlAudioStart::abandon() {
    if (thread_.joinable()) thread_.join();
    close(opened_);
    opened_.mixer.reset();
#ifdef SH_CHECK_IN_CHILD
    if (child_ >= 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        child_ = -1;
    }
#endif
}

std::unique_ptr<SdlAudio> SdlAudioStart::finish(Engine& engine) {
    begin();
    if (thread_.joinable()) thread_.join();
    OpenedDevice o = std::move(opened_);
    opened_ = OpenedDevice{};
    if (!o.device) {
        engine.log().warning("no sound device could be opened; the game runs without sound");
        return nullptr;
    }
    if (o.dummyOutput) engine.log().warning("no sound device could be opened; sound plays to SDL's dummy output");
    return std::unique_ptr<SdlAudio>(new SdlAudio(engine, std::move(o)));
}

std::unique_ptr<SdlAudio> SdlAudio::open(Engine& engine, Output output) {
    if (output == Output::Default) return SdlAudioStart().finish(engine);
    OpenedDevice o = openDevice(false);
    if (!o.device) {
        engine.log().warning("no sound device could be opened; the game runs without sound");
        return nullptr;
    }
    return std::unique_ptr<SdlAudio>(new SdlAudio(engine, std::move(o)));
}

SdlAudio::SdlAudio(Engine& engine, OpenedDevice opened)
    : MixerAudio(engine, std::move(opened.mixer)), device_(opened.device) {}

SdlAudio::~SdlAudio() {
    OpenedDevice o;
    o.device = device_;
    close(o);
}

}  // namespace sh::sdl
