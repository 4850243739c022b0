#pragma once
// The component registry: every component type by its class name, and the
// shared (static) fields of the game's components, which the dump prints as
// "Class.field". Types register themselves with SH_REGISTER_COMPONENT in their
// .cpp; the registry is filled before main and read-only afterwards.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"

namespace sh {

class Engine;

class ComponentRegistry {
public:
    using Factory = std::unique_ptr<Component> (*)();
    // Copies of a component as it stands (a template's pristine state, kept for recycled
    // objects): null for a type that cannot be copied, whose templates are never recycled.
    using Copy = std::unique_ptr<Component> (*)(const Component&);
    using Assign = void (*)(Component& to, const Component& from);
    struct CopyOps {
        Copy copy = nullptr;
        Assign assign = nullptr;
    };
    using SharedFields = void (*)(FieldVisitor&);
    using StartupHook = void (*)(Engine&);

    static ComponentRegistry& instance();
    bool add(const char* name, Factory f) { return add(name, f, CopyOps{}); }
    bool add(const char* name, Factory f, CopyOps ops);
    // The copy operations of a type (none for an unknown or uncopyable type).
    CopyOps copyOps(const std::string& name) const;
    template <class T>
    static CopyOps copyOpsOf() {
        if constexpr (std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>)
            return {[](const Component& c) -> std::unique_ptr<Component> {
                        return std::make_unique<T>(static_cast<const T&>(c));
                    },
                    [](Component& to, const Component& from) { static_cast<T&>(to) = static_cast<const T&>(from); }};
        else
            return {};
    }
    bool addShared(const char* className, SharedFields f);
    // Runs once per engine, before its first scene loads (installs scene-load hooks and the like).
    bool addStartupHook(StartupHook h);
    void runStartupHooks(Engine& e) const;
    std::unique_ptr<Component> create(const std::string& name) const;
    bool has(const std::string& name) const { return factories_.count(name) != 0; }
    const std::map<std::string, SharedFields>& shared() const { return shared_; }
    // Puts every shared field back to the value it held when its class registered it
    // (its value at program start), as a fresh run of the game would find it.
    void resetShared() const;

private:
    class Snapshot;
    std::map<std::string, SharedFields> shared_;
    std::map<std::string, Factory> factories_;
    std::map<std::string, CopyOps> copyOps_;
    std::vector<std::shared_ptr<Snapshot>> initial_;
    std::vector<StartupHook> startup_;
};

}  // namespace sh

// Inside a component class: its type name.
#define SH_COMPONENT(Type)                          \
public:                                             \
    static constexpr const char* kTypeName = #Type; \
    const char* typeName() const override { return kTypeName; }

// In the component's .cpp (at namespace scope).
#define SH_REGISTER_COMPONENT(Type)                                                                    \
    [[maybe_unused]] static const bool sh_registered_##Type = ::sh::ComponentRegistry::instance().add( \
        #Type, []() -> std::unique_ptr<::sh::Component> { return std::make_unique<Type>(); },          \
        ::sh::ComponentRegistry::copyOpsOf<Type>())

// In the .cpp of a component with shared static fields, after their definitions:
// fn(FieldVisitor&) lists them; the values they hold then are their reset values.
#define SH_REGISTER_SHARED(Type, fn) \
    [[maybe_unused]] static const bool sh_shared_##Type = ::sh::ComponentRegistry::instance().addShared(#Type, fn)

// In a .cpp: fn(Engine&) runs once per engine before its first scene.
#define SH_REGISTER_STARTUP(Name, fn) \
    [[maybe_unused]] static const bool sh_startup_##Name = ::sh::ComponentRegistry::instance().addStartupHook(fn)
