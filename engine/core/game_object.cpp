/*
 * Passes changes of activity, components, parent and root order to the world when the object has
 * one. Without a world, the flag and component list are changed directly and no lifecycle step
 * runs.
 */
#include "engine/core/game_object.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    // Starts at the object itself, so one inactive object anywhere up the chain makes the result
    // false.
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (world_) world_->SetObjectActive(this, active);
    else activeSelf_ = active;
}

Component* GameObject::AddComponentRaw(std::unique_ptr<Component> c, bool runLifecycle) {
    Component* raw = c.get();
    if (world_) {
        world_->AttachComponent(this, std::move(c), runLifecycle);
    } else {
        raw->gameObject_ = this;
        components_.push_back(std::move(c));
        // Gives the list a new version stamp, so one taken earlier no longer matches.
        ComponentsChanged();
    }
    return raw;
}

void GameObject::ReparentNotify(Transform* newParent) {
    if (world_) world_->Reparent(this, newParent);
}

int GameObject::RootIndex() const { return world_ ? world_->RootIndexOf(this) : 0; }
void GameObject::SetRootIndex(int index) {
    if (world_) world_->SetRootIndexOf(this, index);
}

} // namespace engine
