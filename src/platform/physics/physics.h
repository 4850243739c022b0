#pragma once
// Colliders and the pick ray. A ray cast has unlimited length, tests every
// layer, and returns the nearest hit (equal distances: the object created
// first); disabled colliders and colliders of inactive objects are never hit.
// While something (a UI panel, an ad card) blocks the pointer at a screen
// point, picks through that point hit nothing: pick() there, and also
// raycast() of the main camera's ray through it (Camera::screenPointToRay), so
// a tap on a panel never reaches the game underneath.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/types.h"

namespace sh {

class Collider : public Component {
public:
    // Distance along the ray to the first hit in world space, or a negative value.
    virtual float intersect(const Ray& worldRay) const = 0;
    void onEnable() override;
    void onDisable() override;
};

// A box of `size` around `center`, in the object's local space.
class BoxCollider : public Collider {
    SH_COMPONENT(BoxCollider)
public:
    Vec3 center{0};
    Vec3 size{1};
    void fields(FieldVisitor& f) override;
    float intersect(const Ray& worldRay) const override;
};

class SphereCollider : public Collider {
    SH_COMPONENT(SphereCollider)
public:
    Vec3 center{0};
    float radius = 0.5f;
    void fields(FieldVisitor& f) override;
    float intersect(const Ray& worldRay) const override;
};

// The triangles of the object's Renderer mesh (or of `mesh` when given).
class MeshCollider : public Collider {
    SH_COMPONENT(MeshCollider)
public:
    std::string mesh;
    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    float intersect(const Ray& worldRay) const override;
};

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* object = nullptr;
    Vec3 point{0};
    float distance = 0;
};

// A pick as a component keeps it past its frame: the object as a handle (it reads
// as missing once the object is destroyed), the point hit and its distance.
struct PickHit {
    ObjRef object;
    Vec3 point{0};
    float distance = 0;
};

class Physics {
public:
    explicit Physics(Services& e) : engine_(e) {}
    bool raycast(const Ray& ray, RaycastHit& hit) const;
    // The game's pick: a ray from the main camera through a screen point (pixels,
    // bottom-left origin). Nothing is hit where the pointer is blocked.
    bool pick(const Vec2& screen, RaycastHit& hit, Ray* rayOut = nullptr) const;
    bool pick(const Vec2& screen, PickHit& hit, Ray* rayOut = nullptr) const;

    // Screen-space blockers (UI panels, ad cards): true when the point is covered.
    using Blocker = std::function<bool(const Vec2&)>;
    int addBlocker(Blocker b);
    void removeBlocker(int id);
    bool blocked(const Vec2& screen) const;

    void add(Collider* c);
    void remove(Collider* c);

private:
    bool nearest(const Ray& ray, RaycastHit& hit) const;
    bool blockedCameraRay(const Ray& ray) const;

    Services& engine_;
    std::vector<Collider*> colliders_;
    std::vector<std::pair<int, Blocker>> blockers_;
    int nextBlocker_ = 1;
};

}  // namespace sh
