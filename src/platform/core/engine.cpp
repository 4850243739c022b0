/*
 * Builds the game's services, owns them and drives them one frame at a time. runFrame moves the
 * clock on, takes input, starts new components, updates them, resumes waiting routines, runs the
 * late updates, then carries out destroys and scene loads before drawing. Destroys, starts and
 * routines are queued by the other methods and worked off at fixed points in that order. The
 * queues hold object references or slots that can be emptied, because game code may destroy
 * objects while a queue is waiting.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <fstream>

#include "platform/ads/ad_services.h"
#include "platform/app/app_services.h"
#include "platform/app/screen.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/settings/memory_settings_store.h"
#include "platform/ui/ui.h"

namespace sh {

namespace {
// Both failures, a file that does not open and text that does not parse, leave as a DataError that
// names the file.
nlohmann::json readBuildFile(const std::string& dataDir) {
    const std::string file = dataDir + "/build.json";
    std::ifstream in(file);
    if (!in) throw DataError(file + ": cannot be read (is the data folder right?)");
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw DataError(file + ": not valid JSON: " + e.what());
    }
}
}  // namespace

Engine::Engine(EngineConfig cfg) : cfg_(std::move(cfg)), random_(cfg_.seed) {
    // Read before any service is made, so a wrong data folder fails at once. cfg has been moved
    // from by now; only cfg_ may be used in this body.
    build_ = readBuildFile(cfg_.dataDir);
    assets_ = std::make_unique<AssetDb>(cfg_.dataDir);
    // The parts given *this receive an engine that is still being built: a part created further
    // down is null until its own line has run. Keep that in mind when changing the order.
    world_ = std::make_unique<World>(*this);
    screen_ = std::make_unique<Screen>(cfg_.width, cfg_.height);
    mainCamera_ = std::make_unique<MainCameraCache>();
    input_ = std::make_unique<Input>();
    physics_ = std::make_unique<Physics>(*this);
    ui_ = std::make_unique<UiSystem>(*this);
    audio_ = std::make_unique<AudioSystem>(*this);
    render_ = std::make_unique<RenderSystem>(*this);
    app_ = std::make_unique<AppServices>(*this);
    ads_ = std::make_unique<AdServices>();
    scenes_ = std::make_unique<SceneManager>(*this);
    // Gives frames outside headless mode a usable step until another value is set.
    realStepUs_ = cfg_.fixedStepUs;
}

Engine::~Engine() {
    // Objects go first: their disabled steps may still reach the facilities.
    world_->destroyAll();
    // The slots own the coroutine frames, so each one still suspended must be destroyed by hand.
    // Emptied slots hold a null handle and are passed over.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    // Flushed after the objects and routines are gone, so settings they write while ending are
    // included. The store is null if nobody asked for one.
    if (settings_) settings_->flush();
}

// Falls back to a store kept in memory when none has been set by the first call.
SettingsStore& Engine::settings() {
    if (!settings_) settings_ = std::make_unique<MemorySettingsStore>();
    return *settings_;
}

// A missing key and a value that is not a string both give "", so callers need no check of their
// own.
std::string Engine::buildString(const std::string& key) const {
    auto it = build_.find(key);
    if (it == build_.end() || !it->is_string()) return "";
    return it->get<std::string>();
}

void Engine::setSettings(std::unique_ptr<SettingsStore> s) { settings_ = std::move(s); }
void Engine::setApp(std::unique_ptr<AppServices> a) { app_ = std::move(a); }
void Engine::setAds(std::unique_ptr<AdServices> a) { ads_ = std::move(a); }

GameObject* Engine::createObject(const std::string& name, GameObject* parent) { return world_->create(name, parent); }

GameObject* Engine::instantiate(TemplateRef t, const Vec3& position, const Vec3& eulerDegrees) {
    return scenes_->instantiate(t, position, eulerDegrees);
}

GameObject* Engine::instantiate(TemplateRef t) { return scenes_->instantiate(t, std::nullopt, std::nullopt); }

// The delay is in seconds of game time. At 2,000,000 microseconds a delay of 0.5 is stored as
// 2,500,000. The entry keeps a reference, so the object may be destroyed earlier by other means.
// Null is ignored.
void Engine::destroy(GameObject* obj, float delay) {
    if (!obj) return;
    if (delay <= 0) {
        world_->destroyLater(obj);
        return;
    }
    timedDestroys_.push_back(
        {obj->ref(), time_.gameMicros() + static_cast<int64_t>(std::llround(static_cast<double>(delay) * 1e6))});
}

// Takes the coroutine over from r. One that has already run to its end is not queued: it is
// destroyed here and its error, if it has one, goes to the caller.
void Engine::addRoutine(Component& owner, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return;
    if (h.done()) {
        // The error lives in the coroutine's frame, so it is copied out before destroy() frees
        // that frame.
        auto err = h.promise().error;
        h.destroy();
        if (err) std::rethrow_exception(err);
        return;
    }
    GameObject& o = owner.gameObject();
    routines_.push_back({h, o.ref(), o.activationEpoch()});
}

// The epoch catches an object that was switched off and on again between two checks. A routine
// queued at epoch 0 stays dead after the epoch moves to 1, although the object is active once
// more.
bool Engine::routineAlive(const RoutineSlot& s) const {
    GameObject* o = s.owner.get();
    return o && !o->destroyed() && o->activeInHierarchy() && o->activationEpoch() == s.epoch;
}

// The entry is set to null instead of erased, and runPendingStarts skips nulls.
void Engine::forgetComponent(Component& c) {
    std::replace(pendingStart_.begin(), pendingStart_.end(), &c, static_cast<Component*>(nullptr));
}

void Engine::runPendingStarts() {
    // Components created by a start step wait for the next pass.
    std::vector<Component*> batch;
    batch.swap(pendingStart_);
    for (Component* c : batch) {
        if (!c) continue;
        if (c->started_) continue;
        // Not ready yet, so it goes back in the queue and is tried again on the next frame.
        if (!c->enabled_ || !c->object_->activeInHierarchy() || c->object_->destroyed()) {
            pendingStart_.push_back(c);
            continue;
        }
        // Set before the call, so the component counts as started even if start() throws.
        c->started_ = true;
        c->start();
    }
}

// The count is fixed up front: a routine added during the pass first gets its turn in the next
// frame. Finished slots are only emptied inside the loop, which keeps the indexes steady, and are
// erased at the end.
void Engine::runRoutines() {
    const size_t count = routines_.size();
    const int64_t now = time_.gameMicros();
    for (size_t i = 0; i < count; ++i) {
        RoutineSlot& s = routines_[i];
        if (!s.handle) continue;
        if (!routineAlive(s)) {
            s.handle.destroy();
            s.handle = {};
            continue;
        }
        auto& p = s.handle.promise();
        const bool due = (p.wait == WaitKind::Frame && frame_ >= p.resumeFrame) ||
                         (p.wait == WaitKind::Time && now >= p.resumeTimeUs);
        if (!due) continue;
        Routine::Handle h = s.handle;
        h.resume();  // may append to routines_: re-read the slot by index afterwards
        if (h.done()) {
            auto err = h.promise().error;
            h.destroy();
            // Emptied before the error is thrown on, so the destroyed handle cannot be used again
            // by a later pass or by the destructor.
            routines_[i].handle = {};
            if (err) std::rethrow_exception(err);
        }
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineSlot& s) { return !s.handle; }),
                    routines_.end());
}

void Engine::runTimedDestroys() {
    const int64_t now = time_.gameMicros();
    for (auto& t : timedDestroys_)
        if (now >= t.atUs)
            if (GameObject* o = t.obj.get()) world_->destroyLater(o);
    // Entries whose object is already gone are dropped early. Both steps use the same time, so an
    // entry that is due has been acted on before it is erased.
    timedDestroys_.erase(std::remove_if(timedDestroys_.begin(), timedDestroys_.end(),
                                        [&](const TimedDestroy& t) { return now >= t.atUs || !t.obj.get(); }),
                         timedDestroys_.end());
}

void Engine::runFrame() {
    ++frame_;
    // A headless run advances by the fixed step however long a frame really takes, which makes its
    // game time repeatable.
    time_.advance(cfg_.headless ? cfg_.fixedStepUs : realStepUs_);
    for (auto& fn : inputFeed_) fn();
    input_->beginFrame();
    ui_->process();
    for (auto& fn : frameBegin_) fn();

    runPendingStarts();

    auto eachActive = [&](auto&& step) {
        // Index loop: objects created during the pass are appended and have not started.
        world_->forEach([&](GameObject& o) {
            if (!o.activeInHierarchy() || o.destroyed()) return;
            // The size is read again each time because a step may add components. The active flag
            // is tested again too, since an earlier component may have switched the object off.
            for (size_t i = 0; i < o.components().size(); ++i) {
                Component* c = o.components()[i].get();
                if (c->started_ && c->enabled_ && o.activeInHierarchy()) step(*c);
            }
        });
    };
    eachActive([](Component& c) { c.update(); });
    runRoutines();
    eachActive([](Component& c) { c.lateUpdate(); });

    runTimedDestroys();
    // Comes after the timed destroys, so those that fell due go in this same frame.
    world_->flushDestroys();
    audio_->update();
    // These hooks run before a waiting scene load is applied, so they still see the scene this
    // frame was played in.
    for (auto& fn : frameEnd_) fn();
    scenes_->applyPendingLoad();
    render_->draw();
}

}  // namespace sh
