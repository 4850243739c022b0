#pragma once
// Recycled template copies, so that a session that makes and destroys the same
// kinds of objects all along (customers, items, icons, texts) stops allocating
// once it has had as many copies alive at once as it will ever need.
//
// A template's first copy (the dry copy a scene load builds to check it, or the first
// one asked for) leaves its pristine state here, taken after the copy is built and
// linked and before any creation step: each object's name, tag, activity,
// transform and place in the tree, and a copy of each component. A copy destroyed
// at the end of a frame (all its objects in the same frame's deferred destroys) is
// kept whole; the next copy of the template takes it and puts it back into that
// state instead of building one from the file. Rules that make a recycled copy the
// same to the game as a new one:
//   - it is put back into the world as a new copy would be made: new creation order,
//     the slots a new copy would take, generations moved on (old handles stay dead);
//   - every object and component is what the template made (components are assigned
//     from their pristine copies, references inside the copy are pointed at the copy's
//     own objects), and its creation steps run again in build order;
//   - a copy one of whose objects outlived the rest (taken out of its tree), that
//     gained a component, or that was destroyed by a scene change, is freed instead;
//   - templates with a component that cannot be copied, or kept alive across scenes,
//     are never recycled;
//   - templates of the same shape (the same tree of objects with the same component types)
//     share their kept copies: a kept copy becomes a copy of whichever is asked for.
// Components are copied and assigned as values (the registry's copy operations): a type
// that owns something through a pointer defines its copy (Renderer) or is not copyable,
// which keeps its templates out. Besides the copies the game destroys, spare copies are
// made from the pristine state (see adopt), so the kept copies grow ahead of the game.
// A scene load drops everything (pristine states included): pools belong to a scene.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace sh {

class GameObject;
class World;
struct Template;
struct TemplateKind;   // one template's pristine state (template_pool.cpp)
struct TemplateShape;  // the copies kept for the templates of one shape

// One copy of a template: its objects in build order (root first).
struct TemplateCopy {
    TemplateKind* kind = nullptr;                   // the template it was last made as
    std::vector<GameObject*> objects;               // null once freed
    std::vector<std::unique_ptr<GameObject>> kept;  // destroyed and kept, by build index
    size_t keptCount = 0;
    size_t alive = 0;
    bool broken = false;   // its objects are freed as they go: never recycled
    bool touched = false;  // listed among this flush's copies
    size_t widened = 0;    // templates of its shape whose room it has (TemplatePool::widen)
};

class TemplatePool {
public:
    explicit TemplatePool(World& world);
    static constexpr size_t kTouchedRoom = 256;
    ~TemplatePool();
    TemplatePool(const TemplatePool&) = delete;
    TemplatePool& operator=(const TemplatePool&) = delete;

    // A fresh copy of t, built and linked, its creation steps not yet run. `root*`: the
    // root's transform as the template gave it, before the copy was placed. The first
    // copy of a template leaves its pristine state and kInitialSpares spare copies; a later
    // one (its shape ran short) adds half as many spares as the shape has, at least
    // kMinGrowth. Spares are made from the pristine state outside the world (no slot, no
    // creation order, no step) and wait among the kept copies.
    static constexpr size_t kInitialSpares = 3;
    static constexpr size_t kMinGrowth = 4;
    void adopt(const Template* t, const std::vector<ObjRef>& built, const Vec3& rootPosition, const Quat& rootRotation);
    // A kept copy of t back in the world in its pristine state (creation steps not run);
    // null when none is kept.
    TemplateCopy* revive(const Template* t);
    // A destroyed object, already torn down; takes it when `keep` and its copy may be recycled.
    void release(std::unique_ptr<GameObject>& obj, bool keep);
    // After a frame's deferred destroys: copies not destroyed whole are freed.
    void endFlush();
    // Forgets every copy and pristine state (live objects are let go, kept ones freed).
    void clear();

    // Copies ready for reuse, over all templates (tests and benchmarks).
    size_t keptCopies() const;
    // The objects those copies hold.
    size_t keptObjects() const;

private:
    void restore(TemplateCopy& c);
    void breakCopy(TemplateCopy& c);
    void dropIfEmpty(TemplateCopy& c);
    TemplateShape& shapeOf(TemplateKind& k);
    void makeSpares(TemplateKind& k, size_t count);
    // Gives a kept copy the room of every template of its shape.
    void widen(TemplateCopy& c);

    World& world_;
    std::unordered_map<const Template*, std::unique_ptr<TemplateKind>> kinds_;
    std::vector<std::unique_ptr<TemplateShape>> shapes_;
    std::vector<TemplateCopy*> touched_;  // copies that kept objects in this flush
    size_t kept_ = 0;                     // objects held out of the world, in every copy
};

}  // namespace sh
