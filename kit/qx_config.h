#pragma once
// The kit's configuration record, an asset the hub template references.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/asset_record.h"
#include "kit/qx_log_categories.h"

class QXConfig : public engine::AssetRecord {
public:
    // One automatic local notification.
    struct Notification {
        std::string key;
        std::string title;
        std::string message;
        int minutes = 0;
        bool repeats = false;
        bool optionAlert = true;
        bool optionSound = true;
        bool optionBadge = true;
        int numberBadge = 0;
    };

    static inline const std::string VERSION = "2.6.1";
    // The device's unique identifier; there is nothing to assign.
    static std::string deviceKey();

    std::string gameQxId;
    // Base addresses of the games service, each ending in "/v".
    std::string gamesServiceUrlProd;
    std::string gamesServiceUrlDev;
    bool Vibration = false;
    bool VibrationDebugLog = false;
    bool SoundEffect = false;
    bool SoundMusic = false;
    bool NotifAuthorizationAlert = true;
    bool NotifAuthorizationBadge = true;
    bool NotifAuthorizationSound = true;
    std::vector<Notification> NotificationsAuto;
    uint32_t ABVersion = 1;
    std::string ABForcedSample = "";
    std::vector<std::string> ABSamples;
    bool ABDebugLog = true;
    bool UseBanners = true;
    bool UseBannersInEditor = true;
    float InterstitialInterval = 20.f;
    bool rewardedResetDelay = false;
    QXLogCategories activeLogs = QXLogCategories::None;
    std::string Name;
    std::string SocialAppId;
    std::string SocialClientToken;
    std::string appleId = "";
    bool MmpAttribution = true;
    // The attribution service's key (32 upper-case letters and digits); never logged.
    std::string attributionApiKey;
    std::string AdNetworkAndroidAppId = "";
    std::string AdNetworkIosAppId = "";
    std::string IosInterstitial, IosRewarded, IosBanner;
    std::string AndroidInterstitial, AndroidRewarded, AndroidBanner;
    std::string BiddingIosAppID, BiddingIosInterstitial, BiddingIosRewarded, BiddingIosBanner;
    std::string BiddingAndroidAppID, BiddingAndroidInterstitial, BiddingAndroidRewarded, BiddingAndroidBanner;

    // Stored with the record under its own name.
    bool TransparentBannerBackground() const { return transparentBannerBackground_; }
    void SetTransparentBannerBackground(bool v) { transparentBannerBackground_ = v; }

    // "[Tessaron][CONFIG]" followed directly by msg, as an engine warning.
    static void LogWarning(const std::string& msg);
    // The record "QXConfigData" from the resources (none if missing).
    static std::shared_ptr<QXConfig> Create();
    static std::string GetAndroidId();

    static void Reflect(engine::RecordBuilder<QXConfig>& t);

private:
    bool transparentBannerBackground_ = false;
};
