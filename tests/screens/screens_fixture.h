#pragma once
// The shipped game scene, headless, with the kit and the ad-mediation
// stand-in scripted for quick answers; taps go through the event system.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ads/ads_fixture.h"
#include "ads/ads_manager.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/tween/tweens.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/game.h"
#include "kit/boot.h"
#include "kit/qx_manager.h"
#include "progression/bonus_module.h"
#include "screens/menu_game.h"
#include "screens/menu_home.h"
#include "screens/menu_lose.h"
#include "screens/menu_win.h"
#include "sdk/mediation_sdk.h"
#include "settings/qx_rate_popup.h"
#include "squad_harness.h"

namespace screens_test {

using nlohmann::json;
using States = Game::States;

using ads_test::kInter;
using ads_test::kRewarded;

class ScreensTest : public squad_test::EngineTest {
public:
    // Launches the game; the first frame enters Home.
    Game* Launch(json mediationPatch = json::object()) {
        Start();
        json script = {{"initDelay", 0.0},
                       {"interstitial", {{"loadLatency", 0.2}, {"duration", 2.0}}},
                       {"rewarded", {{"loadLatency", 0.2}, {"duration", 2.0}}},
                       {"banner", {{"loadLatency", 0.2}}}};
        script.merge_patch(mediationPatch);
        sdk::MediationSdk::SetScript({{"mediation", script}});
        // A player who has rated already: from level 3 on the prompt would
        // otherwise cover the home screen.
        QXRatePopup::SetRatePopupDone(true);
        EXPECT_TRUE(kit::Boot(eng()));
        eng().Frame();
        return game();
    }
    Game* game() { return QXBehaviour::GAME.Get(); }
    MenuGame* menuGame() { return dynamic_cast<MenuGame*>(game()->menuGame.Get()); }
    MenuHome* menuHome() { return dynamic_cast<MenuHome*>(game()->menuHome.Get()); }
    MenuWin* menuWin() { return dynamic_cast<MenuWin*>(game()->menuWin.Get()); }
    MenuLose* menuLose() { return dynamic_cast<MenuLose*>(game()->menuLose.Get()); }
    AdsManager* ads() { return QXManager::instance->adsManager.Get(); }

    // Into Playing with the in-game screen past its first frame.
    void Play() {
        game()->SetState(States::Playing);
        eng().Frame();
    }

    // Into Playing with the weapon and saw bonuses running: they are what
    // shows those two buttons at a level start.
    void PlayWithWeapons() {
        BonusModule::UnlockBonus("WEAPON", BonusModule::FULLY_UNLOCK);
        BonusModule::UnlockBonus("SAWS", BonusModule::FULLY_UNLOCK);
        Play();
    }

    // A finger down and up on the element's centre, one frame each.
    bool Tap(engine::Component* c) { return squad_test::TapOn(eng(), c); }

    static bool Shown(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
    static bool Shown(const engine::GameObject* go) { return go && go->activeInHierarchy(); }
    static engine::Vector3 Scale(const engine::Component* c) { return c->transform()->localScale(); }


    // Every tween of a target, counted by killing them (the test's last look).
    static int KillCount(const void* target) { return engine::Tweens::Kill(target); }

    // Until no full-screen ad is on screen or asked for.
    void UntilAdClosed(double limit = 10) {
        double end = engine::Time::unscaledTimeD() + limit;
        eng().Frame();
        while ((sdk::MediationSdk::IsShowingAd() || ads()->IsRequestInProgress()) && engine::Time::unscaledTimeD() < end) eng().Frame();
    }
    // The interval run out, both ads loaded and the first request refused, so
    // the next navigation shows an interstitial.
    void ArmInterstitial() {
        bool ran = false;
        ads()->ShowInterstitial([&] { ran = true; }, -1, false);
        EXPECT_TRUE(ran) << "the first request of a run never shows an ad";
        eng().Advance(21);
        ASSERT_TRUE(sdk::MediationSdk::IsInterstitialReady(kInter));
    }
};

} // namespace screens_test
