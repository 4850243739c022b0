#pragma once
// Drawing state that components read and write: renderers (mesh + material),
// 3D text labels and cameras. The RenderSystem hands this state to a backend
// each frame (render_backend.h: gles3 in a window, the null port's when
// headless; none installed, nothing is drawn).
//
// Materials are shared assets. material() gives a renderer its own copy on
// first use, so tinting one customer never tints the others;
// setSharedMaterial() puts a shared material back (the copy is set aside).
//
// Meshes (all unit-sized, centred on the origin, drawn from both sides):
//   "quad"  in the x-y plane, reads upright from a camera looking along +z
//   "card"  in the x-y plane, reads upright once turned (0, 180, 0)
//   "plane" in the x-z plane, reads upright once turned (90, 180, 0)
//   "box", "cylinder" (axis y), "sphere"
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/scene_cache.h"
#include "platform/render/render_backend.h"

namespace sh {

enum class MeshKind { Quad, Card, Plane, Box, Cylinder, Sphere };
bool parseMeshKind(const std::string& s, MeshKind& out);

class Renderer : public Component {
    SH_COMPONENT(Renderer)
public:
    std::string mesh = "quad";
    MaterialRef sharedMaterial;
    int sortingOrder = 0;  // higher draws later among equal depths
    // The mesh's own size in the object's local space (a picture's native size), so
    // code that sets the object's scale keeps the look the artist gave the mesh.
    Vec3 meshScale{1, 1, 1};

    Renderer() = default;
    // Copies carry the look; the room of an own material stays with its renderer (a
    // recycled renderer keeps it for its next tint).
    Renderer(const Renderer& o);
    Renderer& operator=(const Renderer& o);
    ~Renderer() override;
    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;

    // This renderer's own material (copied from the shared one on first use).
    Material& material();
    const Material* currentMaterial() const;
    void setSharedMaterial(MaterialRef m);
    void setMainTexture(Texture* t) { material().texture = t; }
    void setColor(const Color& c) { material().color = c; }
    void setTextureOffset(const Vec2& o) { material().textureOffset = o; }
    MeshKind meshKind() const { return meshKind_; }
    // The object's world matrix with the mesh's own size applied.
    Mat4 modelMatrix() const;
    bool hasOwnMaterial() const { return ownInUse_; }
    // Makes the material copy a tint will use ahead of time (it stays unused until then), with
    // room for a material name of `nameRoom` characters: its first tint allocates nothing.
    void makeMaterialRoom(size_t nameRoom);

private:
    MeshKind meshKind_ = MeshKind::Quad;
    std::unique_ptr<Material> own_;  // kept once made; in use only while ownInUse_
    bool ownInUse_ = false;
};

// A text label placed in the world (faces the camera, reads left to right). With a `textId`
// its text is that entry of the string tables in the language in use (the scene's `text`
// where no table has it); without one it shows as written.
class TextMesh : public Component {
    SH_COMPONENT(TextMesh)
public:
    std::string text;
    TextId textId;
    float characterSize = 0.5f;  // world height of a line
    Color color;
    std::string alignment = "center";  // left, center, right
    int sortingOrder = 10;

    void fields(FieldVisitor& f) override;
    void localize(const TextTable& texts) override;
    void setText(const std::string& t) { text = t; }

private:
    std::string sceneText_;  // the scene's own text, shown where no table has the id
};

class Camera : public Component {
    SH_COMPONENT(Camera)
public:
    bool orthographic = true;
    float orthographicSize = 5;  // half the view's height in world units
    float fieldOfView = 60;      // vertical, degrees
    float nearClip = 0.3f, farClip = 1000;
    // The aspect the scene is laid out for. A wider window, up to kWidestAspect, shows more
    // of the world at the sides (no bars); a narrower one letterboxes.
    float aspect = 16.0f / 9.0f;
    static constexpr float kWidestAspect = 20.0f / 9.0f;
    Color background{0.1f, 0.08f, 0.07f, 1};
    int depth = 0;  // the main camera is the enabled camera with the lowest depth

    void fields(FieldVisitor& f) override;
    void onEnable() override;
    void onDisable() override;

    // The main camera of the active scene, null when none. The choice is kept
    // between calls and made again when a camera is enabled, disabled or
    // destroyed (a scene change destroys them); `depth` is read then.
    static Camera* main(Services& e);

    // Pixel rectangle of the view inside the window (x, y from bottom-left, w, h).
    Vec4 viewport() const;
    // The aspect actually shown: the window's, held between `aspect` and kWidestAspect.
    float viewAspect() const;
    // Once a frame before drawing: objects whose quad spans the whole laid-out view across
    // (wall, floor, counter, backdrops) are widened, their art repeated past its edges, so
    // they still span it when the view is wider. Does nothing while the view is as laid out.
    void coverView();
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;
    // Screen pixels (bottom-left origin) with z = depth along the view from the camera.
    Vec3 screenToWorldPoint(const Vec3& screen) const;
    Vec3 worldToScreenPoint(const Vec3& world) const;
    Ray screenPointToRay(const Vec2& screen) const;

private:
    float covered_ = 1;  // the widening coverView last applied
};

// The remembered main camera (see Camera::main), kept by the RenderSystem.
class MainCameraCache final : public SceneCache {
public:
    Camera* get(Services& e);
    void invalidate() override { stale_ = true; }

private:
    bool stale_ = true;
    ObjRef object_;  // reads as missing once the camera's object is gone
    Camera* camera_ = nullptr;
};

class RenderSystem {
public:
    explicit RenderSystem(Services& e) : engine_(e) {}
    void setBackend(std::unique_ptr<RenderBackend> b) { backend_ = std::move(b); }
    RenderBackend* backend() const { return backend_.get(); }
    void draw() {
        if (Camera* c = mainCamera_.get(engine_)) c->coverView();
        if (backend_) backend_->draw(engine_.engine());
    }
    // Which camera is main, remembered between the many calls of a frame (Camera::main).
    MainCameraCache& mainCamera() { return mainCamera_; }

private:
    Services& engine_;
    MainCameraCache mainCamera_;
    std::unique_ptr<RenderBackend> backend_;
};

}  // namespace sh
