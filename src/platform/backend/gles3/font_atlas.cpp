#include "platform/backend/gles3/font_atlas.h"

#include <algorithm>
#include <optional>

#include "platform/backend/gles3/font_check.h"
#include "platform/backend/gles3/gl_textures.h"
#include "platform/core/assets.h"
#include "platform/core/data_file.h"

namespace sh::gles3 {

TextAlign parseTextAlign(const std::string& s) {
    if (s == "left") return TextAlign::Left;
    if (s == "right") return TextAlign::Right;
    return TextAlign::Center;
}

namespace {

constexpr int kLargestAtlasSide = 2048;

// The characters the atlas may hold; it bakes those the font has (the shipped font is cut
// down to what the game writes), and anything else draws as the '?'.
std::vector<int> latinSet() {
    std::vector<int> cps;
    for (int c = 32; c < 127; ++c) cps.push_back(c);
    for (int c = 160; c < 384; ++c) cps.push_back(c);
    // The capital sharp s, punctuation (dashes, quotes, guillemets, the narrow no-break space),
    // the euro, the stars of the career results and the replacement mark.
    for (int c : {0x1E9E, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x2039,
                  0x203A, 0x202F, 0x20AC, 0x2605, 0x2606, 0xFFFD})
        cps.push_back(c);
    return cps;
}

// Next code point of UTF-8 text; malformed bytes read as U+FFFD.
int nextCodepoint(const std::string& s, size_t& i) {
    // The caller ensures i < s.size(). At least one byte is consumed whatever it holds, so a loop
    // over malformed text still ends.
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 following bytes. The euro, E2 82
    // AC, gives 2, then 0x82, then 0x20AC.
    int cp = b & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The byte that breaks a sequence stays unread and is decoded next on its own, so a
        // newline after a cut-off character still ends its line.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace

FontAtlas::FontAtlas(const std::string& ttfFile) {
    bakeFrom(ttfFile);
    upload();
}

// Makes no GL call, so it can run on a thread without a context; upload() has to follow on the
// GL's thread before the texture is used.
std::unique_ptr<FontAtlas> FontAtlas::bake(const std::string& ttfFile) {
    std::unique_ptr<FontAtlas> f(new FontAtlas());
    f->bakeFrom(ttfFile);
    return f;
}

void FontAtlas::bakeFrom(const std::string& ttfFile) {
    // The file lives only for the bake: what layout needs of it is copied out below.
    std::optional<std::vector<unsigned char>> read = readDataFileBytes(ttfFile);
    if (!read) throw DataError(ttfFile + ": font is missing");
    const std::vector<unsigned char> ttf = std::move(*read);
    std::vector<int> codepoints = latinSet();
    // stb_truetype trusts the file's offsets: it reads only a file checked to hold what it reads.
    checkFontFile(ttfFile, ttf, codepoints, pixelHeight_, kLargestAtlasSide);
    stbtt_fontinfo info{};
    if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
        throw DataError(ttfFile + ": not a readable TrueType font");
    scale_ = stbtt_ScaleForPixelHeight(&info, pixelHeight_);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = static_cast<float>(asc) * scale_;

    std::erase_if(codepoints, [&](int c) { return stbtt_FindGlyphIndex(&info, c) == 0; });
    if (!stbtt_FindGlyphIndex(&info, '?'))
        throw DataError(ttfFile + ": the font has no '?' to draw missing characters");
    pack(ttfFile, ttf, codepoints);
    for (size_t i = 0; i < codepoints.size(); ++i) index_[codepoints[i]] = static_cast<int>(i);
    missingGlyph_ = index_.at('?');
    std::vector<int> glyphIds(codepoints.size());
    for (size_t i = 0; i < codepoints.size(); ++i) glyphIds[i] = stbtt_FindGlyphIndex(&info, codepoints[i]);
    kerning_ = FontKerning(info, ttf, glyphIds);
    // Labels are drawn at many sizes, most below the baked one.
    mipmaps_.resize(mipmapBytes(1, atlasW_, atlasH_));
    buildMipmaps(1, pixels_.data(), atlasW_, atlasH_, mipmaps_.data());
}

void FontAtlas::pack(const std::string& ttfFile, const std::vector<unsigned char>& ttf, std::vector<int>& codepoints) {
    glyphs_.resize(codepoints.size());
    std::vector<unsigned char>& pixels = pixels_;
    for (auto [w, h] :
         {std::pair{1024, 1024}, std::pair{2048, 1024}, std::pair{kLargestAtlasSide, kLargestAtlasSide}}) {
        pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, pixels.data(), w, h, 0, 4, nullptr)) break;
        stbtt_pack_range range{};
        range.font_size = pixelHeight_;
        range.array_of_unicode_codepoints = codepoints.data();
        range.num_chars = static_cast<int>(codepoints.size());
        range.chardata_for_range = glyphs_.data();
        const bool packed = stbtt_PackFontRanges(&pc, ttf.data(), 0, &range, 1) != 0;
        stbtt_PackEnd(&pc);
        if (packed) {
            atlasW_ = w;
            atlasH_ = h;
            return;
        }
    }
    throw DataError(ttfFile + ": the glyphs do not fit a font atlas");
}

void FontAtlas::upload() {
    if (texture_) return;
    const std::vector<unsigned char>& pixels = pixels_;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasW_, atlasH_, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    uploadMipLevels(1, mipmaps_.data(), atlasW_, atlasH_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Assigning a new vector releases the memory; clear() would keep it as capacity.
    pixels_ = std::vector<unsigned char>();  // the GL keeps its own copy
    mipmaps_ = std::vector<unsigned char>();
}

FontAtlas::~FontAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

int FontAtlas::glyphIndex(int codepoint) const {
    if (auto it = index_.find(codepoint); it != index_.end()) return it->second;
    return missingGlyph_;
}

std::vector<int> FontAtlas::missingCodepoints(const std::string& utf8) const {
    std::vector<int> out;
    for (size_t i = 0; i < utf8.size();) {
        const int cp = nextCodepoint(utf8, i);
        if (cp != '\n' && !index_.count(cp)) out.push_back(cp);  // only what the font has is baked
    }
    return out;
}

float FontAtlas::kern(int leftGlyph, int rightGlyph) const {
    return scale_ * static_cast<float>(kerning_.advance(leftGlyph, rightGlyph));
}

FontAtlas::Line FontAtlas::nextLine(const std::string& utf8, size_t begin, float maxWidth) const {
    float width = 0;
    int prev = -1;
    // The last run of spaces after a word: where the line may break, its width before the run,
    // and where the next line would start (past the run).
    bool canBreak = false, inSpaces = false;
    size_t breakAt = begin, resumeAt = begin;
    float breakWidth = 0;
    for (size_t i = begin; i < utf8.size();) {
        const size_t at = i;
        const int cp = nextCodepoint(utf8, i);
        if (cp == '\n') return {begin, at, i, width};
        if (cp == '\r') continue;
        const bool space = cp == ' ';
        if (space && !inSpaces && at > begin) {
            canBreak = true;
            breakAt = at;
            breakWidth = width;
        }
        if (space) resumeAt = i;
        inSpaces = space;
        const int glyph = glyphIndex(cp);
        const float next = width + (prev >= 0 ? kern(prev, glyph) : 0) + glyphs_[static_cast<size_t>(glyph)].xadvance;
        // Spaces never break a line by themselves: trailing ones are not drawn.
        if (maxWidth > 0 && !space && next > maxWidth && canBreak) return {begin, breakAt, resumeAt, breakWidth};
        width = next;
        prev = glyph;
    }
    return {begin, utf8.size(), utf8.size(), width};
}

float FontAtlas::width(const std::string& utf8, float maxWidth) const {
    float widest = 0;
    for (Line line = nextLine(utf8, 0, maxWidth);; line = nextLine(utf8, line.next, maxWidth)) {
        widest = std::max(widest, line.width);
        if (!line.followed(utf8.size())) return widest;
    }
}

void FontAtlas::layout(const std::string& utf8, TextAlign align, std::vector<GlyphQuad>& out, float maxWidth) const {
    // Line by line over the text itself: labels are laid out every frame, so this makes
    // no list of its own (only `out` grows, once, to the longest label).
    size_t lineCount = 1;
    if (maxWidth > 0) {
        for (Line line = nextLine(utf8, 0, maxWidth); line.followed(utf8.size());
             line = nextLine(utf8, line.next, maxWidth))
            ++lineCount;
    } else {
        for (size_t i = 0; i < utf8.size();)  // unwrapped lines end only at line breaks
            if (nextCodepoint(utf8, i) == '\n') ++lineCount;
    }
    const float top = pixelHeight_ * static_cast<float>(lineCount) * 0.5f;
    size_t lineStart = 0;
    for (size_t l = 0; l < lineCount; ++l) {
        const Line line = nextLine(utf8, lineStart, maxWidth);
        float x = align == TextAlign::Left ? 0 : align == TextAlign::Center ? -line.width * 0.5f : -line.width;
        float y = 0;
        const float baseline = top - pixelHeight_ * static_cast<float>(l) - ascent_;
        int prev = -1;
        for (size_t i = line.begin; i < line.end;) {
            const int cp = nextCodepoint(utf8, i);
            if (cp == '\r') continue;
            const int glyph = glyphIndex(cp);
            if (prev >= 0) x += kern(prev, glyph);
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(glyphs_.data(), atlasW_, atlasH_, glyph, &x, &y, &q, 0);
            if (cp != ' ')
                out.push_back(
                    {Vec2(q.x0, baseline - q.y1), Vec2(q.x1, baseline - q.y0), Vec2(q.s0, q.t1), Vec2(q.s1, q.t0)});
            prev = glyph;
        }
        lineStart = line.next;
    }
}

}  // namespace sh::gles3
