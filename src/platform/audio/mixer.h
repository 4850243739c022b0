#pragma once
// The game's own sound mixer: a fixed set of voices, each a clip playing at a
// gain, summed into an interleaved 16-bit output of a given rate and channel
// count. It knows no device: a backend calls mix() from its device's thread,
// an offline render calls it from its own loop.
//
// Rules:
// - Gains (per voice and master) glide to a new value over kRampMs instead of
//   jumping, so a volume change, a stop or a pause never clicks. A voice starts
//   at its gain at once: a clip's first samples are its own attack.
// - A stopped voice fades out over the ramp and frees its slot; a paused one
//   fades out and holds its position, and resume fades it in from there.
// - A voice that plays out (loop off) frees its slot at the clip's last frame.
// - A clip whose rate differs from the output's is resampled linearly; mono
//   clips sound in every channel, stereo ones keep their sides (a clip of more
//   channels plays its first two; a mono output hears the mean of the two).
// - The sum passes unchanged up to a knee at 3/4 of full scale and bends smoothly
//   towards full scale above it: it saturates, never clips flat nor wraps around.
//
// Threads: play/stop/setGain/pause/resume/setMasterGain come from one thread
// (the game's), mix() from another (the device's). They share a small table of
// what each voice should do, under a mutex held only to copy a few fields: the
// mixing itself runs on the device thread's own copy, unlocked. Nothing here
// allocates after construction.
//
// A clip's samples must be loaded before it is played and must stay as they
// are while any voice may still read them. A streamed clip (audio_stream.h)
// plays from its stream instead: the voice takes the stream's frames as it
// goes, and the stream must stay while the voice is live (isLive).
#include <array>
#include <cstdint>
#include <mutex>

namespace sh {

struct AudioClip;
class AudioStream;

class Mixer {
public:
    static constexpr int kVoices = 32;
    static constexpr int kRampMs = 5;
    // A playback: 0 is none. A handle whose playback is over names nothing (calls with it do
    // nothing), even after its slot plays something else.
    using Voice = uint32_t;

    // outputChannels: 1 or 2 (a device with more gets a stereo mix converted by its driver).
    Mixer(int outputRate, int outputChannels);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int outputRate() const { return rate_; }
    int outputChannels() const { return channels_; }

    // Starts `clip` (its samples loaded) at `gain`; 0 when the clip holds no sample or every
    // voice is busy.
    Voice play(const AudioClip& clip, float gain, bool loop);
    // Starts a stream at `gain` (the stream loops or not by itself); 0 when every voice is busy.
    // The voice ends when the stream is finished; a stream that runs dry before then is silent
    // until it is filled again.
    Voice playStream(AudioStream& stream, float gain);
    // Whether the voice may still be read by the device thread: false once it has played out or
    // faded out (or was stopped before the device started it). Its stream may go then.
    bool isLive(Voice v) const;
    void stop(Voice v);
    void setGain(Voice v, float gain);
    void pause(Voice v);
    void resume(Voice v);
    void setMasterGain(float gain);
    // Slots held by playbacks, including ones fading out and ones the device has not picked up.
    int voicesInUse() const;

    // Writes `frames` interleaved frames of the mix into `out` (the device thread).
    void mix(int16_t* out, int frames);

    // The slot a handle plays in (handles carry it in their low bits).
    static int slotOf(Voice v) { return static_cast<int>(v % kVoices); }

private:
    // What the game thread asks of a slot (under lock_).
    struct Control {
        Voice voice = 0;  // 0: the slot is free
        const int16_t* samples = nullptr;
        AudioStream* stream = nullptr;  // instead of samples
        uint32_t frames = 0;
        int channels = 1;
        uint64_t step = 0;  // clip frames per output frame, 32.32 fixed point
        float gain = 0;
        bool loop = false;
        bool paused = false;
        bool stopped = false;
        bool seen = false;  // the device thread has started it
    };
    static constexpr uint32_t kStaged = 512;  // a streamed voice's frames at hand (2 channels at most)
    // What the device thread plays (its own; read and written only there).
    struct Playing {
        Voice voice = 0;
        const int16_t* samples = nullptr;
        AudioStream* stream = nullptr;  // its frames are taken into `staged` as they are needed
        uint32_t frames = 0;            // of the clip, or (streamed) staged
        int channels = 1;
        uint64_t step = 0;
        uint64_t pos = 0;  // 32.32 fixed point, in clip frames
        float gain = 0, target = 0;
        bool loop = false;
        bool stopping = false;  // ends once faded out
        bool holding = false;   // paused: keeps its position once faded out
        bool over = false;      // played out or faded out: the slot goes back at the next exchange
        bool drained = false;   // streamed: the stream is finished, `staged` holds the last frames
        std::array<int16_t, kStaged * 2> staged{};
    };
    static constexpr int kChunk = 256;  // frames mixed per pass

    void exchange();
    void mixVoice(Playing& p, float* acc, int frames);
    // Makes frames i and i + 1 of a streamed voice staged, moving the staged frames to frame i;
    // false when the stream has run dry (or is over).
    bool stage(Playing& p);
    // Takes a free slot for a playback described by `c`; 0 when none is free.
    Voice claim(const Control& c);
    void finishChunk(const float* acc, int16_t* out, int frames);
    Control* find(Voice v);

    const int rate_, channels_;
    const float rampStep_;  // gain change per output frame
    mutable std::mutex lock_;
    std::array<Control, kVoices> controls_{};
    float masterTarget_ = 1;
    Voice nextSerial_ = 0;
    // The device thread's own.
    std::array<Playing, kVoices> playing_{};
    float master_ = 1, masterGoal_ = 1;
    std::array<float, kChunk * 2> acc_{};
};

}  // namespace sh
