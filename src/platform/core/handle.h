#pragma once
// Handles to scene objects. A handle is {index, generation}: once its object is
// destroyed the slot's generation moves on, so the handle reads as missing and
// never reaches freed memory.
#include <cstdint>

namespace sh {

class GameObject;
class World;

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live object
    bool operator==(const ObjectId&) const = default;
};

class ObjRef {
public:
    ObjRef() = default;
    ObjRef(World* world, ObjectId id) : world_(world), id_(id) {}
    ObjRef(GameObject* obj);  // null stays null

    GameObject* get() const;  // null once the object is destroyed
    GameObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjRef& o) const { return id_ == o.id_ && world_ == o.world_; }
    ObjectId id() const { return id_; }
    void reset() {
        world_ = nullptr;
        id_ = {};
    }

private:
    World* world_ = nullptr;
    ObjectId id_{};
};

// A handle to an object that carries a component of type T (a sound source, a
// text label); get() finds the component on the object, null when either is gone.
template <class T>
class Ref : public ObjRef {
public:
    using ObjRef::ObjRef;
    Ref() = default;
    Ref(const ObjRef& r) : ObjRef(r) {}
    T* component() const;  // defined in game_object.h
    GameObject* object() const { return ObjRef::get(); }
};

}  // namespace sh
