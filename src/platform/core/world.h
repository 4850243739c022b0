#pragma once
// The object store: every live scene object in slots with generations (so
// stale handles read as missing), the creation order, the tag index, and the
// deferred destroy list. Lookups by tag return objects in creation order and
// skip inactive ones.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/template_pool.h"

namespace sh {

class World {
public:
    explicit World(Services& services);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Services& services() const { return services_; }

    GameObject* create(std::string name, GameObject* parent = nullptr);
    GameObject* resolve(ObjectId id) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return (s.generation == id.generation && s.obj) ? s.obj.get() : nullptr;
    }

    // First active object with the tag, in creation order; null when none.
    GameObject* findWithTag(const std::string& tag) const;
    std::vector<GameObject*> findAllWithTag(const std::string& tag) const;
    // First active object with the name, in creation order.
    GameObject* findByName(const std::string& name) const;
    // Object by path ("Root/Child/Grandchild"), active or not; null when none.
    GameObject* findByPath(const std::string& path) const;

    // Destroy at the end of this frame (children with their parent).
    void destroyLater(GameObject* obj);
    // Runs the deferred destroys now.
    void flushDestroys();
    // Destroys at once every object that is not kept alive (a scene change).
    void destroySceneObjects();
    void destroyAll();
    void setKeepAlive(GameObject* obj);

    // Live objects in creation order (may contain objects pending destroy).
    template <class Fn>
    void forEach(Fn&& fn) const {
        for (size_t i = 0; i < order_.size(); ++i)
            if (GameObject* o = resolve(order_[i])) fn(*o);
    }
    size_t objectCount() const { return live_; }
    // Active objects with the tag, in creation order, without building a list; fn may
    // only read (no creating, destroying now or retagging while the tag's list is walked;
    // a deferred destroy only queues the object and is fine).
    template <class Fn>
    void forEachWithTag(const std::string& tag, Fn&& fn) const {
        auto it = byTag_.find(tag);
        if (it == byTag_.end()) return;
        for (const TagEntry& e : it->second.entries)
            if (GameObject* o = resolve(e.id); o && o->activeInHierarchy() && o->tag() == tag) fn(*o);
    }
    // Objects made and destroyed since the world began (benchmarks tell quiet frames by them).
    uint64_t objectsCreated() const { return nextSerial_ - 1; }
    uint64_t objectsDestroyed() const { return destroyed_; }

    // The one copy of a tag that objects carrying it point at: a few dozen tags live for the
    // world's life, so changing an object's tag copies no text.
    const std::string& internTag(std::string_view tag);
    // Makes a tag's list before play: a tag that code gives objects mid-session (a burnt
    // patty's) then allocates nothing the first time it is given. Every list starts with
    // room for kTagRoom entries.
    void reserveTag(std::string_view tag);

    // Template copies destroyed at the end of a frame, kept for the next copy.
    TemplatePool& templatePool() { return pool_; }

    // Lifecycle plumbing used by GameObject and Component.
    void onTagChanged(GameObject& o, const std::string& oldTag);
    void onActivated(GameObject& o);
    void onDeactivated(GameObject& o);
    void awakeComponent(Component& c);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void compactOrder();

private:
    friend class TemplatePool;
    // Puts a kept object back as a new one: the slot create() would take, the next
    // creation serial, the end of the creation order and of its tag's list.
    GameObject* reinsert(std::unique_ptr<GameObject> obj);
    uint32_t takeSlot();
    // Room in the slot, free-slot and creation-order lists for `kept` objects more than are
    // alive: bringing every kept copy back grows none of them.
    void reserveRoom(size_t kept);

    struct Slot {
        std::unique_ptr<GameObject> obj;
        uint32_t generation = 1;
    };
    // The objects carrying one tag, in creation order (serials rise). A destroyed
    // object's entry stays behind as stale until the list is compacted, so
    // destroying a whole scene costs O(n), not O(n) per object.
    struct TagEntry {
        uint64_t serial;
        ObjectId id;
    };
    struct TagList {
        std::vector<TagEntry> entries;
        size_t stale = 0;
    };
    static void eraseEntry(TagList& list, uint64_t serial);
    TagList& tagList(const std::string& tag);
    void markStale(TagList& list);
    void destroyNow(GameObject* obj, bool withParent = false);

    Services& services_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<ObjectId> order_;
    std::unordered_map<std::string, TagList> byTag_;
    std::vector<std::unique_ptr<std::string>> tags_;
    // A tag list's room: its live objects and the entries of destroyed ones that wait
    // for the list's next sweep (markStale lets up to 32 more wait than there are live).
    static constexpr size_t kTagRoom = 64;
    std::vector<ObjRef> destroyQueue_;
    std::vector<ObjRef> doomedChildren_;  // destroyNow's stack of children, kept for its room
    bool recycling_ = false;              // inside flushDestroys: template copies may be kept
    uint64_t nextSerial_ = 1;
    size_t live_ = 0;
    uint64_t destroyed_ = 0;
    bool orderDirty_ = false;
    TemplatePool pool_;  // last: its kept objects go before the rest of the world
};

}  // namespace sh
