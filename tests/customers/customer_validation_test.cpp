// Scene data that the session and the customers rely on is checked when the
// scene loads; a broken scene is refused with a message naming what is wrong.
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "session/session_helpers.h"

namespace sh {
namespace {

using nlohmann::json;

// Parses the file anew on each call, so a case can damage its copy without affecting the next. A
// file that cannot be opened makes json::parse throw.
json fixture(const std::string& name) {
    std::ifstream in(test::fixturePath("scenes/" + name + ".json"));
    return json::parse(in);
}

// Returns a reference into the scene, so that edits by the caller change what is later written
// out. An unknown name throws, because a case that quietly edited nothing would test a healthy
// scene.
json& objectNamed(json& scene, const std::string& name) {
    for (json& o : scene["objects"])
        if (o.value("name", "") == name) return o;
    throw std::runtime_error("fixture has no object " + name);
}

// Also a reference into the scene. If the component has no "fields" entry, operator[] creates it
// as null, and assigning a key turns it into an object.
json& fieldsOf(json& object, const std::string& type) {
    for (json& c : object["components"])
        if (c["type"] == type) return c["fields"];
    throw std::runtime_error("fixture object has no " + type);
}

// A customer copy placed in the scene with some fields of its template overridden.
json customerWith(json overrides) {
    // The name "Broken" matters to the cases: one expects it in the message, and another builds
    // its icon paths from it. json::array spells out that the single component is a list entry,
    // since nlohmann otherwise has to infer array or object from the braces.
    return {{"template", "Customer1"},
            {"name", "Broken"},
            {"components", json::array({{{"type", "CustomerController"}, {"fields", std::move(overrides)}}})}};
}

// Sends the scene through a real file and the normal loader, and returns the refusal's text, or an
// empty string if the scene loaded. Only DataError counts as a refusal; another exception passes
// through and fails the test.
std::string loadError(const json& scene) {
    const std::string file = test::tempPath("session_broken.json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(file) << scene.dump();
    auto e = test::makeEngine();
    try {
        e->scenes().loadFile(file, "session_broken");
    } catch (const DataError& err) {
        return err.what();
    }
    return "";
}

// Each case changes one field and lists fragments that must all appear in the message, so the
// wording around them may change but the field and the numbers must stay.
TEST(SessionValidation, BrokenSessionOrCustomerDataIsRefusedAtLoad) {
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        std::vector<std::string> message;
    };
    const std::vector<Case> cases = {
        {"seat arrays of different lengths",
         [](json& s) {
             // Three flags against the fixture's four positions. The message is expected to name
             // seatPositions, although the other array is the one edited here.
             fieldsOf(objectNamed(s, "GameController"), "MainGameController")["availableSeatForCustomers"] = {
                 true, true, true};
         },
         {"MainGameController", "\"seatPositions\"", "has 4 entries but availableSeatForCustomers has 3"}},
        {"two decorations",
         [](json& s) {
             fieldsOf(objectNamed(s, "GameController"), "MainGameController")["additionalItems"] = {"Decor/ExtraSeat",
                                                                                                    "Decor/Jukebox"};
         },
         {"\"additionalItems\"", "at least 3 entries", "has 2"}},
        {"no side orders",
         [](json& s) {
             s["objects"].push_back(customerWith({{"availableSideReqs", json::array()}}));
         },
         {"object \"Broken\"", "CustomerController", "\"availableSideReqs\"", "at least one side-order template"}},
        {"ingredient ids beyond the ingredient list",
         [](json& s) {
             // Ingredient ids count from 1, so a list of three allows 1 to 3, and the id 8 in
             // Product1 falls outside.
             s["objects"].push_back(
                 customerWith({{"availableIngredients", {"Ingredient1", "Ingredient2", "Ingredient3"}}}));
         },
         {"\"availableIngredients\"", "product \"Product1\" uses ingredient id 8, outside 1 to 3"}},
        {"fewer icon places than the longest product",
         [](json& s) {
             s["objects"].push_back(
                 customerWith({{"helperIngredientDummies",
                                {"Broken/Overhead/RequestBubble/Helper0", "Broken/Overhead/RequestBubble/Helper1",
                                 "Broken/Overhead/RequestBubble/Helper2", "Broken/Overhead/RequestBubble/Helper3",
                                 "Broken/Overhead/RequestBubble/Helper4"}}}));
         },
         {"\"helperIngredientDummies\"", "product \"Product8\" has 6 ingredients but only 5 icon places"}},
        {"a fixed order outside the menu",
         [](json& s) {
             // With eight products the last index is 7, which makes 8 the smallest value that is
             // too large.
             s["objects"].push_back(customerWith({{"customerNeeds", 8}}));
         },
         {"\"customerNeeds\"", "8 is not an index of availableProducts (0 to 7)"}},
        {"mood looks missing",
         [](json& s) {
             s["objects"].push_back(customerWith({{"customerMoods", {"customer1_content"}}}));
         },
         {"\"customerMoods\"", "needs 4 looks"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        json scene = fixture("session_diner");
        k.breakIt(scene);
        const std::string message = loadError(scene);
        // Stops here if the load succeeded, as searching an empty message would only add
        // misleading failures.
        ASSERT_FALSE(message.empty()) << "the scene was accepted";
        EXPECT_NE(message.find("session_broken.json"), std::string::npos) << message;
        for (const std::string& part : k.message) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

// The counterpart to the broken scenes: checks that became too strict would refuse these. A new
// engine for each scene keeps one load from influencing the next.
TEST(SessionValidation, TheShippedGameSceneAndCountersLoad) {
    for (const char* name : {"session_diner", "session_one_seat", "session_counter"}) {
        auto e = test::makeEngine();
        EXPECT_NO_THROW(test::loadFixture(*e, name)) << name;
    }
    auto e = test::makeEngine();
    EXPECT_NO_THROW(test::loadGameScene(*e, "Game-vx"));
}

}  // namespace
}  // namespace sh
