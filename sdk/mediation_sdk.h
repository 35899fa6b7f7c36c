#pragma once
// Stand-in for the ad-mediation SDK. From the game's side it behaves like the
// real thing: initialisation answers on a later frame (from a worker thread),
// each ad unit loads and fills after a latency, a shown ad is announced as
// displayed, may pay a reward and revenue, and closes after its duration
// (headless) or when the player presses its close button (window). Every
// answer is delivered on the main thread, never inside the call that asked.
//
// Behaviour is scripted by "sdk.json" in the data folder, section
// "mediation", or by SetScript() in tests:
//   { "mediation": {
//       "initDelay": 0.5, "initSucceeds": true,
//       "countryCode": "US", "consentGeography": "other" | "gdpr" | "unknown" | 0..2,
//       "interstitial": { <ad settings> }, "rewarded": { ... }, "banner": { ... },
//       "units": { "<ad unit id>": { <ad settings> } } } }
// Ad settings (a unit's own override its format's, which override defaults):
//   fill (bool, or a list used one entry per load, the last repeating),
//   loadLatency (s), loadErrorCode, loadErrorMessage, displayFail (bool|list),
//   duration (s), autoClose (bool; default: headless), reward (bool|list),
//   rewardAt (s after displayed; default: duration), rewardLabel, rewardAmount,
//   revenue (number|list), network, networkPlacement, creativeId, clickAt (s),
//   and misbehaviours real SDKs show now and then: hiddenTwice,
//   failAfterDisplayed, hiddenAfterFail, rewardAfterHidden (bools).
//
// Every call, with its arguments, and every answer go to "mediation.jsonl" in
// the data folder, one JSON object a line, and to Calls().
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/event.h"
#include "engine/render/overlay.h"

namespace sdk {

using Json = nlohmann::json;

// Where the consent platform places the user.
enum class ConsentFlowUserGeography { Unknown = 0, Gdpr = 1, Other = 2 };

struct SdkConfiguration {
    bool isSuccessfullyInitialized = false;
    std::string countryCode;   // two letters, upper case
    ConsentFlowUserGeography consentFlowUserGeography = ConsentFlowUserGeography::Unknown;
};

// What the SDK knows about one served ad.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;          // "INTER", "REWARDED", "BANNER"
    std::string networkName;
    std::string networkPlacement;
    std::string placement;
    std::string creativeIdentifier;
    double revenue = 0;            // US dollars for this impression
};

struct ErrorInfo {
    int code = 0;
    std::string message;
};

struct Reward {
    std::string label;
    int amount = 0;
};

enum class BannerPosition { TopCenter, BottomCenter };

// Listener lists of one full-screen format. Every list receives the ad unit id first.
struct FullscreenAdCallbacks {
    engine::Event<const std::string&, const AdInfo&> OnAdLoadedEvent;
    engine::Event<const std::string&, const ErrorInfo&> OnAdLoadFailedEvent;
    engine::Event<const std::string&, const ErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
    engine::Event<const std::string&, const AdInfo&> OnAdDisplayedEvent;
    engine::Event<const std::string&, const AdInfo&> OnAdClickedEvent;
    engine::Event<const std::string&, const AdInfo&> OnAdHiddenEvent;
    engine::Event<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
};
struct RewardedAdCallbacks : FullscreenAdCallbacks {
    engine::Event<const std::string&, const Reward&, const AdInfo&> OnAdReceivedRewardEvent;
};
struct BannerCallbacks {
    engine::Event<const std::string&, const AdInfo&> OnAdLoadedEvent;
    engine::Event<const std::string&, const ErrorInfo&> OnAdLoadFailedEvent;
    engine::Event<const std::string&, const AdInfo&> OnAdClickedEvent;
    engine::Event<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
};

// What a full-screen ad shows; the window draws it, tests read it.
struct AdScreen {
    bool visible = false;
    std::string adUnitIdentifier;
    std::string format;            // "INTER" / "REWARDED"
    std::string title;             // "Advertisement"
    std::string countdown;         // whole seconds left, "0" at the end
    std::string closeLabel;        // "Close"
    std::string rewardLine;        // rewarded ads only
    double secondsLeft = 0;
    engine::ScreenRect area;       // the whole screen
    engine::ScreenRect closeButton;
};

// One recorded call or answer.
struct CallRecord {
    double time = 0;   // real (unscaled) engine time
    int64_t frame = 0;
    std::string kind;  // "call" or "callback"
    std::string name;
    Json args;
};

class MediationSdk {
public:
    // The platform's name, as apps report it with impressions.
    static constexpr const char* PlatformName = "StandInMediation";

    // Initialisation.
    static engine::Event<const SdkConfiguration&>& OnSdkInitializedEvent();
    static void SetUserId(const std::string& userId);
    static void SetVerboseLogging(bool on);
    static bool IsVerboseLoggingEnabled();
    static void SetExtraParameter(const std::string& key, const std::string& value);
    static void InitializeSdk();
    static bool IsInitialized();
    static SdkConfiguration GetSdkConfiguration();

    // Interstitials.
    static void LoadInterstitial(const std::string& adUnitId);
    static bool IsInterstitialReady(const std::string& adUnitId);
    static void ShowInterstitial(const std::string& adUnitId, const std::string& placement = "");
    static void SetInterstitialLocalExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value);
    static FullscreenAdCallbacks& Interstitial();

    // Rewarded ads.
    static void LoadRewardedAd(const std::string& adUnitId);
    static bool IsRewardedAdReady(const std::string& adUnitId);
    static void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = "");
    static void SetRewardedAdLocalExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value);
    static RewardedAdCallbacks& Rewarded();

    // Banners.
    static void CreateBanner(const std::string& adUnitId, BannerPosition position);
    static void SetBannerPlacement(const std::string& adUnitId, const std::string& placement);
    static void SetBannerLocalExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value);
    static void ShowBanner(const std::string& adUnitId);
    static void HideBanner(const std::string& adUnitId);
    static bool IsBannerShown(const std::string& adUnitId);
    static BannerCallbacks& Banner();

    // The consent platform's dialog for a user who has answered before; its
    // completion gets "" or an error text.
    static void ShowCmpForExistingUser(std::function<void(const std::string& error)> onCompleted);

    // The player's side of a full-screen ad (the overlay's buttons call these;
    // tests and the automation script may too).
    static AdScreen Screen();
    static bool IsShowingAd();
    static void CloseAd();
    static void ClickAd();

    // The mediation debugger: a full-screen list of the SDK and its ad units
    // (green ready, orange loading, grey idle) with a close button in the top
    // right corner; it takes every tap while shown.
    static void ShowMediationDebugger();
    static bool IsMediationDebuggerShown();
    static void CloseMediationDebugger();

    // Scripting and records.
    static void SetScript(const Json& script);   // the whole file's form, or just the "mediation" section
    static const Json& Script();
    static const std::vector<CallRecord>& Calls();
    static std::vector<CallRecord> CallsNamed(const std::string& name);
    static std::string LogFile();                 // "" without a data folder
};

} // namespace sdk
