#pragma once
// The attribution SDK behind the kit: started by the attribution list once
// the mediation SDK is initialised, it sends the milestone events and fills
// the attribution record the analytics session uploads when the deferred deep
// link arrives (on the main thread).
#include <map>
#include <memory>
#include <string>

#include "ads/analytics_manager.h"
#include "ads/mmp_manager.h"

namespace sdk { class AttributionSdk; }

class AttributionManager : public MmpBaseManager {
public:
    // The same object as the analytics session's.
    std::shared_ptr<AnalyticsManager::AttributionData> attributionData = std::make_shared<AnalyticsManager::AttributionData>();

    void Init() override;
    void SendEvent(const std::string& eventName) override;
    void SetConsent(bool consent) override;
    void DeferredDeeplinkCallback(const std::map<std::string, std::string>& data);

    // Shown-ad counters bucketed into 0..7; rewarded ads in bits 3 to 5.
    int GetInters() const;
    int GetRewards() const;
    static int InterBucket(int shown);
    static int RewardBucket(int shown);

    bool HasInstance() const { return _sdk != nullptr; }

protected:
    void OnApplicationPause(bool paused) override;
    // Replaces the base's step: nothing to tear down.
    void OnDestroy() override {}

private:
    std::string ApiKey() const;
    sdk::AttributionSdk* _sdk = nullptr;
};
