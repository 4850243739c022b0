#pragma once
// The font file checked before stb_truetype reads it. stb_truetype trusts every
// offset and count in the file, so a file cut short, a text file or a damaged
// table would make it read far outside the file. This walks, with every read
// bounded, exactly what the atlas's bake makes it read: the table directory; the
// head, hhea, maxp, hmtx, cmap, loca and glyf tables; the character map of each
// code point baked; the metrics, box and outline of each glyph baked (composite
// glyphs and their parts too); and the old-style kern table. The GPOS table is read
// by FontKerning's own bounded reader.
#include <string>
#include <vector>

namespace sh::gles3 {

// Throws DataError "FILE: not a readable TrueType font (WHY)" when the bake would read
// outside the file or meet what stb_truetype does not handle (outlines it asserts on).
// `pixelHeight` is the bake's size: a glyph whose box is larger than the biggest atlas
// at that size is refused too.
void checkFontFile(const std::string& file, const std::vector<unsigned char>& ttf, const std::vector<int>& codepoints,
                   float pixelHeight, int largestAtlasSide);

}  // namespace sh::gles3
