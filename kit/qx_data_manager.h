/*
 * Declares the component through which the kit reads and writes its saved settings, consent
 * choices and counters. The string constants are the storage keys, and the accessors work on
 * storage directly, so a change is seen by the next read from anywhere. Plain setters only store,
 * whereas the increments for ads and levels may also send an event. The hub drives the launch,
 * game and level counts.
 */
#pragma once
// The kit's named preferences and counters, and its one-time milestone events.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kit/base_manager.h"

class QXDataManager : public BaseManager {
public:
    // These texts are the keys of values already saved on players' devices. Changing one leaves
    // the old value unread, and its getter falls back to the default.
    static inline const std::string QX_PLAYER_LAUNCH_COUNT = "QX_PLAYER_LAUNCH_COUNT";
    static inline const std::string QX_PLAYER_GAME_COUNT = "QX_PLAYER_GAME_COUNT";
    static inline const std::string ADVERTISING_ID = "ADVERTISING_ID";
    static inline const std::string IOS_CONSENT_SHOWN = "IOS_CONSENT_SHOWN";
    static inline const std::string VIBRATION = "VIBRATION";
    static inline const std::string SOUNDEFFECT = "SOUNDEFFECT";
    static inline const std::string SOUNDMUSIC = "SOUNDMUSIC";
    static inline const std::string QX_PLAYER_SAMPLE = "QX_PLAYER_SAMPLE";
    static inline const std::string VORLANE_REVENUE = "VORLANE_REVENUE";
    static inline const std::string LANGUAGE = "LANGUAGE";
    static inline const std::string GDPR_ADS = "GDPR_ADS";
    static inline const std::string GDPR_ANALYTICS = "GDPR_ANALYTICS";
    static inline const std::string INTERSTITIALS_NB = "INTERSTITIALS_NB";
    static inline const std::string REWARDEDS_NB = "REWARDEDS_NB";
    static inline const std::string TIMESTAMP = "TIMESTAMP";
    static inline const std::string DEBUG_OPENED = "DEBUG_OPENED";
    // A prefix, not a whole key: the event name is appended, as in
    // "MMP_EVENT_10_interstitials_watched".
    static inline const std::string MMP_EVENT = "MMP_EVENT_";
    // The three defaults apply only while no value is stored. They are ints because the switches
    // are stored as 0 or 1.
    static constexpr int DEFAULT_VIBRATION = 1;
    static constexpr int DEFAULT_SOUNDEFFECT = 1;
    static constexpr int DEFAULT_SOUNDMUSIC = 1;

    int GetPlayerLaunchCount() const;
    void SetPlayerLaunchCount(int amount);
    // The hub's Start calls this once per run. Its first-launch test and its event at 20 launches
    // depend on that, so another call would shift both.
    void IncrementPlayerLaunchCount();
    int GetPlayerGameCount() const;
    void SetPlayerGameCount(int amount);
    // Called when a game starts, so unfinished games count too.
    void IncrementPlayerGameCount();

    std::string GetAdvertisingId() const;
    void SetAdvertisingId(const std::string& id);
    bool GetIosConsentFlowShown() const;
    void SetIosConsentFlowShown();

    bool GetVibration() const;
    void ToggleVibration();
    void SetVibration(bool enable);
    bool GetSoundEffect() const;
    void ToggleSoundEffect();
    void SetSoundEffect(bool enable);
    bool GetSoundMusic() const;
    void ToggleSoundMusic();
    void SetSoundMusic(bool enable);

    void SetPlayerSample(const std::string& sample);
    std::string GetPlayerSample() const;
    bool HasPlayerSample() const;
    void DeletePlayerSample();

    std::map<std::string, double> GetVorlaneRevenue() const;
    // Replaces the whole stored map; to change one entry, read the map, edit it and pass it back.
    void SetVorlaneRevenue(const std::map<std::string, double>& dict);

    void SetLanguage(const std::string& lang);
    std::string GetLanguage() const;
    bool HasLanguage() const;

    void SetGdprAds(bool consent);
    bool GetGdprAds() const;
    void SetGdprAnalytics(bool analytics);
    bool GetGdprAnalytics() const;

    int GetInterstitialsNb() const;
    void IncrementInterstitialsNb();
    int GetRewardedsNb() const;
    void IncrementRewardedsNb();

    // Seconds since 1970 (UTC), in full: they pass INT_MAX in January 2038.
    static int64_t GetTimestamp();
    // Seconds since the first run's timestamp. That one is kept as an int
    // preference, as stored files hold it; one taken after 2038 is kept as
    // INT_MAX rather than a wrapped, negative time.
    int64_t GetDiffTimestamp() const;
    // The clock behind GetTimestamp (seconds since 1970); none: the system's.
    static inline std::function<int64_t()> secondsNow;

    bool GetDebugWindowOpened() const;
    void SetDebugWindowOpened(bool value);

    bool IsMmpEventSent(const std::string& name) const;
    // Setting false lets the milestone event go out again the next time its value comes up.
    void SetMmpEventSent(const std::string& name, bool value);

    // End of a game, with the level given to its start.
    void IncrementLevelPlayed(int level, bool win);

    const std::vector<int>& interstitialsWatchedMilestones() const { return _interstitialsWatchedMilestones; }
    const std::vector<int>& rewardedsWatchedMilestones() const { return _rewardedsWatchedMilestones; }
    const std::vector<int>& levelsReachedMilestones() const { return _levelsReachedMilestones; }

protected:
    void Awake() override;

private:
    // The event name is the number followed directly by endString, which therefore brings its own
    // underscore.
    void CheckMmpEvent(int value, const std::vector<int>& milestones, const std::string& endString);

    // Compared with totals kept across runs, not with the ads watched in one session.
    std::vector<int> _interstitialsWatchedMilestones{10, 15, 20};
    std::vector<int> _rewardedsWatchedMilestones{2, 5, 7};
    // These are level numbers as given to the game's start, not counts of wins.
    std::vector<int> _levelsReachedMilestones{3, 5, 7, 10, 15, 20, 25, 30, 40, 50, 100, 150, 200, 250, 300, 400, 500};
};
