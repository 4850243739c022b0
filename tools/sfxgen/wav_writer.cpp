/*
 * Builds a complete WAV image in memory, then puts it on disk in two steps, a temporary file and a
 * rename. The header is written field by field, so its byte order does not depend on the machine,
 * and its sizes are derived from the sample count before any sample is appended.
 */
#include "wav_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace sfx {

namespace {

constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;

void putTag(std::vector<std::uint8_t>& bytes, std::string_view tag) {
    bytes.insert(bytes.end(), tag.begin(), tag.end());
}

void putLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu));
}

std::int16_t toPcm(float sample) {
    // Scaling by 32767 keeps both signs symmetric, so -32768 is never produced. Clamping comes
    // first so the result fits 16 bits; 0.5 becomes 16384.
    const double scaled = std::clamp(static_cast<double>(sample), -1.0, 1.0) * 32767.0;
    return static_cast<std::int16_t>(std::lround(scaled));
}

}  // namespace

std::vector<std::uint8_t> encodeWav(const Signal& signal) {
    const auto dataBytes = static_cast<std::uint32_t>(signal.size() * kBlockAlign);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    putTag(bytes, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes minus 8 is 36. An empty
    // signal still gives a valid 44-byte file.
    putLittleEndian(bytes, 36 + dataBytes, 4);
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    putLittleEndian(bytes, 16, 4);
    putLittleEndian(bytes, 1, 2);  // PCM
    putLittleEndian(bytes, kChannels, 2);
    putLittleEndian(bytes, kSampleRate, 4);
    putLittleEndian(bytes, kSampleRate * kBlockAlign, 4);
    putLittleEndian(bytes, kBlockAlign, 2);
    putLittleEndian(bytes, kBitsPerSample, 2);
    putTag(bytes, "data");
    putLittleEndian(bytes, dataBytes, 4);
    for (float sample : signal) putLittleEndian(bytes, static_cast<std::uint16_t>(toPcm(sample)), 2);
    return bytes;
}

void writeWav(const std::filesystem::path& path, const Signal& signal) {
    const std::vector<std::uint8_t> bytes = encodeWav(signal);
    std::filesystem::path partial = path;
    // Appending to the full name keeps the temporary file in the target's directory, so the rename
    // stays on one file system.
    partial += ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes buffered data, so the check comes after it and catches failed opens,
        // writes and flushes together.
        file.close();
        if (!file) throw std::runtime_error("cannot write " + partial.string());
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error)
        throw std::runtime_error("cannot move " + partial.string() + " to " + path.string() + ": " + error.message());
}

}  // namespace sfx
