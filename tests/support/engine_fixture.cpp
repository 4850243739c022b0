/*
 * Gives tests a headless engine with captured logs and temporary settings, and turns world
 * positions into the screen touches that a player's finger would make. Events are only queued when
 * pushed; they take effect when a frame runs, so input and frames have to alternate. Shared static
 * fields are not reset by creating an engine: call resetSharedFields before loading a scene.
 */
#include "support/engine_fixture.h"

#include <unistd.h>
#include <filesystem>

#include "platform/ads/local_ad_service.h"
#include "platform/core/registry.h"
#include "platform/render/render.h"
#include "platform/settings/sqlite_settings_store.h"

namespace sh::test {

std::unique_ptr<Engine> makeEngine(const EngineOptions& o) {
    EngineConfig cfg;
    cfg.dataDir = o.dataDir;
    cfg.fixedStepUs = o.fixedStepUs;
    cfg.headless = true;
    cfg.seed = o.seed;
    cfg.width = o.width;
    cfg.height = o.height;
    auto e = std::make_unique<Engine>(cfg);
    const nlohmann::json& build = e->buildSettings();
    // Unless a test asks for the shipped limit, the least time between full-screen ads becomes 0.
    // The settings are copied, changed and put back whole, and the ad service is installed again
    // after the change.
    if (!o.shippedAdCap && build.contains("localAds") && build["localAds"].contains("fullScreenMinSeconds")) {
        nlohmann::json ads = build["localAds"];
        ads["fullScreenMinSeconds"] = 0;
        e->overrideBuildSetting("localAds", ads);
        LocalAdService::install(*e);
    }
    e->log().setEchoToStderr(false);
    e->log().setCapture(true);
    e->assets().addTemplateDir(fixturePath("templates"));
    // The store gets the engine's log by reference, and the engine owns the store.
    e->setSettings(std::make_unique<SqliteSettingsStore>(o.settingsPath,
                                                         [&eng = *e](const std::string& w) { eng.log().warning(w); }));
    ComponentRegistry::instance().runStartupHooks(*e);
    return e;
}

void resetSharedFields() { ComponentRegistry::instance().resetShared(); }

void loadFixture(Engine& e, const std::string& name) {
    e.scenes().loadFile(fixturePath("scenes/" + name + ".json"), name);
}

void loadGameScene(Engine& e, const std::string& name) { e.scenes().loadNow(name); }

void runFrames(Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.runFrame();
}

namespace {
Vec2 worldToScreen(Engine& e, float x, float y) {
    // Without a camera the check fails but the test goes on with a touch at (0, 0).
    Camera* cam = Camera::main(e);
    EXPECT_NE(cam, nullptr) << "the scene needs a camera for world input";
    return cam ? Vec2(cam->worldToScreenPoint(Vec3(x, y, 0))) : Vec2(0);
}
}  // namespace

void touchDown(Engine& e, float x, float y) { e.input().push({InputEvent::Type::TouchDown, worldToScreen(e, x, y)}); }
void touchMove(Engine& e, float x, float y) { e.input().push({InputEvent::Type::TouchMove, worldToScreen(e, x, y)}); }
void touchUp(Engine& e) { e.input().push({InputEvent::Type::TouchUp, Vec2(-1)}); }

Vec2 screenOf(Engine& e, GameObject* o) {
    // A component with its own screen anchor decides the spot; otherwise the object's world
    // position is projected.
    for (auto& c : o->components()) {
        Vec2 a;
        if (c->screenAnchor(a)) return a;
    }
    Camera* cam = Camera::main(e);
    return cam ? Vec2(cam->worldToScreenPoint(o->position())) : Vec2(0);
}

void tapObject(Engine& e, GameObject* o) {
    const Vec2 p = screenOf(e, o);
    e.input().push({InputEvent::Type::TouchDown, p});
    // Down and up need a frame each. The release is read one frame later still, and that frame is
    // left to the caller.
    e.runFrame();
    e.input().push({InputEvent::Type::TouchUp, p});
    e.runFrame();
}

GameObject* byName(Engine& e, const std::string& name) {
    GameObject* found = nullptr;
    e.world().forEach([&](GameObject& o) {
        // Keeps the first match, so with duplicate names the later objects are ignored.
        if (!found && o.name() == name) found = &o;
    });
    return found;
}

int linesLogged(Engine& e, const std::string& line) {
    const std::string& all = e.log().captured();
    int n = 0;
    size_t from = 0;
    while (from < all.size()) {
        size_t end = all.find('\n', from);
        // The last line may lack its newline; it then runs to the end of the text.
        if (end == std::string::npos) end = all.size();
        if (all.compare(from, end - from, line) == 0) ++n;
        from = end + 1;
    }
    return n;
}

int timesInLog(Engine& e, const std::string& text) {
    const std::string& log = e.log().captured();
    int n = 0;
    // Continues behind each match, so overlapping ones are not counted: "aa" occurs once in "aaa".
    for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + text.size())) ++n;
    return n;
}

std::string fixturePath(const std::string& rel) { return std::string(STACKHOUSE_FIXTURES_DIR) + "/" + rel; }

std::string tempPath(const std::string& name) {
    // The process id keeps test programs that run at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("stackhouse-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

}  // namespace sh::test
