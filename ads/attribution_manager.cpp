/*
 * Connects the attribution SDK, forwards events and consent to it, and copies the deferred deep
 * link's data into the record that the analytics session shares. Init does the connecting and
 * registers the callback; until it has obtained an SDK instance, events and consent are dropped.
 * The bucket functions turn shown-ad counts into two small numbers that fit side by side in six
 * bits.
 */
#include "ads/attribution_manager.h"

#include <cctype>

#include "ads/request_manager.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "kit/qx_config.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"
#include "sdk/attribution_sdk.h"

namespace {
// Only "true" in any letter case counts; "1" or "yes" is false.
bool IsTrue(std::string v) {
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v == "true";
}
} // namespace

std::string AttributionManager::ApiKey() const {
    QXManager* hub = QXMANAGER.Get();
    return hub && hub->qxConfig ? hub->qxConfig->attributionApiKey : std::string();
}

void AttributionManager::Init() {
    // Init is called by the list and again on every resume, so an instance already held ends it
    // here. If none was obtained, the next resume tries again.
    if (_sdk) return;
    _sdk = sdk::AttributionSdk::GetInstance(ApiKey());
    if (!_sdk) return;
    _sdk->SetCustomerUserId(RequestManager::GetDeviceKey());
    _sdk->Connect();
    // The callback may outlive this component, so it holds a Ref it can test and not a bare this.
    engine::Ref<AttributionManager> self(this);
    // Delivered on the main thread; a manager gone by then gets nothing.
    _sdk->GetDeferredDeepLink([self](const std::map<std::string, std::string>& data) {
        if (AttributionManager* m = self.Get()) m->DeferredDeeplinkCallback(data);
    });
    _sdk->SubscribeForAdRevenue();
}

void AttributionManager::OnApplicationPause(bool paused) {
    // Back from the background: only a manager the list has started starts again.
    if (!paused && startedByList) Init();
}

void AttributionManager::SendEvent(const std::string& eventName) {
    if (_sdk) _sdk->SendEvent(eventName);
}

void AttributionManager::SetConsent(bool consent) {
    if (!_sdk) return;
    if (consent) _sdk->OptIn();
    else _sdk->OptOut();
}

void AttributionManager::DeferredDeeplinkCallback(const std::map<std::string, std::string>& data) {
    // Written in place: the session holds a pointer to this same object, and replacing it would
    // leave that session with the old one.
    AnalyticsManager::AttributionData& d = *attributionData;
    d.is_init = true;
    // A key that is absent leaves its field as it was.
    auto copy = [&](const char* key, AnalyticsManager::Text& field) {
        if (auto it = data.find(key); it != data.end()) field = it->second;
    };
    copy("advertising_id", d.advertising_id);
    copy("ad_network", d.ad_network);
    copy("campaign_id", d.campaign_id);
    copy("campaign_name", d.campaign_name);
    copy("site_id", d.site_id);
    copy("referrer", d.referrer);
    copy("deferred_deeplink_url", d.deferred_deeplink_url);
    if (auto it = data.find("clicked_" + AnalyticsManager::MmpName() + "_link"); it != data.end()) d.clicked_link = IsTrue(it->second);
    if (auto it = data.find("is_first_session"); it != data.end()) d.is_first_session = IsTrue(it->second);
}

// Tests run from the highest limit down, so the first match wins: 12 gives 3, 49 gives 6, and 0 or
// less gives 0.
int AttributionManager::InterBucket(int n) {
    if (n >= 50) return 7;
    if (n >= 25) return 6;
    if (n >= 20) return 5;
    if (n >= 15) return 4;
    if (n >= 10) return 3;
    if (n >= 5) return 2;
    if (n >= 1) return 1;
    return 0;
}

int AttributionManager::RewardBucket(int n) {
    if (n >= 20) return 7;
    if (n >= 15) return 6;
    if (n >= 10) return 5;
    if (n >= 5) return 4;
    if (n >= 3) return 3;
    if (n >= 2) return 2;
    if (n >= 1) return 1;
    return 0;
}

int AttributionManager::GetInters() const {
    QXManager* hub = QXMANAGER.Get();
    return InterBucket(hub && hub->dataManager ? hub->dataManager->GetInterstitialsNb() : 0);
}

int AttributionManager::GetRewards() const {
    QXManager* hub = QXMANAGER.Get();
    // Times 8 moves the bucket up three bits, clear of GetInters. Twelve rewarded ads give 5 * 8 =
    // 40; with an interstitial bucket of 3 the sum is 43, and the largest sum is 63.
    return RewardBucket(hub && hub->dataManager ? hub->dataManager->GetRewardedsNb() : 0) * 8;
}

ENGINE_REGISTER_COMPONENT(AttributionManager, MmpBaseManager)
