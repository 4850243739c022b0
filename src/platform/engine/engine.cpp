#include "platform/engine/engine.h"

#include <algorithm>
#include <filesystem>

#include "platform/ads/ad_services.h"
#include "platform/ads/file_analytics.h"
#include "platform/ads/local_ad_service.h"
#include "platform/audio/audio.h"
#include "platform/core/json_file.h"
#include "platform/core/scene_manager.h"
#include "platform/core/screen.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/settings/memory_settings_store.h"
#include "platform/system/app_services.h"
#include "platform/ui/ui.h"

namespace sh {

namespace {
std::string kindOf(const nlohmann::json& j) {
    if (j.is_string()) return "a string";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number()) return "a number";
    if (j.is_array()) return "a list";
    if (j.is_object()) return "an object";
    return "null";
}

// Wrong types fail here, once, instead of as a type error deep inside whatever reads them.
void checkBuildFile(const std::string& file, const nlohmann::json& b) {
    if (!b.is_object()) throw DataError(file + ": must be a JSON object of build settings, found " + kindOf(b));
    for (auto it = b.begin(); it != b.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        auto bad = [&](const std::string& what) { throw DataError(file + ": \"" + textExcerpt(key) + "\" " + what); };
        if (key == "scenes") {
            if (!v.is_array()) bad("must be a list of scene names, found " + kindOf(v));
        } else if (key == "localAds" || key == "houseAds") {
            if (!v.is_object()) bad("must be an object, found " + kindOf(v));
        } else if (key == "ads") {
            if (!v.is_object()) bad("must be an object of ad ids, found " + kindOf(v));
            for (auto a = v.begin(); a != v.end(); ++a) {
                const bool flag = a.key() == "testMode";
                if (flag ? !a->is_boolean() : !a->is_string())
                    throw DataError(file + ": \"ads\", \"" + textExcerpt(a.key()) + "\" must be " +
                                    (flag ? "true or false" : "a string") + ", found " + kindOf(*a));
            }
        } else if (!v.is_string()) {
            bad("must be a string, found " + kindOf(v));
        }
    }
}

}  // namespace

Engine::Engine(EngineConfig cfg) : Services(*this), cfg_(std::move(cfg)), random_(cfg_.seed) {
    build_ = readJsonFile(cfg_.dataDir + "/build.json", "cannot be read (is the data folder right?)");
    checkBuildFile(cfg_.dataDir + "/build.json", build_);
    assets_ = std::make_unique<AssetDb>(cfg_.dataDir);
    // A data folder without string tables (a test's own) shows every label as its scene writes it.
    if (std::filesystem::exists(cfg_.dataDir + "/strings/languages.json")) texts_.load(cfg_.dataDir + "/strings");
    world_ = std::make_unique<World>(*this);
    screen_ = std::make_unique<Screen>(cfg_.width, cfg_.height);
    input_ = std::make_unique<Input>();
    physics_ = std::make_unique<Physics>(*this);
    ui_ = std::make_unique<UiSystem>(*this);
    audio_ = std::make_unique<AudioSystem>(*this);
    render_ = std::make_unique<RenderSystem>(*this);
    app_ = std::make_unique<AppServices>(*this, cfg_.headless);
    ads_ = std::make_unique<AdServices>();
    scenes_ = std::make_unique<SceneManager>(*this);
    // Every scene change persists the store; the main camera is looked up again among the new
    // scene's objects (its cameras exist before any creation step runs, so components ahead of
    // them in the file find it).
    scenes_->addLeaveHook([this] { settings().flush(); });
    scenes_->addCache(render_->mainCamera());
    scenes_->addBeforeLoadHook([this](const std::string&) { chooseLanguage(); });
    realStepUs_ = cfg_.fixedStepUs;
    // The lists a frame fills start with room for a busy scene, so that play reaches its
    // peaks of routines and new components without growing them.
    routines_.reserve(kRoutineRoom);
    pendingStart_.reserve(kStartRoom);
    spareStarts_.reserve(kStartRoom);
    timedDestroys_.reserve(kStartRoom);
    LocalAdService::install(*this);
    ads_->setAnalytics(analyticsBesideStore());
}

Engine::~Engine() {
    // Objects go first: their disabled steps may still reach the facilities.
    world_->destroyAll();
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    if (settings_) settings_->flush();
}

void Engine::chooseLanguage() {
    // A value of another type reads as absent (the store says so once): the system's then.
    const std::string tag = settings().getString(kLanguageKey);
    if (!tag.empty()) {
        if (texts_.use(tag)) return;
        if (warnedLanguage_ != tag) {
            warnedLanguage_ = tag;
            log_.warning("stored \"language\" is \"" + textExcerpt(tag) +
                         "\", which this build does not ship: English is shown");
        }
        texts_.use(TextTable::kEnglish);
        return;
    }
    const std::string system = texts_.match(app_->systemLanguages());
    texts_.use(system.empty() ? std::string(TextTable::kEnglish) : system);
}

void Engine::setLanguage(const std::string& tag) {
    if (!texts_.use(tag)) return;
    settings().setString(kLanguageKey, tag);
    world_->forEach([&](GameObject& o) {
        for (size_t i = 0; i < o.components().size(); ++i) o.components()[i]->localize(texts_);
    });
}

SettingsStore& Engine::settings() {
    if (!settings_)
        settings_ = std::make_unique<MemorySettingsStore>([this](const std::string& w) { log().warning(w); });
    return *settings_;
}

std::string Engine::buildString(const std::string& key) const {
    auto it = build_.find(key);
    if (it == build_.end() || !it->is_string()) return "";
    return it->get<std::string>();
}

std::unique_ptr<FileAnalyticsClient> Engine::analyticsBesideStore() {
    return FileAnalyticsClient::besideStore(settings().path(), [this](const std::string& w) { log_.warning(w); });
}

void Engine::setSettings(std::unique_ptr<SettingsStore> s) {
    settings_ = std::move(s);
    if (dynamic_cast<FileAnalyticsClient*>(ads_->analytics())) ads_->setAnalytics(analyticsBesideStore());
}
void Engine::setApp(std::unique_ptr<AppServices> a) { app_ = std::move(a); }
void Engine::setAds(std::unique_ptr<AdServices> a) { ads_ = std::move(a); }

GameObject* Engine::createObject(const std::string& name, GameObject* parent) { return world_->create(name, parent); }

GameObject* Engine::instantiate(TemplateRef t, const Vec3& position, const Vec3& eulerDegrees) {
    return scenes_->instantiate(t, position, eulerDegrees);
}

GameObject* Engine::instantiate(TemplateRef t) { return scenes_->instantiate(t, std::nullopt, std::nullopt); }

void Engine::destroy(GameObject* obj, float delay) {
    if (!obj) return;
    if (delay <= 0) {
        world_->destroyLater(obj);
        return;
    }
    timedDestroys_.push_back(
        {obj->ref(), time_.gameMicros() + static_cast<int64_t>(std::llround(static_cast<double>(delay) * 1e6))});
}

void Engine::addRoutine(Component& owner, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return;
    if (h.done()) {
        auto err = h.promise().error;
        h.destroy();
        if (err) std::rethrow_exception(err);
        return;
    }
    GameObject& o = owner.gameObject();
    routines_.push_back({h, o.ref(), o.activationEpoch()});
}

bool Engine::routineAlive(const RoutineSlot& s) const {
    GameObject* o = s.owner.get();
    return o && !o->destroyed() && o->activeInHierarchy() && o->activationEpoch() == s.epoch;
}

void Engine::addPendingStart(Component& c) {
    c.pendingSlot_ = pendingStart_.size();
    pendingStart_.push_back(&c);
}

// O(1): a destroyed component leaves an empty slot (destroying a scene stays linear).
void Engine::forgetComponent(Component& c) {
    if (c.pendingSlot_ < pendingStart_.size() && pendingStart_[c.pendingSlot_] == &c)
        pendingStart_[c.pendingSlot_] = nullptr;
    c.pendingSlot_ = SIZE_MAX;
}

void Engine::runPendingStarts() {
    // Components created by a start step wait for the next pass. The two lists trade
    // their room every pass, so a steady frame allocates nothing (a scene load run from
    // inside a start step finds the spare list taken and uses a fresh one).
    std::vector<Component*> batch;
    batch.swap(spareStarts_);
    batch.swap(pendingStart_);
    for (Component* c : batch) {
        if (!c) continue;
        c->pendingSlot_ = SIZE_MAX;
        if (c->started_) continue;
        if (!c->enabled_ || !c->object_->activeInHierarchy() || c->object_->destroyed()) {
            addPendingStart(*c);
            continue;
        }
        c->started_ = true;
        c->start();
    }
    batch.clear();
    spareStarts_.swap(batch);
}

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
    timedDestroys_.erase(std::remove_if(timedDestroys_.begin(), timedDestroys_.end(),
                                        [&](const TimedDestroy& t) { return now >= t.atUs || !t.obj.get(); }),
                         timedDestroys_.end());
}

void Engine::runFrame() {
    ++frame_;
    const bool wasSuspended = suspended_;
    suspended_ = std::any_of(suspendChecks_.begin(), suspendChecks_.end(), [](auto& fn) { return fn(); });
    const int64_t step = replayStepUs_ > 0 ? replayStepUs_ : cfg_.headless ? cfg_.fixedStepUs : realStepUs_;
    if (suspended_)
        time_.advanceUnscaled(step);
    else
        time_.advance(step);
    for (auto& fn : inputFeed_) fn();
    if (wasSuspended && !suspended_) input_->releaseHeldFocus();
    input_->beginFrame();
    ui_->process();
    for (auto& fn : frameBegin_) fn();
    if (suspended_) {
        // The scene reads nothing of this frame; a focus change waits for it to run again.
        input_->holdFocus();
        input_->swallowKeys();
        finishFrame();
        return;
    }

    runPendingStarts();

    auto eachActive = [&](auto&& step) {
        // Index loop: objects created during the pass are appended and have not started.
        world_->forEach([&](GameObject& o) {
            if (!o.activeInHierarchy() || o.destroyed()) return;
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
    finishFrame();
}

void Engine::finishFrame() {
    world_->flushDestroys();
    audio_->update();
    for (auto& fn : frameEnd_) fn();
    scenes_->applyPendingLoad();
    render_->draw();
}

}  // namespace sh
