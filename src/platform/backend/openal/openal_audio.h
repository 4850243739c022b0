#pragma once
// Sound through OpenAL, the web's (emscripten's OpenAL over Web Audio): one AL
// buffer per clip (its samples read on first play), one AL source per
// AudioSource, the source's volume as its gain and the master volume as the
// listener's gain. Sources are not placed in space. A streamed clip (music)
// plays through a few buffers of its own queued on the source, each refilled
// from the clip's stream (audio/audio_stream.h) and queued again once played,
// in update(). The desktop mixes its own sound instead (backend/sdl/sdl_audio.h).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <AL/alc.h>

#include "platform/audio/audio.h"
#include "platform/audio/audio_stream.h"

namespace sh {
class Engine;
struct AudioClip;
}  // namespace sh

namespace sh::openal {

class OpenAlAudio : public AudioBackend {
public:
    // Opens the default device. Returns null (after a warning) when none opens: the engine
    // then keeps its silent backend.
    static std::unique_ptr<OpenAlAudio> open(Engine& engine);
    ~OpenAlAudio() override;

    void play(AudioSource& s) override;
    void stop(AudioSource& s) override;
    void setVolume(AudioSource& s) override;
    void setMasterVolume(float v) override;
    void forget(AudioSource& s) override;
    void pause(AudioSource& s) override;
    void resume(AudioSource& s) override;
    // Refills and queues again the played buffers of streamed sources.
    void update() override;

    // What each source playing a streamed clip does now (the page's probe reads it).
    struct StreamReport {
        std::string clip;
        int queued = 0;        // buffers on the source
        uint64_t pieces = 0;   // buffers filled from the stream since it started
        uint32_t starves = 0;  // times the stream ran dry
        bool playing = false;  // the source is playing
    };
    std::vector<StreamReport> streamReports() const;
    // Clips held whole in buffers of their own (the effects).
    size_t heldClips() const { return buffers_.size(); }

private:
    static constexpr int kQueued = 3;             // buffers queued on a streaming source
    static constexpr double kPieceSeconds = 0.1;  // of the stream in each
    struct Voice {
        unsigned source = 0;
        AudioSource* owner = nullptr;
        // While it plays a streamed clip:
        std::unique_ptr<AudioStream> stream;
        std::array<unsigned, kQueued> pieces{};
        uint64_t piecesQueued = 0;
        bool paused = false;
    };
    struct Buffer {
        unsigned id = 0;
        AudioClip* clip = nullptr;
    };
    OpenAlAudio(Engine& engine, ALCdevice* device, ALCcontext* context);
    Voice* voiceOf(AudioSource& s, bool create);
    unsigned bufferOf(AudioClip& clip);
    // Stops the source and takes every buffer off it (a stream's or a clip's).
    void halt(Voice& v);
    // Fills `buffer` with the stream's next piece and queues it; false when the stream had none.
    bool queuePiece(Voice& v, unsigned buffer);
    std::vector<int16_t> piece_;  // a piece on its way to a buffer

    Engine& engine_;
    ALCdevice* device_;
    ALCcontext* context_;
    bool outOfSources_ = false;
    std::vector<std::unique_ptr<Voice>> voices_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
};

}  // namespace sh::openal
