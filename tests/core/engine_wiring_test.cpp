// What an engine has without any set-up call: the local ad service and the
// analytics log (which follows the store it is given), the main camera looked
// up again on every scene load; the shared fields reset from the registry's
// list; and the one reader of JSON data files.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ads/korvel_sdk.h"
#include "kitchen/ingredients_controller.h"
#include "platform/ads/ad_services.h"
#include "platform/ads/file_analytics.h"
#include "platform/ads/local_ad_service.h"
#include "platform/core/json_file.h"
#include "platform/core/registry.h"
#include "platform/render/render.h"
#include "platform/settings/sqlite_settings_store.h"
#include "session/main_game_controller.h"
#include "session/pause_manager.h"
#include "support/engine_fixture.h"

namespace sh {

// Notes the main camera when it is created, ahead of the camera in its scene file.
class WiringCameraWatcher : public Component {
    SH_COMPONENT(WiringCameraWatcher)
public:
    // Name of the object that holds the main camera at awake, or "none" if there was no camera. It
    // stays empty when awake never ran.
    std::string seen;
    void awake() override {
        Camera* c = Camera::main(engine());
        seen = c ? c->gameObject().name() : "none";
    }
};
// Registration lets the scene file written by the test below create this component from its type
// name.
SH_REGISTER_COMPONENT(WiringCameraWatcher);

namespace {

// Builds an engine from nothing but the data folder, so whatever a test finds in it was put there
// by the engine's own constructor. Log echo is off to keep the test output readable.
std::unique_ptr<Engine> bareEngine() {
    EngineConfig cfg;
    cfg.dataDir = STACKHOUSE_DATA_DIR;
    auto e = std::make_unique<Engine>(cfg);
    e->log().setEchoToStderr(false);
    return e;
}

TEST(EngineWiring, ANewEngineHasItsAdServiceAndAnalyticsBesideTheStore) {
    auto e = bareEngine();
    ASSERT_NE(LocalAdService::of(*e), nullptr);
    ASSERT_NE(e->ads().video(), nullptr);
    // The cast gives null for any other kind of analytics client, so the assert after it checks
    // the type as well as the presence.
    auto* analytics = dynamic_cast<FileAnalyticsClient*>(e->ads().analytics());
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(analytics->file(), "") << "an in-memory store keeps the events in memory";

    const std::string store = test::tempPath("wiring/settings.db");
    // The folder must exist before the store is opened, because SQLite creates a database file but
    // not its parent folders.
    std::filesystem::create_directories(std::filesystem::path(store).parent_path());
    e->setSettings(std::make_unique<SqliteSettingsStore>(store));
    // The client is asked for again instead of using the earlier pointer, since changing the store
    // may have replaced it. Its file must lie beside the store: wiring/settings.db gives
    // wiring/analytics.jsonl.
    analytics = dynamic_cast<FileAnalyticsClient*>(e->ads().analytics());
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(analytics->file(), test::tempPath("wiring/analytics.jsonl"));
}

TEST(EngineWiring, EverySceneLoadLooksTheMainCameraUpAgain) {
    auto e = bareEngine();
    e->scenes().loadFile(test::fixturePath("scenes/platform_no_camera.json"), "platform_no_camera");
    EXPECT_EQ(Camera::main(*e), nullptr);  // remembered: no camera
    const std::string scene = test::tempPath("wiring_camera.json");
    // Watcher stands before Eye in the list, so its awake asks for the camera early. If the "no
    // camera" remembered from the first scene were still used, seen would be "none".
    std::ofstream(scene) << R"({"objects": [{"name": "Watcher", "components": [{"type": "WiringCameraWatcher"}]},
                                            {"name": "Eye", "components": [{"type": "Camera"}]}]})";
    e->scenes().loadFile(scene, "wiring_camera");
    GameObject* watcher = test::byName(*e, "Watcher");
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->get<WiringCameraWatcher>()->seen, "Eye") << "created before the camera's own steps ran";
}

// The fields first get values that differ from their start values, so one that is missing from the
// reset list keeps its changed value and fails below.
TEST(EngineWiring, SharedFieldsGoBackToTheirValuesAtStart) {
    MainGameController::maxSlotState = 2;
    MainGameController::globalTrashLoss = 99;
    MainGameController::deliveryQueueItems = 3;
    MainGameController::deliveryQueueItemsContent = {1, 2, 8};
    MainGameController::gameMode = "CAREER";
    MainGameController::canUseCandy = false;
    IngredientsController::itemIsInHand = true;
    PauseManager::isPaused = true;
    auto e = test::makeEngine();
    // The handle points to an object that is still alive when the reset runs. Reading it as
    // missing afterwards therefore shows that the handle was cleared, not that its object had
    // gone.
    KorvelSDK::instance = e->createObject("Stale manager")->ref();

    ComponentRegistry::instance().resetShared();
    EXPECT_EQ(MainGameController::maxSlotState, 6);
    EXPECT_EQ(MainGameController::globalTrashLoss, 15);
    EXPECT_EQ(MainGameController::deliveryQueueItems, 0);
    EXPECT_TRUE(MainGameController::deliveryQueueItemsContent.empty());
    EXPECT_EQ(MainGameController::gameMode, "FREEPLAY");
    EXPECT_TRUE(MainGameController::canUseCandy);
    EXPECT_FALSE(IngredientsController::itemIsInHand);
    EXPECT_FALSE(PauseManager::isPaused);
    EXPECT_FALSE(KorvelSDK::instance);
}

TEST(JsonFile, ReadsOrSaysWhatIsWrongWithTheFile) {
    const std::string good = test::tempPath("good.json"), bad = test::tempPath("bad.json");
    std::ofstream(good) << R"({"a": [1, 2]})";
    // The list and the object are left unclosed, which makes the file readable but not parsable.
    std::ofstream(bad) << R"({"a": [1, 2)";
    EXPECT_EQ(readJsonFile(good)["a"][1], 2);
    // An absent file gives an empty result here, while readJsonFile throws for the same path.
    EXPECT_FALSE(readJsonFileIfPresent(test::tempPath("absent.json")).has_value());
    // The text in missing is used when the file cannot be read. The last case passes one too, yet
    // expects the parse error, because that file exists.
    const struct {
        std::string file, missing, starts;
    } cases[] = {
        {test::tempPath("absent.json"), "cannot be read", test::tempPath("absent.json") + ": cannot be read"},
        {test::tempPath("absent.json"), "template \"X\" is missing",
         test::tempPath("absent.json") + ": template \"X\" is missing"},
        {bad, "cannot be read", bad + ": not valid JSON: [json.exception.parse_error"},
    };
    for (const auto& c : cases) {
        try {
            // Returning at all is a failure. An exception other than DataError is not caught here
            // and fails the test as well.
            readJsonFile(c.file, c.missing);
            ADD_FAILURE() << c.file << " was read";
        } catch (const DataError& err) {
            // Compares the start of the message alone, since the parser's own wording follows it.
            EXPECT_EQ(std::string(err.what()).rfind(c.starts, 0), 0u) << err.what();
        }
    }
}

}  // namespace
}  // namespace sh
