// The font atlas's bake (read, pack, kerning table, mipmaps), which may sit on the start's
// critical path when the first frame wants its text before the prefetch thread is done, and
// the kerning table's part of it alone (from the font's 'kern' table, and from a font with its
// kerning in GPOS alone); then a line laid out, as every label is each frame, and the same
// line wrapped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backend/gles3/font_atlas.h"
#include "platform/backend/gles3/font_kerning.h"

namespace sh {
namespace {

const char* const kFontFile = STACKHOUSE_DATA_DIR "/fonts/DejaVuSans.ttf";

void BM_FontBake(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(gles3::FontAtlas::bake(kFontFile));
}
BENCHMARK(BM_FontBake)->Unit(benchmark::kMillisecond);

// The shipped font, and (gposAlone) the same font with its 'kern' table's directory entry
// renamed, so that its kerning is found in GPOS alone, as in a font without a 'kern' table.
void kerningTable(benchmark::State& state, bool gposAlone) {
    std::ifstream in(kFontFile, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
    for (size_t i = 0, n = file.size() > 6 ? size_t(file[4]) << 8 | file[5] : 0; gposAlone && i < n; ++i)
        if (std::equal(file.begin() + 12 + 16 * std::ptrdiff_t(i), file.begin() + 16 + 16 * std::ptrdiff_t(i), "kern"))
            file[12 + 16 * i] = 'x';
    stbtt_fontinfo info{};
    if (!stbtt_InitFont(&info, file.data(), 0) || (info.kern != 0) == gposAlone) {
        state.SkipWithError("the font does not read as wanted");
        return;
    }
    // The atlas's set: ASCII, Latin-1, Latin Extended-A and a dozen marks.
    std::vector<int> glyphs;
    for (int c = 32; c < 127; ++c) glyphs.push_back(stbtt_FindGlyphIndex(&info, c));
    for (int c = 160; c < 384; ++c) glyphs.push_back(stbtt_FindGlyphIndex(&info, c));
    for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2605, 0x2606, 0xFFFD})
        glyphs.push_back(stbtt_FindGlyphIndex(&info, c));
    size_t pairs = 0;
    for (auto _ : state) {
        gles3::FontKerning table(info, file, glyphs);
        pairs = table.pairCount();
        benchmark::DoNotOptimize(table);
    }
    state.counters["pairs"] = static_cast<double>(pairs);
}

void BM_FontKerningTable(benchmark::State& state) { kerningTable(state, false); }
BENCHMARK(BM_FontKerningTable)->Unit(benchmark::kMicrosecond);

void BM_FontKerningTableGposAlone(benchmark::State& state) { kerningTable(state, true); }
BENCHMARK(BM_FontKerningTableGposAlone)->Unit(benchmark::kMillisecond);

void BM_FontLayoutLine(benchmark::State& state) {
    const auto atlas = gles3::FontAtlas::bake(kFontFile);
    std::vector<gles3::GlyphQuad> quads;
    for (auto _ : state) {
        quads.clear();
        atlas->layout("WAVE TO Tomás: Vållö, Yours Truly AVATAR", gles3::TextAlign::Center, quads);
        benchmark::DoNotOptimize(quads.data());
    }
}
BENCHMARK(BM_FontLayoutLine)->Unit(benchmark::kNanosecond);

// The same line wrapped to a third of its width, as a UI label narrower than its text is.
void BM_FontLayoutWrapped(benchmark::State& state) {
    const auto atlas = gles3::FontAtlas::bake(kFontFile);
    const std::string text = "WAVE TO Tomás: Vållö, Yours Truly AVATAR";
    const float width = atlas->width(text) / 3;
    std::vector<gles3::GlyphQuad> quads;
    for (auto _ : state) {
        quads.clear();
        atlas->layout(text, gles3::TextAlign::Center, quads, width);
        benchmark::DoNotOptimize(quads.data());
    }
}
BENCHMARK(BM_FontLayoutWrapped)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace sh
