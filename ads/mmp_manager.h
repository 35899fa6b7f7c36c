#pragma once
// Attribution managers and their list. The list starts its managers when the
// ad-mediation SDK is initialised and fans every event out to them.
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "kit/a_mmp_manager.h"
#include "kit/base_manager.h"

class AttributionManager;

class MmpBaseManager : public BaseManager {
public:
    virtual void Init() {}
    virtual void SendEvent(const std::string& /*eventName*/) {}
    virtual void SetConsent(bool /*consent*/) {}
    // Set by the list when it starts this manager.
    bool startedByList = false;
};

class MmpManager : public AMmpManager {
public:
    // The list in the hub's slot, if the slot holds this class.
    static MmpManager* OfHub();
    // Set in the hub template.
    engine::Ref<AttributionManager> attributionManager;

    void Init() override;
    void SendEvent(const std::string& eventName) override;
    void SetConsent(bool consent) override;
    bool IsInit() const override { return _isInit; }

    // Managers that are started and receive events.
    std::vector<engine::Ref<MmpBaseManager>>& mmps() { return _mmps; }

    static void Reflect(engine::TypeBuilder<MmpManager>& t);

protected:
    void Awake() override;

private:
    std::vector<engine::Ref<MmpBaseManager>> _mmps;
    bool _isInit = false;
};
