#pragma once
// The kit's own analytics: one record of the device and the application for
// the run, and one session record for each stretch of foreground use, with
// named counters, the games played, the paid ad impressions and frame-rate
// figures measured apart for the load frames, for frames with a full-screen
// ad on screen and for the others. A session opens on the first frame and on
// every resume; it closes, and is posted to the games service, on every pause
// and at quit.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/a_analytics_manager.h"

class AnalyticsManager : public AAnalyticsManager {
public:
    // The session in the hub's slot, if the slot holds this class.
    static AnalyticsManager* OfHub();

    using Text = std::optional<std::string>;   // none is written as null

    // Filled by the attribution manager when the deferred deep link arrives.
    struct AttributionData {
        bool is_init = false;
        Text advertising_id;
        Text ad_network;
        Text campaign_id;
        Text campaign_name;
        Text site_id;
        Text referrer;
        Text deferred_deeplink_url;
        bool clicked_link = false;   // key "clicked_" + platform + "_link"
        bool is_first_session = false;
    };

    struct GameData {
        int level = 0;
        float score = 0;
        std::string status;   // "START", "WIN", "LOSE"
        int playtime = 0;     // ms of game time
    };

    // One paid impression.
    struct AdData {
        float revenue = 0;
        Text country_code;
        Text currency;   // never set
        Text network_name;
        Text ad_unit_id;
        Text network_placement;
        Text placement;
        Text creative_id;
    };

    struct SessionData {
        Text key;
        bool is_first = false;
        bool is_consent_flow_shown = false;
        int consent_flow_status = 0;
        int nb_start = 0;
        int nb_win = 0;
        int nb_lose = 0;
        int playtime = 0;
        int time_load = 0;
        int time_no_ads = 0;
        int time_ads = 0;
        int fps = 0;
        int fps_no_ads = 0;
        int fps_ads = 0;
        Text app_tracking_status;
        Text push_notif_status;
        std::shared_ptr<AttributionData> attribution;   // keyed by the attribution platform's name
        Text bundleID;
        Text mmp;
        Text mediation;
        Text installerName;
        Text subplatform;
        nlohmann::ordered_map<std::string, int> events;
        std::vector<GameData> games;
        std::vector<nlohmann::ordered_json> inApps;
        std::vector<AdData> ads_interstitial;
        std::vector<AdData> ads_rewarded;
        std::vector<AdData> ads_banner;
        std::vector<AdData> ads_inapp;
    };

    struct AppData {
        Text device_key;
        int device_platform = 2;
        Text device_advertising_id;
        Text device_model;
        Text device_os_version;
        int device_memory_size = 0;
        int device_processor_count = 0;
        int device_processor_frequency = 0;
        Text device_processor_type;
        Text game_key;
        Text game_version;
        Text game_ab_testing;
        Text sdk_version;
        std::shared_ptr<SessionData> session;
    };

    static inline bool SHOW_DEBUG = false;
    static inline int TIME_LOAD_NB = 10;
    // The platforms' names as the records carry them.
    static std::string MmpName();         // lower case: the attribution record's key
    static std::string MediationName();   // capitals

    // The open session, opened when none is.
    SessionData& GetSession();
    bool HasSession() const { return _appData && _appData->session != nullptr; }
    // Adds `amount` to the open session's counter `key`.
    void AddEvent(const std::string& key, int amount);
    void AddCustomEvent(int id, int amount);
    void InterstitialShow() { AddEvent("interstitial_show", 1); }
    void InterstitialClick() { AddEvent("interstitial_click", 1); }
    void RewardedShow() { AddEvent("rewarded_show", 1); }
    void RewardedClick() { AddEvent("rewarded_click", 1); }
    void BannerShow() { AddEvent("banner_show", 1); }
    void BannerClick() { AddEvent("banner_click", 1); }
    void InappAdShow() { AddEvent("inapp_show", 1); }
    void InappAdClick() { AddEvent("inapp_click", 1); }

    void OnGameStarted(int level) override;
    void OnGameFinished(bool win, float score) override;

    void SessionStart();
    void SessionEnd();

    float GetFps() const;
    float GetFpsNoAds() const;
    float GetFpsAds() const;
    static std::string GetMMP();
    std::string GetAppJson() const;
    std::string GetSessionJson() const;
    void DebugSession() const;
    static std::string GetUrlEmpty(const std::string& action);
    int GetPlaytime(double t) const;
    static std::string NewUuid();

    // The open session's games (opens one when none is).
    const std::vector<GameData>& games() { return GetSession().games; }
    bool HasOpenGame() const { return _gameD >= 0; }
    const AppData* appData() const { return _appData.get(); }
    // The run's frame accumulators.
    float timeLoad() const { return _timeLoad; }
    int timeNb() const { return _timeNb; }
    float fpsNoAdsTime() const { return _fpsNoAdsTime; }
    int fpsNoAdsNb() const { return _fpsNoAdsNb; }
    float fpsAdsTime() const { return _fpsAdsTime; }
    int fpsAdsNb() const { return _fpsAdsNb; }

    // The UTC clock (seconds); tests put their own in.
    static inline std::function<double()> utcNow;

    // Records as the upload writes them.
    static nlohmann::ordered_json ToJson(const AppData& d);
    static nlohmann::ordered_json ToJson(const SessionData& s);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    static double UtcNow();
    void CloseOpenGamePlaytime();
    std::shared_ptr<AttributionData> AttributionRecord();

    bool _onStart = false;
    std::unique_ptr<AppData> _appData;
    int _gameD = -1;   // index of the open game in the session's games, -1: none
    double _gamePlaytime = 0;
    double _sessionPlaytime = 0;
    float _timeLoad = 0;
    int _timeNb = 0;
    float _fpsNoAdsTime = 0;
    int _fpsNoAdsNb = 0;
    float _fpsAdsTime = 0;
    int _fpsAdsNb = 0;
    double pauseTime = 0;
    // Background gap still to take out of the next frame without an ad; -1: none.
    double _resumeGap = -1;
    std::shared_ptr<AttributionData> _ownAttribution = std::make_shared<AttributionData>();
};
