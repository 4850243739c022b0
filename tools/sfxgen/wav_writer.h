// 16-bit PCM mono WAV output at kSampleRate.
#pragma once

#include "signal.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace sfx {

// The whole file image: RIFF header, "fmt " chunk, "data" chunk. Samples are clamped to [-1, 1]
// and rounded to the nearest step, so the same signal always gives the same bytes.
std::vector<std::uint8_t> encodeWav(const Signal& signal);

// Writes beside the target first and renames it into place, so an interrupted build never
// leaves a truncated clip behind. Throws std::runtime_error naming the path on failure.
void writeWav(const std::filesystem::path& path, const Signal& signal);

}  // namespace sfx
