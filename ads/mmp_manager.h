#pragma once
// Attribution managers and their list. The list starts its managers when the
// ad-mediation SDK is initialised and fans every event out to them.
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "kit/a_mmp_manager.h"
#include "kit/base_manager.h"

class MmpBaseManager : public BaseManager {
public:
    virtual void Init() {}
    virtual void SendEvent(const std::string& /*eventName*/) {}
    virtual void SetConsent(bool /*consent*/) {}
};

class MmpManager : public AMmpManager {
public:
    // The list in the hub's slot, if the slot holds this class.
    static MmpManager* OfHub();

    void Init() override;
    void SendEvent(const std::string& eventName) override;
    void SetConsent(bool consent) override;
    bool IsInit() const override { return _isInit; }

    // Managers that are started and receive events.
    std::vector<engine::Ref<MmpBaseManager>>& mmps() { return _mmps; }

protected:
    void Awake() override;

private:
    std::vector<engine::Ref<MmpBaseManager>> _mmps;
    bool _isInit = false;
};
