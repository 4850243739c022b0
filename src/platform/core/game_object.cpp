/*
 * Keeps the object tree: its links, active flags and transforms. Local values are the ones stored;
 * the world matrix is computed from them through the parents when asked for and cached until
 * something above or at the object changes. Changes to the active flag and to the transform both
 * spread down through the children, and the world is told when the active state or the tag
 * changes. Parents and children are held as references, so each use checks whether the object
 * still exists.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/core/world.h"

namespace sh {

ObjRef::ObjRef(GameObject* obj) {
    if (obj) {
        world_ = &obj->world();
        id_ = obj->id();
    }
}

GameObject* ObjRef::get() const { return world_ ? world_->resolve(id_) : nullptr; }

GameObject::GameObject(World& world, ObjectId id, std::string name)
    : world_(world), id_(id), name_(std::move(name)), tag_(&world.internTag("")) {}

GameObject::~GameObject() = default;

ObjRef GameObject::ref() { return ObjRef(&world_, id_); }
Services& GameObject::services() const { return world_.services(); }

// The world's copy of a tag is shared, so only the pointer changes. old refers to the earlier text
// itself, not to tag_, and can still be passed on after the switch.
void GameObject::setTag(std::string_view tag) {
    if (tag == *tag_) return;
    const std::string& old = *tag_;
    tag_ = &world_.internTag(tag);
    world_.onTagChanged(*this, old);
}

std::string GameObject::path() const {
    // Collected leaf to root, then joined once: linear in the path's length.
    std::vector<const std::string*> names;
    size_t length = 0;
    for (const GameObject* o = this; o; o = o->parent()) {
        names.push_back(&o->name_);
        // One extra for each separator: Shop, Shelf and Box reserve 5 + 6 + 4 = 15, enough for the
        // 14 characters of Shop/Shelf/Box.
        length += o->name_.size() + 1;
    }
    std::string p;
    p.reserve(length);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin()) p += '/';
        p += **it;
    }
    return p;
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    GameObject* p = parent();
    // A root object is treated as if it had an active parent.
    refreshActive(p ? p->activeInHierarchy_ : true);
}

// Works out the effective state and passes it down. If it did not change, the children's states
// cannot have changed either, so the walk stops there.
void GameObject::refreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    const bool was = activeInHierarchy_;
    if (now == was) return;
    activeInHierarchy_ = now;
    if (now) {
        world_.onActivated(*this);
    } else {
        // Moved on before the world is told, so this object's routines already count as ended
        // during that call.
        ++epoch_;
        world_.onDeactivated(*this);
    }
    for (auto& c : children_)
        if (GameObject* ch = c.get()) ch->refreshActive(now);
}

// Stopping at a dirty object relies on its descendants being dirty as well. That holds because
// worldMatrix cleans the parents before it cleans a child.
void GameObject::markDirty() {
    if (dirty_) return;
    dirty_ = true;
    for (auto& c : children_)
        if (GameObject* ch = c.get()) ch->markDirty();
}

void GameObject::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    // Cleared so that markDirty does not return early and does reach the children. The other two
    // setters do the same.
    dirty_ = false;
    markDirty();
}
void GameObject::setLocalRotation(const Quat& q) {
    localRotation_ = q;
    dirty_ = false;
    markDirty();
}
void GameObject::setLocalScale(const Vec3& s) {
    localScale_ = s;
    dirty_ = false;
    markDirty();
}

const Mat4& GameObject::worldMatrix() const {
    if (dirty_) {
        // Read from right to left: scale first, then rotate, then move. Another order would let
        // the scale or the rotation alter the position.
        Mat4 local =
            glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1), localScale_);
        GameObject* p = parent();
        worldM_ = p ? p->worldMatrix() * local : local;
        dirty_ = false;
    }
    return worldM_;
}

Vec3 GameObject::position() const { return Vec3(worldMatrix()[3]); }

// Turns the world point into the parent's space. With an unrotated parent at x = 10 and scale 2,
// world x = 14 becomes local x = 2.
void GameObject::setPosition(const Vec3& w) {
    GameObject* p = parent();
    if (!p) {
        setLocalPosition(w);
        return;
    }
    setLocalPosition(Vec3(glm::inverse(p->worldMatrix()) * Vec4(w, 1)));
}

// Multiplied up through the parents and not taken from the matrix, so scale does not disturb it.
Quat GameObject::rotation() const {
    GameObject* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

void GameObject::setRotation(const Quat& w) {
    GameObject* p = parent();
    setLocalRotation(p ? glm::inverse(p->rotation()) * w : w);
}

// The lengths of the matrix's axis columns. A length has no sign, so a scale of -1 reads as 1.
Vec3 GameObject::lossyScale() const {
    const Mat4& m = worldMatrix();
    return Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
}

void GameObject::setParent(GameObject* p, bool keepWorld) {
    GameObject* old = parent();
    if (p == old || p == this) return;
    // Copied before the links change, because afterwards worldMatrix would use the new parent.
    const Mat4 worldM = worldMatrix();
    if (old) {
        auto& sib = old->children_;
        sib.erase(std::remove_if(sib.begin(), sib.end(), [&](const ObjRef& r) { return r.id() == id_; }), sib.end());
    }
    parent_ = p ? p->ref() : ObjRef();
    if (p) p->children_.push_back(ref());
    if (keepWorld) {
        const Mat4 local = p ? glm::inverse(p->worldMatrix()) * worldM : worldM;
        Vec3 scale, translation, skew;
        Vec4 persp;
        Quat rot;
        // If the matrix cannot be taken apart, the old local values stay. Skew and perspective are
        // dropped, as an object has no place to store them.
        if (glm::decompose(local, scale, rot, translation, skew, persp)) {
            localPosition_ = translation;
            localRotation_ = rot;
            localScale_ = scale;
        }
    }
    dirty_ = false;
    markDirty();
    // The new parent may be inactive where the old one was active, or the other way round.
    refreshActive(p ? p->activeInHierarchy_ : true);
}

// Looks at direct children only and returns the first with that name.
GameObject* GameObject::findChild(const std::string& name) const {
    for (auto& c : children_)
        if (GameObject* ch = c.get(); ch && ch->name_ == name) return ch;
    return nullptr;
}

Component* GameObject::addComponent(std::unique_ptr<Component> c, bool runAwake) {
    // The owner and the services are set before the creation step runs, since that step may use
    // them.
    c->object_ = this;
    c->services_ = &world_.services();
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (runAwake && activeInHierarchy_) world_.awakeComponent(*raw);
    return raw;
}

// Compares the exact type name, so unlike get<T>() it does not find a derived class by its base.
Component* GameObject::componentByType(const std::string& typeName) const {
    for (auto& c : components_)
        if (typeName == c->typeName()) return c.get();
    return nullptr;
}

}  // namespace sh
