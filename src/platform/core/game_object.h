#pragma once
// Scene objects: name, tag, active flag (an inactive parent hides its
// children), parent and children, a local transform (position, rotation,
// scale) and the components attached. Objects live in the World; code that
// keeps an object across frames keeps an ObjRef, never a pointer.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace sh {

class World;
class TemplatePool;
struct TemplateCopy;

class GameObject {
public:
    GameObject(World& world, ObjectId id, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    ObjectId id() const { return id_; }
    ObjRef ref();
    World& world() const { return world_; }
    Services& services() const;
    Engine& engine() const { return services().engine(); }
    uint64_t serial() const { return serial_; }  // creation order

    const std::string& name() const { return name_; }
    // Assigned into the name's own room: renaming a recycled object allocates nothing.
    void setName(std::string_view n) { name_.assign(n); }
    const std::string& tag() const { return *tag_; }
    void setTag(std::string_view tag);
    // Names from the root joined by "/".
    std::string path() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    bool destroyed() const { return destroyPending_; }
    // Moves on each time the object leaves the active hierarchy (its routines end then).
    uint64_t activationEpoch() const { return epoch_; }

    // Transform. World values are computed through the parents.
    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p);
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q);
    void setLocalEuler(const Vec3& degrees) { setLocalRotation(eulerToQuat(degrees)); }
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s);
    Vec3 position() const;
    void setPosition(const Vec3& world);
    Quat rotation() const;
    void setRotation(const Quat& world);
    const Mat4& worldMatrix() const;
    // World scale along each local axis (lossy with shear, exact for the game's uses).
    Vec3 lossyScale() const;

    GameObject* parent() const { return parent_.get(); }
    // keepWorld: the object keeps its world position, rotation and scale.
    void setParent(GameObject* p, bool keepWorld = true);
    const std::vector<ObjRef>& children() const { return children_; }
    // Room for `extra` children beyond the room it has (a kept template copy has room for its
    // own tree before it is put back together): a station that takes items all session long
    // makes its room when the scene starts, not in the frame of its first item.
    void reserveChildren(size_t extra) { children_.reserve(std::max(children_.size(), children_.capacity()) + extra); }
    GameObject* findChild(const std::string& name) const;

    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // fn(T&) for each component of type T, in order, without building a list.
    template <class T, class Fn>
    void forEachComponent(Fn&& fn) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) fn(*t);
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* add() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        addComponent(std::move(c));
        return raw;
    }
    // Attaches c and, when the object is active, runs its creation step at once.
    Component* addComponent(std::unique_ptr<Component> c, bool runAwake = true);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* componentByType(const std::string& typeName) const;

    bool keepAlive() const { return keepAlive_; }

private:
    friend class World;
    friend class TemplatePool;
    void markDirty();
    void refreshActive(bool parentActive);

    World& world_;
    ObjectId id_;
    uint64_t serial_ = 0;
    std::string name_;
    const std::string* tag_;  // the world's one copy of the tag (World::internTag)
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool keepAlive_ = false;
    bool everActive_ = false;
    uint64_t epoch_ = 0;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable Mat4 worldM_{1};
    mutable bool dirty_ = true;
    ObjRef parent_;
    std::vector<ObjRef> children_;
    std::vector<std::unique_ptr<Component>> components_;
    TemplateCopy* copy_ = nullptr;  // the template copy this object belongs to, when it may be recycled
    uint32_t member_ = 0;           // its place in that copy's build order
};

template <class T>
T* Component::get() const {
    return object_->get<T>();
}

template <class T>
T* Ref<T>::component() const {
    GameObject* o = ObjRef::get();
    return o ? o->get<T>() : nullptr;
}

}  // namespace sh
