// The sound clips' WAV reader (data/sound/NAME.wav): the bytes are the file. Either
// it is refused with a DataError, or it reads as a mono or stereo 16-bit clip of a
// rate the game plays whose samples all come from the file: never more than it holds.
#include <stdexcept>

#include "fuzz_support.h"
#include "platform/core/assets.h"
#include "platform/core/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = sh::fuzz::writeScratch("clip.wav", data, size);
    try {
        const sh::WavInfo info = sh::readWavInfo(file);
        if (info.channels < 1 || info.channels > 2 || info.bits != 16 || info.rate < sh::kMinClipRate ||
            info.rate > sh::kMaxClipRate)
            throw std::logic_error("a WAV clip the game cannot play was accepted");
        if (info.dataPos < 0 || static_cast<uint64_t>(info.dataPos) + info.dataBytes > size)
            throw std::logic_error("a WAV clip's samples reach past the end of its file");
        const std::vector<int16_t> samples = sh::readWavSamples(file);
        if (samples.size() * 2 != info.dataBytes || samples.size() % static_cast<size_t>(info.channels) != 0)
            throw std::logic_error("a WAV clip read other samples than its header says");
    } catch (const sh::DataError&) {}
    return 0;
}
