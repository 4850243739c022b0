#include "platform/core/registry.h"

namespace sh {

ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry r;
    return r;
}

bool ComponentRegistry::add(const char* name, Factory f) {
    factories_[name] = f;
    return true;
}

bool ComponentRegistry::addShared(const char* className, SharedFields f) {
    shared_[className] = f;
    return true;
}

bool ComponentRegistry::addStartupHook(StartupHook h) {
    startup_.push_back(h);
    return true;
}

void ComponentRegistry::runStartupHooks(Engine& e) const {
    for (StartupHook h : startup_) h(e);
}

std::unique_ptr<Component> ComponentRegistry::create(const std::string& name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second();
}

}  // namespace sh
