#include "platform/backend/gles3/font_kerning.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace sh::gles3 {

namespace {

// Where stb_truetype reads a 'kern' table: its header up to the first subtable's pair count
// (10 bytes in), then the pairs, 6 bytes each, from 18 bytes in.
constexpr size_t kKernCountEnd = 12;
constexpr size_t kKernPairsStart = 18;
constexpr size_t kKernPairBytes = 6;

// The pairs stb_truetype lists from the font's 'kern' table: none when the font has no such
// table, or one in a form stb does not list (it reads the first subtable alone, horizontal,
// format 0), or one that runs past the end of the file (stb reads it unchecked).
std::vector<stbtt_kerningentry> listedPairs(const stbtt_fontinfo& font, size_t fileSize) {
    const size_t table = static_cast<size_t>(font.kern);
    if (table == 0 || table + kKernCountEnd > fileSize) return {};
    const int count = stbtt_GetKerningTableLength(&font);
    if (count <= 0 || table + kKernPairsStart + kKernPairBytes * static_cast<size_t>(count) > fileSize) return {};
    std::vector<stbtt_kerningentry> pairs(static_cast<size_t>(count));
    pairs.resize(static_cast<size_t>(stbtt_GetKerningTable(&font, pairs.data(), count)));
    return pairs;
}

struct BakedPair {
    uint16_t left, right;  // places in the baked set
    int16_t advance;
};

// The listed pairs between baked glyphs, by their places in the baked set, grouped by left place
// and in listing order within a group. A glyph may stand in more than one place of the set
// (every code point the font lacks is its glyph 0).
std::vector<BakedPair> bakedPairs(const std::vector<stbtt_kerningentry>& listed, const std::vector<int>& glyphs,
                                  int glyphCount, std::vector<uint32_t>& rowStart) {
    // Each font glyph's first place in the set, and each place's next place of the same glyph.
    std::vector<int32_t> first(static_cast<size_t>(std::max(glyphCount, 0)), -1), next(glyphs.size(), -1);
    for (size_t i = glyphs.size(); i-- > 0;) {
        if (glyphs[i] < 0 || glyphs[i] >= glyphCount) continue;
        next[i] = std::exchange(first[static_cast<size_t>(glyphs[i])], static_cast<int32_t>(i));
    }
    auto firstPlace = [&](int glyph) { return glyph < glyphCount ? first[static_cast<size_t>(glyph)] : -1; };
    std::vector<BakedPair> found;
    std::vector<uint32_t> rowSize(glyphs.size() + 1, 0);
    for (const stbtt_kerningentry& e : listed) {
        if (e.advance == 0) continue;
        for (int32_t l = firstPlace(e.glyph1); l >= 0; l = next[static_cast<size_t>(l)])
            for (int32_t r = firstPlace(e.glyph2); r >= 0; r = next[static_cast<size_t>(r)]) {
                found.push_back({static_cast<uint16_t>(l), static_cast<uint16_t>(r), static_cast<int16_t>(e.advance)});
                ++rowSize[static_cast<size_t>(l) + 1];
            }
    }
    // Grouped by left place in one pass; rowStart[i] is where group i begins.
    rowStart.assign(glyphs.size() + 1, 0);
    for (size_t i = 1; i < rowStart.size(); ++i) rowStart[i] = rowStart[i - 1] + rowSize[i];
    std::vector<BakedPair> grouped(found.size());
    std::copy(rowStart.begin(), rowStart.end() - 1, rowSize.begin());
    for (const BakedPair& p : found) grouped[rowSize[p.left]++] = p;
    return grouped;
}

}  // namespace

FontKerning::FontKerning(const stbtt_fontinfo& font, const std::vector<unsigned char>& file,
                         const std::vector<int>& glyphs) {
    if (glyphs.size() > 0xFFFF) throw std::length_error("a baked glyph set of more than 65535 glyphs");
    rowStart_.reserve(glyphs.size() + 1);
    const std::vector<stbtt_kerningentry> listed = listedPairs(font, file.size());
    if (!listed.empty()) {
        std::vector<uint32_t> groupStart;
        std::vector<BakedPair> pairs = bakedPairs(listed, glyphs, font.numGlyphs, groupStart);
        rights_.reserve(pairs.size());
        advances_.reserve(pairs.size());
        for (size_t left = 0; left < glyphs.size(); ++left) {
            // A few pairs a row: sorted by the right place in their listing order, so that of a
            // pair listed twice the first listing stands.
            const auto from = pairs.begin() + groupStart[left], to = pairs.begin() + groupStart[left + 1];
            for (auto p = from; p != to; ++p)  // insertion: stable, and no buffer for so few
                for (auto q = p; q != from && (q - 1)->right > q->right; --q) std::iter_swap(q - 1, q);
            const size_t rowFirst = rights_.size();
            for (auto p = from; p != to; ++p) {
                if (rights_.size() > rowFirst && rights_.back() == p->right) continue;
                rights_.push_back(p->right);
                advances_.push_back(p->advance);
            }
            rowStart_.push_back(static_cast<uint32_t>(rights_.size()));
        }
    } else if (font.gpos) {
        // Kerning kept in GPOS alone: stb's per-pair lookup, which reads it.
        std::vector<int16_t> row(glyphs.size());
        for (int left : glyphs) {
            for (size_t b = 0; b < glyphs.size(); ++b)
                row[b] = static_cast<int16_t>(stbtt_GetGlyphKernAdvance(&font, left, glyphs[b]));
            addRow(row);
        }
        rights_.shrink_to_fit();
        advances_.shrink_to_fit();
    } else {
        // No kerning stb can read: every row is empty.
        rowStart_.assign(glyphs.size() + 1, 0);
    }
}

void FontKerning::addRow(const std::vector<int16_t>& row) {
    for (size_t b = 0; b < row.size(); ++b) {
        if (row[b] == 0) continue;
        rights_.push_back(static_cast<uint16_t>(b));
        advances_.push_back(row[b]);
    }
    rowStart_.push_back(static_cast<uint32_t>(rights_.size()));
}

int FontKerning::advance(int left, int right) const {
    if (left < 0 || right < 0 || static_cast<size_t>(left) + 1 >= rowStart_.size()) return 0;
    const auto first = rights_.begin() + rowStart_[static_cast<size_t>(left)];
    const auto last = rights_.begin() + rowStart_[static_cast<size_t>(left) + 1];
    const auto it = std::lower_bound(first, last, static_cast<uint16_t>(right));
    return it != last && *it == right ? advances_[static_cast<size_t>(it - rights_.begin())] : 0;
}

}  // namespace sh::gles3
