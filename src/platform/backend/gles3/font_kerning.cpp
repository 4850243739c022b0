#include "platform/backend/gles3/font_kerning.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace sh::gles3 {

namespace {

// Big-endian reads of the font file; a read past its end gives 0, so a damaged table reads as
// "no kerning" instead of reading beyond the file.
struct FontBytes {
    const std::vector<unsigned char>& data;
    unsigned u16(size_t at) const { return at + 2 <= data.size() ? unsigned(data[at]) << 8 | data[at + 1] : 0u; }
    int s16(size_t at) const { return static_cast<int16_t>(u16(at)); }
};

// A glyph's place in an OpenType coverage table, or -1 when the table does not cover it.
int coverageIndex(const FontBytes& f, size_t table, int glyph) {
    const unsigned format = f.u16(table);
    const int count = static_cast<int>(f.u16(table + 2));
    for (int l = 0, r = count - 1; l <= r;) {
        const int m = (l + r) >> 1;
        if (format == 1) {
            const int g = static_cast<int>(f.u16(table + 4 + 2 * size_t(m)));
            if (glyph < g) r = m - 1;
            else if (glyph > g) l = m + 1;
            else return m;
        } else if (format == 2) {
            const size_t range = table + 4 + 6 * size_t(m);
            const int start = static_cast<int>(f.u16(range)), end = static_cast<int>(f.u16(range + 2));
            if (glyph < start) r = m - 1;
            else if (glyph > end) l = m + 1;
            else return static_cast<int>(f.u16(range + 4)) + glyph - start;
        } else {
            return -1;
        }
    }
    return -1;
}

// A glyph's class in an OpenType class definition: 0 when unlisted, -1 for an unknown format.
int glyphClass(const FontBytes& f, size_t table, int glyph) {
    const unsigned format = f.u16(table);
    if (format == 1) {
        const int start = static_cast<int>(f.u16(table + 2)), count = static_cast<int>(f.u16(table + 4));
        return glyph >= start && glyph < start + count ? static_cast<int>(f.u16(table + 6 + 2 * size_t(glyph - start))) : 0;
    }
    if (format != 2) return -1;
    for (int l = 0, r = static_cast<int>(f.u16(table + 2)) - 1; l <= r;) {
        const int m = (l + r) >> 1;
        const size_t range = table + 4 + 6 * size_t(m);
        if (glyph < static_cast<int>(f.u16(range))) r = m - 1;
        else if (glyph > static_cast<int>(f.u16(range + 2))) l = m + 1;
        else return static_cast<int>(f.u16(range + 4));
    }
    return 0;
}

// The classes of the baked glyphs in each class definition met so far: a class-based subtable
// is read for most left glyphs, and the right glyphs' classes are the same every time.
class RightClasses {
public:
    const std::vector<int>& of(const FontBytes& f, size_t table, const std::vector<int>& glyphs) {
        for (const auto& [at, classes] : known_)
            if (at == table) return classes;
        std::vector<int> classes(glyphs.size());
        for (size_t b = 0; b < glyphs.size(); ++b) classes[b] = glyphClass(f, table, glyphs[b]);
        return known_.emplace_back(table, std::move(classes)).second;
    }

private:
    std::vector<std::pair<size_t, std::vector<int>>> known_;
};

// Fills `row` with what stb_truetype's GPOS kerning gives for `left` before each of `glyphs`,
// walking the tables once for the whole row instead of once a pair. The rule it reads by: the
// first pair-adjustment subtable that covers the left glyph decides the pair, except that a
// pair list that lacks the right glyph passes that pair on to the next subtable; a subtable
// in a form it does not read (anything but an x advance on the first glyph) decides 0.
void gposRow(const FontBytes& f, size_t gpos, int left, const std::vector<int>& glyphs, RightClasses& rightClasses,
             std::vector<int16_t>& row) {
    std::fill(row.begin(), row.end(), int16_t(0));
    if (f.u16(gpos) != 1 || f.u16(gpos + 2) != 0) return;
    std::vector<bool> open(glyphs.size(), true);  // pairs not decided yet
    const size_t lookups = gpos + f.u16(gpos + 8);
    for (unsigned i = 0, n = f.u16(lookups); i < n; ++i) {
        const size_t lookup = lookups + f.u16(lookups + 2 + 2 * size_t(i));
        if (f.u16(lookup) != 2) continue;
        for (unsigned s = 0, subtables = f.u16(lookup + 4); s < subtables; ++s) {
            const size_t table = lookup + f.u16(lookup + 6 + 2 * size_t(s));
            const int coverage = coverageIndex(f, table + f.u16(table + 2), left);
            if (coverage < 0) continue;
            const unsigned format = f.u16(table);
            if ((format != 1 && format != 2) || f.u16(table + 4) != 4 || f.u16(table + 6) != 0) return;
            if (format == 2) {
                const int leftClass = glyphClass(f, table + f.u16(table + 8), left);
                const int leftCount = static_cast<int>(f.u16(table + 12)), rightCount = static_cast<int>(f.u16(table + 14));
                if (leftClass < 0 || leftClass >= leftCount) return;
                const std::vector<int>& classes = rightClasses.of(f, table + f.u16(table + 10), glyphs);
                const size_t values = table + 16 + 2 * size_t(leftClass) * size_t(rightCount);
                for (size_t b = 0; b < glyphs.size(); ++b)
                    if (open[b] && classes[b] >= 0 && classes[b] < rightCount)
                        row[b] = static_cast<int16_t>(f.s16(values + 2 * size_t(classes[b])));
                return;
            }
            if (coverage >= static_cast<int>(f.u16(table + 8))) return;
            const size_t pairs = table + f.u16(table + 10 + 2 * size_t(coverage));
            const int pairCount = static_cast<int>(f.u16(pairs));
            for (size_t b = 0; b < glyphs.size(); ++b) {
                if (!open[b]) continue;
                for (int l = 0, r = pairCount - 1; l <= r;) {
                    const int m = (l + r) >> 1;
                    const size_t pair = pairs + 2 + 4 * size_t(m);
                    const int right = static_cast<int>(f.u16(pair));
                    if (glyphs[b] < right) r = m - 1;
                    else if (glyphs[b] > right) l = m + 1;
                    else {
                        row[b] = static_cast<int16_t>(f.s16(pair + 2));
                        open[b] = false;
                        break;
                    }
                }
            }
        }
    }
}

}  // namespace

FontKerning::FontKerning(const stbtt_fontinfo& font, const std::vector<unsigned char>& file, const std::vector<int>& glyphs) {
    if (glyphs.size() > 0xFFFF) throw std::length_error("a baked glyph set of more than 65535 glyphs");
    const FontBytes bytes{file};
    std::vector<int16_t> row(glyphs.size());
    RightClasses rightClasses;
    rowStart_.reserve(glyphs.size() + 1);
    for (int left : glyphs) {
        if (font.gpos) {
            gposRow(bytes, static_cast<size_t>(font.gpos), left, glyphs, rightClasses, row);
        } else {
            // An old-style 'kern' table (or none): stb's lookup is one binary search a pair.
            for (size_t b = 0; b < glyphs.size(); ++b)
                row[b] = static_cast<int16_t>(stbtt_GetGlyphKernAdvance(&font, left, glyphs[b]));
        }
        addRow(row);
    }
    rights_.shrink_to_fit();
    advances_.shrink_to_fit();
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
