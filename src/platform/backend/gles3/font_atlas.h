#pragma once
// DejaVu Sans baked once at start into a one-channel atlas (of the Latin set:
// ASCII, Latin-1, Latin Extended-A, dashes, quotes, the euro sign, the
// characters the font file has), and text laid out as glyph quads. Layout units are atlas pixels with y up: a line is
// `lineHeight()` tall, the block of lines is centred on y = 0 and each line
// starts at, is centred on, or ends at x = 0 for left, center and right.
// Lines end at '\n' and, given a width, wrap at the last space that keeps them
// within it; a word wider than the width keeps a line of its own.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <GLES3/gl3.h>
#include <stb/stb_truetype.h>

#include "platform/backend/gles3/font_kerning.h"
#include "platform/core/types.h"

namespace sh::gles3 {

enum class TextAlign { Left, Center, Right };
TextAlign parseTextAlign(const std::string& s);

struct GlyphQuad {
    Vec2 p0, p1;    // lower-left and upper-right corners, layout units
    Vec2 uv0, uv1;  // matching atlas coordinates
};

class FontAtlas {
public:
    // Throws DataError naming the file when the font is missing or unreadable.
    explicit FontAtlas(const std::string& ttfFile);
    // The same without the GL texture, which upload() makes: this part needs no GL context and
    // runs on any thread.
    static std::unique_ptr<FontAtlas> bake(const std::string& ttfFile);
    void upload();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    float lineHeight() const { return pixelHeight_; }
    GLuint texture() const { return texture_; }
    // A code point the atlas lacks (or the font) is laid out, and kerned, as the '?' drawn in
    // its place. `maxWidth` (layout units) wraps the lines; 0 leaves them whole.
    void layout(const std::string& utf8, TextAlign align, std::vector<GlyphQuad>& out, float maxWidth = 0) const;
    // The pen's advance over the widest line of the text as layout() lays it out.
    float width(const std::string& utf8, float maxWidth = 0) const;
    // The code points of the text (line breaks aside) that would show as the '?': outside
    // the baked set, or without a glyph in the font file.
    std::vector<int> missingCodepoints(const std::string& utf8) const;

private:
    // One line of text: the bytes [begin, end) are drawn, the next line starts at `next`, and the
    // pen advances `width` over it.
    struct Line {
        size_t begin, end, next;
        float width;
        // Another line follows when this one ended at a line break or a wrap (both skip bytes)
        // or before the end of the text.
        bool followed(size_t textSize) const { return end != next || next < textSize; }
    };
    Line nextLine(const std::string& utf8, size_t begin, float maxWidth) const;
    float kern(int leftGlyph, int rightGlyph) const;
    FontAtlas() = default;
    void bakeFrom(const std::string& ttfFile);
    void pack(const std::string& ttfFile, const std::vector<unsigned char>& ttf, std::vector<int>& codepoints);
    int glyphIndex(int codepoint) const;
    // The font file itself is let go once baked: layout reads the packed glyphs and this.
    FontKerning kerning_;
    std::vector<stbtt_packedchar> glyphs_;
    std::unordered_map<int, int> index_;  // code point -> baked glyph
    int missingGlyph_ = 0;                // the '?'
    int atlasW_ = 0, atlasH_ = 0;
    float pixelHeight_ = 72, scale_ = 1, ascent_ = 0;
    GLuint texture_ = 0;
    std::vector<unsigned char> pixels_;   // the baked atlas, until upload()
    std::vector<unsigned char> mipmaps_;  // its levels below level 0, until upload()
};

}  // namespace sh::gles3
