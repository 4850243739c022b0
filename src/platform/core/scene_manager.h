#pragma once
// Scenes: JSON files in data/scenes/, loaded by name, by build index, or as
// the next in build order (data/build.json "scenes"). A load requested during
// a frame happens after that frame's deferred destroys; the last request wins.
// A name that is not in the build is refused and never becomes a path.
//
// Loading builds every object, field and reference of the file first, then
// checks the components' data, then runs the creation steps in file order,
// then the "before first frame" steps, before any per-frame step.
//
// Scene file: {"objects": [OBJECT, ...], "include": ["PART", ...]} where the optional
// parts (data/scenes/parts/PART.json, {"objects": [...]}) are built into the same scene, and OBJECT is
//   {"name", "tag", "active", "position", "rotation" (Euler degrees), "scale",
//    "keepAlive", "components": [{"type", "enabled", "fields": {...}}], "children": [OBJECT...]}
// or {"template": "NAME", ...the same keys as overrides...}: a copy of a template whose
// listed components' fields are overridden (references in overrides are scene paths).
// A reference is the object's path from a root ("Diner/Seat1"); inside a template it
// is relative to the template's root, "." naming the root itself.
// Objects nest at most SceneLoader::kMaxDepth (100) levels deep, template copies counted
// where they are placed; every key and field is type-checked, and a number that a 32-bit
// float cannot hold is refused. Loading is linear in the number of objects.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/assets.h"
#include "platform/core/scene_cache.h"
#include "platform/core/types.h"

namespace sh {

class Services;
class GameObject;

class SceneManager {
public:
    explicit SceneManager(Services& engine);

    const std::vector<std::string>& buildOrder() const { return build_; }
    bool inBuild(const std::string& name) const;
    int buildIndex(const std::string& name) const;

    // Requests (applied at the end of the frame).
    void load(const std::string& name);
    void loadIndex(int index);
    void loadNext();
    void reload();
    const std::string& activeName() const { return active_; }
    // Scenes built so far, a reload included: a change tells that another scene stands.
    uint64_t loads() const { return loads_; }
    int activeIndex() const { return buildIndex(active_); }

    // Immediate loads: the first scene of a run, and test fixtures.
    void loadNow(const std::string& name);
    void loadFile(const std::string& file, const std::string& sceneName);
    void applyPendingLoad();
    bool loadPending() const { return pending_.has_value(); }

    // Runs as a scene change begins, before the old scene's objects go.
    void addLeaveHook(std::function<void()> fn) { leave_.push_back(std::move(fn)); }
    // Dropped at every scene change (the cache must outlive the scene manager's use of it).
    void addCache(SceneCache& c) { caches_.push_back(&c); }
    // Runs before a scene's objects are built (after the old scene is gone).
    void addBeforeLoadHook(std::function<void(const std::string&)> fn) { beforeLoad_.push_back(std::move(fn)); }
    // Runs after a scene's creation and first-frame steps.
    void addAfterLoadHook(std::function<void(const std::string&)> fn) { afterLoad_.push_back(std::move(fn)); }

    GameObject* instantiate(TemplateRef t, std::optional<Vec3> position, std::optional<Vec3> euler);
    // Builds a template once without running anything, so its data errors show at load.
    void checkTemplate(Template& t);

private:
    void loadFromFile(const std::string& file, const std::string& sceneName);
    Services& engine_;
    std::vector<std::string> build_;
    std::string active_;
    uint64_t loads_ = 0;
    std::optional<std::string> pending_;
    std::vector<std::function<void()>> leave_;
    std::vector<SceneCache*> caches_;
    std::vector<std::function<void(const std::string&)>> beforeLoad_, afterLoad_;
    std::vector<std::string> checked_;
};

}  // namespace sh
