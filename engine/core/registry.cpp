/*
 * Stores one record per component class, reachable by name and by type. Add may run in any class
 * order because it only notes the base's type and sets dirty_. The Find overloads and All call
 * ResolveBases first, which turns those notes into base pointers.
 */
#include "engine/core/registry.h"

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry r;
    return r;
}

ComponentRegistry::ComponentRegistry() {
    root_ = Add("Component", std::type_index(typeid(Component)), std::type_index(typeid(void)));
}

ComponentType* ComponentRegistry::Add(const std::string& name, std::type_index t, std::type_index base) {
    auto& slot = byName_[name];
    // Adding a known name again refills the same record, so pointers already handed out stay
    // valid.
    if (!slot) slot = std::make_unique<ComponentType>();
    slot->name = name;
    slot->type = t;
    slot->baseType = base;
    byType_[t] = slot.get();
    dirty_ = true;
    return slot.get();
}

void ComponentRegistry::ResolveBases() const {
    if (!dirty_) return;
    dirty_ = false;
    for (auto& [n, t] : byName_) {
        // The root keeps a null base, which ends the walks up the base chain.
        if (t.get() == root_) continue;
        auto it = byType_.find(t->baseType);
        // A base that is not registered falls back to the root record.
        t->base = it != byType_.end() ? it->second : root_;
    }
}

const ComponentType* ComponentRegistry::Find(const std::string& name) const {
    ResolveBases();
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(std::type_index t) const {
    ResolveBases();
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

// Kept by name apart from the records, so an order can be set before its class is registered.
void ComponentRegistry::SetSetupOrder(const std::string& name, int order) { orderOverrides_[name] = order; }

int ComponentRegistry::SetupOrderOf(const ComponentType& t) const {
    auto it = orderOverrides_.find(t.name);
    if (it != orderOverrides_.end()) return it->second;
    return t.setupOrder;
}

std::vector<const ComponentType*> ComponentRegistry::All() const {
    ResolveBases();
    std::vector<const ComponentType*> out;
    for (auto& [n, t] : byName_) out.push_back(t.get());
    return out;
}

} // namespace engine
