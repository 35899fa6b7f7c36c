/*
 * Binds the home buttons once in Start and routes each click: Play raises beforePlay and then goes
 * through an interstitial to the Playing state, while the others open settings, upgrades or the
 * team screen. Each frame ends with a connection check that waits while an ad is up.
 */
#include "screens/menu_home.h"

#include "ads/ads_manager.h"
#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/ui/selectable.h"
#include "game/game.h"
#include "kit/qx_manager.h"
#include "screens/hub_calls.h"
#include "screens/menu_team.h"
#include "screens/screen_ads.h"
#include "settings/notification_managers.h"

void MenuHome::Reflect(engine::TypeBuilder<MenuHome>& t) {
    t.Field("bPlay", &MenuHome::bPlay)
        .Field("bSetting", &MenuHome::bSetting)
        .Field("bUpgrades", &MenuHome::bUpgrades)
        .Field("bTeam", &MenuHome::bTeam)
        .Field("menuUpgrade", &MenuHome::menuUpgrade)
        .Field("upgradeScene", &MenuHome::upgradeScene)
        .Field("bonusMenu", &MenuHome::bonusMenu)
        .Field("menuTeam", &MenuHome::menuTeam);
}

AMenu* MenuHome::BonusOffer() const { return bonusMenu.Get(); }

bool MenuHome::UnlockTeamCards() {
    // False tells the caller that no team screen is set and no card was touched.
    if (!menuTeam) return false;
    menuTeam->ButtonUnlock();
    return true;
}

void MenuHome::Start() {
    auto bind = [this](const engine::Ref<engine::Button>& b, const char* name, std::function<void()> fn) {
        // A missing button is logged by name and skipped, so the remaining ones still get their
        // listeners.
        if (!b) {
            engine::Log::Error(std::string("MenuHome: ") + name + " is not set");
            return;
        }
        b->onClick.AddListener(this, std::move(fn));
    };
    bind(bPlay, "bPlay", [this] { OnPlay(); });
    bind(bSetting, "bSetting", [this] { OnSetting(); });
    bind(bUpgrades, "bUpgrades", [this] { OnUpgrades(); });
    bind(bTeam, "bTeam", [this] { OnTeam(); });
}

void MenuHome::OnPlay() {
    bool taken = false;
    beforePlay.Raise(taken);
    if (taken) return;
    // The state changes inside the ad's callback, and GAME is read there rather than at the click,
    // so a game that is gone by then is simply skipped.
    screens::ShowInterstitial([] {
        if (Game* g = GAME.Get()) g->SetState(Game::States::Playing);
    });
}

void MenuHome::OnSetting() { screens::CallHubManager("SettingManager", "Show"); }

void MenuHome::OnUpgrades() {
    if (menuUpgrade) menuUpgrade->SetActive(true);
    if (upgradeScene) upgradeScene->SetActive(true);
    Hide();
}

void MenuHome::OnTeam() {
    // Home is not hidden here, unlike in OnUpgrades.
    if (menuTeam) menuTeam->gameObject()->SetActive(true);
}

void MenuHome::LateUpdate() {
    QXManager* hub = QXMANAGER.Get();
    AdsManager* ads = hub ? hub->adsManager.Get() : nullptr;
    // With no ads manager this test is passed over and the connection is still checked.
    if (ads && ads->IsInterstitialOrRewardedVisible()) return;
    if (hub && hub->noInternetManager) hub->noInternetManager->CheckInternet();
}

ENGINE_REGISTER_COMPONENT(MenuHome, AMenu)
