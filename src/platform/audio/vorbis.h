#pragma once
// Ogg Vorbis sound files (data/sound/NAME.ogg), decoded by stb_vorbis: the
// desktop links Debian's libstb, the web build compiles the same decoder
// (backend/web/stb_impl.cpp). A file is read from disk in pieces as it is
// decoded, so a long clip can play without being held whole (audio_stream.h).
// The asset database reads .ogg clips through this file (it registers the
// format with core/assets.h): a clip's channels, rate and exact length come
// from the stream's headers and its last page, without decoding it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct stb_vorbis;

namespace sh {

class VorbisFile {
public:
    // Throws DataError naming the file when it is missing or not an Ogg Vorbis stream.
    explicit VorbisFile(const std::string& file);
    ~VorbisFile();
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;

    const std::string& file() const { return file_; }
    int channels() const { return channels_; }
    int sampleRate() const { return rate_; }
    // The stream's length in frames (one sample per channel), as its last page records it.
    uint64_t frames() const { return frames_; }
    double seconds() const { return static_cast<double>(frames_) / rate_; }

    // Decodes up to `frames` frames, interleaved, into `out`; how many, 0 once the end is decoded
    // (or the rest of the file cannot be decoded).
    size_t read(int16_t* out, size_t frames);
    // Starts decoding again from the first frame.
    void rewind();

private:
    std::string file_;
    stb_vorbis* v_ = nullptr;
    int channels_ = 0, rate_ = 0;
    uint64_t frames_ = 0;
};

// What an Ogg Vorbis file holds, read from its first page (the identification header) and its
// last page (the position of its last frame) without setting up a decoder: what the asset
// database needs of every clip a scene names. Throws DataError naming the file when those
// pages are missing or not a Vorbis stream's; the rest of the file is checked when decoded.
struct VorbisInfo {
    int channels = 0, sampleRate = 0;
    uint64_t frames = 0;
};
VorbisInfo probeVorbis(const std::string& file);

// Every frame of `file`, interleaved. Throws DataError when the file cannot be decoded.
std::vector<int16_t> decodeVorbis(const std::string& file, int& channels, int& sampleRate);

}  // namespace sh
