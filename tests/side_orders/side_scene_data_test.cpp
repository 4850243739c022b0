// Broken side-order scene data is refused at load with a message that names
// the object and field, instead of failing during play.
#include <fstream>

#include "side_orders/side_support.h"

namespace sh {
namespace {

// Builds small scenes as JSON text, each with a camera and one faulty object, writes them to a
// temporary file and loads it. Loading must throw a DataError whose message holds both the
// expected phrase and the file's name. The helpers supply what the faulty field does not concern,
// so the error comes from that field alone.
const char* kCamera = R"({"name": "Main Camera", "position": [0, 0, -10],
  "components": [{"type": "Camera", "fields": {"orthographicSize": 5.625}}]})";

// The fields are pasted between braces as they are, so pass comma-separated pairs without braces
// of their own; an empty string is valid JSON too.
std::string dispenser(const std::string& controllerFields, const std::string& tag = "sideRequest") {
    return R"({"name": "D", "tag": ")" + tag + R"(", "components": [
      {"type": "Renderer", "fields": {"mesh": "quad"}}, {"type": "BoxCollider"}, {"type": "AudioSource"},
      {"type": "SideRequestsController", "fields": {)" +
           controllerFields + "}}]}";
}

// Takes a whole JSON value, brackets included. Light and pour both point at the one child, M/L, so
// those references resolve and only the looks can be at fault.
std::string coffeeMaker(const std::string& statusMat) {
    return R"({"name": "M", "tag": "coffeeMaker", "components": [
      {"type": "Renderer", "fields": {"mesh": "quad"}}, {"type": "AudioSource"},
      {"type": "CoffeeMakerController", "fields": {"lightGO": "M/L", "pourGO": "M/L", "statusMat": )" +
           statusMat + R"(}}], "children": [{"name": "L", "components": [{"type": "Renderer"}]}]})";
}

TEST(SideSceneData, BrokenSideOrderObjectsAreRefusedWithAClearMessage) {
    struct Case {
        const char* what;
        std::string object;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"id past the templates", dispenser(R"("sideRequestsArray": ["Side1", "Side2"], "sideReqID": 3)"),
         "field \"sideReqID\": must lie from 1 to the length of sideRequestsArray (2), not 3"},
        {"id 0", dispenser(R"("sideRequestsArray": ["Side1"], "sideReqID": 0)"), "field \"sideReqID\""},
        {"raw items with one look",
         dispenser(R"("needsProcess": true, "beforeAfterMat": ["side_fries"], "sideRequestsArray": ["Side1"])"),
         "raw items of template \"Side1\" need two looks"},
        {"raw dispenser without its own look",
         dispenser(R"("needsProcess": true, "sideRequestsArray": ["Side3"], "sideReqID": 1)"),
         "field \"beforeAfterMat\""},
        {"dispenser not tagged", dispenser(R"("sideRequestsArray": ["Side1"])", "ingredient"),
         "tagged \"sideRequest\""},
        {"coffee maker with one light look", coffeeMaker(R"(["light_off"])"), "field \"statusMat\": needs 2 looks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = test::makeEngine();
        const std::string file = test::tempPath("side_bad.json");
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // it is loaded.
        std::ofstream(file) << R"({"objects": [)" << kCamera << ", " << c.object << "]}";
        try {
            e->scenes().loadFile(file, "side_bad");
            ADD_FAILURE() << "the scene was accepted";
        } catch (const DataError& err) {
            const std::string msg = err.what();
            // A substring is enough, so a case can give only the telling part of the message.
            EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
            EXPECT_NE(msg.find("side_bad.json"), std::string::npos) << msg;
        }
    }
}

}  // namespace
}  // namespace sh
