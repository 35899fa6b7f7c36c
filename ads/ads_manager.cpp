/*
 * Carries each full-screen ad request from the game to its end through the mediation SDK, and also
 * runs the banner and reports ad revenue. Awake starts the SDK if a unit is configured; the SDK's
 * initialised event then registers the listeners and loads the first ads, with a bid's answer
 * attached where a bidding key exists. ShowInterstitial and ShowRewarded share _inProgress, so one
 * request runs at a time. Hidden and display-failed events both lead to EndFullScreenAd, which
 * restores clock and music, answers the game and loads the next ad.
 */
#include "ads/ads_manager.h"

#include <utility>

#include "ads/analytics_manager.h"
#include "ads/mmp_manager.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/codecs.h"
#include "engine/device/device.h"
#include "kit/qx_config.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_log_categories.h"
#include "kit/qx_manager.h"
#include "kit/sound_manager.h"
#include "sdk/analytics_sdk.h"

using sdk::MediationSdk;

namespace {
// Revenues below this are kept until their sum is worth an event.
constexpr double kRevenueThreshold = 0.0001;
// A failed load is retried after this many seconds of game time.
constexpr float kLoadRetryDelay = 2.0f;
}

// LoadInterstitial, LoadRewardedAd and _ShowInterstitial are also passed to Invoke as strings in
// this code, so a rename has to cover the strings too.
void AdsManager::Reflect(engine::TypeBuilder<AdsManager>& t) {
    t.Field("isConsentFlowShown", &AdsManager::isConsentFlowShown)
        .Field("consentFlowStatus", &AdsManager::consentFlowStatus)
        .Field("iInterstitial", &AdsManager::iInterstitial)
        .Field("iBanner", &AdsManager::iBanner)
        .Field("delayInterstitialOverride", &AdsManager::delayInterstitialOverride)
        .Field("rewardedResetDelayOverride", &AdsManager::rewardedResetDelayOverride)
        .Method("LoadInterstitial", &AdsManager::LoadInterstitial)
        .Method("LoadRewardedAd", &AdsManager::LoadRewardedAd)
        .Method("_ShowInterstitial", &AdsManager::_ShowInterstitial)
        .Method("DisplayGDPR", &AdsManager::DisplayGDPR);
}

// Looked up anew at each use and null when there is no hub or no configuration; the callers each
// carry a fallback for that.
QXConfig* AdsManager::Config() const {
    QXManager* hub = QXMANAGER.Get();
    return hub ? hub->qxConfig.get() : nullptr;
}

// ----- set-up -----

void AdsManager::Awake() {
    QXManager* hub = QXMANAGER.Get();
    // Without a hub no format is ever enabled, so ShowInterstitial still runs its action at once
    // and ShowRewarded still answers false.
    if (!hub) {
        engine::Log::Error("[Ads] AdsManager : no hub; advertisements are off");
        return;
    }
    hub->adsManager = this;
    SetObjectActive(iBanner, false);
    SetObjectActive(iInterstitial, false);
    // One configured unit is enough to start the SDK; each format checks its own key again before
    // it registers listeners.
    if (!GetInterstitialKey().empty() || !GetRewardedKey().empty() || !GetBannerKey().empty()) {
        InitMediation();
    } else {
        // No unit configured: no ad of any kind in this run; requests still answer.
        QXConfig::LogWarning("[Ads] not init");
    }
}

void AdsManager::InitMediation() {
    InitBidding();
    // The listener is added before InitializeSdk, so the event that leads to InitAds cannot be
    // raised before anyone hears it.
    MediationSdk::OnSdkInitializedEvent().Add(this, [this](const sdk::SdkConfiguration& c) { OnSdkInitializedEvent(c); });
    MediationSdk::SetUserId(QXConfig::deviceKey());
    QXConfig* cfg = Config();
    bool verbose = cfg && HasFlag(cfg->activeLogs, QXLogCategories::MediationSdk);
    MediationSdk::SetVerboseLogging(verbose);
    // This switch is the reverse of the verbose one: verbose logging on means "disable_all_logs"
    // is "false".
    MediationSdk::SetExtraParameter("disable_all_logs", verbose ? "false" : "true");
    MediationSdk::InitializeSdk();
}

void AdsManager::InitBidding() {
    if (GetBiddingAppID().empty()) return;
    sdk::BiddingSdk::Initialize(GetBiddingAppID());
    sdk::BiddingSdk::SetUseGeoLocation(true);
}

// Success, failure and the timer compete to finish the bid. They share one settled flag, so the
// first of them triggers the load and the later ones do nothing. The flag lives on the heap
// because the callbacks outlast this call, and the Ref stops a late answer from loading once the
// manager is gone.
void AdsManager::LoadAfterBid(const std::shared_ptr<sdk::BidRequest>& request,
                              std::function<void(const std::string&, const std::string&)> setExtra, std::function<void()> load) {
    auto settled = std::make_shared<bool>(false);
    engine::Ref<AdsManager> self(this);
    auto finish = [self, settled, setExtra, load](const std::string* key, const std::string& value) {
        if (*settled || !self) return;
        *settled = true;
        // A null key means the wait ran out: the load goes ahead with no extra parameter.
        if (key) setExtra(*key, value);
        load();
    };
    request->onSuccess = [finish](const sdk::BidResponse& r) {
        static const std::string key = sdk::BiddingSdk::ResponseParameter();
        finish(&key, r.responseText);
    };
    request->onFailure = [finish](const sdk::BidError& e) {
        static const std::string key = sdk::BiddingSdk::ErrorParameter();
        finish(&key, e.errorText);
    };
    // Both handlers are in place before the request starts, so even an immediate answer is
    // handled.
    request->LoadAd();
    // Real time: a bid never holds a format back for good.
    InvokeDelayed(kBidWait, [finish, settled, slot = request->slotId()] {
        // finish makes the same test, but without this one every bid answered in time would still
        // log the warning.
        if (*settled) return;
        engine::Log::Warning("[Ads] no answer to the bid for " + slot + " in time; loading without it");
        finish(nullptr, "");
    }, true);
}

void AdsManager::OnSdkInitializedEvent(const sdk::SdkConfiguration& configuration) {
    // Stored before anything loads, because the revenue handlers read the country code from it.
    _sdkConfiguration = configuration;
    _hasSdkConfiguration = true;
    if (QXManager* hub = QXMANAGER.Get(); hub && hub->mmpManager) hub->mmpManager->Init();
    InitAds();
}

void AdsManager::InitAds() {
    if (_adsInitialised) return;   // listeners are registered once
    _adsInitialised = true;
    QXManager* hub = QXMANAGER.Get();
    // Small revenues saved by an earlier run are restored before any listener exists, so the first
    // payment of this run is added to them and does not overwrite them.
    if (hub && hub->dataManager) _tooSmallRevenuesVL = hub->dataManager->GetVorlaneRevenue();
    QXConfig* cfg = Config();
    if (cfg && cfg->UseBanners) InitializeBannerAds();
    InitializeInterstitialAds();
    InitializeRewardedAds();
}

void AdsManager::InitializeInterstitialAds() {
    // Leaving here keeps _isEnableInterstitial false, so every ShowInterstitial is refused and its
    // action runs straight away.
    if (GetInterstitialKey().empty()) return;
    _isEnableInterstitial = true;
    // The countdown starts full, so the first unforced interstitial also has to wait out the
    // interval.
    _delayInterstitial = GetInterstitialDelay();
    auto& cb = MediationSdk::Interstitial();
    cb.OnAdLoadedEvent.Add(this, [](const std::string&, const sdk::AdInfo&) {});
    cb.OnAdLoadFailedEvent.Add(this, [this](const std::string& u, const sdk::ErrorInfo& e) { OnInterstitialLoadFailedEvent(u, e); });
    cb.OnAdDisplayFailedEvent.Add(this, [this](const std::string& u, const sdk::ErrorInfo& e, const sdk::AdInfo& a) { OnInterstitialDisplayFailedEvent(u, e, a); });
    cb.OnAdHiddenEvent.Add(this, [this](const std::string& u, const sdk::AdInfo& a) { OnInterstitialHiddenEvent(u, a); });
    cb.OnAdDisplayedEvent.Add(this, [this](const std::string& u, const sdk::AdInfo& a) { OnInterstitialDisplayedEvent(u, a); });
    cb.OnAdClickedEvent.Add(this, [this](const std::string& u, const sdk::AdInfo& a) { OnInterstitialClickedEvent(u, a); });
    // Two listeners take the same payment: this one files it in the analytics session, the next
    // one reports it as an impression event.
    cb.OnAdRevenuePaidEvent.Add(this, [this](const std::string& u, const sdk::AdInfo& a) { OnAdRevenuePaidEvent(u, a); });
    cb.OnAdRevenuePaidEvent.Add(this, [this](const std::string& u, const sdk::AdInfo& a) { OnAdRevenuePaidEventAnalytics(u, a); });
    // Comes after the listeners, so a failed first load already reaches the handler that schedules
    // the retry.
    LoadInterstitial();
}

void AdsManager::InitializeRewardedAds() {
    if (GetRewardedKey().empty()) return;
    // Set only once a unit is known; until then IsRewardedAdReady is false and the SDK is not
    // asked.
    _isEnableRewarded = true;
    auto& cb = MediationSdk::Rewarded();
    cb.OnAdLoadedEvent.Add(this, [](const std::string&, const sdk::AdInfo&) {});
    cb.OnAdReceivedRewardEvent.Add(this, [this](const std::string& u, const sdk::Reward& r, const sdk::AdInfo& a) { OnRewardedAdReceivedRewardEvent(u, r, a); });
    cb.OnAdHiddenEvent.Add(this, [this](const std::string& u, const sdk::AdInfo& a) { OnRewardedAdHiddenEvent(u, a); });
    cb.OnAdLoadFailedEvent.Add(this, [this](const std::string& u, const sdk::ErrorInfo& e) { OnRewardedAdLoadFailedEvent(u, e); });
    cb.OnAdDisplayFailedEvent.Add(this, [this](const std::string& u, const sdk::ErrorInfo& e, const sdk::AdInfo& a) { OnRewardedAdDisplayFailedEvent(u, e, a); });
    cb.OnAdDisplayedEvent.Add(this, [this](const std::string& u, const sdk::AdInfo& a) { OnRewardedAdDisplayedEvent(u, a); });
    cb.OnAdClickedEvent.Add(this, [this](const std::string& u, const sdk::AdInfo& a) { OnRewardedAdClickedEvent(u, a); });
    cb.OnAdRevenuePaidEvent.Add(this, [this](const std::string& u, const sdk::AdInfo& a) { OnAdRevenuePaidEvent(u, a); });
    cb.OnAdRevenuePaidEvent.Add(this, [this](const std::string& u, const sdk::AdInfo& a) { OnAdRevenuePaidEventAnalytics(u, a); });
    LoadRewardedAd();
}

// ----- per frame -----

void AdsManager::Update() {
    // Real time: the countdown runs on while an ad holds the game clock at 0.
    if (_delayInterstitial > 0) _delayInterstitial -= engine::Time::unscaledDeltaTime();
}

// ----- configuration -----

float AdsManager::GetInterstitialDelay() const {
    // Zero is a real override and means no pacing; only a negative value, such as the default -1,
    // falls through to the configuration. With no configuration the interval is 20 seconds.
    if (delayInterstitialOverride >= 0) return delayInterstitialOverride;
    QXConfig* cfg = Config();
    return cfg ? cfg->InterstitialInterval : 20.f;
}

// This and the key getters below return an empty string when there is no configuration, which
// their callers treat the same as a unit that is not set up.
std::string AdsManager::GetInterstitialKey() const { QXConfig* c = Config(); return c ? c->AndroidInterstitial : std::string(); }
std::string AdsManager::GetRewardedKey() const { QXConfig* c = Config(); return c ? c->AndroidRewarded : std::string(); }
std::string AdsManager::GetBannerKey() const { QXConfig* c = Config(); return c ? c->AndroidBanner : std::string(); }
std::string AdsManager::GetBiddingAppID() const { QXConfig* c = Config(); return c ? c->BiddingAndroidAppID : std::string(); }
std::string AdsManager::GetBiddingInterstitialKey() const { QXConfig* c = Config(); return c ? c->BiddingAndroidInterstitial : std::string(); }
std::string AdsManager::GetBiddingRewardedKey() const { QXConfig* c = Config(); return c ? c->BiddingAndroidRewarded : std::string(); }
std::string AdsManager::GetBiddingBannerKey() const { QXConfig* c = Config(); return c ? c->BiddingAndroidBanner : std::string(); }

// ----- interstitials -----

bool AdsManager::IsInterstitial(bool ignoreDelay) const {
    // False at start and set by a refused ShowInterstitial, so the first request of a run never
    // shows an ad, not even with force. It only runs its action and opens the way for later ones.
    if (!_canDisplayInterstitial) return false;
    if (!_isEnableInterstitial) return false;
    // ignoreDelay skips the countdown alone; the other conditions still apply to a forced request.
    if (!(_delayInterstitial <= 0 || ignoreDelay)) return false;
    return MediationSdk::IsInterstitialReady(GetInterstitialKey());
}

bool AdsManager::ShowInterstitial(std::function<void()> action, float delay, bool force) {
    // While another request is under way this one is refused like any other,
    // and the request under way keeps its action.
    if (_inProgress != Request::None || !IsInterstitial(force)) {
        _canDisplayInterstitial = true;
        // The action runs before the return, so a caller that gets false must not run it again.
        if (action) action();
        return false;
    }
    // The default delay of -1 shows the ad at once without the backdrop, 0 shows both at once, and
    // 1.5 shows the backdrop now and the ad 1.5 seconds later.
    SetObjectActive(iInterstitial, delay >= 0);
    PauseMusic();
    // The action and the request state are set before the SDK is asked to show, because the
    // closing event takes the action from here and clears the state.
    aInterstitial = std::move(action);
    _inProgress = Request::Interstitial;
    if (delay <= 0) _ShowInterstitial();
    else Invoke("_ShowInterstitial", delay);
    return true;
}

void AdsManager::_ShowInterstitial() { MediationSdk::ShowInterstitial(GetInterstitialKey()); }

void AdsManager::LoadInterstitial() {
    const std::string unit = GetInterstitialKey();
    // Only the first load of a run asks for a bid. Retries and the loads after each ad go straight
    // to the SDK, since the flag is cleared on both paths.
    if (isInterstitialFirstLoad && !GetBiddingInterstitialKey().empty()) {
        isInterstitialFirstLoad = false;
        interstitialAdRequest = sdk::BidRequest::CreateVideo(320, 480, GetBiddingInterstitialKey(), _adNetworkInfo);
        LoadAfterBid(
            interstitialAdRequest,
            [unit](const std::string& k, const std::string& v) { MediationSdk::SetInterstitialLocalExtraParameter(unit, k, v); },
            [unit] { MediationSdk::LoadInterstitial(unit); });
        return;
    }
    isInterstitialFirstLoad = false;
    MediationSdk::LoadInterstitial(unit);
}

// There is no limit on retries: each failed load schedules one more, two seconds later.
void AdsManager::OnInterstitialLoadFailedEvent(const std::string&, const sdk::ErrorInfo&) { Invoke("LoadInterstitial", kLoadRetryDelay); }

void AdsManager::OnInterstitialDisplayFailedEvent(const std::string&, const sdk::ErrorInfo&, const sdk::AdInfo&) {
    // A failure after "displayed" still gives the game its clock back.
    EndFullScreenAd(Request::Interstitial, false);
}

void AdsManager::OnInterstitialHiddenEvent(const std::string&, const sdk::AdInfo&) { EndFullScreenAd(Request::Interstitial, true); }

void AdsManager::OnInterstitialDisplayedEvent(const std::string&, const sdk::AdInfo&) {
    // Visibility, the stopped clock and the show counters all hang on the displayed event, so a
    // request that fails before display is not counted as a show.
    _interstitialVisible = true;
    TimeScaleOff();
    QXManager* hub = QXMANAGER.Get();
    if (AnalyticsManager* analytics = AnalyticsManager::OfHub()) analytics->InterstitialShow();
    if (hub && hub->dataManager) hub->dataManager->IncrementInterstitialsNb();
}

void AdsManager::OnInterstitialClickedEvent(const std::string&, const sdk::AdInfo&) {
    if (AnalyticsManager* analytics = AnalyticsManager::OfHub()) analytics->InterstitialClick();
}

// ----- rewarded ads -----

bool AdsManager::IsRewardedAdReady() const { return _isEnableRewarded && MediationSdk::IsRewardedAdReady(GetRewardedKey()); }

bool AdsManager::ShowRewarded(std::function<void(bool)> callback) {
    // Calling an empty std::function throws, so the request is turned away before any path below
    // can reach such a call.
    if (!callback) {
        engine::Log::Error("[Ads] ShowRewarded needs a callback; request refused");
        return false;
    }
    // Refused while another request is under way; that one keeps its callback.
    if (_inProgress != Request::None) {
        callback(false);
        return false;
    }
    aRewarded = std::move(callback);
    if (IsRewardedAdReady()) {
        PauseMusic();
        // Cleared for each new request, so a reward can only come from the ad about to be shown.
        _finishRewarded = false;
        _inProgress = Request::Rewarded;
        MediationSdk::ShowRewardedAd(GetRewardedKey());
        return true;
    }
    // The callback is taken out of the member before it runs. No request is in progress at this
    // point, so a callback that calls ShowRewarded again can store its own without losing it.
    auto cb = std::exchange(aRewarded, nullptr);
    cb(false);
    return false;
}

void AdsManager::LoadRewardedAd() {
    const std::string unit = GetRewardedKey();
    // Rewarded ads have their own first-load flag, so the interstitial's bid does not use up
    // theirs.
    if (isRewardedFirstLoad && !GetBiddingRewardedKey().empty()) {
        isRewardedFirstLoad = false;
        rewardedAdRequest = sdk::BidRequest::CreateVideo(320, 480, GetBiddingRewardedKey(), _adNetworkInfo);
        LoadAfterBid(
            rewardedAdRequest,
            [unit](const std::string& k, const std::string& v) { MediationSdk::SetRewardedAdLocalExtraParameter(unit, k, v); },
            [unit] { MediationSdk::LoadRewardedAd(unit); });
        return;
    }
    isRewardedFirstLoad = false;
    MediationSdk::LoadRewardedAd(unit);
}

// Only notes the reward. The callback hears of it when the ad closes, once the clock and music are
// back.
void AdsManager::OnRewardedAdReceivedRewardEvent(const std::string&, const sdk::Reward&, const sdk::AdInfo&) {
    // A reward for an ad that has already closed belongs to no request.
    if (_inProgress == Request::Rewarded) _finishRewarded = true;
}

void AdsManager::OnRewardedAdHiddenEvent(const std::string&, const sdk::AdInfo&) { EndFullScreenAd(Request::Rewarded, true); }

void AdsManager::OnRewardedAdLoadFailedEvent(const std::string&, const sdk::ErrorInfo&) { Invoke("LoadRewardedAd", kLoadRetryDelay); }

void AdsManager::OnRewardedAdDisplayFailedEvent(const std::string&, const sdk::ErrorInfo&, const sdk::AdInfo&) {
    // With closed false the callback receives false, even if a reward was noted before the
    // failure.
    EndFullScreenAd(Request::Rewarded, false);
}

void AdsManager::OnRewardedAdDisplayedEvent(const std::string&, const sdk::AdInfo&) {
    // Feeds IsInterstitialOrRewardedVisible until EndFullScreenAd clears it.
    _rewardedVisible = true;
    TimeScaleOff();
    QXManager* hub = QXMANAGER.Get();
    if (AnalyticsManager* analytics = AnalyticsManager::OfHub()) analytics->RewardedShow();
    if (hub && hub->dataManager) hub->dataManager->IncrementRewardedsNb();
}

void AdsManager::OnRewardedAdClickedEvent(const std::string&, const sdk::AdInfo&) {
    if (AnalyticsManager* analytics = AnalyticsManager::OfHub()) analytics->RewardedClick();
}

// ----- time and music -----

// ----- the end of a full-screen ad -----

void AdsManager::EndFullScreenAd(Request format, bool closed) {
    // The format picks which flag, action or callback and next load are handled; restoring the
    // clock and the music is common to both.
    const bool interstitial = format == Request::Interstitial;
    auto loadNext = [&] {
        if (interstitial) LoadInterstitial();
        else LoadRewardedAd();
    };
    (interstitial ? _interstitialVisible : _rewardedVisible) = false;
    TimeScaleOn();
    // A closed ad asks for the next one before the music resumes; an ad that
    // failed to display asks only once its request has ended.
    if (closed) loadNext();
    // Needed on failure too, since the music was paused when the request was accepted, not when
    // the ad appeared.
    UnPauseMusic();
    if (interstitial) SetObjectActive(iInterstitial, false);
    // The countdown restarts before the action or callback, so one that asks
    // for the next interstitial is paced like any later request. A closed
    // rewarded ad restarts it only under the reset rule.
    if (closed && (interstitial || RewardedCloseRestartsCountdown())) _delayInterstitial = GetInterstitialDelay();
    // The exchange resets the flag whether or not the ad closed properly, so no reward leaks into
    // the next request. For an interstitial the test stops at its first part and leaves the flag
    // alone.
    bool earned = !interstitial && std::exchange(_finishRewarded, false) && closed;
    // Both are moved out of their members before they run, so a new request made from inside them
    // can store its own.
    auto action = interstitial ? std::exchange(aInterstitial, nullptr) : nullptr;
    auto callback = interstitial ? nullptr : std::exchange(aRewarded, nullptr);
    // Cleared before the action or callback, otherwise a request made from inside it would be
    // refused as a second one. The comparison keeps an event of one format from ending a request
    // of the other.
    if (_inProgress == format) _inProgress = Request::None;
    if (action) action();
    if (callback) callback(earned);
    if (!closed) loadNext();
}

bool AdsManager::RewardedCloseRestartsCountdown() const {
    // The override beats the configuration in both directions. With rewardedResetDelay on, only
    // False stops the restart; with it off, or with no configuration, only True causes it.
    QXConfig* cfg = Config();
    return cfg && cfg->rewardedResetDelay ? rewardedResetDelayOverride != BooleanOverride::False
                                          : rewardedResetDelayOverride == BooleanOverride::True;
}

void AdsManager::TimeScaleOff() {
    // A second display keeps the scale saved by the first, never the 0 set since.
    if (!_timeScaleSaved) {
        _onDisplayTimeScale = engine::Time::timeScale();
        _timeScaleSaved = true;
    }
    engine::Time::SetTimeScale(0);
}

void AdsManager::TimeScaleOn() {
    // An ad that failed before it was displayed saved no scale. Without this test the initial 0 in
    // _onDisplayTimeScale would be written and the game would stand still.
    if (!_timeScaleSaved) return;
    _timeScaleSaved = false;
    engine::Time::SetTimeScale(_onDisplayTimeScale);
}

void AdsManager::PauseMusic() {
    QXManager* hub = QXMANAGER.Get();
    if (hub && hub->soundManager) hub->soundManager->PauseMusic();
}

void AdsManager::UnPauseMusic() {
    QXManager* hub = QXMANAGER.Get();
    if (hub && hub->soundManager) hub->soundManager->UnPauseMusic();
}

// An unset or vanished reference is skipped, so a scene without the overlay or the banner
// background still works.
void AdsManager::SetObjectActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (engine::GameObject* g = go.Get()) g->SetActive(active);
}

// Switches the image's whole game object, not just the image.
void AdsManager::SetObjectActive(const engine::Ref<engine::Image>& image, bool active) {
    if (engine::Image* i = image.Get()) i->gameObject()->SetActive(active);
}

// ----- banner -----

void AdsManager::InitializeBannerAds() {
    SetBannerTransparency();
    QXConfig* cfg = Config();
    SetBannerColor(cfg && cfg->TransparentBannerBackground() ? 0.f : 1.f);
    if (GetBannerKey().empty()) return;
    _isEnableBanner = true;
    RequestBiddingBanner();
    auto& cb = MediationSdk::Banner();
    cb.OnAdClickedEvent.Add(this, [](const std::string&, const sdk::AdInfo&) {
        if (AnalyticsManager* analytics = AnalyticsManager::OfHub()) analytics->BannerClick();
    });
    // Every load of a banner counts as a show, so a banner that loads new content is counted
    // again.
    cb.OnAdLoadedEvent.Add(this, [](const std::string&, const sdk::AdInfo&) {
        if (AnalyticsManager* analytics = AnalyticsManager::OfHub()) analytics->BannerShow();
    });
    cb.OnAdRevenuePaidEvent.Add(this, [this](const std::string& u, const sdk::AdInfo& a) { OnAdRevenuePaidEvent(u, a); });
    // Asks for the banner right away. It needs _isEnableBanner set above; if the bid is still
    // pending, the wish is only recorded and CreateMediationBanner carries it out.
    HideBanner(false);
    cb.OnAdRevenuePaidEvent.Add(this, [this](const std::string& u, const sdk::AdInfo& a) { OnAdRevenuePaidEventAnalytics(u, a); });
}

void AdsManager::RequestBiddingBanner() {
    if (GetBiddingBannerKey().empty()) {
        CreateMediationBanner();
        return;
    }
    // An earlier banner request is shut down before its pointer is replaced.
    if (bannerAdRequest) bannerAdRequest->DestroyFetchManager();
    bannerAdRequest = sdk::BidRequest::CreateBanner(320, 50, GetBiddingBannerKey(), _adNetworkInfo);
    const std::string unit = GetBannerKey();
    // The load step calls back into the manager, so it holds a Ref and tests it; the full-screen
    // formats capture just the unit string.
    engine::Ref<AdsManager> self(this);
    LoadAfterBid(
        bannerAdRequest, [unit](const std::string& k, const std::string& v) { MediationSdk::SetBannerLocalExtraParameter(unit, k, v); },
        [self] { if (self) self->CreateMediationBanner(); });
}

void AdsManager::CreateMediationBanner() {
    MediationSdk::CreateBanner(GetBannerKey(), sdk::BannerPosition::BottomCenter);
    MediationSdk::SetBannerPlacement(GetBannerKey(), "MY_BANNER_PLACEMENT");
    // From here on HideBanner talks to the SDK directly and no longer records a wish.
    _bannerCreated = true;
    // A show or hide asked while the bid was pending takes effect now.
    if (_bannerRequestPending) {
        _bannerRequestPending = false;
        // Only the latest wish counts: a hide followed by a show during the wait ends in a show.
        if (_bannerHide) MediationSdk::HideBanner(GetBannerKey());
        else MediationSdk::ShowBanner(GetBannerKey());
    }
}

void AdsManager::HideBanner(bool hide) {
    if (!_isEnableBanner) {
        QXConfig::LogWarning("[Ads] not init");
        return;
    }
    // Recorded even when the banner does not exist yet, because CreateMediationBanner reads it
    // later.
    _bannerHide = hide;
    if (!_bannerCreated) _bannerRequestPending = true;
    else if (hide) MediationSdk::HideBanner(GetBannerKey());
    else MediationSdk::ShowBanner(GetBannerKey());
    // The background follows at once, even while the banner itself is still waiting for its bid.
    SetObjectActive(iBanner, !hide);
}

void AdsManager::DisplayGDPR() {
    sdk::SdkConfiguration cfg = MediationSdk::GetSdkConfiguration();
    if (cfg.consentFlowUserGeography != sdk::ConsentFlowUserGeography::Gdpr) engine::Device::OpenURL(DATA_PRIVACY_URL);
    else MediationSdk::ShowCmpForExistingUser([](const std::string&) {});
}

void AdsManager::SetBannerTransparencyOverride(BooleanOverride v) {
    _bannerTransparencyOverride = v;
    SetBannerTransparency();
}

void AdsManager::SetBannerTransparency() {
    QXConfig* cfg = Config();
    bool transparent = cfg && cfg->TransparentBannerBackground();
    // 0 is transparent and 1 is opaque. The override matters only where it contradicts the
    // configuration: a transparent setting with False gives 1, an opaque one with True gives 0,
    // and the other combinations keep the configured look.
    float x = transparent ? (_bannerTransparencyOverride == BooleanOverride::False ? 1.f : 0.f)
                          : (_bannerTransparencyOverride == BooleanOverride::True ? 0.f : 1.f);
    SetBannerColor(x);
}

// One value fills all four channels, so 1 is opaque white and 0 is fully clear.
void AdsManager::SetBannerColor(float x) { _bannerColor = engine::Color(x, x, x, x); }

// ----- impressions -----

AnalyticsManager::AdData AdsManager::OnAdRevenuePaidEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo) {
    AnalyticsManager::AdData d;
    // The session record keeps a float; the impression event works from the SDK's own double, so
    // small sums are not rounded here first.
    d.revenue = static_cast<float>(adInfo.revenue);
    d.country_code = _sdkConfiguration.countryCode;
    d.network_name = adInfo.networkName;
    d.ad_unit_id = adUnitId;
    d.network_placement = adInfo.networkPlacement;
    d.placement = adInfo.placement;
    d.creative_id = adInfo.creativeIdentifier;
    if (AnalyticsManager* analytics = AnalyticsManager::OfHub()) {
        // A reference, so the entries added below land in the live session. A format other than
        // these three is returned but not filed.
        auto& s = analytics->GetSession();
        if (adInfo.adFormat == "INTER") s.ads_interstitial.push_back(d);
        else if (adInfo.adFormat == "REWARDED") s.ads_rewarded.push_back(d);
        else if (adInfo.adFormat == "BANNER") s.ads_banner.push_back(d);
    }
    return d;
}

void AdsManager::OnAdRevenuePaidEventAnalytics(const std::string& adUnitId, const sdk::AdInfo& adInfo) {
    double revenue = adInfo.revenue;
    // Small payments add up separately for each mix of format, network and country, so the sum
    // sent later belongs to one source.
    const std::string key = adInfo.adFormat + adInfo.networkName + _sdkConfiguration.countryCode;
    QXManager* hub = QXMANAGER.Get();
    auto save = [&] {
        if (hub && hub->dataManager) hub->dataManager->SetVorlaneRevenue(_tooSmallRevenuesVL);
    };
    if (auto it = _tooSmallRevenuesVL.find(key); it != _tooSmallRevenuesVL.end()) {
        revenue += it->second;
        // With a threshold of 0.0001, three payments of 0.00004 under one key go like this: the
        // first is stored, the second raises the entry to 0.00008, and the third reaches 0.00012,
        // which is sent as a single event.
        if (revenue >= kRevenueThreshold) {
            // The entry goes as its sum is sent, so the same money is not reported twice.
            _tooSmallRevenuesVL.erase(it);
        } else {
            it->second = revenue;
            save();
            return;
        }
    } else if (revenue < kRevenueThreshold) {
        _tooSmallRevenuesVL[key] = revenue;
        save();
        return;
    }
    // After a build-up the value covers several payments, while the ad unit name comes from the
    // latest one.
    sdk::AnalyticsSdk::LogEvent("ad_impression", {{"ad_platform", AD_PLATFORM},
                                                  {"ad_source", adInfo.networkName},
                                                  {"ad_unit_name", adUnitId},
                                                  {"ad_format", adInfo.adFormat},
                                                  {"value", revenue},
                                                  {"currency", "USD"}});
    // Writes the map without the entry just sent; otherwise the next run would restore it and add
    // it again.
    save();
}

ENGINE_REGISTER_COMPONENT(AdsManager, BaseManager)
