#pragma once
// Builds objects from scene or template descriptions (format in scene_manager.h).
// Errors are DataError with the file, the object path, the component and the field.
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/handle.h"
#include "platform/core/json_file.h"

namespace sh {

class Services;
class GameObject;
class Component;
struct Template;

class SceneLoader {
public:
    // The deepest nesting a scene or template may describe: a top-level object is
    // level 1, its children level 2, template copies counted in where they are
    // placed. Deeper data is refused (the hierarchy is walked recursively, and a
    // template that contains itself would never end). The same number bounds the
    // nesting of every JSON document the game reads (json_file.h).
    static constexpr int kMaxDepth = kMaxNesting;

    // templateMode: references are relative to the root built first.
    SceneLoader(Services& engine, std::string file, bool templateMode)
        : engine_(engine), file_(std::move(file)), templateMode_(templateMode) {}

    // Messages name this file from now on (a scene's parts share one loader).
    void setFile(std::string file) { file_ = std::move(file); }
    // Builds one object description (and its children) under parent. `base` is the
    // object that relative references start from (null: scene paths).
    // `index` is the description's place in its list, for messages about unnamed objects.
    GameObject* build(const nlohmann::json& desc, GameObject* parent, GameObject* base, size_t index = 0);
    // Resolves every reference, runs each component's data checks; throws on any error.
    void link();
    // Creation steps in build order (objects inactive in the hierarchy wait for activation).
    void awakeAll();
    const std::vector<ObjRef>& built() const { return built_; }

    // Reads the component of out's type on a template's root into out, through out's
    // own field list, as a copy would get it but with references left empty; false
    // when the root carries no such component. The template was checked when loaded.
    static bool readTemplateComponent(Services& engine, const Template& t, Component& out);
    // Whether a template's root carries a component of this type.
    static bool templateHasComponent(const Template& t, const std::string& type);

private:
    friend class JsonFieldReader;
    struct PendingRef {
        ObjRef* slot;
        std::string path;
        const char* requiredType;  // null: any object
        ObjRef base;               // relative base, or empty for scene paths
        bool relative;
        std::string where;
    };
    GameObject* buildAt(const nlohmann::json& desc, GameObject* parent, GameObject* base, size_t index,
                        const std::string& parentPath, int depth);
    // The object's own keys (tag, transform, keepAlive), type-checked.
    void readObjectKeys(const nlohmann::json& desc, GameObject& obj, const std::string& where);
    GameObject* childNamed(GameObject* parent, const std::string& name) const;
    void readComponents(const nlohmann::json& list, GameObject* obj, GameObject* base, const std::string& where);
    void readFields(Component& c, const nlohmann::json& fields, GameObject* base, const std::string& where);
    GameObject* resolvePath(const PendingRef& r) const;
    [[noreturn]] void fail(const std::string& where, const std::string& what) const;

    Services& engine_;
    std::string file_;
    bool templateMode_;
    std::vector<PendingRef> refs_;
    std::vector<ObjRef> built_;                                         // every object in build order
    std::vector<std::string> builtFrom_;                                // the file each built object came from
    std::vector<ObjRef> roots_;                                         // top-level objects of this build
    std::unordered_map<std::string, std::vector<ObjRef>> rootsByName_;  // the same, by name, in build order
    // Children by name for parents with many children (first child of each name), built on first use.
    mutable std::unordered_map<const GameObject*, std::unordered_map<std::string, GameObject*>> childIndex_;
};

}  // namespace sh
