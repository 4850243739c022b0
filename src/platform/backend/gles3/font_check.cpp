/*
 * Walks a font's raw bytes along the same paths stb_truetype will take later, with bounds on the
 * reads, so that a damaged font ends in a DataError instead of a read outside the buffer.
 * checkFontFile() builds a FontCheck for one run: it finds the tables first, then the character
 * map, then follows each wanted code point to its glyph, outline and metrics, and looks at the
 * kerning pairs last. The table ranges, glyph count and scale set by readTables() are what the
 * later steps measure against, so it has to come first. Failures travel as a Bad holding just the
 * reason, and the file's name is added where it is caught.
 */
#include "platform/backend/gles3/font_check.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/core/assets.h"

namespace sh::gles3 {

namespace {

struct Bad {
    std::string why;
};

// Where a table lies in the file; not present when the directory lacks it (or gives it offset 0,
// which stb_truetype takes for missing too).
struct Table {
    // Absence is told by `present`, not by size: a table may be listed with size 0, and then the
    // first read inside it fails in Reader::need().
    size_t at = 0, size = 0;
    bool present = true;
    explicit operator bool() const { return present; }
};

// Big-endian reads, each inside [from, to) of the file or an error saying which part.
class Reader {
public:
    explicit Reader(const std::vector<unsigned char>& d) : d_(d) {}
    size_t size() const { return d_.size(); }
    uint32_t u8(size_t at, const Table& in, const char* what) const { return need(at, 1, in, what), d_[at]; }
    uint32_t u16(size_t at, const Table& in, const char* what) const {
        need(at, 2, in, what);
        return uint32_t(d_[at]) << 8 | d_[at + 1];
    }
    // The cast reads the two bytes as two's complement, so 0xFFFF gives -1; descents, kerning
    // deltas and composite contour counts depend on it.
    int32_t s16(size_t at, const Table& in, const char* what) const { return static_cast<int16_t>(u16(at, in, what)); }
    uint32_t u32(size_t at, const Table& in, const char* what) const {
        need(at, 4, in, what);
        return uint32_t(d_[at]) << 24 | uint32_t(d_[at + 1]) << 16 | uint32_t(d_[at + 2]) << 8 | d_[at + 3];
    }
    // [at, at + n) must lie inside `in`.
    void need(size_t at, size_t n, const Table& in, const char* what) const {
        // Compared by subtraction because at + n could wrap around. The order matters: the first
        // two tests keep the two differences from going below zero. For a table of 10 bytes, 4
        // bytes at offset 8 fail, as 8 > 10 - 4.
        if (at < in.at || n > in.size || at - in.at > in.size - n)
            throw Bad{std::string(what) + " reaches outside its table"};
    }

private:
    // Held by reference, so the file's bytes must outlive the reader.
    const std::vector<unsigned char>& d_;
};

class FontCheck {
public:
    FontCheck(const std::vector<unsigned char>& ttf, float pixelHeight, int atlasSide)
        : r_(ttf), file_{0, ttf.size()}, pixelHeight_(pixelHeight), atlasSide_(atlasSide) {}
    void run(const std::vector<int>& codepoints);

private:
    size_t fontStart() const;
    Table table(size_t start, const char* tag) const;
    void readTables();
    size_t characterMap() const;
    uint32_t glyphOf(size_t map, uint32_t cp) const;
    uint32_t format4(size_t map, uint32_t cp) const;
    void metrics(uint32_t glyph) const;
    int glyph(uint32_t glyph, int above);
    void simpleGlyph(size_t g, size_t end, int contours) const;
    int compositeGlyph(size_t g, size_t end, int above);
    void kern() const;

    Reader r_;
    Table file_, head_, hhea_, maxp_, hmtx_, cmap_, loca_, glyf_, kern_;
    // locFormat_ is 0 for 16-bit "loca" entries and 1 for 32-bit ones; longMetrics_ is how many
    // glyphs have an advance of their own in "hmtx".
    uint32_t numGlyphs_ = 0, longMetrics_ = 0, locFormat_ = 0;
    float scale_ = 1, pixelHeight_;
    int atlasSide_;
    // Checked glyphs by how deep their parts nest (1: no parts); 0 while being checked (a cycle if met).
    std::unordered_map<uint32_t, int> height_;
};

// Returns where the table directory begins: 0 for a single font, or the first font's offset in a
// collection. Table offsets still count from the start of the file in both cases.
size_t FontCheck::fontStart() const {
    if (r_.size() < 12) throw Bad{"the file is shorter than a font's header"};
    const uint32_t tag = r_.u32(0, file_, "the header");
    // What stb_truetype takes for a single font: TrueType 1.0 and Apple's "true".
    if (tag == 0x00010000 || tag == 0x74727565 || tag == 0x31000000) return 0;
    if (tag == 0x4F54544F || tag == 0x74797031) throw Bad{"not TrueType outlines (the atlas reads TrueType glyphs)"};
    if (tag == 0x74746366) {  // "ttcf": the collection's first font
        const uint32_t version = r_.u32(4, file_, "the collection header");
        if ((version != 0x00010000 && version != 0x00020000) || r_.u32(8, file_, "the collection header") < 1)
            throw Bad{"an empty or unknown font collection"};
        const uint32_t start = r_.u32(12, file_, "the collection header");
        const uint32_t inner = r_.u32(start, file_, "the collection's first font");
        if (inner != 0x00010000 && inner != 0x74727565 && inner != 0x31000000)
            throw Bad{"the collection's first font is not TrueType"};
        return start;
    }
    throw Bad{"no TrueType header"};
}

// The first table of that tag in the directory (as stb_truetype finds it), checked to lie in the file.
Table FontCheck::table(size_t start, const char* tag) const {
    const uint32_t count = r_.u16(start + 4, file_, "the table directory");
    // The records are 16 bytes each after a 12-byte header, so a directory of 10 tables needs 160
    // bytes past it. Checking them together rejects a cut directory even when the wanted tag comes
    // early.
    r_.need(start + 12, 16 * size_t(count), file_, "the table directory");
    for (uint32_t i = 0; i < count; ++i) {
        const size_t rec = start + 12 + 16 * size_t(i);
        const uint32_t t = r_.u32(rec, file_, "the table directory");
        const uint32_t want = uint32_t(uint8_t(tag[0])) << 24 | uint32_t(uint8_t(tag[1])) << 16 |
                              uint32_t(uint8_t(tag[2])) << 8 | uint8_t(tag[3]);
        if (t != want) continue;
        const Table out{r_.u32(rec + 8, file_, "the table directory"), r_.u32(rec + 12, file_, "the table directory")};
        if (out.at == 0) break;
        // Once this holds, a read bounded by the table is also inside the file, which is why
        // Reader::need() compares with the table alone.
        if (out.at > r_.size() || out.size > r_.size() - out.at)
            throw Bad{std::string("its \"") + tag + "\" table lies outside the file"};
        return out;
    }
    return Table{0, 0, false};
}

void FontCheck::readTables() {
    const size_t start = fontStart();
    head_ = table(start, "head");
    hhea_ = table(start, "hhea");
    maxp_ = table(start, "maxp");
    hmtx_ = table(start, "hmtx");
    cmap_ = table(start, "cmap");
    loca_ = table(start, "loca");
    glyf_ = table(start, "glyf");
    kern_ = table(start, "kern");
    if (!glyf_) throw Bad{"no \"glyf\" table (the atlas reads TrueType glyphs)"};
    // "kern" is left out of this list because a font may lack it; kern() then has nothing to
    // check.
    for (const auto& [t, name] : {std::pair{head_, "head"},
                                  {hhea_, "hhea"},
                                  {maxp_, "maxp"},
                                  {hmtx_, "hmtx"},
                                  {cmap_, "cmap"},
                                  {loca_, "loca"}})
        if (!t) throw Bad{std::string("no \"") + name + "\" table"};
    locFormat_ = r_.u16(head_.at + 50, head_, "\"head\"");
    if (locFormat_ > 1) throw Bad{"an unknown \"loca\" format " + std::to_string(locFormat_)};
    numGlyphs_ = r_.u16(maxp_.at + 4, maxp_, "\"maxp\"");
    longMetrics_ = r_.u16(hhea_.at + 34, hhea_, "\"hhea\"");
    // metrics() takes the entry at longMetrics_ - 1, which would wrap around with a count of zero.
    if (longMetrics_ == 0) throw Bad{"\"hhea\" lists no horizontal metrics"};
    const int ascent = r_.s16(hhea_.at + 4, hhea_, "\"hhea\""), descent = r_.s16(hhea_.at + 6, hhea_, "\"hhea\"");
    // The difference is the divisor of the scale below, so it must be positive. With ascent 1900,
    // descent -500 and a pixel height of 72, the scale is 72 / 2400 = 0.03 pixels per font unit.
    if (ascent - descent <= 0) throw Bad{"\"hhea\" gives the font no height (ascent at or below descent)"};
    scale_ = pixelHeight_ / static_cast<float>(ascent - descent);
}

// The character map stb_truetype picks: the last Microsoft Unicode or Unicode-platform one listed.
size_t FontCheck::characterMap() const {
    const uint32_t count = r_.u16(cmap_.at + 2, cmap_, "\"cmap\"");
    size_t map = 0;
    // There is no break on a match, so a later map replaces an earlier one. Zero can stand for
    // "none found" because table() treats a table at offset 0 as missing, so a real map lies past
    // it.
    for (uint32_t i = 0; i < count; ++i) {
        const size_t rec = cmap_.at + 4 + 8 * size_t(i);
        const uint32_t platform = r_.u16(rec, cmap_, "\"cmap\""), encoding = r_.u16(rec + 2, cmap_, "\"cmap\"");
        if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0)
            map = cmap_.at + r_.u32(rec + 4, cmap_, "\"cmap\"");
    }
    if (map == 0) throw Bad{"no Unicode character map"};
    const uint32_t format = r_.u16(map, cmap_, "the character map");
    if (format != 0 && format != 4 && format != 6 && format != 12 && format != 13)
        throw Bad{"a character map of format " + std::to_string(format) + ", which the atlas does not read"};
    return map;
}

// stb_truetype's format 4 lookup, its sums in its own integer widths, every read bounded.
uint32_t FontCheck::format4(size_t map, uint32_t cp) const {
    const char* what = "the character map";
    if (cp > 0xffff) return 0;
    // The file stores the segment count and the search values doubled, as byte sizes;
    // entrySelector alone is a plain count of halvings.
    const uint16_t segcount = static_cast<uint16_t>(r_.u16(map + 6, cmap_, what) >> 1);
    uint16_t searchRange = static_cast<uint16_t>(r_.u16(map + 8, cmap_, what) >> 1);
    uint16_t entrySelector = static_cast<uint16_t>(r_.u16(map + 10, cmap_, what));
    const uint16_t rangeShift = static_cast<uint16_t>(r_.u16(map + 12, cmap_, what) >> 1);
    const uint32_t endCount = static_cast<uint32_t>(map + 14);
    uint32_t search = endCount;
    // Finds the first segment whose end is at or above cp. With ends 10, 20, 30, 40, 65535 the
    // halved searchRange is 4, entrySelector 2 and rangeShift 1. For cp 35: 35 >= 20 moves one
    // entry on, the step back undoes it, 35 > 30 moves two on, 35 > 40 does not move, and the
    // final step lands on item 3, whose end is 40.
    if (cp >= r_.u16(search + rangeShift * 2u, cmap_, what)) search += rangeShift * 2u;
    search -= 2;
    while (entrySelector) {
        searchRange >>= 1;
        if (cp > r_.u16(search + searchRange * 2u, cmap_, what)) search += searchRange * 2u;
        --entrySelector;
    }
    search += 2;
    const uint16_t item = static_cast<uint16_t>((search - endCount) >> 1);
    // Four arrays of segcount entries follow each other: ends, starts, deltas and range offsets,
    // with two bytes of padding after the ends. That gives the 2, 4 and 6 times segcount in the
    // offsets below.
    const uint32_t start = r_.u16(map + 14 + segcount * 2u + 2 + 2u * item, cmap_, what);
    const uint32_t last = r_.u16(endCount + 2u * item, cmap_, what);
    if (cp < start || cp > last) return 0;
    const uint32_t offset = r_.u16(map + 14 + segcount * 6u + 2 + 2u * item, cmap_, what);
    // The sum wraps at 16 bits: cp 65 with delta -29 gives glyph 36.
    if (offset == 0) return static_cast<uint16_t>(cp + r_.s16(map + 14 + segcount * 4u + 2 + 2u * item, cmap_, what));
    // The offset counts from the position of its own entry in the range offset array, hence the
    // entry's address in the sum.
    return r_.u16(offset + (cp - start) * 2 + map + 14 + segcount * 6u + 2 + 2u * item, cmap_, what);
}

// Glyph 0 is the answer for a code point the map does not cover. characterMap() has already turned
// away other formats, so the default case sees just 12 and 13.
uint32_t FontCheck::glyphOf(size_t map, uint32_t cp) const {
    const char* what = "the character map";
    switch (r_.u16(map, cmap_, what)) {
        case 0: {
            const int32_t bytes = static_cast<int32_t>(r_.u16(map + 2, cmap_, what));
            // The length includes a 6-byte header, so 262 bytes cover code points 0 to 255. The
            // comparison is signed so that a length below 6 covers nothing instead of wrapping to
            // a huge count.
            return static_cast<int32_t>(cp) < bytes - 6 ? r_.u8(map + 6 + cp, cmap_, what) : 0;
        }
        case 6: {
            const uint32_t first = r_.u16(map + 6, cmap_, what), count = r_.u16(map + 8, cmap_, what);
            return cp >= first && cp < first + count ? r_.u16(map + 10 + (cp - first) * 2, cmap_, what) : 0;
        }
        case 4: return format4(map, cp);
        default: {  // 12 and 13: groups of code points
            const uint32_t groups = r_.u32(map + 12, cmap_, what);
            // A group count of 2^31 or more turns negative here and the loop does not run, so the
            // code point counts as unmapped.
            for (int32_t low = 0, high = static_cast<int32_t>(groups); low < high;) {
                const int32_t mid = low + ((high - low) >> 1);
                const size_t g = map + 16 + size_t(mid) * 12;
                const uint32_t first = r_.u32(g, cmap_, what), last = r_.u32(g + 4, cmap_, what);
                if (cp < first)
                    high = mid;
                else if (cp > last)
                    low = mid + 1;
                else
                    return r_.u32(g + 8, cmap_, what) + (r_.u16(map, cmap_, what) == 12 ? cp - first : 0);
            }
            return 0;
        }
    }
}

// The advance and left side bearing, where stb_truetype reads them.
void FontCheck::metrics(uint32_t glyph) const {
    const char* what = "\"hmtx\"";
    if (glyph < longMetrics_) {
        r_.need(hmtx_.at + 4 * size_t(glyph), 4, hmtx_, what);
    } else {
        // Glyphs past the long entries share the last one's advance and have just a 2-byte
        // bearing. With 3 long entries, glyph 5 takes its advance at offset 8 and its bearing at
        // 12 + 2 * 2 = 16.
        r_.need(hmtx_.at + 4 * size_t(longMetrics_ - 1), 2, hmtx_, what);
        r_.need(hmtx_.at + 4 * size_t(longMetrics_) + 2 * size_t(glyph - longMetrics_), 2, hmtx_, what);
    }
}

// Flags, then x and y coordinates of each point, as stb_truetype walks them, inside [g, end).
void FontCheck::simpleGlyph(size_t g, size_t end, int contours) const {
    // Bounded by the glyph's own bytes, so an outline that runs on into the next glyph is refused
    // too.
    const Table in{g, end - g};
    const char* what = "a glyph's outline";
    uint32_t previous = 0;
    for (int c = 0; c < contours; ++c) {
        const uint32_t e = r_.u16(g + 10 + 2 * size_t(c), in, what);
        // The ends must rise strictly, since the last one gives the number of points and the flags
        // are sized from it.
        if (c > 0 && e <= previous) throw Bad{"a glyph's contours end out of order"};
        previous = e;
    }
    const size_t points = previous + 1;
    size_t at = g + 10 + 2 * size_t(contours);
    // Skips the hinting instructions: a 2-byte length, then that many bytes.
    at += 2 + r_.u16(at, in, what);
    std::vector<uint8_t> flags(points);
    for (size_t i = 0, repeat = 0; i < points; ++i) {
        if (repeat == 0) {
            flags[i] = static_cast<uint8_t>(r_.u8(at++, in, what));
            // Bit 8 says the next byte is a repeat count: flag 0x09 followed by 3 covers four
            // points. A count that runs past the last point is cut off by the loop's own end.
            if (flags[i] & 8) repeat = r_.u8(at++, in, what);
        } else {
            flags[i] = flags[i - 1];
            --repeat;
        }
    }
    size_t coordinates = 0;
    // For x, bit 2 means one byte; without it, bit 16 means the value is unchanged and takes no
    // bytes, otherwise it takes two. Bits 4 and 32 do the same for y. Flag 0x01 therefore takes 4
    // bytes and flag 0x31 none.
    for (uint8_t f : flags) coordinates += ((f & 2) ? 1 : (f & 16) ? 0 : 2) + ((f & 4) ? 1 : (f & 32) ? 0 : 2);
    if (coordinates) r_.need(at, coordinates, in, what);
    // A contour that starts off the curve takes its next point as its start: the last contour
    // must then hold a second point.
    const size_t lastStart = contours > 1 ? r_.u16(g + 10 + 2 * size_t(contours - 2), in, what) + 1u : 0u;
    if (lastStart + 1 >= points && !(flags[points - 1] & 1))
        throw Bad{"a glyph's last contour is one point off the curve"};
}

// Each part: flags, glyph, offset and transform; parts are checked as glyphs of their own.
// How deep the parts nest.
int FontCheck::compositeGlyph(size_t g, size_t end, int above) {
    const Table in{g, end - g};
    const char* what = "a composite glyph";
    int height = 1;
    // Ends on bad data as well: each part moves `at` on by at least 6 bytes, and the reads stop at
    // the glyph's end.
    for (size_t at = g + 10;;) {
        const uint32_t flags = r_.u16(at, in, what), part = r_.u16(at + 2, in, what);
        at += 4;
        if (!(flags & 2)) throw Bad{"a composite glyph placed by matching points, which the atlas does not read"};
        at += (flags & 1) ? 4 : 2;
        // The transform is one scale (2 bytes), two scales (4) or a 2x2 matrix (8). A part with
        // flags 0x2B takes 4 bytes of header, 4 of offsets and 2 of scale, and bit 32 announces
        // another part.
        at += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
        r_.need(g, at - g, in, what);
        height = std::max(height, 1 + glyph(part, above + 1));
        if (!(flags & 32)) return height;
    }
}

// How deep the glyph's parts nest (stb_truetype draws a composite by recursion); `above`
// composites hold it.
int FontCheck::glyph(uint32_t id, int above) {
    constexpr int kMostNesting = 16;
    const auto tooDeep = [] {
        return Bad{"composite glyphs nested more than " + std::to_string(kMostNesting) + " deep"};
    };
    if (id >= numGlyphs_) return 0;  // stb_truetype draws nothing for it
    if (auto it = height_.find(id); it != height_.end()) {
        if (it->second == 0) throw Bad{"a composite glyph contains itself"};
        // The remembered height does not depend on who holds the glyph, but the limit does, so it
        // is tested again for each holder: height 7 under 10 composites makes 17 and is refused.
        if (above + it->second > kMostNesting) throw tooDeep();
        return it->second;
    }
    if (above >= kMostNesting) throw tooDeep();
    // Marked before the parts are visited, so that a glyph reached again through its own parts is
    // found as 0 and reported instead of recursing without end.
    height_[id] = 0;
    int height = 1;
    metrics(id);
    const char* what = "\"loca\"";
    // A glyph runs from its own "loca" entry to the next one, so the entry after the last glyph is
    // needed too. The short format stores halved offsets: entries 50 and 80 mean bytes 100 to 160.
    const size_t off1 = locFormat_ == 0 ? 2 * size_t(r_.u16(loca_.at + 2 * size_t(id), loca_, what))
                                        : r_.u32(loca_.at + 4 * size_t(id), loca_, what);
    const size_t off2 = locFormat_ == 0 ? 2 * size_t(r_.u16(loca_.at + 2 * size_t(id) + 2, loca_, what))
                                        : r_.u32(loca_.at + 4 * size_t(id) + 4, loca_, what);
    // Equal offsets mean a glyph without an outline, such as a space; its metrics are already
    // checked and its height stays 1. Otherwise at least the 10 bytes of contour count and box
    // must be there.
    if (off1 != off2) {
        if (off1 > off2 || off2 > glyf_.size || off2 - off1 < 10) throw Bad{"a glyph lies outside the \"glyf\" table"};
        const size_t g = glyf_.at + off1, end = glyf_.at + off2;
        const Table in{g, end - g};
        const int contours = r_.s16(g, in, "a glyph");
        const int x0 = r_.s16(g + 2, in, "a glyph"), y0 = r_.s16(g + 4, in, "a glyph");
        const int x1 = r_.s16(g + 6, in, "a glyph"), y1 = r_.s16(g + 8, in, "a glyph");
        if (x1 < x0 || y1 < y0 || static_cast<float>(x1 - x0) * scale_ > static_cast<float>(atlasSide_) ||
            static_cast<float>(y1 - y0) * scale_ > static_cast<float>(atlasSide_))
            throw Bad{"a glyph's box is inverted or larger than the atlas"};
        if (contours > 0)
            simpleGlyph(g, end, contours);
        else if (contours < 0)
            height = compositeGlyph(g, end, above);
    }
    // Looked up again by id, as checking the parts may have added entries and rehashed the map.
    height_[id] = height;
    return height;
}

// The first 'kern' subtable's pairs, read by binary search for every baked pair.
void FontCheck::kern() const {
    if (!kern_) return;
    const char* what = "\"kern\"";
    // A table without subtables, or whose first one has other coverage flags, is passed over and
    // is not an error.
    if (r_.u16(kern_.at + 2, kern_, what) < 1 || r_.u16(kern_.at + 8, kern_, what) != 1) return;
    const size_t pairs = r_.u16(kern_.at + 10, kern_, what);
    // The pairs start after 18 bytes of headers and take 6 bytes each: left glyph, right glyph and
    // value.
    if (pairs) r_.need(kern_.at + 18, 6 * pairs, kern_, what);
}

void FontCheck::run(const std::vector<int>& codepoints) {
    readTables();
    const size_t map = characterMap();
    for (int cp : codepoints) {
        const uint32_t id = glyphOf(map, static_cast<uint32_t>(cp));
        // Glyph 0 is let through even when the font counts no glyphs, because it is also the
        // answer for an unmapped character.
        if (id >= numGlyphs_ && id != 0)
            throw Bad{"the character map names glyph " + std::to_string(id) + ", beyond the font's " +
                      std::to_string(numGlyphs_)};
        glyph(id, 0);
        metrics(id);
    }
    kern();
}

}  // namespace

// `pixelHeight` and `largestAtlasSide` should be those of the bake that follows, since the glyph
// boxes are scaled and limited by them. Code points the font lacks may be in the list: they lead
// to glyph 0, which is checked like the others.
void checkFontFile(const std::string& file, const std::vector<unsigned char>& ttf, const std::vector<int>& codepoints,
                   float pixelHeight, int largestAtlasSide) {
    try {
        FontCheck(ttf, pixelHeight, largestAtlasSide).run(codepoints);
    } catch (const Bad& bad) {
        throw DataError(file + ": not a readable TrueType font (" + bad.why + ")");
    }
}

}  // namespace sh::gles3
