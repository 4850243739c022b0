/*
 * Finds and loads the samples of a WAV clip, refusing with a DataError that names the file
 * whatever the game can't play. Both public functions open the file and let readInfo walk its
 * chunks: the format must come first, because the sample data is measured in frames of its channel
 * count. readWavSamples then reads the samples from the same open file at the position found.
 */
#include "platform/core/wav_file.h"

#include <cstring>

#include "platform/core/assets.h"
#include "platform/core/data_file.h"

namespace sh {

namespace {

// Each byte is widened before its shift, so a top byte of 0x80 or more can't overflow a signed
// int. The bytes 44 ac 00 00 give 44100.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

[[noreturn]] void bad(const std::string& file, const std::string& what) { throw DataError(file + ": " + what); }

FilePtr open(const std::string& file) {
    FilePtr f = openDataFile(file);
    if (!f) bad(file, "cannot be read");
    return f;
}

long sizeOf(const std::string& file, std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) bad(file, "cannot be read");
    const long size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) bad(file, "cannot be read");
    return size;
}

// A short read counts as a failure, so on true all n bytes are filled.
bool readAt(std::FILE* f, long pos, unsigned char* out, size_t n) {
    return std::fseek(f, pos, SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

// The "fmt " chunk's 16 bytes that matter, checked against what the game plays.
void readFormat(const std::string& file, const unsigned char* f, WavInfo& info) {
    if (le16(f) != 1)
        bad(file, "not a PCM WAV file (format " + std::to_string(le16(f)) + "); the game plays 16-bit PCM");
    info.channels = le16(f + 2);
    // A rate above the limit is stored as the limit plus one, so that a huge value can't turn
    // negative as an int. The range check below still refuses it, and the message quotes the rate
    // from the file.
    info.rate = static_cast<int>(le32(f + 4) > uint32_t(kMaxClipRate) ? kMaxClipRate + 1 : le32(f + 4));
    info.bits = le16(f + 14);
    if (info.channels != 1 && info.channels != 2)
        bad(file, "a clip of " + std::to_string(info.channels) + " channels; the game plays mono and stereo clips");
    if (info.rate < kMinClipRate || info.rate > kMaxClipRate)
        bad(file, "a sample rate of " + std::to_string(le32(f + 4)) + " Hz; the game plays " +
                      std::to_string(kMinClipRate) + " to " + std::to_string(kMaxClipRate) + " Hz");
    if (info.bits != 16) bad(file, "a bit depth of " + std::to_string(info.bits) + "; the game plays 16-bit PCM");
}

// Returns at the first "data" chunk; whatever follows it is not looked at.
WavInfo readInfo(const std::string& file, std::FILE* in) {
    const long size = sizeOf(file, in);
    unsigned char h[12];
    if (!readAt(in, 0, h, 12) || std::memcmp(h, "RIFF", 4) || std::memcmp(h + 8, "WAVE", 4))
        bad(file, "not a WAV file (no RIFF WAVE header)");
    WavInfo info;
    bool haveFormat = false;
    // Fewer than 8 bytes left can't hold a chunk header, so they end the walk without an error.
    for (long pos = 12; pos + 8 <= size;) {
        unsigned char ch[8];
        if (!readAt(in, pos, ch, 8)) bad(file, "cannot be read");
        const uint32_t bytes = le32(ch + 4);
        const long body = pos + 8, left = size - body;
        const std::string name(reinterpret_cast<const char*>(ch), 4);
        // This check must come before the size is used: once it holds, the size fits in a long and
        // the step to the next chunk can't overflow.
        if (bytes > static_cast<uint64_t>(left))
            bad(file, "its \"" + textExcerpt(name) + "\" chunk claims " + std::to_string(bytes) + " bytes, but only " +
                          std::to_string(left) + " follow in the file");
        if (name == "fmt ") {
            unsigned char f[16];
            if (bytes < 16 || !readAt(in, body, f, 16)) bad(file, "its \"fmt \" chunk is too short");
            readFormat(file, f, info);
            haveFormat = true;
        } else if (name == "data") {
            // Without the format the channel count is still 0, and the remainder below would
            // divide by zero.
            if (!haveFormat) bad(file, "its \"data\" chunk comes before the \"fmt \" chunk");
            info.dataPos = body;
            // A partial last frame is cut off: 1003 bytes of stereo, at 4 bytes a frame, become
            // 1000.
            info.dataBytes = bytes - bytes % static_cast<uint32_t>(2 * info.channels);
            return info;
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: 7 bytes from 20
        // put the next chunk at 28.
        pos = body + static_cast<long>(bytes) + static_cast<long>(bytes & 1);
    }
    bad(file, haveFormat ? "has no \"data\" chunk" : "has no \"fmt \" chunk");
}

}  // namespace

WavInfo readWavInfo(const std::string& file) {
    FilePtr f = open(file);
    return readInfo(file, f.get());
}

std::vector<int16_t> readWavSamples(const std::string& file) {
    FilePtr f = open(file);
    const WavInfo info = readInfo(file, f.get());
    // The samples are little-endian on the file and in memory alike (every target the game has).
    std::vector<int16_t> samples(info.dataBytes / 2);
    // A clip with no whole frame gives an empty list and no read. Otherwise dataBytes is even, so
    // the halved count covers it exactly.
    if (!samples.empty() &&
        !readAt(f.get(), info.dataPos, reinterpret_cast<unsigned char*>(samples.data()), info.dataBytes))
        bad(file, "cannot be read");
    return samples;
}

}  // namespace sh
