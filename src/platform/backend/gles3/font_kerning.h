#pragma once
// The kerning between the glyphs a font atlas bakes, read out of the font once at bake time so
// that laying text out needs no font file. Glyphs are named by their place in the baked set;
// advances are in font units. A font with a 'kern' table that stb_truetype lists (the shipped
// one) is read from that list, well under a millisecond; any other font through stb_truetype's
// per-pair lookup (which reads GPOS), some ten milliseconds for the baked set. A font that keeps
// its kerning in both tables is taken at its 'kern' table.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <stb/stb_truetype.h>

namespace sh::gles3 {

class FontKerning {
public:
    FontKerning() = default;
    // `font` reads `file` (the whole font file); `glyphs` holds the font's glyph ids of the baked
    // set, in baked order.
    FontKerning(const stbtt_fontinfo& font, const std::vector<unsigned char>& file, const std::vector<int>& glyphs);

    // The advance to add between baked glyphs `left` and `right`, font units (0 for most pairs).
    int advance(int left, int right) const;
    // Kerned pairs held (the table's size is about four bytes a pair).
    size_t pairCount() const { return rights_.size(); }

private:
    void addRow(const std::vector<int16_t>& row);
    // Compressed rows: the pairs that start with baked glyph i are rights_/advances_ from
    // rowStart_[i] to rowStart_[i + 1], sorted by the right glyph.
    std::vector<uint32_t> rowStart_{0};
    std::vector<uint16_t> rights_;
    std::vector<int16_t> advances_;
};

}  // namespace sh::gles3
