#pragma once
// Full-screen advertisements in front of the game through the mediation SDK.
// Navigation asks for an interstitial and hands over what it does next; an
// unlock or offer asks for a rewarded ad with a callback that learns whether
// the reward was earned. Pacing, loading and reloading, pausing music and game
// time while an ad is on screen, and the show counters are decided here.
#include <functional>
#include <map>
#include <string>

#include "ads/analytics_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/graphic.h"
#include "kit/base_manager.h"
#include "sdk/bidding_sdk.h"
#include "sdk/mediation_sdk.h"

class QXConfig;

class AdsManager : public BaseManager {
public:
    // Debug override of a configuration switch.
    enum class BooleanOverride : int { NoOverride = 0, True = 1, False = 2 };

    static inline const std::string DATA_PRIVACY_URL = "https://squadpatrol.org/privacy";
    // The mediation platform's name in impression events.
    static inline const std::string AD_PLATFORM = sdk::MediationSdk::PlatformName;

    bool isConsentFlowShown = false;
    int consentFlowStatus = 0;
    // Overlay shown while a delayed interstitial is pending, and the banner's
    // background. Objects until the interface layer has images.
    engine::Ref<engine::Image> iInterstitial;   // full-screen backdrop while a delayed interstitial waits
    engine::Ref<engine::GameObject> iBanner;

    bool rewardedVisible() const { return _rewardedVisible; }
    void SetRewardedVisible(bool v) { _rewardedVisible = v; }
    bool interstitialVisible() const { return _interstitialVisible; }
    void SetInterstitialVisible(bool v) { _interstitialVisible = v; }

    // The callback of the last rewarded request and the action of the last
    // interstitial shown or scheduled; each is taken out when it runs.
    std::function<void(bool)> aRewarded;
    std::function<void()> aInterstitial;

    float delayInterstitialOverride = -1;   // seconds; negative: no override
    BooleanOverride rewardedResetDelayOverride = BooleanOverride::NoOverride;

    float delayInterstitial() const { return _delayInterstitial; }
    void SetDelayInterstitial(float) {}   // the manager writes the countdown itself

    BooleanOverride bannerTransparencyOverride() const { return _bannerTransparencyOverride; }
    void SetBannerTransparencyOverride(BooleanOverride v);

    // The contract of screens and progression modules.
    // Returns true when an interstitial is being shown (the action runs when
    // it closes), false when none is (the action has already run).
    bool ShowInterstitial(std::function<void()> action, float delay = -1, bool force = false);
    // Returns true when a rewarded ad is being shown (the callback runs when
    // it closes), false when none is (the callback has already run with false).
    bool ShowRewarded(std::function<void(bool)> callback);
    bool IsInterstitialOrRewardedVisible() const { return _rewardedVisible || _interstitialVisible; }

    float GetInterstitialDelay() const;
    bool IsInterstitial(bool ignoreDelay) const;
    bool IsRewardedAdReady() const;
    bool IsRewardBasedVideo() const { return IsRewardedAdReady(); }
    void ResetInterstitialDelay() { _delayInterstitial = GetInterstitialDelay(); }
    void LoadInterstitial();
    void LoadRewardedAd();
    void _ShowInterstitial();
    std::string GetInterstitialKey() const;
    std::string GetRewardedKey() const;
    std::string GetBannerKey() const;
    std::string GetBiddingAppID() const;
    std::string GetBiddingInterstitialKey() const;
    std::string GetBiddingRewardedKey() const;
    std::string GetBiddingBannerKey() const;
    void TimeScaleOff();
    void TimeScaleOn();

    // Banner and impressions.
    void HideBanner(bool hide);
    void SetBannerTransparency();
    AnalyticsManager::AdData OnAdRevenuePaidEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnAdRevenuePaidEventAnalytics(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    static std::string GetAppTrackingStatus() { return ""; }
    // The privacy entry point: the privacy page, or the consent dialog in the GDPR geography.
    void DisplayGDPR();

    // A bid that never answers is given up after this many real seconds.
    static constexpr double kBidWait = 5.0;
    std::shared_ptr<sdk::BidRequest> interstitialAdRequest;
    std::shared_ptr<sdk::BidRequest> rewardedAdRequest;
    std::shared_ptr<sdk::BidRequest> bannerAdRequest;

    // State, for the debug window and tests.
    bool canDisplayInterstitial() const { return _canDisplayInterstitial; }
    bool isEnableInterstitial() const { return _isEnableInterstitial; }
    bool isEnableRewarded() const { return _isEnableRewarded; }
    bool isEnableBanner() const { return _isEnableBanner; }
    bool bannerHide() const { return _bannerHide; }
    bool finishRewarded() const { return _finishRewarded; }
    float onDisplayTimeScale() const { return _onDisplayTimeScale; }
    bool hasSdkConfiguration() const { return _hasSdkConfiguration; }
    const sdk::SdkConfiguration& sdkConfiguration() const { return _sdkConfiguration; }
    const std::map<std::string, double>& tooSmallRevenues() const { return _tooSmallRevenuesVL; }
    engine::Color bannerColor() const { return _bannerColor; }
    // An accepted request is under way: from the show until its ad closes or fails.
    bool IsRequestInProgress() const { return _inProgress != Request::None; }

    static void Reflect(engine::TypeBuilder<AdsManager>& t);

protected:
    void Awake() override;
    void Update() override;

private:
    enum class Request { None, Interstitial, Rewarded };

    QXConfig* Config() const;
    // Every way a full-screen ad ends (closed, or failed to display) in one
    // place: the flags, time scale, music, overlay, countdown, pending request
    // and the next load, in the order each format needs.
    void EndFullScreenAd(Request format, bool closed);
    bool RewardedCloseRestartsCountdown() const;
    void InitMediation();
    void InitBidding();
    void OnSdkInitializedEvent(const sdk::SdkConfiguration& configuration);
    void InitAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();
    void RequestBiddingBanner();
    void CreateMediationBanner();
    void SetBannerColor(float x);
    // Loads the bid request, then runs `load` once with the bid's answer set
    // through `setExtra`, or without one when no answer came in time.
    void LoadAfterBid(const std::shared_ptr<sdk::BidRequest>& request,
                      std::function<void(const std::string& key, const std::string& value)> setExtra, std::function<void()> load);
    void PauseMusic();
    void UnPauseMusic();
    static void SetObjectActive(const engine::Ref<engine::GameObject>& go, bool active);
    static void SetObjectActive(const engine::Ref<engine::Image>& image, bool active);

    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const sdk::ErrorInfo& error);
    void OnInterstitialDisplayFailedEvent(const std::string& adUnitId, const sdk::ErrorInfo& error, const sdk::AdInfo& adInfo);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnInterstitialClickedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const sdk::Reward& reward, const sdk::AdInfo& adInfo);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const sdk::ErrorInfo& error);
    void OnRewardedAdDisplayFailedEvent(const std::string& adUnitId, const sdk::ErrorInfo& error, const sdk::AdInfo& adInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);

    bool _rewardedVisible = false;
    bool _interstitialVisible = false;
    bool _finishRewarded = false;
    float _delayInterstitial = 0;
    BooleanOverride _bannerTransparencyOverride = BooleanOverride::NoOverride;
    bool _isEnableRewarded = false;
    bool _isEnableInterstitial = false;
    bool _isEnableBanner = false;
    bool _bannerHide = true;
    bool _canDisplayInterstitial = false;
    sdk::SdkConfiguration _sdkConfiguration;
    bool _hasSdkConfiguration = false;
    float _onDisplayTimeScale = 0;
    // Only a scale saved by a display is ever restored.
    bool _timeScaleSaved = false;
    std::map<std::string, double> _tooSmallRevenuesVL;
    bool isInterstitialFirstLoad = true;
    bool isRewardedFirstLoad = true;
    bool _adsInitialised = false;
    bool _bannerCreated = false;
    // A show or hide asked before the banner existed, applied once it does.
    bool _bannerRequestPending = false;
    sdk::BidNetworkInfo _adNetworkInfo{sdk::MediationSdk::PlatformName};
    Request _inProgress = Request::None;
    engine::Color _bannerColor{1, 1, 1, 1};
};
