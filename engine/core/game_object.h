#pragma once
// A node of the scene: name, tag, layer, active flag, a transform and components.
#include <cstddef>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace engine {

class Component;
class World;

namespace detail {
// dynamic_cast from a component to T, remembered per concrete class: the
// answer (and the pointer adjustment) is the same for every object of one
// class, and look-ups by type run many times a frame. Main thread only, as
// the scene is; each thread keeps its own answers all the same.
template <class T, class C> T* ComponentCast(C* c) {
    if (!c) return nullptr;
    struct Known {
        const std::type_info* type;
        std::ptrdiff_t offset;   // from the component to its T, or -1 when it is none
    };
    thread_local std::vector<Known> known;
    const std::type_info* type = &typeid(*c);
    for (const Known& k : known)
        if (k.type == type) return k.offset < 0 ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + k.offset);
    T* p = dynamic_cast<T*>(c);
    known.push_back({type, p ? reinterpret_cast<char*>(p) - reinterpret_cast<char*>(c) : -1});
    return p;
}
} // namespace detail

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Runs pending creation and enabling steps (or disabling steps) at once.
    void SetActive(bool active);
    bool CompareTag(const std::string& t) const { return tag == t; }
    // Template loading only: sets the flag before any lifecycle step runs.
    void SetActiveFlagForLoad(bool active) { activeSelf_ = active; }
    bool IsDestroyRequested() const { return destroyRequested_; }

    // Runs the new component's creation step at once (and enabling when active).
    template <class T, class... A> T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        AddComponentRaw(std::move(c), true);
        return raw;
    }
    Component* AddComponentRaw(std::unique_ptr<Component> c, bool runLifecycle);

    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto p = detail::ComponentCast<T>(c.get())) return p;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto p = detail::ComponentCast<T>(c.get())) out.push_back(p);
        return out;
    }
    // Pre-order from this object; the active-only form skips inactive subtrees.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto p = GetComponent<T>()) return p;
        for (auto* ch : transform_.children()) {
            auto* go = ch->gameObject();
            if (!includeInactive && !go->activeSelf()) continue;
            if (auto p = go->GetComponentInChildren<T>(includeInactive)) return p;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        if (!includeInactive && !activeInHierarchy()) return out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->transform_.parent() ? g->transform_.parent()->gameObject() : nullptr)
            if (auto p = g->GetComponent<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Changes whenever a component is added or removed. Values are never
    // reused, not even by another object, so a stamp taken from one object
    // never matches a later one.
    uint64_t ComponentsVersion() const { return componentsVersion_; }
    // Changes whenever any object's component list does.
    static uint64_t ComponentListChanges() { return componentsChanges_; }

    World* world() const { return world_; }

private:
    friend class World;
    friend class Component;
    friend class Transform;
    void ReparentNotify(Transform* newParent);
    int RootIndex() const;
    void SetRootIndex(int index);
    template <class T> void CollectInChildren(std::vector<T*>& out, bool inc) const {
        for (auto& c : components_)
            if (auto p = detail::ComponentCast<T>(c.get())) out.push_back(p);
        for (auto* ch : transform_.children()) {
            auto* go = ch->gameObject();
            if (!inc && !go->activeSelf()) continue;
            go->CollectInChildren<T>(out, inc);
        }
    }

    void ComponentsChanged() { componentsVersion_ = ++componentsChanges_; }

    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
    uint64_t componentsVersion_ = 0;
    static inline uint64_t componentsChanges_ = 0;
    World* world_ = nullptr;
    bool activeSelf_ = true;
    bool destroyRequested_ = false;
    bool survivor_ = false;
};

} // namespace engine
