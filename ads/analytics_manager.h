#pragma once
// The kit's analytics session. For now the game records the hub opens and
// closes, and the open session's counters and ad impressions; frame figures,
// the device record and the upload come with the analytics work.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/a_analytics_manager.h"

class AnalyticsManager : public AAnalyticsManager {
public:
    // The session in the hub's slot, if the slot holds this class.
    static AnalyticsManager* OfHub();

    struct GameData {
        int level = 0;
        float score = 0;
        std::string status;   // "START", "WIN", "LOSE"
    };

    // One paid impression. Texts are null until set.
    struct AdData {
        float revenue = 0;
        std::optional<std::string> country_code;
        std::optional<std::string> currency;   // never set
        std::optional<std::string> network_name;
        std::optional<std::string> ad_unit_id;
        std::optional<std::string> network_placement;
        std::optional<std::string> placement;
        std::optional<std::string> creative_id;
    };
    struct SessionData {
        std::map<std::string, int> events;
        std::vector<AdData> ads_interstitial;
        std::vector<AdData> ads_rewarded;
        std::vector<AdData> ads_banner;
    };

    // The open session, opened when none is.
    SessionData& GetSession();
    bool HasSession() const { return session_ != nullptr; }
    // Adds `amount` to the open session's counter `key`.
    void AddEvent(const std::string& key, int amount);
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

    const std::vector<GameData>& games() const { return games_; }
    bool HasOpenGame() const { return open_ >= 0; }

protected:
    void Awake() override;

private:
    std::vector<GameData> games_;
    std::unique_ptr<SessionData> session_;
    int open_ = -1;
};
