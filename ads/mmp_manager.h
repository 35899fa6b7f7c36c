#pragma once
// Attribution managers and their list. The list starts its managers when the
// ad-mediation SDK is initialised and fans every event out to them.
#include <string>
#include <vector>

#include "engine/core/event.h"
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

class MmpManager : public BaseManager {
public:
    // Raised once every attribution manager has been started.
    engine::Event<> OnMmpsInit;
    // Set in the hub template.
    engine::Ref<AttributionManager> attributionManager;

    void Init();
    void SendEvent(const std::string& eventName);
    void SetConsent(bool consent);
    bool IsInit() const { return _isInit; }

    // Managers that are started and receive events.
    std::vector<engine::Ref<MmpBaseManager>>& mmps() { return _mmps; }

    static void Reflect(engine::TypeBuilder<MmpManager>& t);

protected:
    void Awake() override;

private:
    std::vector<engine::Ref<MmpBaseManager>> _mmps;
    bool _isInit = false;
};
