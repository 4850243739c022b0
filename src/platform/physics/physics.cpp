/*
 * Finds the nearest enabled collider along a ray by testing each one in turn. Boxes and meshes are
 * tested in the object's local space and the hit is turned back into a world distance; spheres are
 * tested in world space. intersect() answers -1 for a miss, and its distances hold only for a ray
 * with a unit direction. Blockers are callbacks that can claim a screen point: pick() asks them
 * about its own point, while raycast() first has to recognise a ray that came from the main
 * camera.
 */
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/render/mesh_data.h"
#include "platform/render/render.h"

namespace sh {

namespace {

// False for an object scaled to nothing along some axis: it has no inside to hit.
bool toLocal(const GameObject& o, const Ray& r, Ray& out) {
    const Mat4& m = o.worldMatrix();
    // For a plain scale the determinant is the product of the axes: (1, 1, 0) gives 0 and has no
    // inverse, while a uniform 0.001 gives 1e-9 and passes.
    if (std::abs(glm::determinant(glm::mat3(m))) < 1e-12f) return false;
    const Mat4 inv = glm::inverse(m);
    out = Ray{Vec3(inv * Vec4(r.origin, 1)), Vec3(inv * Vec4(r.direction, 0))};
    return true;
}

// World distance of a local-space hit parameter t (the local direction is not unit length).
float worldDistance(const GameObject& o, const Ray& local, float t, const Ray& world) {
    const Vec3 p = Vec3(o.worldMatrix() * Vec4(local.origin + local.direction * t, 1));
    return glm::dot(p - world.origin, world.direction);
}

// Narrows the stretch of t that lies between all three pairs of planes. From z = -5 along +z, a
// box of half size 1 gives 4 to 6 and returns 4; from its centre it gives -1 to 1 and returns 0.
float slab(const Ray& r, const Vec3& lo, const Vec3& hi) {
    float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        if (std::abs(r.direction[i]) < 1e-12f) {
            if (r.origin[i] < lo[i] || r.origin[i] > hi[i]) return -1;
            continue;
        }
        float t1 = (lo[i] - r.origin[i]) / r.direction[i], t2 = (hi[i] - r.origin[i]) / r.direction[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return -1;
    }
    if (tmax < 0) return -1;
    return tmin >= 0 ? tmin : 0;
}

// u and v are the weights of b and c at the hit, and edges count as inside. Testing the size of
// det and not its sign makes both faces catch the ray.
float triangle(const Ray& r, const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 e1 = b - a, e2 = c - a, p = glm::cross(r.direction, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-12f) return -1;
    const float inv = 1 / det;
    const Vec3 s = r.origin - a;
    const float u = glm::dot(s, p) * inv;
    if (u < 0 || u > 1) return -1;
    const Vec3 q = glm::cross(s, e1);
    const float v = glm::dot(r.direction, q) * inv;
    if (v < 0 || u + v > 1) return -1;
    const float t = glm::dot(e2, q) * inv;
    return t >= 0 ? t : -1;
}

}  // namespace

void Collider::onEnable() { services().physics().add(this); }
void Collider::onDisable() { services().physics().remove(this); }

void BoxCollider::fields(FieldVisitor& f) {
    f("center", center);
    f("size", size);
}

float BoxCollider::intersect(const Ray& world) const {
    Ray local;
    if (!toLocal(gameObject(), world, local)) return -1;
    // Flat boxes (pictures) still catch the ray: give them a sliver of depth.
    Vec3 half = glm::max(glm::abs(size) * 0.5f, Vec3(1e-4f));
    const float t = slab(local, center - half, center + half);
    return t < 0 ? -1 : worldDistance(gameObject(), local, t, world);
}

void SphereCollider::fields(FieldVisitor& f) {
    f("center", center);
    f("radius", radius);
}

float SphereCollider::intersect(const Ray& world) const {
    const Vec3 c = Vec3(gameObject().worldMatrix() * Vec4(center, 1));
    const Vec3 s = gameObject().lossyScale();
    // A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5 at scale
    // (1, 3, 2) gives 1.5.
    const float r = radius * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    const Vec3 oc = world.origin - c;
    // The quadratic in t with a leading factor of 1, which holds for a unit direction. Starting 5
    // before the centre of a sphere of radius 1: b = -5, cc = 24, disc = 1, t = 4.
    const float b = glm::dot(oc, world.direction), cc = glm::dot(oc, oc) - r * r;
    const float disc = b * b - cc;
    if (disc < 0) return -1;
    const float sq = std::sqrt(disc);
    float t = -b - sq;
    if (t < 0) t = -b + sq;
    // cc is at most 0 when the ray starts inside or on the sphere, which counts as a hit at
    // distance 0.
    return t < 0 ? -1 : (cc <= 0 ? 0 : t);
}

void MeshCollider::fields(FieldVisitor& f) { f("mesh", mesh); }

void MeshCollider::validate(Validation& v) {
    MeshKind kind;
    if (!mesh.empty() && !parseMeshKind(mesh, kind)) v.fail("mesh", "unknown mesh \"" + mesh + "\"");
    if (mesh.empty() && !gameObject().get<Renderer>()) v.fail("mesh", "needs a mesh name or a Renderer on its object");
}

float MeshCollider::intersect(const Ray& world) const {
    MeshKind kind = MeshKind::Quad;
    Vec3 size(1);  // the renderer's mesh keeps its own size
    if (!mesh.empty()) {
        parseMeshKind(mesh, kind);
    } else if (const Renderer* r = gameObject().get<Renderer>()) {
        kind = r->meshKind();
        size = r->meshScale;
    }
    const MeshData& m = builtinMesh(kind);
    Ray local;
    if (!toLocal(gameObject(), world, local)) return -1;
    float best = -1;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const float t = triangle(local, m.positions[m.indices[i]] * size, m.positions[m.indices[i + 1]] * size,
                                 m.positions[m.indices[i + 2]] * size);
        if (t >= 0 && (best < 0 || t < best)) best = t;
    }
    return best < 0 ? -1 : worldDistance(gameObject(), local, best, world);
}

void Physics::add(Collider* c) {
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}

void Physics::remove(Collider* c) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}

bool Physics::raycast(const Ray& ray, RaycastHit& hit) const {
    hit = RaycastHit{};
    if (blockedCameraRay(ray)) return false;
    return nearest(ray, hit);
}

bool Physics::nearest(const Ray& ray, RaycastHit& hit) const {
    hit = RaycastHit{};
    float best = std::numeric_limits<float>::infinity();
    for (Collider* c : colliders_) {
        if (!c->isActiveAndEnabled()) continue;
        const float d = c->intersect(ray);
        // Equal distances go to the object created first, whatever order colliders were enabled in.
        const bool tieWon = d == best && hit.object && c->gameObject().serial() < hit.object->serial();
        if (d >= 0 && (d < best || tieWon)) {
            best = d;
            hit.collider = c;
            hit.object = &c->gameObject();
        }
    }
    if (!hit.collider) return false;
    hit.distance = best;
    hit.point = ray.origin + ray.direction * best;
    return true;
}

bool Physics::blockedCameraRay(const Ray& ray) const {
    if (blockers_.empty()) return false;
    Camera* cam = Camera::main(engine_);
    if (!cam) return false;
    // A camera ray starts on the near plane and runs through its screen point.
    const Vec3 s = cam->worldToScreenPoint(ray.origin);
    // s.z is the depth from the camera. The tolerance is 0.001 up to a near plane of 1 and grows
    // with it beyond: 0.01 at 10.
    if (std::abs(s.z - cam->nearClip) > 1e-3f * std::max(1.0f, cam->nearClip)) return false;
    const Ray expected = cam->screenPointToRay(Vec2(s));
    // Allows an angle of about 0.26 degrees between the two directions.
    if (glm::dot(expected.direction, glm::normalize(ray.direction)) < 1 - 1e-5f) return false;
    return blocked(Vec2(s));
}

bool Physics::pick(const Vec2& screen, RaycastHit& hit, Ray* rayOut) const {
    hit = RaycastHit{};
    Camera* cam = Camera::main(engine_);
    if (!cam) return false;
    const Ray ray = cam->screenPointToRay(screen);
    // Set ahead of the blocker test, so the caller has the ray for a blocked point too; without a
    // camera it stays untouched.
    if (rayOut) *rayOut = ray;
    if (blocked(screen)) return false;
    return nearest(ray, hit);
}

bool Physics::pick(const Vec2& screen, PickHit& hit, Ray* rayOut) const {
    RaycastHit found;
    const bool any = pick(screen, found, rayOut) && found.object;
    hit = PickHit{any ? found.object->ref() : ObjRef(), found.point, found.distance};
    return any;
}

int Physics::addBlocker(Blocker b) {
    blockers_.push_back({nextBlocker_, std::move(b)});
    return nextBlocker_++;
}

void Physics::removeBlocker(int id) {
    blockers_.erase(std::remove_if(blockers_.begin(), blockers_.end(), [&](auto& p) { return p.first == id; }),
                    blockers_.end());
}

bool Physics::blocked(const Vec2& screen) const {
    // Asking stops at the first blocker that claims the point. A blocker must not add or remove
    // blockers from inside the call, as that would upset this loop.
    for (auto& [id, b] : blockers_)
        if (b(screen)) return true;
    return false;
}

SH_REGISTER_COMPONENT(BoxCollider);
SH_REGISTER_COMPONENT(SphereCollider);
SH_REGISTER_COMPONENT(MeshCollider);

}  // namespace sh
