// Broken scene, template, material and build data is refused with one line that
// names the file, the object, the component and the field: a value of the wrong
// type, a number no 32-bit float holds, nesting deeper than the loader's limit.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/scene_loader.h"
#include "platform/core/scene_manager.h"
#include "support/engine_fixture.h"
#include "support/run_binary.h"

namespace sh {
namespace {

// The parent folder is made first, so names with a subfolder such as "tpl/Loop.json" work. The
// stream is a temporary that is destroyed at the end of its statement, which flushes and closes
// the file before the path is handed back to be read.
std::string writeTemp(const std::string& name, const std::string& text) {
    const std::string path = test::tempPath(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
    return path;
}

// Loads the scene text; returns the refusal ("" when it loaded).
std::string refusal(Engine& e, const std::string& text, const std::string& file = "types.json") {
    // Only a DataError counts as a refusal. An exception of another type passes through and fails
    // the calling test, so a raw JSON library error cannot be mistaken for a proper message.
    try {
        e.scenes().loadFile(writeTemp(file, text), "types");
    } catch (const DataError& err) {
        return err.what();
    }
    return "";
}

// `depth` objects inside one another, the innermost named "Deepest".
std::string chain(int depth) {
    // For depth 1 the result is {"objects": [{"name": "Deepest"}]}. For depth 2, N1 is wrapped
    // around it: {"objects": [{"name": "N1", "children": [{"name": "Deepest"}]}]}. The two loops
    // run depth - 1 times each, so every opened wrapper is closed again, and the last "]}" closes
    // the outer list.
    std::string s = R"({"objects": [)";
    for (int i = 1; i < depth; ++i) s += R"({"name": "N)" + std::to_string(i) + R"(", "children": [)";
    s += R"({"name": "Deepest"})";
    for (int i = 1; i < depth; ++i) s += "]}";
    return s + "]}";
}

TEST(SceneData, WrongTypesAndNumbersNoFloatHoldsAreRefusedByName) {
    struct Case {
        const char* json;
        std::vector<std::string> mustSay;
    };
    // The large numbers are valid JSON but too big for their fields: 1e300 and -1e39 lie beyond
    // the largest 32-bit float, about 3.4e38, and 18446744073709551615 is 2^64 - 1, far above a
    // 32-bit integer. Object numbers in the messages count from 1, as in "object 1 of the list"
    // for an object whose own name is unusable.
    const Case cases[] = {
        {R"({"objects": [{"name": 5}]})",
         {"types.json", "object 1 of the list", "\"name\" must be a string, found an integer"}},
        {R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": ["x"]}]}]})",
         {"child 1 of \"B\"", "\"name\" must be a string, found a list"}},
        {R"({"objects": [{"name": "A", "tag": 3}]})", {"object \"A\"", "\"tag\" must be a string"}},
        {R"({"objects": [{"name": "A", "position": "here"}]})",
         {"object \"A\"", "\"position\" needs a list of 3 numbers"}},
        {R"({"objects": [{"name": "A", "scale": [1, "2", 3]}]})", {"object \"A\"", "\"scale\" needs 3 numbers"}},
        {R"({"objects": [{"name": "A", "rotation": [0, 1e300, 0]}]})", {"object \"A\"", "\"rotation\" holds 1e+300"}},
        {R"({"objects": [{"name": "A", "keepAlive": "yes"}]})",
         {"object \"A\"", "\"keepAlive\" must be true or false"}},
        {R"({"objects": [{"name": "A", "template": 7}]})", {"object \"A\"", "\"template\" must be a template name"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "TextMesh", "fields": {"characterSize": 1e300}}]}]})",
         {"types.json", "object \"A\"", "component TextMesh", "field \"characterSize\"", "1e+300"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "TextMesh", "fields": {"color": [1, 1, -1e39]}}]}]})",
         {"object \"A\"", "component TextMesh", "field \"color\"", "32-bit float"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "TextMesh", "fields": {"sortingOrder": 18446744073709551615}}]}]})",
         {"object \"A\"", "component TextMesh", "field \"sortingOrder\"", "32-bit integer"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "TextMesh", "fields": {"text": {"a": 1}}}]}]})",
         {"object \"A\"", "component TextMesh", "field \"text\"", "expected a string, found an object"}},
    };
    for (const Case& c : cases) {
        // A new engine for each case keeps objects and log lines of an earlier load out of the
        // next one.
        auto e = test::makeEngine();
        const std::string msg = refusal(*e, c.json);
        EXPECT_FALSE(msg.empty()) << "accepted: " << c.json;
        // A refusal must fit on one line, so even a trailing newline fails here.
        EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
        for (const std::string& part : c.mustSay)
            EXPECT_NE(msg.find(part), std::string::npos) << msg << " lacks " << part;
    }
    auto e = test::makeEngine();
    // The accepted side of the range: 3.4e38 is just below the float maximum of about 3.403e38,
    // and -1e-45 rounds to the smallest denormal float. A very small number must not be refused as
    // one that does not fit.
    EXPECT_EQ(refusal(*e, R"({"objects": [{"name": "A", "position": [3.4e38, -1e-45, 0]}]})"), "") << "in range";
}

// 5,000 levels overflowed the stack of the sanitizer build and 20,000 stalled the
// release build; now the loader stops at its limit, before it recurses any deeper.
TEST(SceneData, NestingDeeperThanTheLimitIsRefused) {
    auto e = test::makeEngine();
    // The limit itself is still allowed. Together with kMaxDepth + 1 in the loop below, this pins
    // the boundary to a single level.
    EXPECT_EQ(refusal(*e, chain(SceneLoader::kMaxDepth)), "");
    for (int depth : {SceneLoader::kMaxDepth + 1, 5000, 20000}) {
        SCOPED_TRACE(depth);
        const std::string msg = refusal(*e, chain(depth));
        // The path in the message starts at the outermost object, N1, and shortens the middle to
        // "...", so the line stays readable for 20,000 levels too.
        EXPECT_NE(msg.find("types.json: object \"N1/.../"), std::string::npos) << msg;
        // The reported level is kMaxDepth + 1 for all three depths, also for 20,000, which shows
        // that the loader gave up at the first level too many and did not measure the whole chain.
        EXPECT_NE(msg.find("nested " + std::to_string(SceneLoader::kMaxDepth + 1) + " levels deep"), std::string::npos)
            << msg;
        EXPECT_NE(msg.find("at most " + std::to_string(SceneLoader::kMaxDepth) + " levels deep"), std::string::npos)
            << msg;
    }
    // Template copies count where they are placed: a template that holds a copy of itself never ends.
    const std::string dir =
        std::filesystem::path(writeTemp("tpl/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})"))
            .parent_path();
    // The folder has to be registered before the scene is loaded, since the scene refers to the
    // template only by its name, "Loop".
    e->assets().addTemplateDir(dir);
    const std::string msg = refusal(*e, R"({"objects": [{"name": "Start", "template": "Loop"}]})");
    EXPECT_NE(msg.find("levels deep"), std::string::npos) << msg;
}

// A data folder of its own: build file, one scene, materials.
struct DataDir {
    // The folder name is fixed, so two DataDir objects must not be in use at the same time: the
    // second would replace the files of the first.
    std::string dir = test::tempPath("broken-data");
    DataDir(const std::string& build, const std::string& scene, const std::string& materials = "{}") {
        // Clearing the folder also removes the store.db that an earlier run may have left, because
        // the test below keeps its settings file in here.
        std::filesystem::remove_all(dir);
        writeTemp("broken-data/build.json", build);
        writeTemp("broken-data/scenes/Broken.json", scene);
        writeTemp("broken-data/materials.json", materials);
    }
};

TEST(SceneData, TheGameStopsWithOneLineAndExitTwoNeverAnAbort) {
    // The build lists "Broken", which matches scenes/Broken.json written by DataDir. These two
    // valid texts let a case break just one file.
    const std::string okBuild = R"({"scenes": ["Broken"]})", okScene = R"({"objects": [{"name": "A"}]})";
    struct Case {
        std::string build, scene, materials;
        std::vector<std::string> mustSay;
    };
    const std::vector<Case> cases = {
        {okBuild, R"({"objects": [{"name": 12}]})", "{}", {"Broken.json", "\"name\" must be a string"}},
        {okBuild, chain(20000), "{}", {"Broken.json", "levels deep"}},
        {R"({"scenes": ["Broken"], "appStoreId": 5})",
         okScene,
         "{}",
         {"build.json", "\"appStoreId\" must be a string"}},
        {R"({"scenes": ["Broken"], "ads": {"testMode": "yes"}})",
         okScene,
         "{}",
         {"build.json", "\"testMode\" must be true or false"}},
        {R"({"scenes": ["Broken"], "localAds": {"fillRate": "all"}})", okScene, "{}", {"fillRate"}},
        {okBuild,
         R"({"objects": [{"name": "A", "components": [{"type": "Renderer", "fields": {"material": "hot"}}]}]})",
         R"({"hot": {"color": [1e300, 0, 0]}})",
         {"materials.json", "material \"hot\"", "\"color\" holds 1e+300"}},
    };
    for (const Case& c : cases) {
        DataDir data(c.build, c.scene, c.materials);
        // The settings file lies inside the data folder, so a run neither reads nor changes a
        // store kept elsewhere. The limit of 2 frames is there so that a case accepted by mistake
        // ends with a wrong status instead of running on.
        const auto r =
            test::runGame({"--data", data.dir, "--headless", "--frames", "2", "--settings", data.dir + "/store.db"});
        // A crash or an abort would end with another status, so this separates a refusal from
        // both.
        EXPECT_EQ(r.status, 2) << r.err;
        // One newline in the whole error output means one finished line: no second message and no
        // stack trace after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        for (const std::string& part : c.mustSay)
            EXPECT_NE(r.err.find(part), std::string::npos) << r.err << " lacks " << part;
    }
}

}  // namespace
}  // namespace sh
