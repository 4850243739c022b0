#pragma once
// Components: the behaviour attached to scene objects. The lifecycle, in the
// order the engine calls it (see engine/engine.h for the frame):
//   awake      created: inside the creating call (scene load: after every object and
//              reference of the file exists, in file order); deferred until the object
//              is first active in the hierarchy
//   onEnable   after awake, and whenever the component or its object becomes enabled/active
//   start      once, before the component's first per-frame step
//   update     every frame;  lateUpdate  every frame after the routines
//   onDisable  when disabled, deactivated or destroyed (listeners unsubscribe here)
//   onDestroy  when the object is destroyed
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/routine.h"
#include "platform/core/services.h"

namespace sh {

class GameObject;
class TemplatePool;
class TextTable;

// Operations a component offers by name (UI buttons, delayed calls).
class MethodTable {
public:
    void operator()(const char* name, std::function<void()> fn) { entries_.push_back({name, std::move(fn)}); }
    const std::function<void()>* find(const std::string& name) const {
        for (auto& e : entries_)
            if (name == e.name) return &e.fn;
        return nullptr;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (auto& e : entries_) n.push_back(e.name);
        return n;
    }

private:
    struct Entry {
        const char* name;
        std::function<void()> fn;
    };
    std::vector<Entry> entries_;
};

// Collects what is wrong with a component's scene data after a load.
class Validation {
public:
    explicit Validation(std::string where) : where_(std::move(where)) {}
    void fail(const std::string& field, const std::string& what) {
        errors_.push_back(where_ + ", field \"" + field + "\": " + what);
    }
    // What the object itself lacks (a renderer, a child), where no field is to blame.
    void failObject(const std::string& what) { errors_.push_back(where_ + ": " + what); }
    const std::vector<std::string>& errors() const { return errors_; }

private:
    std::string where_;
    std::vector<std::string> errors_;
};

class Component {
public:
    virtual ~Component() = default;
    virtual const char* typeName() const = 0;
    virtual void fields(FieldVisitor&) {}
    virtual void methods(MethodTable&) {}
    virtual void validate(Validation&) {}
    // Puts the texts a player reads into the language in use: called once the component's
    // scene-file fields are read (a scene load, a template's own fields), and on every live
    // component when the player picks another language.
    virtual void localize(const TextTable&) {}

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Called once on each template copy made ahead of use (a spare: outside the world, no
    // step run, `self` its object): reserve the room play gives this component's lists and
    // objects, so that the copy's first use allocates nothing. `inCopy` gives the copy's
    // own object for a reference the component holds into its template (null otherwise).
    virtual void makeRoom(GameObject& self, const std::function<GameObject*(const ObjRef&)>& inCopy) {
        (void)self;
        (void)inCopy;
    }
    // Where a script's @NAME points for this object (UI elements: their rectangle's
    // centre, in screen pixels); empty: the object's world position through the camera.
    virtual bool screenAnchor(Vec2& out) const {
        (void)out;
        return false;
    }

    GameObject& gameObject() const { return *object_; }
    // The engine as the game's components reach it (platform/engine/engine.h).
    Engine& engine() const { return services_->engine(); }
    // What core and the subsystems reach of it (core/services.h).
    Services& services() const { return *services_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <class T>
    T* get() const;

    // Hands a routine to the engine (its first part has already run).
    void startRoutine(Routine r);
    FrameWait nextFrame() const;
    TimeWait seconds(float s) const;
    // Calls the operation `method` (from methods()) after `delay` seconds of game time.
    void invoke(const std::string& method, float delay);

private:
    friend class World;
    friend class Engine;
    friend class GameObject;
    friend class TemplatePool;
    GameObject* object_ = nullptr;
    Services* services_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    size_t pendingSlot_ = SIZE_MAX;  // index in the engine's pending-start list, or SIZE_MAX
    bool enableNotified_ = false;    // onEnable ran without a matching onDisable
};

}  // namespace sh
