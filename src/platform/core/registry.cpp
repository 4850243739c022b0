/*
 * Holds what components register under their class names: a factory, copy operations and a visitor
 * for shared fields, plus a list of startup hooks. Registering shared fields also snapshots their
 * values on the spot, and resetShared later writes those values back. Lookups of unknown names
 * return an empty result and do not throw.
 */
#include "platform/core/registry.h"

namespace sh {

// Built on the first call, so it is ready even for registrations that run while other statics are
// being initialised.
ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry r;
    return r;
}

bool ComponentRegistry::add(const char* name, Factory f, CopyOps ops) {
    // Registering a name again replaces its earlier factory and copy operations.
    factories_[name] = f;
    copyOps_[name] = ops;
    return true;
}

ComponentRegistry::CopyOps ComponentRegistry::copyOps(const std::string& name) const {
    auto it = copyOps_.find(name);
    return it == copyOps_.end() ? CopyOps{} : it->second;
}

// Copies of the shared fields' values, taken in visit order and written back in it.
class ComponentRegistry::Snapshot final : public FieldVisitor {
public:
    explicit Snapshot(SharedFields fields) : fields_(fields) {
        // The first visit copies every value; clearing taking_ afterwards turns later visits into
        // writes.
        fields_(*this);
        taking_ = false;
    }
    void restore() {
        // Rewound each time, so the same snapshot can be restored repeatedly.
        next_ = 0;
        fields_(*this);
    }

    void field(const char*, bool& v) override { keep(v); }
    // Enums arrive here as a temporary int, which the visitor casts back into the enum after this
    // returns, so restoring works for them too.
    void field(const char*, int& v) override { keep(v); }
    void field(const char*, float& v) override { keep(v); }
    void field(const char*, std::string& v) override { keep(v); }
    void field(const char*, Vec3& v) override { keep(v); }
    void field(const char*, Vec2& v) override { keep(v); }
    void field(const char*, Color& v) override { keep(v); }
    void field(const char*, ObjRef& v) override { keep(v); }
    void field(const char*, TextureRef& v) override { keep(v); }
    void field(const char*, MaterialRef& v) override { keep(v); }
    void field(const char*, ClipRef& v) override { keep(v); }
    void field(const char*, TemplateRef& v) override { keep(v); }
    void field(const char*, std::vector<bool>& v) override { keep(v); }
    void field(const char*, std::vector<int>& v) override { keep(v); }
    void field(const char*, std::vector<float>& v) override { keep(v); }
    void field(const char*, std::vector<std::string>& v) override { keep(v); }
    void field(const char*, std::vector<Vec3>& v) override { keep(v); }
    void field(const char*, std::vector<ObjRef>& v) override { keep(v); }
    void field(const char*, std::vector<TextureRef>& v) override { keep(v); }
    void field(const char*, std::vector<MaterialRef>& v) override { keep(v); }
    void field(const char*, std::vector<ClipRef>& v) override { keep(v); }
    void field(const char*, std::vector<TemplateRef>& v) override { keep(v); }
    // A Ref adds no data to its ObjRef base, so copying the base is enough.
    void typedRef(const char*, ObjRef& v, const char*) override { keep(v); }

private:
    template <class T>
    void keep(T& v) {
        // Values are matched by position alone and the cast is unchecked, so the visitor must list
        // the same fields, with the same types and order, on every visit. One field too many makes
        // at() throw.
        if (taking_)
            values_.push_back(std::make_shared<T>(v));
        else
            v = *static_cast<const T*>(values_.at(next_++).get());
    }
    SharedFields fields_;
    std::vector<std::shared_ptr<void>> values_;
    size_t next_ = 0;
    bool taking_ = true;
};

bool ComponentRegistry::addShared(const char* className, SharedFields f) {
    shared_[className] = f;
    // The constructor reads the fields right here, so the values they hold at registration are the
    // ones resetShared brings back.
    initial_.push_back(std::make_shared<Snapshot>(f));
    return true;
}

void ComponentRegistry::resetShared() const {
    for (const auto& s : initial_) s->restore();
}

bool ComponentRegistry::addStartupHook(StartupHook h) {
    startup_.push_back(h);
    return true;
}

void ComponentRegistry::runStartupHooks(Engine& e) const {
    // Hooks run in the order they were added.
    for (StartupHook h : startup_) h(e);
}

std::unique_ptr<Component> ComponentRegistry::create(const std::string& name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second();
}

}  // namespace sh
