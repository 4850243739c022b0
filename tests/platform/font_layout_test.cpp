// Text layout after the font file is let go: the kerning kept from the bake is what the font
// itself says for every pair, laid-out text puts each glyph where a pen walked over the
// font's own advances and kerning puts it, and a width wraps lines at spaces. The shipped font,
// cut down, keeps DejaVu Sans's glyphs and every character the game writes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/backend/gles3/font_atlas.h"
#include "platform/backend/gles3/font_kerning.h"

namespace sh::test {
namespace {

// The font the game ships (cut down to its characters) and the DejaVu Sans it is cut from.
const char* const kFontFile = STACKHOUSE_DATA_DIR "/fonts/DejaVuSans.ttf";
const char* const kSourceFont = STACKHOUSE_FONT_SOURCE;

struct FontFile {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    explicit FontFile(const char* file = kFontFile) {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        EXPECT_TRUE(!bytes.empty() && stbtt_InitFont(&info, bytes.data(), 0)) << file;
    }
    FontFile(const FontFile& from) : bytes(from.bytes) { EXPECT_TRUE(stbtt_InitFont(&info, bytes.data(), 0)); }
    unsigned u16(size_t at) const { return unsigned(bytes[at]) << 8 | bytes[at + 1]; }
    // The font's directory entry of table `tag`, or 0.
    size_t tableEntry(const char* tag) const {
        for (size_t i = 0, n = u16(4); i < n; ++i)
            if (std::equal(tag, tag + 4, bytes.begin() + 12 + 16 * static_cast<std::ptrdiff_t>(i))) return 12 + 16 * i;
        return 0;
    }
};

// DejaVu Sans as it is (the whole font, so more of its pair tables are read than the shipped cut
// has), and as it would be with its kerning in GPOS alone, or with a 'kern' table that lists more
// pairs than the file holds: stb's per-pair lookup reads GPOS in all three.
enum class KernTable { AsIs, Gone, PastTheFilesEnd };
FontFile fontWith(KernTable kern) {
    FontFile font(kSourceFont);
    const size_t entry = font.tableEntry("kern");
    EXPECT_NE(entry, 0u) << "the shipped font has a 'kern' table";
    if (kern == KernTable::Gone) font.bytes[entry] = 'x';
    if (kern == KernTable::PastTheFilesEnd) {
        font.bytes[font.info.kern + 10] = 0xFF;
        font.bytes[font.info.kern + 11] = 0xFF;
    }
    FontFile changed(font);
    EXPECT_EQ(changed.info.kern != 0, kern != KernTable::Gone);
    EXPECT_NE(changed.info.gpos, 0);
    return changed;
}

std::string utf8(int cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// Code points the atlas bakes for certain (ASCII and Latin-1).
std::vector<int> bakedLatin() {
    std::vector<int> cps;
    for (int c = 32; c < 127; ++c) cps.push_back(c);
    for (int c = 160; c < 256; ++c) cps.push_back(c);
    return cps;
}

TEST(FontKerning, EveryPairIsWhatTheFontSays) {
    for (KernTable kern : {KernTable::AsIs, KernTable::Gone, KernTable::PastTheFilesEnd}) {
        SCOPED_TRACE(static_cast<int>(kern));
        const FontFile font = fontWith(kern);
        // Wider than the baked set (Greek, Cyrillic, punctuation too), so more of the font's pair
        // tables are read; glyph 0 stands for anything the font lacks, and two glyphs stand twice.
        std::vector<int> glyphs{0};
        for (int c = 32; c < 0x530; ++c)
            if (int g = stbtt_FindGlyphIndex(&font.info, c)) glyphs.push_back(g);
        for (int c = 0x2000; c < 0x2070; ++c)
            if (int g = stbtt_FindGlyphIndex(&font.info, c)) glyphs.push_back(g);
        glyphs.push_back(stbtt_FindGlyphIndex(&font.info, 'A'));
        glyphs.push_back(stbtt_FindGlyphIndex(&font.info, 'T'));
        const gles3::FontKerning table(font.info, font.bytes, glyphs);
        size_t kerned = 0, wrong = 0;
        for (size_t a = 0; a < glyphs.size(); ++a)
            for (size_t b = 0; b < glyphs.size(); ++b) {
                const int want = stbtt_GetGlyphKernAdvance(&font.info, glyphs[a], glyphs[b]);
                kerned += want != 0;
                if (table.advance(int(a), int(b)) != want && ++wrong <= 10)
                    ADD_FAILURE() << "glyphs " << glyphs[a] << ", " << glyphs[b] << ": "
                                  << table.advance(int(a), int(b)) << " kept, the font says " << want;
            }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(table.pairCount(), kerned) << "the table holds the kerned pairs alone";
        EXPECT_GT(kerned, 2000u) << "the font kerns many of these pairs";
        EXPECT_EQ(table.advance(-1, 0), 0);
        EXPECT_EQ(table.advance(int(glyphs.size()), 0), 0);
    }
}

TEST(FontAtlasLayout, KernedTextSitsWhereTheFontsOwnAdvancesPutIt) {
    FontFile font;
    const std::unique_ptr<gles3::FontAtlas> atlas = gles3::FontAtlas::bake(kFontFile);
    const float scale = stbtt_ScaleForPixelHeight(&font.info, atlas->lineHeight());
    // Every kerned pair of the baked Latin set, as lines of text of forty pairs each.
    const std::vector<int> cps = bakedLatin();
    std::vector<std::vector<int>> lines(1);
    for (int a : cps)
        for (int b : cps) {
            if (!stbtt_GetCodepointKernAdvance(&font.info, a, b)) continue;
            if (lines.back().size() == 80) lines.emplace_back();
            lines.back().push_back(a);
            lines.back().push_back(b);
        }
    ASSERT_GT(lines.size(), 20u);
    std::vector<gles3::GlyphQuad> alone, quads;
    for (const std::vector<int>& line : lines) {
        std::string text;
        for (int cp : line) text += utf8(cp);
        SCOPED_TRACE(text);
        quads.clear();
        atlas->layout(text, gles3::TextAlign::Left, quads);
        // A pen walked over the font file: kerning, then the glyph at the pen, then its advance.
        float pen = 0;
        size_t q = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            if (i > 0)
                pen += scale * static_cast<float>(stbtt_GetCodepointKernAdvance(&font.info, line[i - 1], line[i]));
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font.info, line[i], &advance, &bearing);
            if (line[i] != ' ') {
                alone.clear();
                atlas->layout(utf8(line[i]), gles3::TextAlign::Left, alone);  // the glyph at pen 0
                ASSERT_EQ(alone.size(), 1u);
                ASSERT_LT(q, quads.size());
                EXPECT_EQ(quads[q].p0.x, pen + alone[0].p0.x) << "glyph " << i;
                EXPECT_EQ(quads[q].p1.x, pen + alone[0].p1.x) << "glyph " << i;
                EXPECT_EQ(quads[q].p0.y, alone[0].p0.y);
                EXPECT_EQ(quads[q].uv0, alone[0].uv0);
                ++q;
            }
            pen += scale * static_cast<float>(advance);
        }
        EXPECT_EQ(q, quads.size());
    }
}

// "T" + lacked + "V" lays out exactly as "T?V": the same places, the same picture.
void expectDrawnAsQuestionMark(const gles3::FontAtlas& atlas, const char* lacked) {
    SCOPED_TRACE(lacked);
    std::vector<gles3::GlyphQuad> got, want;
    atlas.layout(std::string("T") + lacked + "V", gles3::TextAlign::Left, got);
    atlas.layout("T?V", gles3::TextAlign::Left, want);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].p0, want[i].p0) << i;
        EXPECT_EQ(got[i].p1, want[i].p1) << i;
        EXPECT_EQ(got[i].uv0, want[i].uv0) << i;
    }
}

TEST(FontAtlasLayout, ACodePointTheAtlasLacksIsLaidOutAndKernedAsTheQuestionMark) {
    const std::unique_ptr<gles3::FontAtlas> atlas = gles3::FontAtlas::bake(kFontFile);
    // Omega, Zhe, the rouble sign and an arrow: outside the atlas's set.
    for (const char* lacked : {"\xCE\xA9", "\xD0\x96", "\xE2\x82\xBD", "\xE2\x86\x92"})
        expectDrawnAsQuestionMark(*atlas, lacked);
    // In the atlas's set but not in the font (one cut to ASCII): e acute, L with stroke, the
    // euro, a star. The atlas never draws the font's empty box for them.
    const std::unique_ptr<gles3::FontAtlas> ascii = gles3::FontAtlas::bake(STACKHOUSE_ASCII_FONT);
    for (const char* lacked : {"\xC3\xA9", "\xC5\x81", "\xE2\x82\xAC", "\xE2\x98\x85"})
        expectDrawnAsQuestionMark(*ascii, lacked);
}

// A width wraps a line at the last space that keeps it within the width, exactly as if the text
// had a line break there; a word wider than the width keeps a line of its own.
TEST(FontAtlasLayout, AWidthWrapsLinesAtTheLastSpaceThatFits) {
    const std::unique_ptr<gles3::FontAtlas> atlas = gles3::FontAtlas::bake(kFontFile);
    auto w = [&](const char* text) { return atlas->width(text); };
    struct Case {
        std::string text;
        float maxWidth;
        std::string asLines;
    };
    const Case cases[] = {
        {"Guide on: next game", w("Guide on: next") + 1, "Guide on: next\ngame"},
        {"Guide on: next game", w("Guide on: next game"), "Guide on: next game"},  // exactly as wide
        {"Guide on: next game", 0, "Guide on: next game"},                         // no width: no wrap
        {"one two three four", w("one two") + 1, "one two\nthree\nfour"},
        {"Supercalifragilistic ok", w("Super"), "Supercalifragilistic\nok"},
        {"Extra seat  1000", w("Extra seat") + 1, "Extra seat\n1000"},  // the run of spaces goes
        {"  ab cd", w("  ab") + 1, "  ab\ncd"},                         // leading spaces stay
        {"ab cd\nef gh", w("ab cd") + 1, "ab cd\nef gh"},               // line breaks still break
        {"ab cd\nef gh ij", w("ab cd") + 1, "ab cd\nef gh\nij"},
        {"", 10, ""},
    };
    for (const Case& c : cases)
        for (gles3::TextAlign align : {gles3::TextAlign::Left, gles3::TextAlign::Center, gles3::TextAlign::Right}) {
            SCOPED_TRACE(c.text + " in " + std::to_string(c.maxWidth));
            std::vector<gles3::GlyphQuad> got, want;
            atlas->layout(c.text, align, got, c.maxWidth);
            atlas->layout(c.asLines, align, want);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].p0, want[i].p0) << i;
                EXPECT_EQ(got[i].p1, want[i].p1) << i;
            }
            EXPECT_EQ(atlas->width(c.text, c.maxWidth), atlas->width(c.asLines));
        }
}

// Code points of UTF-8 text (the tests' own, well formed).
std::vector<int> codepoints(const std::string& s) {
    std::vector<int> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        int cp = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

void collectStrings(const nlohmann::json& j, std::set<int>& out) {
    if (j.is_string()) {
        for (int cp : codepoints(j.get<std::string>())) out.insert(cp);
    } else if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            for (int cp : codepoints(key)) out.insert(cp);
            collectStrings(value, out);
        }
    } else if (j.is_array()) {
        for (const auto& value : j) collectStrings(value, out);
    }
}

TEST(ShippedFont, EveryGlyphItKeepsIsDejaVuSansOwn) {
    // Outlines, advances, bearings and kerning exactly as in the source: text draws as before.
    FontFile shipped, source(kSourceFont);
    std::vector<int> kept;
    for (int c = 32; c < 0x10000; ++c)
        if (stbtt_FindGlyphIndex(&shipped.info, c)) kept.push_back(c);
    EXPECT_GT(kept.size(), 200u);
    EXPECT_LT(shipped.bytes.size(), source.bytes.size() / 10) << "the shipped font is cut down";
    int a1 = 0, d1 = 0, g1 = 0, a2 = 0, d2 = 0, g2 = 0;
    stbtt_GetFontVMetrics(&shipped.info, &a1, &d1, &g1);
    stbtt_GetFontVMetrics(&source.info, &a2, &d2, &g2);
    EXPECT_EQ(std::vector<int>({a1, d1, g1}), std::vector<int>({a2, d2, g2}));
    const float scale = stbtt_ScaleForPixelHeight(&source.info, 72);
    size_t wrong = 0, kerned = 0;
    for (int c : kept) {
        int adv1 = 0, lsb1 = 0, adv2 = 0, lsb2 = 0;
        stbtt_GetCodepointHMetrics(&shipped.info, c, &adv1, &lsb1);
        stbtt_GetCodepointHMetrics(&source.info, c, &adv2, &lsb2);
        int w1 = 0, h1 = 0, x1 = 0, y1 = 0, w2 = 0, h2 = 0, x2 = 0, y2 = 0;
        unsigned char* b1 = stbtt_GetCodepointBitmap(&shipped.info, scale, scale, c, &w1, &h1, &x1, &y1);
        unsigned char* b2 = stbtt_GetCodepointBitmap(&source.info, scale, scale, c, &w2, &h2, &x2, &y2);
        const bool same = adv1 == adv2 && lsb1 == lsb2 &&
                          std::vector<int>({w1, h1, x1, y1}) == std::vector<int>({w2, h2, x2, y2}) &&
                          std::equal(b1, b1 + w1 * h1, b2);
        stbtt_FreeBitmap(b1, nullptr);
        stbtt_FreeBitmap(b2, nullptr);
        if (!same && ++wrong <= 10) ADD_FAILURE() << "U+" << std::hex << c << " differs from DejaVu Sans";
        for (int d : kept) {
            const int k = stbtt_GetCodepointKernAdvance(&source.info, c, d);
            kerned += k != 0;
            if (stbtt_GetCodepointKernAdvance(&shipped.info, c, d) != k && ++wrong <= 10)
                ADD_FAILURE() << "the pair U+" << std::hex << c << ", U+" << d << " kerns otherwise";
        }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(kerned, 1000u) << "the kerning came along";
}

TEST(ShippedFont, DrawsEveryCharacterOfTheGamesTextsAndOfTheLanguagesToCome) {
    std::set<int> wanted;
    for (const auto& f : std::filesystem::recursive_directory_iterator(STACKHOUSE_DATA_DIR))
        if (f.path().extension() == ".json") collectStrings(nlohmann::json::parse(std::ifstream(f.path())), wanted);
    ASSERT_GT(wanted.size(), 60u) << "the game's texts were read";
    // Spanish, Brazilian Portuguese, French, German, Italian, and the game's own marks.
    for (const char* text : {"\u00BFQu\u00E9 ping\u00FCino? \u00A1S\u00ED! \u00D1and\u00FA, 1\u00BA, 2\u00AA",
                             "A\u00E7\u00E3o, cora\u00E7\u00E3o, p\u00E3o, av\u00F4, \u00E0s, c\u00F4modo, p\u00F5e",
                             "\u0152uvre, c\u0153ur, \u00AB\u202Fd\u00E9j\u00E0\u202F\u00BB, \u00C0 l\u2019\u00EEle, "
                             "na\u00EFve, \u0178, \u2039oui\u203A",
                             "\u201EGr\u00F6\u00DFe\u201C, Stra\u00DFe, \u1E9E, \u00C4pfel, \u201Aja\u2018",
                             "Perch\u00E9 cos\u00EC, citt\u00E0, pi\u00F9, Nicol\u00F2",
                             "\u2605\u2606 \u20AC 1\u20132 \u2014 \u201Cok\u201D \u2022 \u2026"})
        for (int cp : codepoints(text)) wanted.insert(cp);
    for (int cp = 0xA0; cp < 0x180; ++cp) wanted.insert(cp);  // Latin-1 and Latin Extended-A whole
    const std::unique_ptr<gles3::FontAtlas> atlas = gles3::FontAtlas::bake(kFontFile);
    std::vector<gles3::GlyphQuad> mark, quads;
    atlas->layout("?", gles3::TextAlign::Left, mark);
    ASSERT_EQ(mark.size(), 1u);
    for (int cp : wanted) {
        if (cp < 32 || cp == '?') continue;
        quads.clear();
        atlas->layout(utf8(cp), gles3::TextAlign::Left, quads);
        if (!quads.empty()) {
            EXPECT_NE(quads[0].uv0, mark[0].uv0) << "U+" << std::hex << cp << " draws as '?'";
        }
    }
}

}  // namespace
}  // namespace sh::test
