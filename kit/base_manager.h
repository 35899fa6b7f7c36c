#pragma once
// Base of the kit's managers: the static hub reference and a destruction step
// that skips teardown while the process is quitting.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

class QXManager;

class BaseManager : public engine::Component {
public:
    // The hub, set by the hub's creation step.
    static inline engine::Ref<QXManager> QXMANAGER;
    static QXManager* qxManager() { return QXMANAGER.Get(); }
    // The cross-promotion box stores itself here when created.
    static inline engine::Ref<engine::Component> CROSSPROMO;
    static engine::Component* crossPromo() { return CROSSPROMO.Get(); }

    bool isQuitting = false;

protected:
    void OnApplicationQuit() override;
    void OnDestroy() override;
    virtual void OnDestroyNotQuitting() {}
};
