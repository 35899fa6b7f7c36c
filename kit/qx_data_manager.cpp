/*
 * Gives the kit's preferences typed getters and setters over ADataManager, which holds the values;
 * this object caches none of them. The counters for ads and the level of a won game also go
 * through CheckMmpEvent, which sends an event when the number equals a milestone and stores a flag
 * so that it goes out once. Awake places the object in the hub's dataManager slot, so the hub has
 * to be awake before it.
 */
#include "kit/qx_data_manager.h"

#include "engine/core/registry.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/core/log.h"
#include "kit/a_data_manager.h"
#include "kit/qx_manager.h"
#include "sdk/analytics_sdk.h"

void QXDataManager::Awake() {
    if (QXManager* hub = QXMANAGER.Get()) hub->dataManager = this;
    else engine::Log::Error("[Tessaron] QXDataManager : no hub to register with");
    // Written on the first run only; later runs find the key and keep it, so GetDiffTimestamp goes
    // on measuring from the same moment. The clamp names int64_t because its bounds are ints and
    // the time is not.
    if (!ADataManager::HasKey(TIMESTAMP))
        ADataManager::SetInt(TIMESTAMP, static_cast<int>(std::clamp<int64_t>(GetTimestamp(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

int QXDataManager::GetPlayerLaunchCount() const { return ADataManager::GetInt(QX_PLAYER_LAUNCH_COUNT, 0); }
void QXDataManager::SetPlayerLaunchCount(int amount) { ADataManager::SetInt(QX_PLAYER_LAUNCH_COUNT, amount); }
void QXDataManager::IncrementPlayerLaunchCount() { ADataManager::IncrementInt(QX_PLAYER_LAUNCH_COUNT, 0); }
int QXDataManager::GetPlayerGameCount() const { return ADataManager::GetInt(QX_PLAYER_GAME_COUNT, 0); }
void QXDataManager::SetPlayerGameCount(int amount) { ADataManager::SetInt(QX_PLAYER_GAME_COUNT, amount); }
void QXDataManager::IncrementPlayerGameCount() { ADataManager::IncrementInt(QX_PLAYER_GAME_COUNT, 0); }

std::string QXDataManager::GetAdvertisingId() const { return ADataManager::GetString(ADVERTISING_ID, ""); }
void QXDataManager::SetAdvertisingId(const std::string& id) { ADataManager::SetString(ADVERTISING_ID, id); }
bool QXDataManager::GetIosConsentFlowShown() const { return ADataManager::GetBool(IOS_CONSENT_SHOWN, false); }
void QXDataManager::SetIosConsentFlowShown() { ADataManager::SetBool(IOS_CONSENT_SHOWN, true); }

// The three switches are integers: on exactly when the stored value is 1.
bool QXDataManager::GetVibration() const { return ADataManager::GetInt(VIBRATION, DEFAULT_VIBRATION) == 1; }
// Flips what the getter reports, not the raw number. With nothing stored the default 1 reads as
// on, so the first toggle writes 0; a stored 5 reads as off, so the toggle writes 1.
void QXDataManager::ToggleVibration() { ADataManager::SetInt(VIBRATION, GetVibration() ? 0 : 1); }
void QXDataManager::SetVibration(bool enable) { ADataManager::SetInt(VIBRATION, enable ? 1 : 0); }
bool QXDataManager::GetSoundEffect() const { return ADataManager::GetInt(SOUNDEFFECT, DEFAULT_SOUNDEFFECT) == 1; }
void QXDataManager::ToggleSoundEffect() { ADataManager::SetInt(SOUNDEFFECT, GetSoundEffect() ? 0 : 1); }
void QXDataManager::SetSoundEffect(bool enable) { ADataManager::SetInt(SOUNDEFFECT, enable ? 1 : 0); }
bool QXDataManager::GetSoundMusic() const { return ADataManager::GetInt(SOUNDMUSIC, DEFAULT_SOUNDMUSIC) == 1; }
void QXDataManager::ToggleSoundMusic() { ADataManager::SetInt(SOUNDMUSIC, GetSoundMusic() ? 0 : 1); }
void QXDataManager::SetSoundMusic(bool enable) { ADataManager::SetInt(SOUNDMUSIC, enable ? 1 : 0); }

void QXDataManager::SetPlayerSample(const std::string& sample) { ADataManager::SetString(QX_PLAYER_SAMPLE, sample); }
std::string QXDataManager::GetPlayerSample() const { return ADataManager::GetString(QX_PLAYER_SAMPLE, ""); }
bool QXDataManager::HasPlayerSample() const { return ADataManager::HasKey(QX_PLAYER_SAMPLE); }
void QXDataManager::DeletePlayerSample() { ADataManager::DeleteKey(QX_PLAYER_SAMPLE); }

std::map<std::string, double> QXDataManager::GetVorlaneRevenue() const {
    // The "{}" stands in for a missing key and parses to an empty map.
    return ADataManager::GetObject<std::map<std::string, double>>(VORLANE_REVENUE, "{}");
}
void QXDataManager::SetVorlaneRevenue(const std::map<std::string, double>& dict) { ADataManager::SetObject(VORLANE_REVENUE, dict); }

void QXDataManager::SetLanguage(const std::string& lang) { ADataManager::SetString(LANGUAGE, lang); }
// The fallback is returned but not stored, so HasLanguage stays false until SetLanguage is called.
std::string QXDataManager::GetLanguage() const { return ADataManager::GetString(LANGUAGE, "EN"); }
bool QXDataManager::HasLanguage() const { return ADataManager::HasKey(LANGUAGE); }

void QXDataManager::SetGdprAds(bool consent) { ADataManager::SetBool(GDPR_ADS, consent); }
bool QXDataManager::GetGdprAds() const { return ADataManager::GetBool(GDPR_ADS, true); }
void QXDataManager::SetGdprAnalytics(bool analytics) { ADataManager::SetBool(GDPR_ANALYTICS, analytics); }
bool QXDataManager::GetGdprAnalytics() const { return ADataManager::GetBool(GDPR_ANALYTICS, true); }

int QXDataManager::GetInterstitialsNb() const { return ADataManager::GetInt(INTERSTITIALS_NB, 0); }
void QXDataManager::IncrementInterstitialsNb() {
    int n = ADataManager::IncrementInt(INTERSTITIALS_NB, 0);
    // The new total is what gets compared: when it reaches 10, the event is
    // "10_interstitials_watched".
    CheckMmpEvent(n, _interstitialsWatchedMilestones, "_interstitials_watched");
}
int QXDataManager::GetRewardedsNb() const { return ADataManager::GetInt(REWARDEDS_NB, 0); }
void QXDataManager::IncrementRewardedsNb() {
    int n = ADataManager::IncrementInt(REWARDEDS_NB, 0);
    CheckMmpEvent(n, _rewardedsWatchedMilestones, "_rewardeds_watched");
}

int64_t QXDataManager::GetTimestamp() {
    // A clock set in secondsNow replaces the system's for every caller, including the first-run
    // timestamp in Awake.
    if (secondsNow) return secondsNow();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}
// A first run at 1000 and a clock at 1600 give 600. The result is negative if the device's clock
// has been set back before the first run.
int64_t QXDataManager::GetDiffTimestamp() const { return GetTimestamp() - ADataManager::GetInt(TIMESTAMP, 0); }

bool QXDataManager::GetDebugWindowOpened() const { return ADataManager::GetBool(DEBUG_OPENED, false); }
void QXDataManager::SetDebugWindowOpened(bool value) { ADataManager::SetBool(DEBUG_OPENED, value); }

bool QXDataManager::IsMmpEventSent(const std::string& name) const { return ADataManager::GetBool(MMP_EVENT + name, false); }
void QXDataManager::SetMmpEventSent(const std::string& name, bool value) { ADataManager::SetBool(MMP_EVENT + name, value); }

void QXDataManager::IncrementLevelPlayed(int level, bool win) {
    // Only a win can reach a level milestone, while the analytics event below is logged for lost
    // games too.
    if (win) CheckMmpEvent(level, _levelsReachedMilestones, "_level_reached");
    sdk::AnalyticsSdk::LogEvent("qx_level_finished");
}

// Only an exact match counts. A win at level 5 sends "5_level_reached" and logs
// "qx_5_level_reached"; level 6 matches nothing, and does not make up for a level 5 that was
// skipped.
void QXDataManager::CheckMmpEvent(int value, const std::vector<int>& milestones, const std::string& endString) {
    for (int milestone : milestones) {
        if (value != milestone) continue;
        std::string name = std::to_string(value) + endString;
        // A level can be won again, which brings the same value back; the stored flag stops a
        // second send, also in later runs.
        if (IsMmpEventSent(name)) return;
        QXManager* hub = QXMANAGER.Get();
        if (AMmpManager* mmp = hub ? hub->mmpManager.Get() : nullptr) mmp->SendEvent(name);
        else engine::Log::Warning("[Tessaron] QXDataManager : no attribution list; \"" + name + "\" is not sent to it");
        // Flagged even when nothing received it: milestones are never retried.
        SetMmpEventSent(name, true);
        // Logged whether or not an attribution list was there, but behind the same flag, so once
        // per milestone as well.
        sdk::AnalyticsSdk::LogEvent("qx_" + name);
        return;
    }
}

ENGINE_REGISTER_COMPONENT(QXDataManager, BaseManager)
