/*
 * Ties the configuration record to its stored form. Reflect pairs each stored name with a member,
 * and the codec above it does the same for the entries of NotificationsAuto, which are JSON
 * objects. The remaining functions pass calls on to the device, the log and the resource loader,
 * and keep no state of their own.
 */
#include "kit/qx_config.h"

#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/device/device.h"

namespace engine {
// A notification entry in the record file is an object with the struct's names.
template <> struct FieldCodec<QXConfig::Notification> {
    static constexpr const char* kName = "notification";
    // A field that the object leaves out keeps what o already holds. For a fresh entry those are
    // the struct's defaults: {"key": "daily", "minutes": 30} leaves the three options true and
    // numberBadge at 0.
    static void Read(QXConfig::Notification& o, const Json& v, LoadContext& ctx) {
        if (!v.is_object()) { ctx.Fail("expected a notification object"); return; }
        for (auto& [k, val] : v.items()) {
            // Names are matched exactly, case included. A new member needs a branch here and an
            // entry in Write: with only the latter, the codec would report its own output as an
            // unknown field.
            if (k == "key") FieldCodec<std::string>::Read(o.key, val, ctx);
            else if (k == "title") FieldCodec<std::string>::Read(o.title, val, ctx);
            else if (k == "message") FieldCodec<std::string>::Read(o.message, val, ctx);
            else if (k == "minutes") FieldCodec<int>::Read(o.minutes, val, ctx);
            else if (k == "repeats") FieldCodec<bool>::Read(o.repeats, val, ctx);
            else if (k == "optionAlert") FieldCodec<bool>::Read(o.optionAlert, val, ctx);
            else if (k == "optionSound") FieldCodec<bool>::Read(o.optionSound, val, ctx);
            else if (k == "optionBadge") FieldCodec<bool>::Read(o.optionBadge, val, ctx);
            else if (k == "numberBadge") FieldCodec<int>::Read(o.numberBadge, val, ctx);
            else ctx.Fail("unknown notification field '" + k + "'");
        }
    }
    // All nine fields are written, defaults included, so a saved entry does not change its meaning
    // if the struct's defaults do.
    static Json Write(const QXConfig::Notification& n) {
        return Json{{"key", n.key}, {"title", n.title}, {"message", n.message}, {"minutes", n.minutes},
                    {"repeats", n.repeats}, {"optionAlert", n.optionAlert}, {"optionSound", n.optionSound},
                    {"optionBadge", n.optionBadge}, {"numberBadge", n.numberBadge}};
    }
};
} // namespace engine

std::string QXConfig::deviceKey() { return engine::Device::DeviceUniqueIdentifier(); }

void QXConfig::LogWarning(const std::string& msg) { engine::Log::Warning("[Tessaron][CONFIG]" + msg); }

// The hub does not use this; QXManager works with the record in its own qxConfig field.
std::shared_ptr<QXConfig> QXConfig::Create() { return engine::Resources::Load<QXConfig>("QXConfigData"); }

// Gives the application's identifier, which is the same on every device; deviceKey gives the one
// that tells devices apart.
std::string QXConfig::GetAndroidId() { return engine::Device::ApplicationIdentifier(); }

// The quoted names belong to the stored format. A C++ member can be renamed freely while its
// string stays, but a changed string no longer matches the records already saved.
void QXConfig::Reflect(engine::RecordBuilder<QXConfig>& t) {
    t.Field("gameQxId", &QXConfig::gameQxId)
        .Field("gamesServiceUrlProd", &QXConfig::gamesServiceUrlProd)
        .Field("gamesServiceUrlDev", &QXConfig::gamesServiceUrlDev)
        .Field("Vibration", &QXConfig::Vibration)
        .Field("VibrationDebugLog", &QXConfig::VibrationDebugLog)
        .Field("SoundEffect", &QXConfig::SoundEffect)
        .Field("SoundMusic", &QXConfig::SoundMusic)
        .Field("NotifAuthorizationAlert", &QXConfig::NotifAuthorizationAlert)
        .Field("NotifAuthorizationBadge", &QXConfig::NotifAuthorizationBadge)
        .Field("NotifAuthorizationSound", &QXConfig::NotifAuthorizationSound)
        .Field("NotificationsAuto", &QXConfig::NotificationsAuto)
        .Field("ABVersion", &QXConfig::ABVersion)
        .Field("ABForcedSample", &QXConfig::ABForcedSample)
        .Field("ABSamples", &QXConfig::ABSamples)
        .Field("ABDebugLog", &QXConfig::ABDebugLog)
        .Field("UseBanners", &QXConfig::UseBanners)
        .Field("UseBannersInEditor", &QXConfig::UseBannersInEditor)
        .Field("TransparentBannerBackground", &QXConfig::transparentBannerBackground_)
        .Field("InterstitialInterval", &QXConfig::InterstitialInterval)
        .Field("rewardedResetDelay", &QXConfig::rewardedResetDelay)
        .Field("activeLogs", &QXConfig::activeLogs)
        .Field("Name", &QXConfig::Name)
        .Field("SocialAppId", &QXConfig::SocialAppId)
        .Field("SocialClientToken", &QXConfig::SocialClientToken)
        .Field("appleId", &QXConfig::appleId)
        .Field("MmpAttribution", &QXConfig::MmpAttribution)
        .Field("attributionApiKey", &QXConfig::attributionApiKey)
        .Field("AdNetworkAndroidAppId", &QXConfig::AdNetworkAndroidAppId)
        .Field("AdNetworkIosAppId", &QXConfig::AdNetworkIosAppId)
        .Field("IosInterstitial", &QXConfig::IosInterstitial)
        .Field("IosRewarded", &QXConfig::IosRewarded)
        .Field("IosBanner", &QXConfig::IosBanner)
        .Field("AndroidInterstitial", &QXConfig::AndroidInterstitial)
        .Field("AndroidRewarded", &QXConfig::AndroidRewarded)
        .Field("AndroidBanner", &QXConfig::AndroidBanner)
        .Field("BiddingIosAppID", &QXConfig::BiddingIosAppID)
        .Field("BiddingIosInterstitial", &QXConfig::BiddingIosInterstitial)
        .Field("BiddingIosRewarded", &QXConfig::BiddingIosRewarded)
        .Field("BiddingIosBanner", &QXConfig::BiddingIosBanner)
        .Field("BiddingAndroidAppID", &QXConfig::BiddingAndroidAppID)
        .Field("BiddingAndroidInterstitial", &QXConfig::BiddingAndroidInterstitial)
        .Field("BiddingAndroidRewarded", &QXConfig::BiddingAndroidRewarded)
        .Field("BiddingAndroidBanner", &QXConfig::BiddingAndroidBanner);
}

ENGINE_REGISTER_RECORD(QXConfig)
