#pragma once
// The engine: owns the world, time, randomness, the log, assets, scenes and the
// facilities (input, physics, sound, stored settings, app services, ads), wires
// them together and runs the frame. It provides the Services that core and the
// subsystems reach it through (core/services.h); the game's components reach the
// engine itself. It sits above every subsystem and below the program
// (docs/engine_layers.md).
//
// THE WIRING: the engine reads and checks data/build.json, makes the world, the
// screen, the subsystems and the scene manager; a scene change flushes the store
// (a leave hook) and drops the main camera the RenderSystem remembers (a
// SceneCache); the local ad service of the build settings is installed, with the
// analytics file beside the store. A new engine has no window, no GPU, no sound
// and a memory store: a port installs its own (app/platform.h; a headless run
// opens the null port), so the desktop, the browser and the headless runs share
// this code and differ only in their port.
//
// THE FRAME (frames are numbered from 1), in this order:
//   1. time advances by the frame's step; input events for the frame are applied, the UI
//      takes the pointer, and ad-client events are delivered (frame-begin hooks)
//   2. "before first frame" (start) of every enabled component on an active object that
//      has not had it yet, also one enabled or activated later; a component created
//      during a frame gets it at the start of the next frame, never inside its creator
//   3. per-frame steps (update) of enabled components of active objects, creation order
//   4. due routines (and delayed calls), in the order they were started
//   5. late per-frame steps (lateUpdate)
//   6. deferred destroys (and timed destroys that are due)
//   7. frame-end hooks (the state dump), then a requested scene change (the last request wins)
//   8. draw
// A SUSPENDED frame (the app covered by a full-screen ad, as a phone suspends an app
// under another screen) runs only steps 1 (unscaled time alone advances), 6, 7 and 8:
// game time, starts, per-frame steps, routines and timers stand still, and the scene
// reads no input. Whether a frame is suspended is decided as it begins, so the frame
// in which the cover goes away is still suspended and the scene goes on in the next.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/services.h"
#include "platform/core/text_table.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace sh {

class FileAnalyticsClient;

struct EngineConfig {
    std::string dataDir;
    bool headless = true;
    int64_t fixedStepUs = 20000;  // headless step; a window uses real time
    uint64_t seed = 0;
    int width = 1280, height = 720;
    // --bot: the game's own player plays (the game installs it from a startup hook).
    bool bot = false;
    // --bot-pace: the name of the pace the bot plays at; empty for the machine's own.
    std::string botPace;
};

class Engine final : public Services {
public:
    explicit Engine(EngineConfig cfg);
    ~Engine();

    const EngineConfig& config() const { return cfg_; }
    World& world() override { return *world_; }
    AssetDb& assets() override { return *assets_; }
    Log& log() override { return log_; }
    Random& random() override { return random_; }
    uint64_t seed() const override { return cfg_.seed; }
    Time& time() override { return time_; }
    const Time& time() const { return time_; }
    SceneManager& scenes() override { return *scenes_; }
    Input& input() override { return *input_; }
    Physics& physics() override { return *physics_; }
    AudioSystem& audio() override { return *audio_; }
    RenderSystem& render() override { return *render_; }
    Screen& screen() override { return *screen_; }
    UiSystem& ui() override { return *ui_; }
    SettingsStore& settings() override;
    AppServices& app() override { return *app_; }
    AdServices& ads() override { return *ads_; }
    TextTable& texts() override { return texts_; }
    // The stored setting that holds the player's language (a tag such as "fr").
    static constexpr const char* kLanguageKey = "language";
    // Picks the language before each scene load: the stored "language" when there is one (a
    // tag this build does not ship shows English, with a warning; a value that is not a
    // text reads as none), else the system's
    // languages (none when headless, so headless runs read the same everywhere), else English.
    void chooseLanguage();
    // The player's choice: stored, and every live component's texts put into it at once.
    void setLanguage(const std::string& tag);
    // data/build.json: build order and build settings (addresses, ids, ad service settings).
    // Its shape is checked when the engine starts: an object whose "scenes" is a list,
    // "ads" an object of strings (and a boolean "testMode"), "localAds" and "houseAds"
    // objects (their readers check them), and every other setting a string.
    const nlohmann::json& buildSettings() const override { return build_; }
    std::string buildString(const std::string& key) const;
    // Replaces one build setting for this run (--ads replaces "localAds").
    void overrideBuildSetting(const std::string& key, nlohmann::json value) { build_[key] = std::move(value); }

    // Facilities installed by the runner (main or a test) before the first scene. A new
    // engine already has all it needs: an in-memory store, the local ad service of the
    // build settings and the analytics log beside the store (it follows a new store).
    void setSettings(std::unique_ptr<SettingsStore> s);
    void setApp(std::unique_ptr<AppServices> a);
    void setAds(std::unique_ptr<AdServices> a);

    // Objects.
    GameObject* createObject(const std::string& name, GameObject* parent = nullptr);
    // A copy of the template; its components' creation steps run inside this call.
    GameObject* instantiate(TemplateRef t, const Vec3& position, const Vec3& eulerDegrees);
    GameObject* instantiate(TemplateRef t);
    void destroy(GameObject* obj, float delay = 0) override;
    GameObject* findWithTag(const std::string& tag) const { return world_->findWithTag(tag); }
    std::vector<GameObject*> findAllWithTag(const std::string& tag) const { return world_->findAllWithTag(tag); }
    void dontDestroyOnLoad(GameObject* obj) { world_->setKeepAlive(obj); }

    // The frame.
    void runFrame();
    int64_t frameCount() const override { return frame_; }
    void requestQuit() override { quit_ = true; }
    bool quitRequested() const { return quit_; }
    // Feeds input events for the frame (a script, window events) before input is read.
    void addInputFeedHook(std::function<void()> fn) { inputFeed_.push_back(std::move(fn)); }
    // Runs after input is read, before any component step (ad-client events).
    void addFrameBeginHook(std::function<void()> fn) override { frameBegin_.push_back(std::move(fn)); }
    void addFrameEndHook(std::function<void()> fn) { frameEnd_.push_back(std::move(fn)); }
    // Asked as each frame begins: true while something covers the app (a full-screen ad).
    void addSuspendCheck(std::function<bool()> fn) override { suspendChecks_.push_back(std::move(fn)); }
    // Whether the frame that runs now (or the last one) is suspended.
    bool suspended() const { return suspended_; }
    // Steps the frame's real length for a windowed run (ignored when headless).
    void setRealStep(int64_t us) { realStepUs_ = us; }
    // The next frames' step as a replay recorded it, in place of the fixed step or the real
    // clock, windowed or headless (0: none).
    void setReplayStep(int64_t us) { replayStepUs_ = us; }

    // Routines and components (used by Component and the loader).
    void addRoutine(Component& owner, Routine r) override;
    void addPendingStart(Component& c) override;
    void forgetComponent(Component& c) override;
    size_t routineCount() const { return routines_.size(); }
    // Starts the components waiting for their first frame (scene loads call it).
    void runPendingStarts() override;

private:
    struct RoutineSlot {
        Routine::Handle handle;
        ObjRef owner;
        uint64_t epoch;  // the owner's activation epoch when started
    };
    void runRoutines();
    void runTimedDestroys();
    void finishFrame();  // destroys, frame-end hooks, scene change, draw
    bool routineAlive(const RoutineSlot& s) const;
    // The shipped analytics client, its file beside the store's.
    std::unique_ptr<FileAnalyticsClient> analyticsBesideStore();

    EngineConfig cfg_;
    Log log_;
    TextTable texts_;
    std::string warnedLanguage_;  // the unshipped stored tag last warned about
    Random random_;
    Time time_;
    nlohmann::json build_;
    std::unique_ptr<AssetDb> assets_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Screen> screen_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<RenderSystem> render_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<AppServices> app_;
    std::unique_ptr<AdServices> ads_;
    std::unique_ptr<SceneManager> scenes_;
    static constexpr size_t kRoutineRoom = 512;
    static constexpr size_t kStartRoom = 256;
    std::vector<RoutineSlot> routines_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> spareStarts_;  // runPendingStarts' second list, kept for its room
    struct TimedDestroy {
        ObjRef obj;
        int64_t atUs;
    };
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<std::function<void()>> inputFeed_, frameBegin_, frameEnd_;
    std::vector<std::function<bool()>> suspendChecks_;
    bool suspended_ = false;
    int64_t frame_ = 0;
    int64_t realStepUs_ = 20000;
    int64_t replayStepUs_ = 0;
    bool quit_ = false;
    bool inRoutinePhase_ = false;
};

}  // namespace sh
