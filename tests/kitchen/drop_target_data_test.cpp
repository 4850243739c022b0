// Every drop target greys while an item is within reach, so a scene whose
// target has nothing to tint is refused when it loads, naming the object.
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "kitchen/kitchen_support.h"

namespace sh::test {
namespace {

using nlohmann::json;

json readJson(const std::string& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// Hands back a reference into the scene, so edits through it change what is later written out.
// Only top-level objects are searched, and a missing name throws rather than letting a case run on
// an unchanged scene.
json& objectNamed(json& scene, const std::string& name) {
    for (json& o : scene["objects"])
        if (o.value("name", "") == name) return o;
    throw std::runtime_error("fixture has no object " + name);
}

// Takes out the first Renderer only. It returns straight after the erase, which shifts later
// components down and shortens the array being walked.
void dropRenderer(json& object) {
    json& comps = object["components"];
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i]["type"] == "Renderer") {
            comps.erase(i);
            return;
        }
}

// The load's error message, or "" when the scene was accepted.
std::string loadError(Engine& e, const json& scene) {
    const std::string file = tempPath("drop_targets.json");
    // The temporary stream closes at the end of this statement, so the loader reads a complete
    // file.
    std::ofstream(file) << scene.dump();
    try {
        e.scenes().loadFile(file, "drop_targets");
    } catch (const DataError& err) {
        // Only a DataError counts as a refusal; another exception passes through and fails the
        // test.
        return err.what();
    }
    return "";
}

// Each case reads its fixture afresh and loads it in a new engine, so no change carries over to
// the next.
TEST(DropTargetData, TargetWithNothingToTintIsRefusedAtLoad) {
    struct Case {
        const char* what;
        std::string fixture;
        std::function<void(json&)> change;
        std::vector<std::string> message;  // empty: accepted
    };
    const json pictureChild = {{"name", "Art"},
                               {"position", {0, 0.458, 0.02}},
                               {"components", {{{"type", "Renderer"}, {"fields", {{"material", "grill"}}}}}}};
    const std::vector<Case> cases = {
        {"grill without a picture",
         "kitchen_basic",
         [](json& s) { dropRenderer(objectNamed(s, "Grill")); },
         {"object \"Grill\"", "GrillController", "needs a Renderer, on its object or on a child"}},
        {"grill whose picture is a child, as shipped",
         "kitchen_basic",
         [&](json& s) {
             // With the grill's own Renderer gone, the child holds the picture, so acceptance
             // shows that a child's Renderer is enough.
             dropRenderer(objectNamed(s, "Grill"));
             objectNamed(s, "Grill")["children"] = {pictureChild};
         },
         {}},
        {"plate without a picture",
         "kitchen_basic",
         [](json& s) { dropRenderer(objectNamed(s, "ServerPlate")); },
         {"object \"ServerPlate\"", "PlateController", "needs a Renderer, on its object or on a child"}},
        {"customer without a look",
         "session_counter",
         [](json& s) {
             // The look is missing from the template, yet the error must name the scene's object,
             // Broken.
             s["objects"].push_back({{"template", "NoLookCustomer"}, {"name", "Broken"}});
         },
         {"object \"Broken\"", "CustomerController", "needs a Renderer of its own"}},
    };
    // A copy of the shipped customer with its look taken away.
    const std::string templates = tempPath("drop_target_templates");
    std::filesystem::create_directories(templates);
    json customer = readJson(std::string(STACKHOUSE_DATA_DIR) + "/templates/Customer1.json");
    dropRenderer(customer);
    customer["name"] = "NoLookCustomer";
    std::ofstream(templates + "/NoLookCustomer.json") << customer.dump();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json scene = readJson(fixturePath("scenes/" + c.fixture + ".json"));
        c.change(scene);
        auto e = makeEngine();
        // Must come before the load, which needs to find NoLookCustomer.
        e->assets().addTemplateDir(templates);
        const std::string msg = loadError(*e, scene);
        if (c.message.empty()) {
            EXPECT_EQ(msg, "");
        }
        if (!c.message.empty()) {
            EXPECT_NE(msg, "") << "the scene was accepted";
        }
        // Each part is looked for separately, in no set order; an accepted case has no parts.
        for (const std::string& part : c.message) EXPECT_NE(msg.find(part), std::string::npos) << msg;
    }
}

}  // namespace
}  // namespace sh::test
