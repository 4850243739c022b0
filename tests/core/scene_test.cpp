// Scene files, templates, references, reloads, the build order, bad data and the dump.
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/dump.h"
#include "platform/core/registry.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scene_manager.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// Carries one loaded value, count, and tallies awake calls in created, so a test can tell how many
// copies were really brought to life.
class Counter : public Component {
    SH_COMPONENT(Counter)
public:
    int count = 0;
    // Static, so it adds up over all engines in the process. A test that reads it must set it to 0
    // first.
    static int created;
    void fields(FieldVisitor& f) override { f("count", count); }
    void awake() override { ++created; }
};
int Counter::created = 0;

// Looks another object up by tag when it is created, as the plate and the bin do.
class FindsByTag : public Component {
    SH_COMPONENT(FindsByTag)
public:
    std::string lookFor;
    ObjRef found;
    // Set in start from what awake found. It stays false if start ran before awake or if the
    // lookup came back empty.
    bool foundBeforeStart = false;
    void fields(FieldVisitor& f) override {
        f("lookFor", lookFor);
        f("found", found);
    }
    // For this to work in either file order, the objects of the scene must all exist with their
    // tags before the first awake runs. The first object in the file looks for one that is listed
    // after it.
    void awake() override { found = engine().findWithTag(lookFor); }
    void start() override { foundBeforeStart = static_cast<bool>(found); }
};

// Holds references to its own object, a child and a grandchild beside plain values, so one
// component shows both how references are remapped in a copy and how values are read from a
// template.
class Linker : public Component {
    SH_COMPONENT(Linker)
public:
    ObjRef self, lid, knob;
    std::vector<int> values;
    std::string label;
    Color tint;
    // Not in the field list, so no file can set it. It keeps where the lid stood at the moment of
    // awake, and zero if there was no lid.
    Vec3 lidAtAwake{0};
    void fields(FieldVisitor& f) override {
        f("self", self);
        f("lid", lid);
        f("knob", knob);
        f("values", values);
        f("label", label);
        f("tint", tint);
    }
    void awake() override {
        if (GameObject* l = lid.get()) lidAtAwake = l->position();
    }
};

std::unique_ptr<Engine> fixtureEngine() {
    test::EngineOptions o;
    o.dataDir = test::fixturePath("data");
    return test::makeEngine(o);
}

std::string writeTemp(const std::string& name, const std::string& text) {
    const std::string path = test::tempPath(name);
    std::ofstream(path) << text;
    return path;
}

TEST(Scenes, ObjectsFindEachOtherByTagWhenCreatedInEitherFileOrder) {
    for (const char* scene : {"lookups_plate_first", "lookups_bin_first"}) {
        auto e = fixtureEngine();
        e->scenes().loadNow(scene);
        auto* plate = test::byName(*e, "Plate")->get<FindsByTag>();
        auto* bin = test::byName(*e, "Bin")->get<FindsByTag>();
        // The two components must point at each other's objects, whichever of them the file lists
        // first.
        EXPECT_EQ(plate->found.get(), &bin->gameObject()) << scene;
        EXPECT_EQ(bin->found.get(), &plate->gameObject()) << scene;
        EXPECT_TRUE(plate->foundBeforeStart && bin->foundBeforeStart) << "start runs at load, before frame 1";
        // No frame has run yet, so both awake and start were called inside loadNow.
        EXPECT_EQ(e->frameCount(), 0);
    }
}

TEST(Scenes, TemplateCopyRemapsInternalReferencesAndRunsCreationInsideTheCall) {
    auto e = fixtureEngine();
    e->scenes().loadNow("second");
    TemplateRef crate{e->assets().getTemplate("Crate")};
    // Two copies at mirrored places, so that a reference which still points into the template or
    // into the other copy shows up in the checks below.
    GameObject* a = e->instantiate(crate, {5, 0, 0}, {0, 0, 0});
    GameObject* b = e->instantiate(crate, {-5, 0, 0}, {0, 0, 0});
    auto* la = a->get<Linker>();
    auto* lb = b->get<Linker>();
    EXPECT_EQ(la->self.get(), a);
    EXPECT_EQ(la->lid.get(), a->findChild("Lid"));
    EXPECT_EQ(la->knob.get(), a->findChild("Lid")->findChild("Knob"));
    EXPECT_EQ(lb->lid.get(), b->findChild("Lid"));
    // Guards against both copies sharing one lid, which checks on a single copy could miss.
    EXPECT_NE(la->lid.get(), lb->lid.get());
    EXPECT_EQ(la->values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(la->label, "crate");
    EXPECT_EQ(la->tint, (Color{1, 0.5f, 0.25f, 1}));
    // awake ran inside instantiate, after the copy was placed
    EXPECT_FLOAT_EQ(la->lidAtAwake.x, 5);
    // The lid stands one unit above the root of its copy. The root was placed at (5, 0, 0), so
    // awake must see x 5 and y 1; an awake that ran before the placement would see x 0.
    EXPECT_FLOAT_EQ(la->lidAtAwake.y, 1);
    EXPECT_EQ(a->tag(), "crate");
}

TEST(Scenes, TemplateComponentIsReadThroughItsFieldListWithoutACopy) {
    auto e = fixtureEngine();
    e->scenes().loadNow("second");
    Template& crate = *e->assets().getTemplate("Crate");
    const size_t objects = e->world().objectCount();
    // This Linker belongs to no game object and never gets an awake. It only serves as a target
    // whose fields are filled in from the template's data.
    Linker read;
    ASSERT_TRUE(SceneLoader::readTemplateComponent(*e, crate, read));
    EXPECT_EQ(e->world().objectCount(), objects);  // nothing was built
    // A real copy is built only now, after the object count was checked, to give the values that
    // the direct read has to match.
    GameObject* copy = e->instantiate(TemplateRef{&crate}, {0, 0, 0}, {0, 0, 0});
    const auto* made = copy->get<Linker>();
    EXPECT_EQ(read.values, made->values);
    EXPECT_EQ(read.label, made->label);
    EXPECT_EQ(read.tint, made->tint);
    EXPECT_FALSE(read.self || read.lid || read.knob);  // references have nothing to point at
    EXPECT_TRUE(SceneLoader::templateHasComponent(crate, "Linker"));
    EXPECT_FALSE(SceneLoader::templateHasComponent(crate, "Counter"));
    Counter none;
    // A template without the wanted component gives false rather than an error, so callers have to
    // look at the result.
    EXPECT_FALSE(SceneLoader::readTemplateComponent(*e, crate, none));
}

TEST(Scenes, ReloadResetsSceneObjectsKeptAliveObjectSurvives) {
    auto e = fixtureEngine();
    // The scene creates two Counters per load. It is loaded twice in this test, by loadNow and by
    // reload, which gives the 4 expected at the end.
    Counter::created = 0;
    e->scenes().loadNow("first");
    // References are held instead of raw pointers because the reload destroys one of the two
    // objects. A reference to a destroyed object tests as false, while a pointer would dangle.
    ObjRef keeper = test::byName(*e, "Keeper")->ref();
    ObjRef local = test::byName(*e, "Local")->ref();
    // Any value other than the 5 from the file would do. Reading 5 again later shows that the
    // object was built anew and not carried over.
    local->get<Counter>()->count = 99;
    e->scenes().reload();
    e->runFrame();
    EXPECT_FALSE(local);
    EXPECT_TRUE(keeper);
    GameObject* fresh = test::byName(*e, "Local");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->get<Counter>()->count, 5);
    EXPECT_EQ(e->scenes().activeName(), "first");
    // The keeper of the reloaded file is a second one: both now live (the game's
    // single-instance managers remove their own duplicates).
    EXPECT_EQ(Counter::created, 4);
}

TEST(Scenes, NextInBuildOrderByIndexAndLastRequestWins) {
    auto e = fixtureEngine();
    e->scenes().loadNow("first");
    e->scenes().loadNext();
    e->runFrame();
    EXPECT_EQ(e->scenes().activeName(), "second");
    EXPECT_EQ(e->scenes().activeIndex(), 1);
    // Three requests before a single frame: scene 0, then "second", then "first". Only the last
    // may take effect, so the frame must end in "first".
    e->scenes().loadIndex(0);
    e->scenes().load("second");
    e->scenes().load("first");
    e->runFrame();
    EXPECT_EQ(e->scenes().activeName(), "first");
    EXPECT_EQ(e->findWithTag("local")->name(), "Local");
}

TEST(Scenes, SceneNamesOutsideTheBuildAreRefusedAndNeverBecomePaths) {
    auto e = fixtureEngine();
    e->scenes().loadNow("first");
    // "first/../second" would lead to an existing scene if it were used as a path. It must be
    // refused all the same, because a name has to match an entry of the build list exactly.
    for (const char* bad : {"../../etc/passwd", "missing", "first/../second", ""}) {
        // The two ways of loading fail differently: load leaves the active scene running and
        // writes to the log, while loadNow throws to its caller.
        e->scenes().load(bad);
        e->runFrame();
        EXPECT_EQ(e->scenes().activeName(), "first") << bad;
        EXPECT_THROW(e->scenes().loadNow(bad), DataError) << bad;
    }
    EXPECT_NE(e->log().captured().find("is not in the build"), std::string::npos);
}

TEST(Scenes, BadSceneFilesNameFileObjectComponentAndField) {
    struct Case {
        const char* json;
        std::vector<std::string> mustSay;
    };
    // Nested objects are named by path, "Plate/Slot". For a fault inside a template the message
    // has to name the template's file, Broken.json, and not the scene that uses it.
    const Case cases[] = {
        {R"({"objects": [{"name": "Plate", "components": [{"type": "NoSuchThing"}]}]})",
         {"bad.json", "object \"Plate\"", "unknown component \"NoSuchThing\""}},
        {R"({"objects": [{"name": "Plate", "components": [{"type": "Counter", "fields": {"cuont": 1}}]}]})",
         {"bad.json", "object \"Plate\"", "component Counter", "unknown field \"cuont\""}},
        {R"({"objects": [{"name": "Plate", "children": [{"name": "Slot", "components": [{"type": "Counter", "fields": {"count": "six"}}]}]}]})",
         {"bad.json", "object \"Plate/Slot\"", "component Counter", "field \"count\"", "expected an integer"}},
        {R"({"objects": [{"name": "Bin", "components": [{"type": "FindsByTag", "fields": {"found": "Nowhere/Plate"}}]}]})",
         {"bad.json", "object \"Bin\"", "component FindsByTag", "field \"found\"",
          "dangling reference \"Nowhere/Plate\""}},
        {R"({"objects": [{"name": "Crate", "template": "Broken"}]})", {"Broken.json", "field \"lid\"", "NoSuchChild"}},
        {R"({"objects": [{"name": "Box", "components": [{"type": "Renderer", "fields": {"material": "no_such_art"}}]}]})",
         {"object \"Box\"", "component Renderer", "field \"material\"", "no_such_art"}},
        {R"({"objects": [ {"name": )", {"bad.json", "not valid JSON"}},
    };
    for (const Case& c : cases) {
        auto e = fixtureEngine();
        const std::string file = writeTemp("bad.json", c.json);
        try {
            e->scenes().loadFile(file, "bad");
            // Reached only when loadFile did not throw. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const DataError& err) {
            for (const std::string& part : c.mustSay)
                EXPECT_NE(std::string(err.what()).find(part), std::string::npos) << err.what() << " lacks " << part;
        }
    }
}

TEST(Scenes, DumpOfASmallSceneHasTheContractFormat) {
    auto e = fixtureEngine();
    e->scenes().loadNow("first");
    e->runFrame();
    // The parser throws on malformed text, so this line alone already checks that the dump is
    // valid JSON.
    const auto doc = nlohmann::json::parse(dumpFrame(*e));
    EXPECT_EQ(doc["frame"], 1);
    EXPECT_EQ(doc["scene"], "first");
    ASSERT_TRUE(doc["shared"].is_object());
    // Must hold before the entry at index 1 is read below; ASSERT leaves the test here if the list
    // is shorter.
    ASSERT_EQ(doc["objects"].size(), 2u);
    const auto& local = doc["objects"][1];
    EXPECT_EQ(local["name"], "Local");
    EXPECT_EQ(local["path"], "Local");
    EXPECT_EQ(local["tag"], "local");
    EXPECT_EQ(local["active"], true);
    EXPECT_TRUE(local["parent"].is_null());
    // Parsed numbers compare by value, so 1 and 1.0 would both pass here. The search in the raw
    // text at the end is what checks how they are printed.
    EXPECT_EQ(local["position"], nlohmann::json::parse("[1, 2, 3]"));
    EXPECT_EQ(local["localScale"], nlohmann::json::parse("[1, 1, 1]"));
    EXPECT_EQ(local["components"][0]["type"], "Counter");
    EXPECT_EQ(local["components"][0]["enabled"], true);
    EXPECT_EQ(local["components"][0]["fields"]["count"], 5);
    // Floats print in their shortest form.
    EXPECT_NE(dumpFrame(*e).find("\"position\": [1, 2, 3]"), std::string::npos);
}

}  // namespace
// The fixture files and the JSON texts above name these types by string. A type the registry does
// not know is refused, as "NoSuchThing" is.
SH_REGISTER_COMPONENT(Counter);
SH_REGISTER_COMPONENT(FindsByTag);
SH_REGISTER_COMPONENT(Linker);
}  // namespace sh
