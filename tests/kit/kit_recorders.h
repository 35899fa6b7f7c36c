#pragma once
// Stand-ins for the analytics session and the attribution list that the kit
// reaches through its own bases; the real ones belong to the layer above.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "kit/a_analytics_manager.h"
#include "kit/a_mmp_manager.h"
#include "kit/qx_manager.h"

// Records what the kit sends to the attribution list; Init starts it.
class RecordingMmpList : public AMmpManager {
public:
    std::vector<std::string> events;
    int inits = 0;
    void Init() override {
        ++inits;
        isInit_ = true;
        OnMmpsInit.Raise();
    }
    void SendEvent(const std::string& eventName) override { events.push_back(eventName); }
    void SetConsent(bool) override {}
    bool IsInit() const override { return isInit_; }

protected:
    void Awake() override {
        if (QXManager* hub = QXMANAGER.Get()) hub->mmpManager = this;
    }

private:
    bool isInit_ = false;
};

// Records the games the hub opens and closes.
class RecordingAnalytics : public AAnalyticsManager {
public:
    std::vector<std::string> statuses;   // "START", then "WIN" or "LOSE" in its place
    void OnGameStarted(int) override { statuses.push_back("START"); }
    void OnGameFinished(bool win, float) override {
        if (!statuses.empty() && statuses.back() == "START") statuses.back() = win ? "WIN" : "LOSE";
    }

protected:
    void Awake() override {
        if (QXManager* hub = QXMANAGER.Get()) hub->analyticsManager = this;
    }
};

struct KitRecorders {
    RecordingMmpList* mmp = nullptr;
    RecordingAnalytics* analytics = nullptr;
};

// Both stand-ins on one object under the hub, filling their slots.
inline KitRecorders AddKitRecorders(engine::World& world, QXManager* hub) {
    auto* go = world.CreateObject("Recorders", hub->transform());
    return {go->AddComponent<RecordingMmpList>(), go->AddComponent<RecordingAnalytics>()};
}
