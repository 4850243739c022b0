// The sound the game ships (data/sound/NAME.ogg, encoded at build) against the
// clips as the synthesiser made them (the build's sound_wav/NAME.wav): every
// clip decodes to the same channels, rate and number of frames, at the same
// loudness (RMS within 1 dB), with the same spectrum (third-octave band levels
// within a few dB wherever the clip has energy), a loop's seam does not click,
// and nothing clips. The figures
// of every clip are printed, a listen test in numbers:
//   stackhouse_tests --gtest_filter=ShippedSound.*
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <vector>

#include "platform/audio/vorbis.h"
#include "platform/core/assets.h"
#include "support/engine_fixture.h"

namespace sh::test {
namespace {

namespace fs = std::filesystem;

double rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += double(v) * v;
    return std::sqrt(sum / std::max<size_t>(s.size(), 1));
}

double db(double ratio) { return 10 * std::log10(std::max(ratio, 1e-30)); }

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> u = 1;
            for (size_t k = 0; k < len / 2; ++k, u *= w) {
                const std::complex<double> x = a[i + k], y = a[i + k + len / 2] * u;
                a[i + k] = x + y;
                a[i + k + len / 2] = x - y;
            }
        }
    }
}

// Energy of a mono signal in third-octave bands from 50 Hz to the Nyquist frequency (Hann
// windows of 1024 frames, half overlapping, summed over the clip).
struct Bands {
    std::vector<double> low, energy;
};
Bands thirdOctaves(const std::vector<int16_t>& s, int rate) {
    constexpr size_t kWindow = 1024;
    std::vector<double> power(kWindow / 2 + 1, 0.0);
    std::vector<std::complex<double>> a(kWindow);
    for (size_t start = 0; start < std::max<size_t>(s.size(), 1); start += kWindow / 2) {
        for (size_t i = 0; i < kWindow; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / kWindow);
            a[i] = start + i < s.size() ? s[start + i] * hann : 0.0;
        }
        fft(a);
        for (size_t k = 0; k < power.size(); ++k) power[k] += std::norm(a[k]);
    }
    Bands b;
    const double nyquist = rate / 2.0;
    for (double lo = 50; lo < nyquist; lo *= std::pow(2.0, 1.0 / 3)) {
        const double hi = std::min(lo * std::pow(2.0, 1.0 / 3), nyquist);
        double e = 0;
        for (size_t k = 0; k < power.size(); ++k) {
            const double f = double(k) * rate / kWindow;
            if (f >= lo && f < hi) e += power[k];
        }
        b.low.push_back(lo);
        b.energy.push_back(e);
    }
    return b;
}

TEST(ShippedSound, EveryClipDecodesAsTheSynthesisedClipSounds) {
    const fs::path shipped = fs::path(STACKHOUSE_DATA_DIR) / "sound", made = STACKHOUSE_SOUND_WAV_DIR;
    // The synthesised WAV files, read by the game's own WAV reader through a data folder of their own.
    const fs::path wavData = tempPath("synthesised_sound");
    fs::create_directories(wavData);
    fs::remove(wavData / "sound");
    fs::create_directory_symlink(made, wavData / "sound");
    AssetDb wavs(wavData.string());
    AssetDb shippedDb(STACKHOUSE_DATA_DIR);

    std::vector<fs::path> oggs;
    for (const auto& entry : fs::directory_iterator(shipped)) {
        EXPECT_NE(entry.path().extension(), ".wav") << "the build ships no WAV: " << entry.path();
        if (entry.path().extension() == ".ogg") oggs.push_back(entry.path());
    }
    std::sort(oggs.begin(), oggs.end());
    size_t wavFiles = 0;
    for (const auto& entry : fs::directory_iterator(made)) wavFiles += entry.path().extension() == ".wav";
    ASSERT_FALSE(oggs.empty());
    EXPECT_EQ(oggs.size(), wavFiles) << "one Ogg clip for every synthesised one";

    std::printf("%-16s %9s %9s %8s %8s %9s %9s\n", "clip", "wav B", "ogg B", "rms dB", "snr dB", "band dB", "peak");
    uintmax_t wavBytes = 0, oggBytes = 0;
    for (const fs::path& ogg : oggs) {
        const std::string name = ogg.stem().string();
        SCOPED_TRACE(name);
        AudioClip& wav = *wavs.clip(name);
        wavs.loadSamples(wav);
        int channels = 0, rate = 0;
        const std::vector<int16_t> decoded = decodeVorbis(ogg.string(), channels, rate);
        EXPECT_EQ(channels, wav.channels);
        EXPECT_EQ(rate, wav.sampleRate);
        ASSERT_EQ(decoded.size(), wav.samples.size()) << "the same number of frames";
        EXPECT_EQ(VorbisFile(ogg.string()).seconds(), wav.length) << "the same length to the last bit";
        EXPECT_EQ(shippedDb.clip(name)->length, wav.length) << "the asset database's length, from the last page";

        const double loudness = db(std::pow(rms(decoded) / rms(wav.samples), 2));
        double noise = 0;
        for (size_t i = 0; i < decoded.size(); ++i) noise += std::pow(double(decoded[i]) - wav.samples[i], 2);
        const double snr = db(std::pow(rms(wav.samples), 2) * double(decoded.size()) / std::max(noise, 1.0));

        // Bands holding at least a thousandth of the clip's energy sound at the same level.
        const Bands a = thirdOctaves(wav.samples, rate), b = thirdOctaves(decoded, rate);
        double total = 0, worst = 0;
        for (double e : a.energy) total += e;
        for (size_t k = 0; k < a.energy.size(); ++k) {
            if (a.energy[k] < total * 1e-3) continue;
            const double d = std::fabs(db(b.energy[k] / a.energy[k]));
            worst = std::max(worst, d);
            EXPECT_LE(d, 3.0) << "band from " << a.low[k] << " Hz";
        }
        const int peak = *std::max_element(decoded.begin(), decoded.end(),
                                           [](int16_t x, int16_t y) { return std::abs(int(x)) < std::abs(int(y)); });
        EXPECT_LE(std::fabs(loudness), 1.0) << "RMS within 1 dB";
        // A loop runs from its last frame into its first: that step is no larger than the
        // synthesised clip's own largest one (nor, for a one-shot, than its faded edges allow).
        int largest = 0;
        for (size_t i = 1; i < wav.samples.size(); ++i)
            largest = std::max(largest, std::abs(wav.samples[i] - wav.samples[i - 1]));
        const int seam = std::abs(decoded.back() - decoded.front());
        EXPECT_LE(seam, largest) << "from the last frame to the first";
        EXPECT_LT(std::abs(peak), 32767) << "the decoded clip is not clipped";

        const uintmax_t wb = fs::file_size(made / (name + ".wav")), ob = fs::file_size(ogg);
        wavBytes += wb;
        oggBytes += ob;
        std::printf("%-16s %9ju %9ju %+8.2f %8.1f %9.2f %9d\n", name.c_str(), wb, ob, loudness, snr, worst,
                    std::abs(peak));
    }
    std::printf("%-16s %9ju %9ju\n", "all", wavBytes, oggBytes);
}

}  // namespace
}  // namespace sh::test
