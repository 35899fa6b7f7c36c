#pragma once
// Scene singleton: the first instance set up becomes Instance; a later
// duplicate stops right there (disabled, removed at the end of the frame)
// and none of its own set-up or teardown runs.
#include "engine/core/world.h"
#include "game/module.h"

// Register a singleton class through an alias of its base, so the registry
// sees the whole chain:
//   using CoinModuleSingleton = ISingleton<CoinModule>;
//   ENGINE_REGISTER_COMPONENT(CoinModuleSingleton, Module)
//   ENGINE_REGISTER_COMPONENT(CoinModule, CoinModuleSingleton)

template <class T>
class ISingleton : public Module {
public:
    static T* Instance() { return instance_.Get(); }
    void ResetInstance() { instance_.Reset(); }
    bool isDuplicate() const { return duplicate_; }

protected:
    // Subclasses put their creation and destruction work here; only the
    // registered instance runs them.
    virtual void OnSingletonAwake() {}
    virtual void OnSingletonDestroy() {}

    void Awake() final {
        Module::Awake();
        if (instance_ && instance_.Get() != this) {
            duplicate_ = true;
            SetEnabled(false);
            engine::Destroy(this);
            return;
        }
        instance_.Reset(static_cast<T*>(this));
        OnSingletonAwake();
    }

    void OnDestroy() final {
        if (duplicate_) return;
        Module::OnDestroy();
        if (instance_.Get() == this) ResetInstance();
        OnSingletonDestroy();
    }

private:
    static inline engine::Ref<T> instance_;
    bool duplicate_ = false;
};
