// Data files that are not what they should be, through the real binary on a data
// folder of its own: something other than a regular file in a data file's place
// (a FIFO blocked the start for ever in open()), JSON nested without end (a deep
// --ads file overflowed the stack), and sound clips and pictures whose headers claim
// more than their files hold. Each is refused with one line naming the file, exit 2.
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/data_folder.h"
#include "support/engine_fixture.h"
#include "support/run_binary.h"

namespace sh {
namespace {

namespace fs = std::filesystem;

std::string writeTemp(const std::string& name, const std::string& bytes) {
    const std::string path = test::tempPath(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string fifoAt(const std::string& path) {
    fs::remove(path);
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    return path;
}

// A headless run of `scene` on `data` (empty: the built data) with extra arguments.
test::RunResult run(const std::string& data, const std::string& scene, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {
        "--headless", "--frames", "2", "--scene", scene, "--settings", test::tempPath("data_files.db")};
    if (!data.empty()) args.insert(args.begin(), {"--data", data});
    args.insert(args.end(), extra.begin(), extra.end());
    return test::runGame(args);
}

void expectRefusal(const test::RunResult& r, const std::vector<std::string>& mustSay) {
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("stackhouse: ", 0), 0u) << r.err;
    for (const std::string& part : mustSay)
        EXPECT_NE(r.err.find(part), std::string::npos) << r.err << " lacks " << part;
}

TEST(DataFiles, WhatIsNoRegularFileIsRefusedBeforeItIsOpened) {
    struct Case {
        const char* rel;
        const char* scene;
    };
    // Every kind of file the game reads from its data folder.
    const Case cases[] = {{"build.json", "Sample"},         {"materials.json", "Sample"},
                          {"scenes/Sample.json", "Sample"}, {"templates/Customer1.json", "Game-vx"},
                          {"art/burger_8.png", "Sample"},   {"sound/music_menu.wav", "Menu-vx"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        const std::string data = test::dataFolderWithout("fifo-data", c.rel);
        fifoAt(data + "/" + c.rel);
        expectRefusal(run(data, c.scene), {data + "/" + c.rel + ": cannot be read (it is a FIFO)"});
    }
    const std::string fifo = fifoAt(test::tempPath("outside.fifo"));
    const std::string folder = test::tempPath("outside-folder");
    fs::create_directories(folder);
    expectRefusal(run("", "Sample", {"--ads", fifo}), {fifo + ": cannot be read (it is a FIFO)"});
    expectRefusal(run("", "Sample", {"--input", fifo}), {fifo + ": cannot be read (it is a FIFO)"});
    expectRefusal(run("", "Sample", {"--ads", "/dev/null"}), {"/dev/null: cannot be read (it is a device)"});
    expectRefusal(run("", "Sample", {"--ads", folder}), {folder + ": cannot be read (it is a folder)"});
}

// `depth` lists inside one another.
std::string nested(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

TEST(DataFiles, JsonNestedDeeperThanTheLimitIsRefusedWithAShortLine) {
    for (int depth : {101, 100000}) {
        SCOPED_TRACE(depth);
        // The outer object is the first level: the 100th list, column 113, is the 101st.
        const std::string ads = writeTemp("deep-ads.json", "{\"fillRate\": " + nested(depth) + "}");
        expectRefusal(run("", "Sample", {"--ads", ads}),
                      {ads + ": lists and objects nested deeper than 100 levels (at line 1, column 113)"});
        const std::string build = test::dataFolderWith("deep-build", "build.json",
                                                       R"({"scenes": ["Sample"], "deep": )" + nested(depth) + "}");
        expectRefusal(run(build, "Sample"), {build + "/build.json: lists and objects nested deeper than 100 levels"});
        const std::string materials =
            test::dataFolderWith("deep-materials", "materials.json", "{\"plate\": " + nested(depth) + "}");
        expectRefusal(run(materials, "Sample"), {materials + "/materials.json: lists and objects nested deeper"});
        const std::string tpl = test::dataFolderWith("deep-template", "templates/Customer1.json", nested(depth));
        expectRefusal(run(tpl, "Game-vx"), {tpl + "/templates/Customer1.json: lists and objects nested deeper"});
    }
    // A scene file's objects nest as deep as the scene loader allows, and it judges them; a deep
    // value elsewhere in it is quoted without walking it (its recursive print overflowed the stack).
    const std::string scene = test::dataFolderWith("deep-scene", "scenes/Sample.json",
                                                   "{\"objects\": [], \"include\": [" + nested(100000) + "]}");
    expectRefusal(run(scene, "Sample"), {scene + "/scenes/Sample.json: \"include\" holds a bad part name a list nested "
                                                 "deeper than 100 levels"});
    // At the limit the document is read (and judged on what it holds).
    const std::string ads = writeTemp("deep-ads.json", "{\"fillRate\": " + nested(99) + "}");
    expectRefusal(run("", "Sample", {"--ads", ads}), {"\"fillRate\" must be"});
}

TEST(DataFiles, QuotedValuesAreShortEscapedExcerpts) {
    // A thousand nested lists and a long string of control bytes: each quoted in a few dozen characters.
    const std::string deepList = writeTemp("quoted-ads.json", nested(99));
    auto r = run("", "Sample", {"--ads", deepList});
    expectRefusal(r, {"must be a JSON object, not [[[[", "..."});
    EXPECT_LT(r.err.size(), 300u) << r.err;
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes += "\\u0001\\u001b";
    const std::string controls = writeTemp("quoted-ads.json", "{\"videoOutcome\": \"" + bytes + "\"}");
    r = run("", "Sample", {"--ads", controls});
    expectRefusal(r, {"\"videoOutcome\" must be \"finish\", \"skip\" or \"fail\", not \"\\u0001\\u001b", "..."});
    EXPECT_LT(r.err.size(), 300u) << r.err;
    // A name the loader does not know, and the parser's own quote of a string that never ends.
    const std::string scene = test::dataFolderWith(
        "quoted-scene", "scenes/Sample.json",
        R"({"objects": [{"name": "A", "components": [{"type": ")" + std::string(5000, 'Q') + R"(\u0007"}]}]})");
    r = run(scene, "Sample");
    expectRefusal(r, {"unknown component \"QQQQ", "...\""});
    EXPECT_LT(r.err.size(), 300u + scene.size()) << r.err;
    const std::string unterminated = writeTemp("quoted-ads.json", "{\"a\": \"" + std::string(5000, 'x') + "\x01");
    r = run("", "Sample", {"--ads", unterminated});
    expectRefusal(r, {"not valid JSON", "last read: '\"xxxx", "...'"});
    EXPECT_LT(r.err.size(), 400u) << r.err;
    // Keys no reader knows: an ads setting, a build setting and an ad id.
    const std::string longKey = "bad\\nkey" + std::string(5000, 'K');
    const std::string adsKey = writeTemp("quoted-ads.json", "{\"" + longKey + "\": 1}");
    r = run("", "Sample", {"--ads", adsKey});
    expectRefusal(r, {"\"bad\\x0akeyKKKK", "...\" is not a setting"});
    EXPECT_LT(r.err.size(), 400u) << r.err;
    const std::string buildKey =
        test::dataFolderWith("quoted-build", "build.json", R"({"scenes": ["Sample"], ")" + longKey + R"(": 1})");
    r = run(buildKey, "Sample");
    expectRefusal(r, {"build.json: \"bad\\x0akeyKKKK", "...\" must be a string"});
    EXPECT_LT(r.err.size(), 300u + buildKey.size()) << r.err;
    const std::string adId = test::dataFolderWith("quoted-adid", "build.json",
                                                  R"({"scenes": ["Sample"], "ads": {")" + longKey + R"(": 1}})");
    r = run(adId, "Sample");
    expectRefusal(r, {"build.json: \"ads\", \"bad\\x0akeyKKKK", "...\" must be a string"});
    EXPECT_LT(r.err.size(), 300u + adId.size()) << r.err;
}

std::string le16(unsigned v) { return {char(v & 255), char(v >> 8)}; }
std::string le32(uint32_t v) { return le16(v & 0xffff) + le16(v >> 16); }

// A 16-bit PCM WAV file: `fmt` holds format, channels, rate and bits; `dataClaim` is the size
// the data chunk claims, whatever it holds.
std::string wav(unsigned channels, uint32_t rate, unsigned bits, uint32_t dataClaim, size_t dataHeld,
                unsigned format = 1) {
    const std::string fmt =
        le16(format) + le16(channels) + le32(rate) + le32(rate * channels * 2) + le16(channels * 2) + le16(bits);
    const std::string body = "WAVEfmt " + le32(16) + fmt + "data" + le32(dataClaim) + std::string(dataHeld, '\0');
    return "RIFF" + le32(uint32_t(body.size())) + body;
}

TEST(DataFiles, SoundClipsMustHoldWhatTheirHeadersClaim) {
    struct Case {
        std::string bytes;
        std::string mustSay;
    };
    const Case cases[] = {
        // 4 KB that claim 4 GB: the game held 4.3 GB and took seconds to start.
        {wav(1, 22050, 16, 0xF0000000u, 4000), "its \"data\" chunk claims 4026531840 bytes, but only 4000 follow"},
        {wav(0, 22050, 16, 100, 100), "a clip of 0 channels; the game plays mono and stereo clips"},
        {wav(7, 22050, 16, 100, 100), "a clip of 7 channels"},
        {wav(1, 0, 16, 100, 100), "a sample rate of 0 Hz; the game plays 1000 to 384000 Hz"},
        {wav(1, 4000000000u, 16, 100, 100), "a sample rate of 4000000000 Hz"},
        {wav(1, 22050, 8, 100, 100), "a bit depth of 8; the game plays 16-bit PCM"},
        {wav(1, 22050, 16, 100, 100, 3), "not a PCM WAV file (format 3)"},
        {wav(1, 22050, 16, 100, 100).substr(0, 30), "its \"fmt \" chunk claims 16 bytes, but only 10 follow"},
        {"RIFF" + le32(4) + "WAVE", "has no \"fmt \" chunk"},
        {"just some text", "not a WAV file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mustSay);
        const std::string data = test::dataFolderWith("broken-sound", "sound/music_menu.wav", c.bytes);
        expectRefusal(run(data, "Menu-vx"), {data + "/sound/music_menu.wav: " + c.mustSay});
    }
    // A well-formed clip of the same layout plays.
    const std::string data =
        test::dataFolderWith("broken-sound", "sound/music_menu.wav", wav(2, 44100, 16, 4000, 4000));
    const auto r = run(data, "Menu-vx");
    EXPECT_EQ(r.status, 0) << r.err;
}

uint32_t crcOf(const std::string& bytes) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string chunk(const std::string& type, const std::string& body) {
    return be32(uint32_t(body.size())) + type + body + be32(crcOf(type + body));
}
std::string png(uint32_t w, uint32_t h, int depth, int colourType, const std::string& idat) {
    const std::string ihdr = be32(w) + be32(h) + char(depth) + char(colourType) + std::string(3, '\0');
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", "");
}

TEST(DataFiles, PicturesMustHoldThePixelsTheirHeadersClaim) {
    const std::string real = test::builtDataFile("art/burger_8.png");
    struct Case {
        std::string bytes;
        std::string mustSay;
    };
    const Case cases[] = {
        // 60000 x 60000 pixels (14 GB decoded) from 40 bytes of image data.
        {png(60000, 60000, 8, 6, std::string(40, 'x')),
         "its header claims 60000 x 60000 pixels, more than its 40 bytes"},
        {png(0, 10, 8, 6, "x"), "a PNG header size of 0 x 10 pixels"},
        {png(20000000, 1, 8, 6, "x"), "a PNG header size of 20000000 x 1 pixels"},
        {png(4, 4, 3, 6, "x"), "colour type 6, bit depth 3 is no PNG's"},
        {real.substr(0, 33) + be32(1u << 30) + "IDAT" + std::string(64, 'x'),
         "its \"IDAT\" chunk claims 1073741824 bytes, but only 60 follow"},
        {real.substr(0, real.size() - 12), "it ends before its IEND chunk"},
        {"not a picture at all", "not a PNG file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mustSay);
        const std::string data = test::dataFolderWith("broken-art", "art/burger_8.png", c.bytes);
        expectRefusal(run(data, "Sample"),
                      {data + "/art/burger_8.png: texture \"burger_8\" cannot be decoded (" + c.mustSay});
    }
}

}  // namespace
}  // namespace sh
