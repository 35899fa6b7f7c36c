#pragma once
#include <cstdint>
// Behaviour attached to a GameObject, with the engine's lifecycle steps.
#include <functional>
#include <string>

#include "engine/core/ref.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct ComponentType;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Template loading only: sets the flag before any lifecycle step runs.
    void SetEnabledFlagForLoad(bool on) { enabled_ = on; }
    // Enabled, on an object active in the hierarchy, and created.
    bool isActiveAndEnabled() const { return running_; }

    // The class's registered type; the registry's root type for a class that
    // was never registered.
    const ComponentType& Type() const;
    const std::string& TypeName() const;
    int SetupOrder() const { return setupOrder_; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Delayed calls owned by this component: they wait in scaled time (or real
    // time), never run in the frame of the request, are dropped when the object
    // becomes inactive in the hierarchy or the component is destroyed, and are
    // kept while it is merely disabled. Returns an id for CancelDelayed.
    uint64_t InvokeDelayed(double delay, std::function<void()> fn, bool unscaled = false);
    void CancelDelayed(uint64_t id);
    // Named calls through the class's method table.
    void Invoke(const std::string& method, double delay);
    void InvokeRepeating(const std::string& method, double delay, double rate);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking(const std::string& method) const;
    bool IsInvoking() const;
    // Calls a method of the class's table now; false if there is none.
    bool CallMethod(const std::string& method);

    // Lifecycle steps. Leave unimplemented ones alone: the engine stops calling
    // the per-frame steps a class does not override.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { noUpdate_ = true; }
    virtual void LateUpdate() { noLateUpdate_ = true; }
    virtual void FixedUpdate() { noFixedUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

    // Contact reports. As with the per-frame steps, one a class leaves alone
    // is noticed on its first call and not made again (WantsContact).
    virtual void OnTriggerEnter(Collider* /*other*/) { deafContacts_ |= TriggerEnterReport; }
    virtual void OnTriggerStay(Collider* /*other*/) { deafContacts_ |= TriggerStayReport; }
    virtual void OnTriggerExit(Collider* /*other*/) { deafContacts_ |= TriggerExitReport; }
    virtual void OnCollisionEnter(const Collision& /*c*/) { deafContacts_ |= CollisionEnterReport; }
    virtual void OnCollisionStay(const Collision& /*c*/) { deafContacts_ |= CollisionStayReport; }
    virtual void OnCollisionExit(const Collision& /*c*/) { deafContacts_ |= CollisionExitReport; }

    enum ContactReport : uint8_t {
        TriggerEnterReport = 1, TriggerStayReport = 2, TriggerExitReport = 4,
        CollisionEnterReport = 8, CollisionStayReport = 16, CollisionExitReport = 32
    };
    // False once the report turned out not to be overridden by this class.
    bool WantsContact(ContactReport r) const { return !(deafContacts_ & r); }
    // Every report WantsContact is still true for, as a set of ContactReport bits.
    uint8_t WantedContacts() const { return static_cast<uint8_t>(~deafContacts_ & 63u); }

private:
    friend class World;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool running_ = false;   // OnEnable delivered, OnDisable not yet
    bool started_ = false;
    bool destroyRequested_ = false;
    bool noUpdate_ = false, noLateUpdate_ = false, noFixedUpdate_ = false;
    uint8_t deafContacts_ = 0;
    bool inUpdate_ = false, inLateUpdate_ = false, inFixedUpdate_ = false, inStart_ = false;
    int setupOrder_ = 0;
    uint64_t seq_ = 0;   // order of becoming live, for ties
    const ComponentType* type_ = nullptr;
};

} // namespace engine

#include "engine/core/game_object.h"

namespace engine {
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return gameObject_->GetComponentInChildren<T>(inc); }
template <class T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }
} // namespace engine
