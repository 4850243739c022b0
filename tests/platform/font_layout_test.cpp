// Text layout after the font file is let go: the kerning kept from the bake is what the font
// itself says for every pair, laid-out text puts each glyph where a pen walked over the
// font's own advances and kerning puts it, and a width wraps lines at spaces.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend/gles3/font_atlas.h"
#include "platform/backend/gles3/font_kerning.h"

namespace sh::test {
namespace {

const char* const kFontFile = STACKHOUSE_DATA_DIR "/fonts/DejaVuSans.ttf";

struct FontFile {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    FontFile() {
        std::ifstream in(kFontFile, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        EXPECT_TRUE(stbtt_InitFont(&info, bytes.data(), 0)) << kFontFile;
    }
    FontFile(const FontFile& from) : bytes(from.bytes) { EXPECT_TRUE(stbtt_InitFont(&info, bytes.data(), 0)); }
    unsigned u16(size_t at) const { return unsigned(bytes[at]) << 8 | bytes[at + 1]; }
    // The font's directory entry of table `tag`, or 0.
    size_t tableEntry(const char* tag) const {
        for (size_t i = 0, n = u16(4); i < n; ++i)
            if (std::equal(tag, tag + 4, bytes.begin() + 12 + 16 * static_cast<std::ptrdiff_t>(i)))
                return 12 + 16 * i;
        return 0;
    }
};

// The shipped font as it is, and as it would be with its kerning in GPOS alone, or with a 'kern'
// table that lists more pairs than the file holds: stb's per-pair lookup reads GPOS in all three.
enum class KernTable { AsShipped, Gone, PastTheFilesEnd };
FontFile fontWith(KernTable kern) {
    FontFile font;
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

// Code points the atlas bakes for certain (ASCII and Latin-1 to Latin Extended-A).
std::vector<int> bakedLatin() {
    std::vector<int> cps;
    for (int c = 32; c < 127; ++c) cps.push_back(c);
    for (int c = 160; c < 384; ++c) cps.push_back(c);
    return cps;
}

TEST(FontKerning, EveryPairIsWhatTheFontSays) {
    for (KernTable kern : {KernTable::AsShipped, KernTable::Gone, KernTable::PastTheFilesEnd}) {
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
                    ADD_FAILURE() << "glyphs " << glyphs[a] << ", " << glyphs[b] << ": " << table.advance(int(a), int(b))
                                  << " kept, the font says " << want;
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
            if (i > 0) pen += scale * static_cast<float>(stbtt_GetCodepointKernAdvance(&font.info, line[i - 1], line[i]));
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

TEST(FontAtlasLayout, ACodePointTheAtlasLacksIsLaidOutAndKernedAsTheQuestionMark) {
    const std::unique_ptr<gles3::FontAtlas> atlas = gles3::FontAtlas::bake(kFontFile);
    for (const char* lacked : {"\xCE\xA9", "\xD0\x96", "\xE2\x82\xBD"}) {  // Omega, Zhe, the rouble sign
        SCOPED_TRACE(lacked);
        std::vector<gles3::GlyphQuad> got, want;
        atlas->layout(std::string("T") + lacked + "V", gles3::TextAlign::Left, got);
        atlas->layout("T?V", gles3::TextAlign::Left, want);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].p0, want[i].p0) << i;
            EXPECT_EQ(got[i].p1, want[i].p1) << i;
            EXPECT_EQ(got[i].uv0, want[i].uv0) << i;
        }
    }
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
        {"  ab cd", w("  ab") + 1, "  ab\ncd"},                           // leading spaces stay
        {"ab cd\nef gh", w("ab cd") + 1, "ab cd\nef gh"},                 // line breaks still break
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

}  // namespace
}  // namespace sh::test
