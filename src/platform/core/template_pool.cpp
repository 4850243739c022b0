#include "platform/core/template_pool.h"

#include <algorithm>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace sh {

namespace {

struct PristineObject {
    std::string name;
    const std::string* tag = nullptr;  // the world's interned copy
    bool activeSelf = true, activeInHierarchy = true;
    uint64_t epoch = 0;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    int parent = -1;  // build index; -1 for the root
    std::vector<std::unique_ptr<Component>> components;
    std::vector<ComponentRegistry::CopyOps> ops;
};

// Points the references of a freshly assigned component at its own copy's objects: the
// pristine components refer to the first copy's objects, by their ids then.
class RefRemap final : public FieldVisitor {
public:
    RefRemap(const std::vector<ObjectId>& from, const std::vector<GameObject*>& to) : from_(from), to_(to) {}

    void field(const char*, ObjRef& v) override { remap(v); }
    void typedRef(const char*, ObjRef& v, const char*) override { remap(v); }
    void field(const char*, std::vector<ObjRef>& v) override {
        for (ObjRef& r : v) remap(r);
    }
    void field(const char*, bool&) override {}
    void field(const char*, int&) override {}
    void field(const char*, float&) override {}
    void field(const char*, std::string&) override {}
    void field(const char*, Vec3&) override {}
    void field(const char*, Vec2&) override {}
    void field(const char*, Color&) override {}
    void field(const char*, TextureRef&) override {}
    void field(const char*, MaterialRef&) override {}
    void field(const char*, ClipRef&) override {}
    void field(const char*, TemplateRef&) override {}
    void field(const char*, std::vector<bool>&) override {}
    void field(const char*, std::vector<int>&) override {}
    void field(const char*, std::vector<float>&) override {}
    void field(const char*, std::vector<std::string>&) override {}
    void field(const char*, std::vector<Vec3>&) override {}
    void field(const char*, std::vector<TextureRef>&) override {}
    void field(const char*, std::vector<MaterialRef>&) override {}
    void field(const char*, std::vector<ClipRef>&) override {}
    void field(const char*, std::vector<TemplateRef>&) override {}

private:
    void remap(ObjRef& v) {
        if (v.id().generation == 0) return;
        for (size_t i = 0; i < from_.size(); ++i)
            if (from_[i] == v.id()) {
                v = to_[i] ? to_[i]->ref() : ObjRef();
                return;
            }
    }
    const std::vector<ObjectId>& from_;
    const std::vector<GameObject*>& to_;
};

// Room for the names play gives objects ("helperIngredient #5"): renaming a recycled
// object allocates nothing.
constexpr size_t kNameRoom = 32;

}  // namespace

// Templates of one shape (the same tree of objects carrying the same component types, as
// the eight ingredients have) share their kept copies: a copy of any of them can become a
// copy of any other, so what a session needs kept is the most objects of a shape alive at
// once, not that of every template apart, which random orders reach far later. A kept
// copy is widened over every template of its shape (assigned from each pristine state in
// turn, which leaves its lists and texts the room of the largest), so that becoming a copy
// of another template allocates nothing either.
struct TemplateShape {
    std::vector<TemplateKind*> kinds;
    std::vector<int> parents;
    std::vector<std::vector<std::string_view>> types;
    std::vector<std::unique_ptr<TemplateCopy>> copies;
    std::vector<TemplateCopy*> ready;  // kept whole, waiting for the next copy (last kept first)

    bool matches(const std::vector<PristineObject>& objects) const {
        if (objects.size() != parents.size()) return false;
        for (size_t i = 0; i < objects.size(); ++i) {
            if (objects[i].parent != parents[i] || objects[i].components.size() != types[i].size()) return false;
            for (size_t j = 0; j < types[i].size(); ++j)
                if (types[i][j] != objects[i].components[j]->typeName()) return false;
        }
        return true;
    }
};

struct TemplateKind {
    bool recyclable = false;
    std::vector<PristineObject> pristine;
    std::vector<ObjectId> firstIds;  // the first copy's objects, which the pristine references name
    TemplateShape* shape = nullptr;
};

namespace {

// The pristine state from the first copy; false when the template cannot be recycled.
bool capture(TemplateKind& k, const std::vector<ObjRef>& built, const Vec3& rootPosition, const Quat& rootRotation) {
    auto& reg = ComponentRegistry::instance();
    k.pristine.resize(built.size());
    for (size_t i = 0; i < built.size(); ++i) {
        GameObject* o = built[i].get();
        if (!o || o->keepAlive() || o->destroyed()) return false;
        PristineObject& p = k.pristine[i];
        p.name = o->name();
        p.activeSelf = o->activeSelf();
        p.activeInHierarchy = o->activeInHierarchy();
        p.epoch = o->activationEpoch();
        p.position = i == 0 ? rootPosition : o->localPosition();
        p.rotation = i == 0 ? rootRotation : o->localRotation();
        p.scale = o->localScale();
        p.parent = -1;
        if (GameObject* parent = o->parent()) {
            for (size_t j = 0; j < i; ++j)
                if (built[j].get() == parent) p.parent = static_cast<int>(j);
            if (p.parent < 0) return false;
        } else if (i != 0) {
            return false;
        }
        for (const auto& c : o->components()) {
            const ComponentRegistry::CopyOps ops = reg.copyOps(c->typeName());
            if (!ops.copy || !ops.assign) return false;
            p.components.push_back(ops.copy(*c));
            p.ops.push_back(ops);
        }
        k.firstIds.push_back(o->id());
    }
    return !built.empty();
}

}  // namespace

TemplatePool::TemplatePool(World& world) : world_(world) { touched_.reserve(kTouchedRoom); }

TemplatePool::~TemplatePool() { clear(); }

void TemplatePool::adopt(const Template* t, const std::vector<ObjRef>& built, const Vec3& rootPosition,
                         const Quat& rootRotation) {
    auto [it, fresh] = kinds_.try_emplace(t);
    if (fresh) {
        it->second = std::make_unique<TemplateKind>();
        TemplateKind& k = *it->second;
        k.recyclable = capture(k, built, rootPosition, rootRotation);
        if (k.recyclable)
            for (size_t i = 0; i < built.size(); ++i) k.pristine[i].tag = &world_.internTag(built[i]->tag());
    }
    TemplateKind& k = *it->second;
    if (!k.recyclable || built.size() != k.pristine.size()) return;
    const bool first = !k.shape;
    if (first) k.shape = &shapeOf(k);
    const size_t spares = first ? kInitialSpares : std::max(kMinGrowth, k.shape->copies.size() / 2);
    auto copy = std::make_unique<TemplateCopy>();
    copy->kind = &k;
    copy->kept.resize(built.size());
    for (size_t i = 0; i < built.size(); ++i) {
        GameObject* o = built[i].get();
        o->name_.reserve(kNameRoom);
        copy->objects.push_back(o);
        o->copy_ = copy.get();
        o->member_ = static_cast<uint32_t>(i);
    }
    copy->alive = built.size();
    // It may be a scene load's dry copy, kept without ever running a step: the room of play
    // is made for it as for the spares.
    const auto inCopy = [&](const ObjRef& r) -> GameObject* {
        for (const ObjRef& b : built)
            if (b.id() == r.id()) return b.get();
        return nullptr;
    };
    for (GameObject* o : copy->objects)
        for (auto& comp : o->components_) comp->makeRoom(*o, inCopy);
    k.shape->copies.push_back(std::move(copy));
    makeSpares(k, spares);
    // Every copy of the shape may wait kept at once, and all come back at once.
    k.shape->ready.reserve(k.shape->copies.size());
    world_.reserveRoom(kept_);
}

void TemplatePool::makeSpares(TemplateKind& k, size_t count) {
    for (size_t n = 0; n < count; ++n) {
        auto copy = std::make_unique<TemplateCopy>();
        copy->kind = &k;
        for (size_t i = 0; i < k.pristine.size(); ++i) {
            const PristineObject& p = k.pristine[i];
            auto o = std::make_unique<GameObject>(world_, ObjectId{}, p.name);
            o->name_.reserve(kNameRoom);
            for (size_t j = 0; j < p.components.size(); ++j) o->components_.push_back(p.ops[j].copy(*p.components[j]));
            o->copy_ = copy.get();
            o->member_ = static_cast<uint32_t>(i);
            copy->objects.push_back(o.get());
            copy->kept.push_back(std::move(o));
        }
        // Room for the tree it takes when it is brought back.
        std::vector<size_t> children(k.pristine.size(), 0);
        for (const PristineObject& p : k.pristine)
            if (p.parent >= 0) ++children[p.parent];
        for (size_t i = 0; i < children.size(); ++i) copy->kept[i]->children_.reserve(children[i]);
        const auto inCopy = [&](const ObjRef& r) -> GameObject* {
            for (size_t i = 0; i < k.firstIds.size(); ++i)
                if (k.firstIds[i] == r.id()) return copy->kept[i].get();
            return nullptr;
        };
        for (auto& o : copy->kept)
            for (auto& comp : o->components_) comp->makeRoom(*o, inCopy);
        copy->keptCount = copy->kept.size();
        kept_ += copy->keptCount;
        widen(*copy);
        k.shape->ready.push_back(copy.get());
        k.shape->copies.push_back(std::move(copy));
    }
}

TemplateShape& TemplatePool::shapeOf(TemplateKind& k) {
    for (auto& s : shapes_)
        if (s->matches(k.pristine)) {
            s->kinds.push_back(&k);
            for (TemplateCopy* c : s->ready) widen(*c);
            return *s;
        }
    auto s = std::make_unique<TemplateShape>();
    s->kinds.push_back(&k);
    for (const PristineObject& p : k.pristine) {
        s->parents.push_back(p.parent);
        s->types.emplace_back();
        for (const auto& c : p.components) s->types.back().push_back(c->typeName());
    }
    shapes_.push_back(std::move(s));
    return *shapes_.back();
}

TemplateCopy* TemplatePool::revive(const Template* t) {
    auto it = kinds_.find(t);
    if (it == kinds_.end() || !it->second->shape || it->second->shape->ready.empty()) return nullptr;
    TemplateKind& k = *it->second;
    TemplateCopy* c = k.shape->ready.back();
    k.shape->ready.pop_back();
    c->kind = &k;
    // Back into the world in build order, as a fresh build makes them: the same slots.
    for (size_t i = 0; i < c->kept.size(); ++i) {
        c->kept[i]->tag_ = k.pristine[i].tag;
        world_.reinsert(std::move(c->kept[i]));
    }
    kept_ -= c->keptCount;
    c->keptCount = 0;
    c->alive = c->objects.size();
    restore(*c);
    return c;
}

void TemplatePool::restore(TemplateCopy& c) {
    const TemplateKind& k = *c.kind;
    for (size_t i = 0; i < c.objects.size(); ++i) {
        GameObject& o = *c.objects[i];
        const PristineObject& p = k.pristine[i];
        o.name_ = p.name;
        o.activeSelf_ = p.activeSelf;
        o.activeInHierarchy_ = p.activeInHierarchy;
        o.destroyPending_ = false;
        o.keepAlive_ = false;
        o.epoch_ = p.epoch;
        o.localPosition_ = p.position;
        o.localRotation_ = p.rotation;
        o.localScale_ = p.scale;
        o.dirty_ = true;
        o.parent_ = p.parent < 0 ? ObjRef() : c.objects[p.parent]->ref();
        o.children_.clear();
    }
    for (size_t i = 0; i < c.objects.size(); ++i)
        if (const int parent = k.pristine[i].parent; parent >= 0)
            c.objects[parent]->children_.push_back(c.objects[i]->ref());
    RefRemap remap(k.firstIds, c.objects);
    for (size_t i = 0; i < c.objects.size(); ++i) {
        GameObject& o = *c.objects[i];
        const PristineObject& p = k.pristine[i];
        for (size_t j = 0; j < p.components.size(); ++j) {
            Component& comp = *o.components_[j];
            p.ops[j].assign(comp, *p.components[j]);
            comp.object_ = &o;
            comp.services_ = &world_.services();
            comp.awoken_ = false;
            comp.started_ = false;
            comp.pendingSlot_ = SIZE_MAX;
            comp.enableNotified_ = false;
            comp.fields(remap);
        }
    }
}

void TemplatePool::release(std::unique_ptr<GameObject>& obj, bool keep) {
    TemplateCopy* c = obj->copy_;
    if (!c) return;
    const uint32_t i = obj->member_;
    --c->alive;
    if (keep && !c->broken && obj->components_.size() == c->kind->pristine[i].components.size()) {
        c->kept[i] = std::move(obj);
        ++c->keptCount;
        ++kept_;
        if (!c->touched) {
            c->touched = true;
            touched_.push_back(c);
        }
        return;
    }
    obj->copy_ = nullptr;
    c->objects[i] = nullptr;
    breakCopy(*c);
    dropIfEmpty(*c);
}

void TemplatePool::endFlush() {
    for (TemplateCopy* c : touched_) {
        c->touched = false;
        if (c->keptCount == c->objects.size()) {
            widen(*c);
            c->kind->shape->ready.push_back(c);
            continue;
        }
        breakCopy(*c);
        dropIfEmpty(*c);
    }
    touched_.clear();
}

void TemplatePool::widen(TemplateCopy& c) {
    const auto& kinds = c.kind->shape->kinds;
    for (; c.widened < kinds.size(); ++c.widened) {
        const TemplateKind& k = *kinds[c.widened];
        for (size_t i = 0; i < c.kept.size(); ++i) {
            const PristineObject& p = k.pristine[i];
            for (size_t j = 0; j < p.components.size(); ++j)
                p.ops[j].assign(*c.kept[i]->components_[j], *p.components[j]);
        }
    }
}

void TemplatePool::breakCopy(TemplateCopy& c) {
    c.broken = true;
    for (size_t i = 0; i < c.kept.size(); ++i)
        if (c.kept[i]) {
            c.kept[i].reset();
            c.objects[i] = nullptr;
        }
    kept_ -= c.keptCount;
    c.keptCount = 0;
}

// A broken copy's record goes with its last object.
void TemplatePool::dropIfEmpty(TemplateCopy& c) {
    if (!c.broken || c.alive != 0 || c.keptCount != 0 || c.touched) return;
    auto& copies = c.kind->shape->copies;
    auto at = std::find_if(copies.begin(), copies.end(), [&](const auto& p) { return p.get() == &c; });
    if (at != copies.end()) copies.erase(at);
}

void TemplatePool::clear() {
    for (auto& s : shapes_)
        for (auto& c : s->copies)
            for (size_t i = 0; i < c->objects.size(); ++i)
                if (c->objects[i] && !c->kept[i]) c->objects[i]->copy_ = nullptr;
    touched_.clear();
    shapes_.clear();
    kinds_.clear();
    kept_ = 0;
}

size_t TemplatePool::keptObjects() const {
    size_t n = 0;
    for (const auto& s : shapes_)
        for (const TemplateCopy* c : s->ready) n += c->keptCount;
    return n;
}

size_t TemplatePool::keptCopies() const {
    size_t n = 0;
    for (const auto& s : shapes_) n += s->ready.size();
    return n;
}

}  // namespace sh
