/*
 * Keeps the ordered list of scenes that may be loaded and moves the game from one to the next.
 * Requests only store a name; applyPendingLoad later hands it to loadNow, and every load ends in
 * loadFromFile, which tears the old scene down and builds, links and starts the new one. Template
 * copies take another path: checkTemplate makes a trial copy and gives it to the world's template
 * pool, and instantiate revives a pooled copy or builds a fresh one with the same SceneLoader.
 */
#include "platform/core/scene_manager.h"

#include <algorithm>

#include "platform/core/json_file.h"
#include "platform/core/log.h"
#include "platform/core/scene_loader.h"
#include "platform/core/services.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace sh {

using nlohmann::json;

SceneManager::SceneManager(Services& engine) : engine_(engine) {
    const json& b = engine_.buildSettings();
    const std::string file = engine_.assets().path("build.json");
    if (!b.contains("scenes") || !b["scenes"].is_array()) throw DataError(file + ": needs a \"scenes\" list");
    for (const json& s : b["scenes"]) {
        // Checked once here because loadNow pastes a listed name straight into a file path.
        if (!s.is_string() || !isPlainAssetName(s.get<std::string>()))
            throw DataError(file + ": \"scenes\" holds a bad scene name " + jsonExcerpt(s));
        build_.push_back(s.get<std::string>());
    }
}

bool SceneManager::inBuild(const std::string& name) const { return buildIndex(name) >= 0; }

// The first match counts, so a name listed twice always gives its earlier index; -1 means not
// listed.
int SceneManager::buildIndex(const std::string& name) const {
    auto it = std::find(build_.begin(), build_.end(), name);
    return it == build_.end() ? -1 : static_cast<int>(it - build_.begin());
}

void SceneManager::load(const std::string& name) {
    // A refused name leaves an earlier pending request standing.
    if (!inBuild(name)) {
        engine_.log().error("scene \"" + name + "\" is not in the build; not loaded");
        return;
    }
    pending_ = name;
}

void SceneManager::loadIndex(int index) {
    if (index < 0 || index >= static_cast<int>(build_.size())) {
        engine_.log().error("no scene at build index " + std::to_string(index) + "; not loaded");
        return;
    }
    pending_ = build_[index];
}

// With three scenes, index 2 asks for 3, which loadIndex logs and refuses, so the last scene
// stays. An active name outside the build gives -1 + 1 = 0, the first scene.
void SceneManager::loadNext() { loadIndex(activeIndex() + 1); }

void SceneManager::reload() {
    if (!active_.empty()) pending_ = active_;
}

void SceneManager::loadNow(const std::string& name) {
    if (!inBuild(name)) throw DataError("scene \"" + textExcerpt(name) + "\" is not in the build (data/build.json)");
    loadFromFile(engine_.assets().path("scenes/" + name + ".json"), name);
}

void SceneManager::loadFile(const std::string& file, const std::string& sceneName) { loadFromFile(file, sceneName); }

void SceneManager::applyPendingLoad() {
    if (!pending_) return;
    // Copied and cleared before loading, so a request made by a hook or creation step during the
    // load is kept for the next call, and a load that throws is not retried.
    std::string name = *pending_;
    pending_.reset();
    loadNow(name);
}

void SceneManager::loadFromFile(const std::string& file, const std::string& sceneName) {
    // Read and shape-checked before anything is torn down: a failure here leaves the old scene
    // standing, while errors in objects or parts surface after it is gone.
    const json doc = readJsonFile(file, "cannot be read", Nesting::Unlimited);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        throw DataError(file + ": a scene needs an \"objects\" list");

    // Leave hooks still see the old objects and the old active name.
    for (auto& fn : leave_) fn();
    engine_.world().destroySceneObjects();
    active_ = sceneName;
    ++loads_;
    engine_.time().markSceneLoaded();
    for (SceneCache* c : caches_) c->invalidate();
    for (auto& fn : beforeLoad_) fn(sceneName);

    // One loader serves the main file and its parts, so link can resolve references between them
    // once everything is built.
    SceneLoader loader(engine_, file, false);
    for (size_t i = 0; i < doc["objects"].size(); ++i) loader.build(doc["objects"][i], nullptr, nullptr, i);
    // Large scenes are split into parts (data/scenes/parts/NAME.json) built into the same scene.
    if (doc.contains("include")) {
        if (!doc["include"].is_array()) throw DataError(file + ": \"include\" must be a list of part names");
        for (const json& inc : doc["include"]) {
            if (!inc.is_string() || !isPlainAssetName(inc.get<std::string>()))
                throw DataError(file + ": \"include\" holds a bad part name " + jsonExcerpt(inc));
            const std::string partFile = engine_.assets().path("scenes/parts/" + inc.get<std::string>() + ".json");
            std::optional<json> read = readJsonFileIfPresent(partFile, Nesting::Unlimited);
            if (!read) throw DataError(file + ": included part " + partFile + " cannot be read");
            const json& part = *read;
            if (!part.is_object() || !part.contains("objects") || !part["objects"].is_array())
                throw DataError(partFile + ": a scene part needs an \"objects\" list");
            loader.setFile(partFile);
            for (size_t i = 0; i < part["objects"].size(); ++i) loader.build(part["objects"][i], nullptr, nullptr, i);
        }
    }
    loader.link();
    loader.awakeAll();
    engine_.runPendingStarts();
    for (auto& fn : afterLoad_) fn(sceneName);
}

GameObject* SceneManager::instantiate(TemplateRef t, std::optional<Vec3> position, std::optional<Vec3> euler) {
    if (!t) {
        engine_.log().error("a copy of a missing template was asked for; nothing created");
        return nullptr;
    }
    TemplatePool& pool = engine_.world().templatePool();
    if (TemplateCopy* kept = pool.revive(t.ptr)) {
        // A recycled copy, already as the template made it: placed, then created as
        // a fresh one is, in build order.
        GameObject* root = kept->objects.front();
        // An omitted position or rotation keeps the template's own.
        if (position) root->setLocalPosition(*position);
        if (euler) root->setLocalEuler(*euler);
        // Both loops use indexes and reread the size, since an awake step may change what they
        // walk.
        for (size_t i = 0; i < kept->objects.size(); ++i) {
            GameObject* o = kept->objects[i];
            if (!o || !o->activeInHierarchy()) continue;
            for (size_t j = 0; j < o->components().size(); ++j)
                if (!o->destroyed()) engine_.world().awakeComponent(*o->components()[j]);
        }
        return root;
    }
    SceneLoader loader(engine_, t->file, true);
    GameObject* root = loader.build(t->root, nullptr, nullptr);
    // Taken before the caller's placement, so the pool receives the template's own values.
    const Vec3 rootPosition = root->localPosition();
    const Quat rootRotation = root->localRotation();
    if (position) root->setLocalPosition(*position);
    if (euler) root->setLocalEuler(*euler);
    loader.link();
    // After link, so references are resolved, and before awakeAll, so no creation step has altered
    // the copy yet.
    pool.adopt(t.ptr, loader.built(), rootPosition, rootRotation);
    loader.awakeAll();
    return root;
}

void SceneManager::checkTemplate(Template& t) {
    if (std::find(checked_.begin(), checked_.end(), t.name) != checked_.end()) return;
    // Recorded before the build, so a nested call for the same name returns at once; a template
    // that fails is not tried again.
    checked_.push_back(t.name);
    // A dry build: objects are made, linked and checked, then dropped without any step running.
    SceneLoader loader(engine_, t.file, true);
    GameObject* root = loader.build(t.root, nullptr, nullptr);
    ObjRef ref = root->ref();
    try {
        loader.link();
    } catch (...) {
        // The half-checked copy is removed before the error travels on.
        if (GameObject* r = ref.get()) r->setActive(false), engine_.world().destroyLater(r);
        throw;
    }
    if (GameObject* r = ref.get()) {
        // The dry copy is the template as a copy starts out: its pristine state, and the
        // first copy kept for reuse once the frame's destroys have run.
        engine_.world().templatePool().adopt(&t, loader.built(), r->localPosition(), r->localRotation());
        r->setActive(false);
        engine_.world().destroyLater(r);
    }
}

}  // namespace sh
