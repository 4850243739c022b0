/*
 * Turns Ogg Vorbis files into what an audio clip needs, by two separate paths. The probe path
 * parses the first and last pages by hand and fills in a clip's channels, rate and length. The
 * decoding path opens the file with stb_vorbis and hands out interleaved 16-bit frames, either
 * piece by piece or all at once. A static initializer at the end ties both to the .ogg extension,
 * so clips reach them through the registered format. Failures on either path leave as DataError
 * with the file's name in front.
 */
#include "platform/audio/vorbis.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>

#include "platform/audio/audio_stream.h"
#include "platform/core/assets.h"

// The decoder's code is Debian's libstb on the desktop and backend/web/stb_impl.cpp on the web.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace sh {

namespace {

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t le64(const unsigned char* p) { return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32; }

// An Ogg page header: "OggS", version 0, flags, granule position, serial, sequence, CRC, the
// segment count and table. Its size with the segments' data, or 0 when `p` starts no page.
size_t pageSize(const unsigned char* p, size_t avail) {
    // The length test comes first because p[26], the segment count, is read after it. Only the
    // header and table must lie within avail; the data may run past it, so callers compare the
    // size themselves. Two segments of 255 and 10 bytes give 27 + 2 + 265 = 294.
    if (avail < 27 || std::memcmp(p, "OggS", 4) != 0 || p[4] != 0 || avail < 27u + p[26]) return 0;
    size_t size = 27u + p[26];
    for (int i = 0; i < p[26]; ++i) size += p[27 + i];
    return size;
}

}  // namespace

VorbisFile::VorbisFile(const std::string& file) : file_(file) {
    int error = 0;
    v_ = stb_vorbis_open_filename(file.c_str(), &error, nullptr);
    if (!v_) {
        if (error == VORBIS_file_open_failure) throw DataError(file + ": cannot be opened");
        throw DataError(file + ": not a readable Ogg Vorbis file (decoder error " + std::to_string(error) + ")");
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v_);
    channels_ = info.channels;
    rate_ = static_cast<int>(info.sample_rate);
    // The length is the last page's position: 0 when the stream has no end page (a cut file).
    frames_ = stb_vorbis_stream_length_in_samples(v_);
    const char* wrong = channels_ < 1 || channels_ > 2   ? "has other than 1 or 2 channels"
                        : rate_ < 8000 || rate_ > 192000 ? "has a sample rate outside 8000..192000 Hz"
                        : frames_ == 0                   ? "holds no sound (or its last page is missing)"
                                                         : nullptr;
    if (wrong) {
        // A constructor that throws gets no destructor call, so the decoder is closed here.
        stb_vorbis_close(v_);
        throw DataError(file + ": the Ogg Vorbis stream " + wrong);
    }
    // stb_vorbis_stream_length_in_samples seeks to the end to read it; decoding starts at the start.
    stb_vorbis_seek_start(v_);
}

VorbisFile::~VorbisFile() { stb_vorbis_close(v_); }

size_t VorbisFile::read(int16_t* out, size_t frames) {
    size_t done = 0;
    while (done < frames) {
        // The decoder takes its room as an int counting samples of all channels, but returns
        // frames. For stereo the cap is 1073741823 frames, so the product below still fits an int.
        const size_t want = std::min<size_t>(frames - done, static_cast<size_t>(INT_MAX / channels_));
        const int got = stb_vorbis_get_samples_short_interleaved(v_, channels_, out + done * channels_,
                                                                 static_cast<int>(want) * channels_);
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

void VorbisFile::rewind() { stb_vorbis_seek_start(v_); }

VorbisInfo probeVorbis(const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) throw DataError(file + ": cannot be opened");
    // Opened at its end, the file tells its length at once. A failed tellg gives -1, taken as 0,
    // which ends as "no Ogg page at its start".
    const auto length = static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0));
    const auto fail = [&](const std::string& why) {
        return DataError(file + ": not a readable Ogg Vorbis file (" + why + ")");
    };
    // The first page holds the identification header alone: 0x01 "vorbis", version, channels, rate.
    unsigned char head[27 + 255 + 30];
    const size_t headBytes = std::min(sizeof head, length);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(head), static_cast<std::streamsize>(headBytes))) throw fail("cannot be read");
    const size_t first = pageSize(head, headBytes);
    if (first == 0) throw fail("no Ogg page at its start");
    const unsigned char* id = head + 27 + head[26];
    // The 16 bytes needed are type (1), "vorbis" (6), version (4), channels (1) and rate (4),
    // which puts the channels at id[11] and the rate at id[12].
    if (headBytes < 27u + head[26] + 16 || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0 || le32(id + 7) != 0)
        throw fail("its first packet is no Vorbis identification header");
    const uint32_t serial = le32(head + 14);
    VorbisInfo info;
    info.channels = id[11];
    info.sampleRate = static_cast<int>(std::min<uint32_t>(le32(id + 12), INT_MAX));

    // The last page ends the file; its granule position counts the frames before its end.
    const size_t tailBytes = std::min<size_t>(length, 65536);
    // An Ogg page is at most 27 + 255 + 255 * 255 = 65307 bytes, so this tail has room for a whole
    // last page.
    std::vector<unsigned char> tail(tailBytes);
    in.seekg(static_cast<std::streamoff>(length - tailBytes));
    if (!in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tailBytes)))
        throw fail("cannot be read");
    bool ended = false;
    // Starts at the last offset where a 27-byte header fits: with a tail of 100 bytes, at is 73 on
    // the first pass.
    for (size_t at = tailBytes >= 27 ? tailBytes - 27 + 1 : 0; at-- > 0;) {
        const unsigned char* p = tail.data() + at;
        // "OggS" can also turn up inside sound data, so a match counts only if its page ends
        // exactly at the file's end and carries the first page's serial.
        if (pageSize(p, tailBytes - at) != tailBytes - at || le32(p + 14) != serial) continue;
        info.frames = le64(p + 6);
        ended = true;
        break;
    }
    // An end not found is tested before the frame count, which is still 0 then. A position of all
    // ones is Ogg's mark for a page on which no packet ends, so it gives no length.
    const char* wrong = info.channels < 1 || info.channels > 2 ? "has other than 1 or 2 channels"
                        : info.sampleRate < 8000 || info.sampleRate > 192000
                            ? "has a sample rate outside 8000..192000 Hz"
                        : !ended                                          ? "ends in the middle of a page (cut short)"
                        : info.frames == 0 || info.frames == ~uint64_t{0} ? "holds no sound"
                                                                          : nullptr;
    if (wrong) throw DataError(file + ": the Ogg Vorbis stream " + wrong);
    return info;
}

std::vector<int16_t> decodeVorbis(const std::string& file, int& channels, int& sampleRate) {
    VorbisFile in(file);
    channels = in.channels();
    sampleRate = in.sampleRate();
    std::vector<int16_t> samples(static_cast<size_t>(in.frames()) * in.channels());
    const size_t got = in.read(samples.data(), in.frames());
    // A short read would leave the rest of the vector as zeros, so it is an error instead of
    // silence.
    if (got < in.frames())
        throw DataError(file + ": breaks off after " + std::to_string(got) + " of its " + std::to_string(in.frames()) +
                        " frames");
    return samples;
}

namespace {

void readInfo(AudioClip& clip) {
    const VorbisInfo info = probeVorbis(clip.file);
    clip.channels = info.channels;
    clip.sampleRate = info.sampleRate;
    // The probe has refused rates under 8000, so the divisor is not zero; 441000 frames at 44100
    // Hz give 10 seconds.
    clip.length = static_cast<double>(info.frames) / info.sampleRate;
    clip.streamed = clip.length > AudioStream::kStreamLongerThanSeconds;
}

void readSamples(AudioClip& clip) {
    int channels = 0, rate = 0;
    clip.samples = decodeVorbis(clip.file, channels, rate);
}

[[maybe_unused]] const bool registered = (registerClipFormat(ClipFormat{".ogg", readInfo, readSamples}), true);

}  // namespace

}  // namespace sh
