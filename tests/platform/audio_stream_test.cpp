// Ogg Vorbis clips and the stream that plays long ones as they are decoded:
// a stream hands out exactly the frames of the clip decoded whole (and goes on
// from the first frame when it loops), the mixer plays a stream sample for
// sample as it plays the clip held whole, a stream that runs dry waits and goes
// on, and the desktop backend keeps music streamed (never held in the clip) and
// lets its stream go once the music has faded out. Broken files are refused
// with their name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_stream.h"
#include "platform/audio/mixer.h"
#include "platform/audio/mixer_audio.h"
#include "platform/audio/vorbis.h"
#include "platform/core/assets.h"
#include "platform/core/scene_manager.h"
#include "support/engine_fixture.h"

namespace sh::test {
namespace {

namespace fs = std::filesystem;

// A clip of the build read as the game reads it (music is long enough to stream).
AudioClip& shippedClip(AssetDb& db, const std::string& name) { return *db.clip(name); }

std::vector<int16_t> wholeClip(const AudioClip& clip) {
    int channels = 0, rate = 0;
    return decodeVorbis(clip.file, channels, rate);
}

TEST(AudioStream, HandsOutTheClipAsDecodedWholeAndLoopsWithoutAGap) {
    AssetDb db(STACKHOUSE_DATA_DIR);
    for (const char* name : {"music_menu", "fry"}) {
        SCOPED_TRACE(name);
        const AudioClip& clip = shippedClip(db, name);
        const std::vector<int16_t> whole = wholeClip(clip);
        for (bool loop : {false, true}) {
            SCOPED_TRACE(loop ? "looping" : "once");
            AudioStream stream(clip, loop);
            EXPECT_EQ(stream.waiting(), stream.capacity()) << "decoded ahead as it is made";
            // Taken in uneven pieces, filled between them, as a device and the frames do.
            std::vector<int16_t> got;
            const size_t want = loop ? whole.size() * 2 + 777 : whole.size() + 5000;
            std::vector<int16_t> piece(1500);
            for (size_t k = 0; got.size() < want; ++k) {
                const size_t n = stream.take(piece.data(), 100 + (k * 37) % 1400);
                got.insert(got.end(), piece.begin(), piece.begin() + static_cast<long>(n));
                EXPECT_LE(stream.waiting(), stream.capacity());
                if (n == 0 && stream.finished()) break;
                stream.fill();
            }
            std::vector<int16_t> expected = whole;
            if (loop) {
                while (expected.size() < got.size()) expected.insert(expected.end(), whole.begin(), whole.end());
                expected.resize(got.size());
            }
            ASSERT_EQ(got.size(), expected.size());
            EXPECT_TRUE(got == expected) << "frame for frame the clip decoded whole";
            EXPECT_EQ(stream.finished(), !loop);
            EXPECT_EQ(stream.starves(), 0u);
        }
    }
}

TEST(AudioStream, RunsDryWhenNotFilledAndGoesOnWhereItStood) {
    AssetDb db(STACKHOUSE_DATA_DIR);
    const AudioClip& clip = shippedClip(db, "music_game");
    const std::vector<int16_t> whole = wholeClip(clip);
    AudioStream stream(clip, true);
    std::vector<int16_t> got(stream.capacity() + 100);
    EXPECT_EQ(stream.take(got.data(), got.size()), stream.capacity()) << "no more than it decoded ahead";
    EXPECT_EQ(stream.starves(), 1u);
    EXPECT_EQ(stream.take(got.data(), 10), 0u);
    stream.fill();
    std::vector<int16_t> next(50);
    ASSERT_EQ(stream.take(next.data(), next.size()), next.size());
    EXPECT_TRUE(std::equal(next.begin(), next.end(), whole.begin() + static_cast<long>(stream.capacity())));
}

// The mixer's output for one voice: the clip held whole, or its stream topped up between passes.
std::vector<int16_t> render(Mixer& m, AudioStream* stream, int passes, int frames) {
    std::vector<int16_t> out;
    std::vector<int16_t> pass(static_cast<size_t>(frames * m.outputChannels()));
    for (int k = 0; k < passes; ++k) {
        m.mix(pass.data(), frames);
        out.insert(out.end(), pass.begin(), pass.end());
        if (stream) stream->fill();
    }
    return out;
}

TEST(AudioStream, TheMixerPlaysAStreamAsTheClipHeldWhole) {
    AssetDb db(STACKHOUSE_DATA_DIR);
    AudioClip& clip = shippedClip(db, "music_shop");
    ASSERT_TRUE(clip.streamed) << "music is streamed";
    AudioClip held = clip;
    held.samples = wholeClip(clip);
    const int clipFrames = static_cast<int>(held.samples.size());
    struct Case {
        int rate, channels;
        bool loop;
    } cases[] = {{22050, 2, false}, {22050, 2, true}, {48000, 2, true}, {44100, 1, false}, {16000, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.channels << " channels, loop " << c.loop);
        // Past the clip's end: the loop's seam, or the voice's end.
        const int frames = 441, passes = static_cast<int>(int64_t{clipFrames} * c.rate / 22050 / frames) + 60;
        Mixer whole(c.rate, c.channels), streamed(c.rate, c.channels);
        ASSERT_NE(whole.play(held, 0.8f, c.loop), 0u);
        AudioStream stream(clip, c.loop);
        const Mixer::Voice v = streamed.playStream(stream, 0.8f);
        ASSERT_NE(v, 0u);
        const std::vector<int16_t> a = render(whole, nullptr, passes, frames);
        const std::vector<int16_t> b = render(streamed, &stream, passes, frames);
        ASSERT_EQ(a.size(), b.size());
        const auto diff = std::mismatch(a.begin(), a.end(), b.begin());
        EXPECT_TRUE(diff.first == a.end()) << "first difference at sample " << (diff.first - a.begin());
        EXPECT_EQ(streamed.isLive(v), c.loop) << "a stream that does not loop ends with its clip";
        EXPECT_EQ(stream.starves(), 0u);
    }
}

TEST(AudioStream, AStreamThatRunsDryIsSilentThenGoesOn) {
    AssetDb db(STACKHOUSE_DATA_DIR);
    AudioClip& clip = shippedClip(db, "music_menu");
    Mixer m(22050, 1);
    AudioStream stream(clip, true);
    const Mixer::Voice v = m.playStream(stream, 1);
    std::vector<int16_t> out(stream.capacity() + 2000);
    m.mix(out.data(), static_cast<int>(out.size()));  // more than was decoded ahead
    EXPECT_GT(stream.starves(), 0u);
    EXPECT_TRUE(std::all_of(out.end() - 1000, out.end(), [](int16_t s) { return s == 0; })) << "silent once dry";
    EXPECT_TRUE(m.isLive(v)) << "a dry stream is not over";
    stream.fill();
    std::vector<int16_t> more(2000);
    m.mix(more.data(), static_cast<int>(more.size()));
    EXPECT_TRUE(std::any_of(more.begin(), more.end(), [](int16_t s) { return s != 0; })) << "heard again once filled";
}

TEST(AudioStream, TheDesktopBackendStreamsMusicAndLetsTheStreamGo) {
    auto e = makeEngine();
    auto backend = std::make_unique<MixerAudio>(*e, std::make_unique<Mixer>(22050, 2));
    MixerAudio& audio = *backend;
    e->audio().setBackend(std::move(backend));
    std::vector<int16_t> out(441 * 2);
    const auto frame = [&](int n) {
        for (int k = 0; k < n; ++k) {
            runFrames(*e, 1);
            audio.mixer().mix(out.data(), 441);
        }
    };
    loadGameScene(*e, "Menu-vx");
    frame(30);
    AudioClip& music = *e->assets().clip("music_menu");
    EXPECT_TRUE(music.streamed);
    EXPECT_TRUE(music.samples.empty()) << "never held whole";
    ASSERT_EQ(audio.streams().size(), 1u);
    EXPECT_EQ(audio.streams()[0]->starves(), 0u);
    EXPECT_FALSE(e->assets().clip("tap")->streamed) << "short effects are held whole";

    // Stops the music: it fades out in the next pass, its slot is given back in the one after,
    // and the frame after that lets the stream go.
    byName(*e, "Music")->setActive(false);
    frame(2);
    EXPECT_EQ(audio.streams().size(), 1u) << "kept while the device may read it";
    frame(1);
    EXPECT_TRUE(audio.streams().empty());
}

TEST(VorbisFile, RefusesWhatIsNoSoundWithTheFilesName) {
    const fs::path dir = tempPath("bad_ogg");
    fs::create_directories(dir / "sound");
    std::string real;
    {
        std::ifstream in(std::string(STACKHOUSE_DATA_DIR) + "/sound/music_game.ogg", std::ios::binary);
        real.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"empty", "", "not a readable Ogg Vorbis file"},
        {"text", "this is no sound at all, just words in a file named .ogg", "not a readable Ogg Vorbis file"},
        {"headers_only", real.substr(0, 200), "ends in the middle of a page (cut short)"},
        {"cut_short", real.substr(0, real.size() - 100), "ends in the middle of a page (cut short)"},
        {"first_page_only", real.substr(0, 58), "holds no sound"},
        {"not_vorbis",
         "OggS" + std::string(22, '\0') + std::string(1, '\1') + std::string(1, '\30') +
             "\x7f"
             "FLAC" +
             std::string(40, 'x'),
         "its first packet is no Vorbis identification header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (dir / "sound" / (std::string(c.name) + ".ogg")).string();
        std::ofstream(file, std::ios::binary) << c.bytes;
        try {
            AssetDb db(dir.string());
            db.clip(c.name);
            ADD_FAILURE() << "accepted";
        } catch (const DataError& err) {
            EXPECT_NE(std::string(err.what()).find(file), std::string::npos) << err.what();
            EXPECT_NE(std::string(err.what()).find(c.says), std::string::npos) << err.what();
        }
    }
    try {
        AssetDb db(dir.string());
        db.clip("nowhere");
        ADD_FAILURE() << "a missing clip accepted";
    } catch (const DataError& err) {
        EXPECT_NE(std::string(err.what()).find("(no .wav or .ogg)"), std::string::npos) << err.what();
    }
}

}  // namespace
}  // namespace sh::test
