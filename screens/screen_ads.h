#pragma once
// How the screens reach the ads manager: navigation goes through an
// interstitial request, rewards through a rewarded request. Without an ads
// manager (a scene run without the kit) the game must still move on, so the
// action runs at once and the reward is refused.
#include <functional>

namespace screens {

// AdsManager::ShowInterstitial(action, -1, false) on the hub's ads manager.
bool ShowInterstitial(std::function<void()> action);
// AdsManager::ShowRewarded(callback) on the hub's ads manager.
bool ShowRewarded(std::function<void(bool)> callback);

} // namespace screens
