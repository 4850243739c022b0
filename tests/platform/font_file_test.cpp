// The font file is checked before stb_truetype reads it: a file cut short, text,
// a folder or a FIFO in its place, and tables that point outside the file or hold
// what stb_truetype cannot read are refused with one line naming the file. The
// shipped font bakes as before.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/backend/gles3/font_atlas.h"
#include "platform/core/assets.h"
#include "support/data_folder.h"
#include "support/engine_fixture.h"

namespace sh::test {
namespace {

namespace fs = std::filesystem;

uint32_t be32At(const std::string& f, size_t at) {
    return uint32_t(uint8_t(f[at])) << 24 | uint32_t(uint8_t(f[at + 1])) << 16 | uint32_t(uint8_t(f[at + 2])) << 8 |
           uint8_t(f[at + 3]);
}
void put16(std::string& f, size_t at, unsigned v) {
    f[at] = char(v >> 8);
    f[at + 1] = char(v);
}
void put32(std::string& f, size_t at, uint32_t v) {
    put16(f, at, v >> 16);
    put16(f, at + 2, v & 0xffff);
}

// The table directory record of `tag` in a single-font file.
size_t recordOf(const std::string& f, const char* tag) {
    const size_t count = size_t(uint8_t(f[4])) << 8 | uint8_t(f[5]);
    for (size_t i = 0; i < count; ++i)
        if (f.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
    ADD_FAILURE() << "the shipped font has no " << tag << " table";
    return 12;
}
size_t tableOf(const std::string& f, const char* tag) { return be32At(f, recordOf(f, tag) + 8); }

// The refusal baking `bytes` as a font gives ("" when it bakes).
std::string bakeRefusal(const std::string& file) {
    try {
        gles3::FontAtlas::bake(file);
    } catch (const DataError& e) {
        return e.what();
    }
    return "";
}

std::string fontWith(const std::string& bytes) {
    const std::string file = tempPath("broken_font.ttf");
    fs::remove_all(file);
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

TEST(FontFile, WhatTheBakeWouldReadOutsideTheFileIsRefusedByName) {
    // The whole DejaVu Sans, whose tables lie in the order the cases below cut through.
    std::ifstream source(STACKHOUSE_FONT_SOURCE, std::ios::binary);
    const std::string real((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    ASSERT_GT(real.size(), 100000u);
    struct Case {
        const char* what;
        std::string bytes;
        std::string mustSay;
    };
    std::vector<Case> cases = {
        {"cut to 1000 bytes", real.substr(0, 1000), "its \"head\" table lies outside the file"},
        {"cut in half", real.substr(0, real.size() / 2), "table lies outside the file"},
        {"text", "this is not a font\n", "no TrueType header"},
        {"empty", "", "shorter than a font's header"},
        {"a directory longer than the file", real.substr(0, 4) + "\xff\xff" + real.substr(6, 200),
         "the table directory reaches outside"},
    };
    std::string glyf = real, loca = real, metrics = real, height = real, cmap = real;
    put32(glyf, recordOf(glyf, "glyf") + 12, uint32_t(real.size()));  // a length past the file's end
    cases.push_back({"a table longer than the file", glyf, "its \"glyf\" table lies outside the file"});
    put16(loca, tableOf(loca, "head") + 50, 2);
    cases.push_back({"an unknown glyph index format", loca, "an unknown \"loca\" format 2"});
    put16(metrics, tableOf(metrics, "hhea") + 34, 0);
    cases.push_back({"no horizontal metrics", metrics, "\"hhea\" lists no horizontal metrics"});
    put16(height, tableOf(height, "hhea") + 6, unsigned(be32At(height, tableOf(height, "hhea") + 2) & 0xffff));
    cases.push_back({"no height", height, "ascent at or below descent"});
    // Every character map made format 2, which stb_truetype asserts on.
    const size_t map = tableOf(cmap, "cmap");
    for (size_t i = 0, n = size_t(uint8_t(cmap[map + 2])) << 8 | uint8_t(cmap[map + 3]); i < n; ++i)
        put16(cmap, map + be32At(cmap, map + 4 + 8 * i + 4), 2);
    cases.push_back({"a character map stb_truetype does not read", cmap, "a character map of format 2"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = fontWith(c.bytes);
        const std::string msg = bakeRefusal(file);
        EXPECT_EQ(msg.rfind(file + ": not a readable TrueType font (", 0), 0u) << msg;
        EXPECT_NE(msg.find(c.mustSay), std::string::npos) << msg;
        EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
    }
    EXPECT_EQ(bakeRefusal(fontWith(real)), "");
}

TEST(FontFile, WhatIsNoRegularFileIsRefusedBeforeItIsOpened) {
    const std::string file = tempPath("not_a_file.ttf");
    fs::remove_all(file);
    fs::create_directories(file);
    EXPECT_EQ(bakeRefusal(file), file + ": cannot be read (it is a folder)");
    fs::remove_all(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(bakeRefusal(file), file + ": cannot be read (it is a FIFO)");
    fs::remove(file);
    EXPECT_EQ(bakeRefusal(file), file + ": font is missing");
}

}  // namespace
}  // namespace sh::test
