/*
 * Looks up the ads manager through the hub for each request and passes the callback on, or answers
 * the caller directly when there is none.
 */
#include "screens/screen_ads.h"

#include "ads/ads_manager.h"
#include "engine/core/log.h"
#include "game/qx_behaviour.h"
#include "kit/qx_manager.h"

namespace screens {

namespace {
AdsManager* Ads(const char* what) {
    QXManager* hub = QXBehaviour::QXMANAGER.Get();
    // Falls back to the manager's own instance when the shared reference is unset.
    if (!hub) hub = QXManager::instance.Get();
    AdsManager* ads = hub ? hub->adsManager.Get() : nullptr;
    if (!ads) engine::Log::Warning(std::string("Screens: no ads manager; ") + what);
    return ads;
}
} // namespace

bool ShowInterstitial(std::function<void()> action) {
    // The action is moved only inside this branch, so it is still whole for the direct call below.
    if (AdsManager* ads = Ads("going on without an interstitial")) return ads->ShowInterstitial(std::move(action), -1, false);
    if (action) action();
    return false;
}

bool ShowRewarded(std::function<void(bool)> callback) {
    if (AdsManager* ads = Ads("no rewarded ad")) return ads->ShowRewarded(std::move(callback));
    if (callback) callback(false);
    return false;
}

} // namespace screens
