#pragma once
// Cheap component type tests for the interface passes, which look at every
// component of every element each frame: registered types are compared
// through the registry's base chain instead of dynamic_cast; unregistered
// classes fall back to dynamic_cast.
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine::ui {

template <class T> T* Cast(Component* c) {
    static const ComponentType* want = ComponentRegistry::Get().Find(std::type_index(typeid(T)));
    if (!c) return nullptr;
    const ComponentType& t = c->Type();
    if (!want || &t == &ComponentRegistry::Get().Root()) return dynamic_cast<T*>(c);
    return t.IsA(*want) ? static_cast<T*>(c) : nullptr;
}

template <class T> T* First(const GameObject* go) {
    for (auto& c : go->Components())
        if (T* p = Cast<T>(c.get())) return p;
    return nullptr;
}

// A weak pointer whose check costs no atomic operation (the interface keeps
// many of them and reads them all the time).
template <class T> class CheapRef {
public:
    void Reset(T* p = nullptr) {
        ptr_ = p;
        if (p) life_ = static_cast<const Object*>(p)->Life();
        else life_.reset();
    }
    T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

} // namespace engine::ui
