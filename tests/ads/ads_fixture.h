#pragma once
// The kit with the ad-mediation stand-in scripted for quick answers: the
// constants and the fixture that the ads tests and the screens' ad tests share.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "ads/ads_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/data/resources.h"
#include "kit/qx_bootstrapper.h"
#include "kit/qx_config.h"
#include "kit/qx_manager.h"
#include "kit/sound_manager.h"
#include "sdk/mediation_sdk.h"
#include "squad_harness.h"

namespace ads_test {

using nlohmann::json;
using sdk::MediationSdk;
using engine::Time;


inline const char* const kInter = "standin-android-interstitial";
inline const char* const kRewarded = "standin-android-rewarded";
inline const char* const kBanner = "standin-android-banner";

// Quick answers from the stand-in; a test patches what it needs.
inline json BaseScript() {
    return {{"initDelay", 0.0},
            {"countryCode", "FR"},
            {"interstitial", {{"loadLatency", 0.5}, {"duration", 3.0}, {"revenue", 0.004}, {"network", "NetA"}}},
            {"rewarded", {{"loadLatency", 0.5}, {"duration", 4.0}, {"revenue", 0.02}, {"network", "NetB"}}},
            {"banner", {{"loadLatency", 0.2}, {"revenue", 0.0003}, {"network", "NetC"}}}};
}

class AdsTest : public squad_test::EngineTest {
protected:
    // Starts the kit with the stand-in scripted and the configuration adjusted.
    AdsManager& Boot(json scriptPatch = json::object(), std::function<void(QXConfig&)> tweak = {}, bool development = false) {
        Start({}, development);
        json script = BaseScript();
        script.merge_patch(scriptPatch);
        MediationSdk::SetScript({{"mediation", script}});
        auto cfg = engine::Resources::Load<QXConfig>("QXConfigData");
        EXPECT_TRUE(cfg);
        if (cfg && tweak) tweak(*cfg);
        QXBootstrapper::ExecuteQXManager();
        hub = QXManager::instance.Get();
        EXPECT_TRUE(hub && hub->adsManager);
        return *hub->adsManager;
    }
    AdsManager& ads() { return *hub->adsManager; }
    // Set-up done, both formats loaded and the interval run out.
    void Ready(float run = 21) {
        eng().Advance(run);
        ASSERT_TRUE(MediationSdk::IsInterstitialReady(kInter));
        ASSERT_TRUE(MediationSdk::IsRewardedAdReady(kRewarded));
    }
    // The first request of a run only arms the rule.
    void Arm() {
        bool ran = false;
        EXPECT_FALSE(ads().ShowInterstitial([&] { ran = true; }, -1, false));
        EXPECT_TRUE(ran);
    }
    // Runs until no full-screen ad is on screen.
    void UntilClosed(double limit = 10) {
        double end = Time::unscaledTimeD() + limit;
        eng().Frame();
        while ((MediationSdk::IsShowingAd() || ads().IsRequestInProgress()) && Time::unscaledTimeD() < end) eng().Frame();
    }
    int SdkCalls(const std::string& name) { return static_cast<int>(MediationSdk::CallsNamed(name).size()); }
    engine::AudioSource* Music() { return hub->soundManager->GetMusicAudiosource(); }
    void PlayMusic() {
        hub->soundManager->PlayMusic("Music");
        ASSERT_TRUE(Music() && Music()->isPlaying());
    }

    QXManager* hub = nullptr;
};

} // namespace ads_test
