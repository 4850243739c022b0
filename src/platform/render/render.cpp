#include "platform/render/render.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/screen.h"
#include "platform/core/text_table.h"
#include "platform/core/world.h"

namespace sh {

bool parseMeshKind(const std::string& s, MeshKind& out) {
    static const std::pair<const char*, MeshKind> kinds[] = {
        {"quad", MeshKind::Quad}, {"card", MeshKind::Card},         {"plane", MeshKind::Plane},
        {"box", MeshKind::Box},   {"cylinder", MeshKind::Cylinder}, {"sphere", MeshKind::Sphere}};
    for (auto& [name, kind] : kinds)
        if (s == name) {
            out = kind;
            return true;
        }
    return false;
}

void Renderer::fields(FieldVisitor& f) {
    f("mesh", mesh);
    f("material", sharedMaterial);
    f("sortingOrder", sortingOrder);
    f("meshScale", meshScale);
}

Mat4 Renderer::modelMatrix() const { return glm::scale(gameObject().worldMatrix(), meshScale); }

void Renderer::validate(Validation& v) {
    if (!parseMeshKind(mesh, meshKind_)) v.fail("mesh", "unknown mesh \"" + mesh + "\"");
}

namespace {
// Own copies of renderers that are gone, for the next renderer that tints (customers come
// and go all session long, each tinted). Main thread only, as every component; never freed.
constexpr size_t kSpareMaterials = 64;
std::vector<std::unique_ptr<Material>>& spareMaterials() {
    static auto* spare = new std::vector<std::unique_ptr<Material>>();
    return *spare;
}
}  // namespace

Renderer::Renderer(const Renderer& o) : Component(o) { *this = o; }

Renderer& Renderer::operator=(const Renderer& o) {
    if (this == &o) return *this;
    Component::operator=(o);
    mesh = o.mesh;
    sharedMaterial = o.sharedMaterial;
    sortingOrder = o.sortingOrder;
    meshScale = o.meshScale;
    meshKind_ = o.meshKind_;
    ownInUse_ = false;
    if (o.ownInUse_) material() = *o.own_;
    return *this;
}

Renderer::~Renderer() {
    if (own_ && spareMaterials().size() < kSpareMaterials) spareMaterials().push_back(std::move(own_));
}

Material& Renderer::material() {
    if (!ownInUse_) {
        // The copy's room is kept when a shared material is put back: a component that
        // tints every frame what another one resets every frame allocates nothing.
        if (!own_ && !spareMaterials().empty()) {
            own_ = std::move(spareMaterials().back());
            spareMaterials().pop_back();
        }
        if (!own_) own_ = std::make_unique<Material>();
        if (sharedMaterial)
            *own_ = *sharedMaterial.ptr;
        else {
            *own_ = Material{};
            own_->name = "default";
        }
        ownInUse_ = true;
    }
    return *own_;
}

void Renderer::makeMaterialRoom(size_t nameRoom) {
    if (!own_) own_ = std::make_unique<Material>();
    own_->name.reserve(nameRoom);
}

const Material* Renderer::currentMaterial() const { return ownInUse_ ? own_.get() : sharedMaterial.ptr; }

void Renderer::setSharedMaterial(MaterialRef m) {
    sharedMaterial = m;
    ownInUse_ = false;
}

void TextMesh::localize(const TextTable& texts) {
    if (textId.empty()) return;
    if (sceneText_.empty()) sceneText_ = text;
    text = texts.text(textId.id, sceneText_);
}

void TextMesh::fields(FieldVisitor& f) {
    f("text", text);
    f("textId", textId);
    f("characterSize", characterSize);
    f("color", color);
    f("alignment", alignment);
    f("sortingOrder", sortingOrder);
}

void Camera::fields(FieldVisitor& f) {
    f("orthographic", orthographic);
    f("orthographicSize", orthographicSize);
    f("fieldOfView", fieldOfView);
    f("nearClip", nearClip);
    f("farClip", farClip);
    f("aspect", aspect);
    f("background", background);
    f("depth", depth);
}

void Camera::onEnable() { services().render().mainCamera().invalidate(); }
void Camera::onDisable() { services().render().mainCamera().invalidate(); }

Camera* Camera::main(Services& e) { return e.render().mainCamera().get(e); }

Camera* MainCameraCache::get(Services& e) {
    if (!stale_ && (!camera_ || object_.get())) return camera_;
    // Lowest depth wins; among equals the camera created first. A camera whose
    // object is to be destroyed still serves until the end of the frame.
    camera_ = nullptr;
    e.world().forEach([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components())
            if (auto* cam = dynamic_cast<Camera*>(c.get());
                cam && cam->enabled() && (!camera_ || cam->depth < camera_->depth))
                camera_ = cam;
    });
    object_ = camera_ ? camera_->gameObject().ref() : ObjRef{};
    stale_ = false;
    return camera_;
}

float Camera::viewAspect() const {
    const Screen& s = services().screen();
    const float w = static_cast<float>(s.width()), h = static_cast<float>(s.height());
    if (w / h <= aspect) return aspect;
    return std::min(w / h, std::max(aspect, kWidestAspect));
}

void Camera::coverView() {
    const float want = viewAspect() / aspect;
    if (want == covered_ || !orthographic) return;
    const float step = want / covered_;
    const Vec3 eye = gameObject().position();
    // What spanned the view before this step, within a hair.
    const float spanned = 2 * orthographicSize * aspect * covered_ * 0.999f;
    services().world().forEach([&](GameObject& o) {
        if (o.destroyed() || !o.children().empty()) return;  // a holder would widen what it holds
        Renderer* r = o.get<Renderer>();
        if (!r || r->meshKind() != MeshKind::Quad) return;
        const Vec3 w = o.lossyScale() * r->meshScale;
        if (std::abs(w.x) < spanned || std::abs(o.position().x - eye.x) > spanned * 0.01f) return;
        Vec3 s = o.localScale();
        s.x *= step;
        o.setLocalScale(s);
        // The art keeps its size on screen and repeats past its edges, about its centre.
        Material& m = r->material();
        const float was = m.textureScale.x;
        m.textureScale.x *= step;
        m.textureOffset.x -= (m.textureScale.x - was) * 0.5f;
    });
    covered_ = want;
}

Vec4 Camera::viewport() const {
    const Screen& s = services().screen();
    const float w = static_cast<float>(s.width()), h = static_cast<float>(s.height());
    const float shown = viewAspect();
    if (w / h > shown) {  // wider still: bars left and right
        const float vw = h * shown;
        return Vec4((w - vw) * 0.5f, 0, vw, h);
    }
    if (shown > aspect) return Vec4(0, 0, w, h);  // wider than laid out: the whole window
    const float vh = w / aspect;
    return Vec4(0, (h - vh) * 0.5f, w, vh);
}

Mat4 Camera::viewMatrix() const {
    // The camera looks along its local +z with +y up; view space keeps +z forward.
    const GameObject& o = gameObject();
    const Mat4 rot = glm::mat4_cast(o.rotation());
    Mat4 camToWorld = glm::translate(Mat4(1), o.position()) * rot;
    return glm::inverse(camToWorld);
}

Mat4 Camera::projectionMatrix() const {
    // Maps view space (x right, y up, z forward) to clip space with depth in -1..1.
    Mat4 p(0);
    if (orthographic) {
        const float t = orthographicSize, r = orthographicSize * viewAspect();
        p[0][0] = 1 / r;
        p[1][1] = 1 / t;
        p[2][2] = 2 / (farClip - nearClip);
        p[3][2] = -(farClip + nearClip) / (farClip - nearClip);
        p[3][3] = 1;
    } else {
        const float f = 1.0f / std::tan(glm::radians(fieldOfView) * 0.5f);
        p[0][0] = f / viewAspect();
        p[1][1] = f;
        p[2][2] = (farClip + nearClip) / (farClip - nearClip);
        p[2][3] = 1;
        p[3][2] = -2 * farClip * nearClip / (farClip - nearClip);
    }
    return p;
}

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const {
    const Vec4 vp = viewport();
    const float nx = (screen.x - vp.x) / vp.z * 2 - 1;
    const float ny = (screen.y - vp.y) / vp.w * 2 - 1;
    const Mat4 camToWorld = glm::inverse(viewMatrix());
    Vec3 view;
    if (orthographic) {
        view = Vec3(nx * orthographicSize * viewAspect(), ny * orthographicSize, screen.z);
    } else {
        const float th = std::tan(glm::radians(fieldOfView) * 0.5f);
        view = Vec3(nx * th * viewAspect() * screen.z, ny * th * screen.z, screen.z);
    }
    return Vec3(camToWorld * Vec4(view, 1));
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    const Vec4 vp = viewport();
    const Vec3 view = Vec3(viewMatrix() * Vec4(world, 1));
    float nx, ny;
    if (orthographic) {
        nx = view.x / (orthographicSize * viewAspect());
        ny = view.y / orthographicSize;
    } else {
        // A point in the camera's own plane has no screen position: keep it finite.
        const float th = std::tan(glm::radians(fieldOfView) * 0.5f);
        const float z = std::abs(view.z) < 1e-6f ? std::copysign(1e-6f, view.z) : view.z;
        nx = view.x / (z * th * viewAspect());
        ny = view.y / (z * th);
    }
    return Vec3(vp.x + (nx + 1) * 0.5f * vp.z, vp.y + (ny + 1) * 0.5f * vp.w, view.z);
}

Ray Camera::screenPointToRay(const Vec2& screen) const {
    const Vec3 a = screenToWorldPoint(Vec3(screen, nearClip));
    const Vec3 b = screenToWorldPoint(Vec3(screen, nearClip + 1));
    return Ray{a, glm::normalize(b - a)};
}

SH_REGISTER_COMPONENT(Renderer);
SH_REGISTER_COMPONENT(TextMesh);
SH_REGISTER_COMPONENT(Camera);

}  // namespace sh
