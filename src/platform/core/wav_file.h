#pragma once
// The sound clips' WAV reader: 16-bit PCM, mono or stereo. Every chunk must lie
// inside the file, so a clip whose header claims more than the file holds is
// refused by name instead of being read (or held) at the size it claims.
#include <cstdint>
#include <string>
#include <vector>

namespace sh {

struct WavInfo {
    int channels = 0, rate = 0, bits = 0;
    long dataPos = 0;        // where the samples start in the file
    uint32_t dataBytes = 0;  // whole sample frames only
};

// The clips the game plays: what the mixer and the web's OpenAL both take.
inline constexpr int kMinClipRate = 1000, kMaxClipRate = 384000;

// The clip's layout from its header. Throws DataError "FILE: ..." naming what is wrong.
WavInfo readWavInfo(const std::string& file);
// Its samples, interleaved.
std::vector<int16_t> readWavSamples(const std::string& file);

}  // namespace sh
