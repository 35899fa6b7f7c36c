#pragma once
// The scene model: root objects in scene order, survivors of scene loads,
// lifecycle dispatch, deferred destruction and delayed calls.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"

namespace engine {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of the running engine (one per process at a time).
    static World* Current() { return current_; }

    // Creates an object at the root of the scene (or under `parent`), active.
    GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
    // Builds an object without running any lifecycle step: used by template
    // loading, which activates the whole tree at once with Activate().
    GameObject* CreateDetached(const std::string& name);
    // Runs creation then enabling steps for every object of the trees that is
    // active in the hierarchy, lowest set-up order first, ties in tree order.
    void ActivateTrees(const std::vector<GameObject*>& roots);
    // Template loading: links a built object under a parent (or at the root)
    // without lifecycle steps.
    void AttachChildForLoad(GameObject* child, Transform* parent);
    void AttachLoaded(GameObject* go, Transform* parent);

    void Destroy(GameObject* go);
    void Destroy(Component* c);
    void DestroyImmediate(GameObject* go);
    void DestroyImmediate(Component* c);
    void DontDestroyOnLoad(GameObject* go);

    // Scene roots in order (survivors excluded) and the survivors.
    std::vector<GameObject*> Roots() const;
    std::vector<GameObject*> Survivors() const;
    // Every object: survivors first, then scene roots, each subtree pre-order.
    std::vector<GameObject*> AllObjects() const;
    // Destroys every scene root at once (survivors stay); used by scene loads.
    void UnloadScene();

    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (auto* r : AllRootsInOrder())
            if (auto p = r->GetComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* r : AllRootsInOrder()) {
            auto v = r->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }
    GameObject* Find(const std::string& path) const;   // "Root/Child/..." over all roots

    // Frame phases, called by the engine loop.
    void RunPendingStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunDelayedCalls();
    void RunEndOfFrameDestruction();
    void BroadcastPause(bool paused);
    void BroadcastFocus(bool focused);
    // Quit step to every component, then destruction steps with the quitting flag.
    void Shutdown();
    bool Quitting() const { return quitting_; }

    // Delayed calls.
    uint64_t Schedule(Component* owner, double delay, std::function<void()> fn, bool unscaled, const std::string& name = {}, double repeat = -1);
    void Cancel(uint64_t id);
    void CancelAll(Component* owner, const std::string* name);
    bool HasScheduled(const Component* owner, const std::string* name) const;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    std::vector<GameObject*> AllRootsInOrder() const;
    void Reparent(GameObject* go, Transform* newParent);
    int RootIndexOf(const GameObject* go) const;
    void SetRootIndexOf(GameObject* go, int index);
    void CollectActivation(GameObject* go, std::vector<GameObject*>& out);
    void RunCreationAndEnabling(const std::vector<GameObject*>& objects);
    void AttachComponent(GameObject* go, std::unique_ptr<Component> c, bool runLifecycle);
    void SetObjectActive(GameObject* go, bool active);
    void SetComponentEnabled(Component* c, bool on);
    void MakeLive(Component* c);
    void MakeDormant(Component* c);
    void DeactivateSubtree(GameObject* go);
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void FreeObject(GameObject* go);
    void DropDelayedCallsOf(GameObject* go);
    bool AncestorDoomed(const GameObject* go) const;

    struct StepEntry {
        int order;
        uint64_t seq;
        Component* comp;
    };
    struct StepList {
        std::vector<StepEntry> entries;
        std::vector<StepEntry> added;   // live components joining mid-iteration
        bool iterating = false;
        size_t nulls = 0;
        void Add(Component* c);
        void Remove(Component* c);
        void Compact();
    };
    template <class F> void RunStep(StepList& list, F&& call);

    struct Delayed {
        uint64_t id;
        Ref<Component> owner;
        Component* ownerRaw;
        std::function<void()> fn;
        std::string name;
        double due;
        double repeat;
        bool unscaled;
        int64_t frame;
        bool cancelled = false;
    };

    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> survivors_;
    StepList fixed_, update_, late_;
    std::vector<Component*> pendingStart_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyCompQueue_;
    std::vector<Delayed> delayed_;
    uint64_t nextDelayedId_ = 1;
    uint64_t nextSeq_ = 1;
    bool quitting_ = false;
    static inline World* current_ = nullptr;
};

// Engine-wide helpers in the style game code expects.
void Destroy(GameObject* go);
void Destroy(Component* c);
void DestroyImmediate(GameObject* go);
void DestroyImmediate(Component* c);
void DontDestroyOnLoad(GameObject* go);
template <class T> T* FindObjectOfType(bool includeInactive = false) {
    return World::Current() ? World::Current()->FindObjectOfType<T>(includeInactive) : nullptr;
}

} // namespace engine
