/*
 * Owns the scene objects and runs them from creation to destruction. An id is a slot index with a
 * generation; destroyNow raises the generation, which makes every older id resolve to null. The
 * creation order and tag lists hold ids only, so dead entries can wait there until compactOrder or
 * markStale sweeps them. During play destroyLater queues an object and flushDestroys carries it
 * out, while a scene change or the world's end calls destroyNow directly. Component hooks may call
 * back into the world, so flags are set before hooks run.
 */
#include "platform/core/world.h"

#include <algorithm>

namespace sh {

namespace {
// Room the per-frame lists start with: destroys asked for in one frame, children waiting
// on the destroy walk's stack, objects made within a frame beyond the live ones.
constexpr size_t kFrameRoom = 256;
}  // namespace

World::World(Services& services) : services_(services), pool_(*this) {
    destroyQueue_.reserve(kFrameRoom);
    doomedChildren_.reserve(kFrameRoom);
}

// Done in the destructor's body, while the members still exist for the component hooks to use.
World::~World() { destroyAll(); }

// The free list gets room for every slot, so freeing them all never grows it. The order list gets
// kFrameRoom more because dead ids stay in it until compactOrder: with 100 alive and 20 kept, it
// asks for 120 slots and 376 order entries.
void World::reserveRoom(size_t kept) {
    const size_t want = live_ + kept;
    if (slots_.capacity() < want) slots_.reserve(want);
    if (freeSlots_.capacity() < slots_.capacity()) freeSlots_.reserve(slots_.capacity());
    if (order_.capacity() < want + kFrameRoom) order_.reserve(want + kFrameRoom);
}

// A reused slot already carries the generation raised by destroyNow, so ids of its former object
// don't match the new one.
uint32_t World::takeSlot() {
    if (!freeSlots_.empty()) {
        const uint32_t index = freeSlots_.back();
        freeSlots_.pop_back();
        return index;
    }
    slots_.emplace_back();
    return static_cast<uint32_t>(slots_.size() - 1);
}

GameObject* World::create(std::string name, GameObject* parent) {
    const uint32_t index = takeSlot();
    Slot& s = slots_[index];
    ObjectId id{index, s.generation};
    s.obj = std::make_unique<GameObject>(*this, id, std::move(name));
    GameObject* o = s.obj.get();
    // Serials only rise, so appending keeps a tag list sorted, which the binary searches in
    // eraseEntry and onTagChanged need.
    o->serial_ = nextSerial_++;
    o->everActive_ = true;
    order_.push_back(id);
    tagList("").entries.push_back({o->serial_, id});
    ++live_;
    if (parent) o->setParent(parent, false);
    return o;
}

// The object gets a new id and serial, so handles from its earlier life stay dead. Unlike
// create(), this files it under the tag it still carries.
GameObject* World::reinsert(std::unique_ptr<GameObject> obj) {
    const uint32_t index = takeSlot();
    Slot& s = slots_[index];
    ObjectId id{index, s.generation};
    GameObject* o = obj.get();
    s.obj = std::move(obj);
    o->id_ = id;
    o->serial_ = nextSerial_++;
    o->everActive_ = true;
    order_.push_back(id);
    tagList(o->tag()).entries.push_back({o->serial_, id});
    ++live_;
    return o;
}

GameObject* World::findWithTag(const std::string& tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    for (const TagEntry& e : it->second.entries)
        if (GameObject* o = resolve(e.id); o && o->activeInHierarchy()) return o;
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (const TagEntry& e : it->second.entries)
        if (GameObject* o = resolve(e.id); o && o->activeInHierarchy()) out.push_back(o);
    return out;
}

GameObject* World::findByName(const std::string& name) const {
    for (const ObjectId& id : order_)
        if (GameObject* o = resolve(id); o && o->activeInHierarchy() && o->name() == name) return o;
    return nullptr;
}

// For "A/B/C" the head is "A"; the inner loop then asks for child "B" and child "C". If a root
// named "A" lacks the rest of the path, the search goes on with the next root of that name.
GameObject* World::findByPath(const std::string& path) const {
    size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (const ObjectId& id : order_) {
        GameObject* o = resolve(id);
        if (!o || o->parent() || o->name() != head) continue;
        GameObject* cur = o;
        size_t pos = slash;
        while (cur && pos != std::string::npos) {
            size_t next = path.find('/', pos + 1);
            cur = cur->findChild(path.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1));
            pos = next;
        }
        if (cur) return cur;
    }
    return nullptr;
}

void World::eraseEntry(TagList& list, uint64_t serial) {
    auto& v = list.entries;
    auto at = std::lower_bound(v.begin(), v.end(), serial, [](const TagEntry& e, uint64_t s) { return e.serial < s; });
    if (at != v.end() && at->serial == serial) v.erase(at);
}

// Sweeps once the dead entries outnumber the live ones by more than 32: with 10 alive, the 43rd
// dead one triggers it (86 > 53 + 32). The destroyed object's generation must be raised before
// this call, or its entry would still resolve and be kept.
void World::markStale(TagList& list) {
    if (++list.stale * 2 <= list.entries.size() + 32) return;
    auto& v = list.entries;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const TagEntry& e) { return !resolve(e.id); }), v.end());
    list.stale = 0;
}

// Each string has its own allocation, so the references handed out stay valid when tags_ grows.
const std::string& World::internTag(std::string_view tag) {
    for (const auto& t : tags_)
        if (*t == tag) return *t;
    tags_.push_back(std::make_unique<std::string>(tag));
    return *tags_.back();
}

// Both lists stay in creation order; an object tagged right after it was made
// sits at the end of each, so loading a scene moves no entries.
void World::reserveTag(std::string_view tag) { tagList(internTag(tag)); }

World::TagList& World::tagList(const std::string& tag) {
    auto [it, made] = byTag_.try_emplace(tag);
    if (made) it->second.entries.reserve(kTagRoom);
    return it->second;
}

// Called once o.tag() gives the new tag. The entry goes in by serial, not at the end: an object
// with serial 5 lands between 3 and 9, and lookups keep creation order.
void World::onTagChanged(GameObject& o, const std::string& oldTag) {
    eraseEntry(tagList(oldTag), o.serial());
    auto& v = tagList(o.tag()).entries;
    auto pos =
        std::upper_bound(v.begin(), v.end(), o.serial(), [](uint64_t s, const TagEntry& e) { return s < e.serial; });
    v.insert(pos, {o.serial(), o.id()});
}

void World::awakeComponent(Component& c) {
    if (!c.awoken_) {
        // Set before the call, so that awake() can't run twice if it leads back here.
        c.awoken_ = true;
        c.awake();
        if (c.object_->destroyed()) return;
        services_.addPendingStart(c);
    }
    if (c.enabled_ && c.object_->activeInHierarchy()) enableComponent(c);
}

// enableNotified_ pairs the hooks: onEnable can't repeat without an onDisable between, and a
// component that was never enabled gets no onDisable.
void World::enableComponent(Component& c) {
    if (c.enableNotified_) return;
    c.enableNotified_ = true;
    c.onEnable();
}

void World::disableComponent(Component& c) {
    if (!c.enableNotified_) return;
    c.enableNotified_ = false;
    c.onDisable();
}

void World::onActivated(GameObject& o) {
    // Walks by index and rereads the size, since a hook that adds a component may move the
    // vector's storage.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (!c.awoken_)
            awakeComponent(c);
        else if (c.enabled_)
            enableComponent(c);
    }
}

void World::onDeactivated(GameObject& o) {
    for (auto& c : o.components_) disableComponent(*c);
}

void World::setKeepAlive(GameObject* obj) {
    // Only whole trees survive a load: the root carries the mark.
    GameObject* root = obj;
    while (root->parent()) root = root->parent();
    root->keepAlive_ = true;
}

// Null and objects already pending are ignored, so an object is queued once. The queue holds a
// handle, which reads as null if the object dies earlier.
void World::destroyLater(GameObject* obj) {
    if (!obj || obj->destroyPending_) return;
    obj->destroyPending_ = true;
    destroyQueue_.push_back(obj->ref());
}

void World::flushDestroys() {
    // Destroys requested while destroying (onDestroy) are handled in the same pass.
    recycling_ = true;
    // The queue can grow and move during the loop, so it is indexed, not iterated. A null handle
    // means the object has already gone, for instance with its parent.
    for (size_t i = 0; i < destroyQueue_.size(); ++i)
        if (GameObject* o = destroyQueue_[i].get()) destroyNow(o);
    recycling_ = false;
    pool_.endFlush();
    destroyQueue_.clear();
    compactOrder();
}

void World::destroyNow(GameObject* obj, bool withParent) {
    obj->destroyPending_ = true;
    // Children first, so every disabled step still finds its parent. They wait on one
    // stack shared by every level (a disabled step may change the list they came from).
    const size_t first = doomedChildren_.size();
    // This call owns the entries first..last; nested calls push above them and shrink back. With
    // three children from 0 to 3, a child with two of its own uses 3 to 5. Indexes stay valid when
    // the stack's storage moves.
    doomedChildren_.insert(doomedChildren_.end(), obj->children_.begin(), obj->children_.end());
    const size_t last = doomedChildren_.size();
    for (size_t i = first; i < last; ++i)
        if (GameObject* c = doomedChildren_[i].get()) destroyNow(c, true);
    doomedChildren_.resize(first);
    if (obj->activeInHierarchy_) {
        obj->activeInHierarchy_ = false;
        ++obj->epoch_;
        for (auto& c : obj->components_) disableComponent(*c);
    }
    // All components are disabled before the first onDestroy, and the object still resolves by its
    // id during both. Components that never awoke get no onDestroy.
    for (auto& c : obj->components_)
        if (c->awoken_) c->onDestroy();
    for (auto& c : obj->components_) services_.forgetComponent(*c);
    // A child destroyed with its parent needs no unlinking: the parent's list goes too.
    if (GameObject* p = obj->parent(); p && !withParent) {
        auto& sib = p->children_;
        sib.erase(std::remove_if(sib.begin(), sib.end(), [&](const ObjRef& r) { return r.id() == obj->id(); }),
                  sib.end());
    }
    Slot& s = slots_[obj->id().index];
    ++s.generation;
    // On wrap-around 0 is skipped, so no live slot has generation 0.
    if (s.generation == 0) s.generation = 1;
    freeSlots_.push_back(obj->id().index);
    --live_;
    ++destroyed_;
    orderDirty_ = true;
    const std::string& tag = obj->tag();  // the world's interned copy: outlives the object
    // Taken out of the slot first, so the slot is empty whichever way the object goes: reset()
    // deletes it only if the pool has left it in `gone`.
    std::unique_ptr<GameObject> gone = std::move(s.obj);
    pool_.release(gone, recycling_);
    gone.reset();
    markStale(tagList(tag));
}

void World::destroySceneObjects() {
    std::vector<GameObject*> roots;
    // Only roots are gathered, as destroyNow takes the children along; a kept root thus shields
    // its whole tree.
    forEach([&](GameObject& o) {
        if (!o.parent() && !o.keepAlive_) roots.push_back(&o);
    });
    for (GameObject* r : roots) {
        ObjRef ref = r->ref();
        if (GameObject* o = ref.get()) destroyNow(o);
    }
    // Destroys still pending for objects that survive the scene change stay queued for the next
    // flush.
    destroyQueue_.erase(
        std::remove_if(destroyQueue_.begin(), destroyQueue_.end(), [](const ObjRef& r) { return !r.get(); }),
        destroyQueue_.end());
    compactOrder();
    pool_.clear();  // the next scene builds its own copies
}

// Ignores keepAlive_. The roots are held as handles because one root's hooks may destroy another.
void World::destroyAll() {
    std::vector<ObjRef> roots;
    forEach([&](GameObject& o) {
        if (!o.parent()) roots.push_back(o.ref());
    });
    for (const ObjRef& r : roots)
        if (GameObject* o = r.get()) destroyNow(o);
    destroyQueue_.clear();
    compactOrder();
    pool_.clear();
}

// remove_if keeps the remaining ids in creation order. Run from inside forEach, this would shift
// ids under its index and make it skip objects.
void World::compactOrder() {
    if (!orderDirty_) return;
    order_.erase(std::remove_if(order_.begin(), order_.end(), [&](const ObjectId& id) { return !resolve(id); }),
                 order_.end());
    orderDirty_ = false;
}

}  // namespace sh
