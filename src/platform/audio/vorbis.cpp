#include "platform/audio/vorbis.h"

#include <algorithm>
#include <climits>

#include "platform/audio/audio_stream.h"
#include "platform/core/assets.h"

// The decoder's code is Debian's libstb on the desktop and backend/web/stb_impl.cpp on the web.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace sh {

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
        const size_t want = std::min<size_t>(frames - done, static_cast<size_t>(INT_MAX / channels_));
        const int got = stb_vorbis_get_samples_short_interleaved(v_, channels_, out + done * channels_,
                                                                 static_cast<int>(want) * channels_);
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

void VorbisFile::rewind() { stb_vorbis_seek_start(v_); }

std::vector<int16_t> decodeVorbis(const std::string& file, int& channels, int& sampleRate) {
    VorbisFile in(file);
    channels = in.channels();
    sampleRate = in.sampleRate();
    std::vector<int16_t> samples(static_cast<size_t>(in.frames()) * in.channels());
    const size_t got = in.read(samples.data(), in.frames());
    if (got < in.frames())
        throw DataError(file + ": breaks off after " + std::to_string(got) + " of its " + std::to_string(in.frames()) +
                        " frames");
    return samples;
}

namespace {

void readInfo(AudioClip& clip) {
    const VorbisFile in(clip.file);
    clip.channels = in.channels();
    clip.sampleRate = in.sampleRate();
    clip.length = in.seconds();
    clip.streamed = clip.length > AudioStream::kStreamLongerThanSeconds;
}

void readSamples(AudioClip& clip) {
    int channels = 0, rate = 0;
    clip.samples = decodeVorbis(clip.file, channels, rate);
}

[[maybe_unused]] const bool registered = (registerClipFormat(ClipFormat{".ogg", readInfo, readSamples}), true);

}  // namespace

}  // namespace sh
