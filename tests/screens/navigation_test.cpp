// Play, Next, Retry and the in-game back button act through the interstitial
// rule; the home screen's other buttons open what they name.
#include <functional>

#include "kit/a_data_manager.h"
#include "screens/menu_team.h"
#include "screens_fixture.h"

using namespace screens_test;
using engine::Button;

namespace {

// Adds nothing to the shared fixture. The type is there to group the tests and to be handed to the
// button lookups in the table below.
class NavigationTest : public ScreensTest {};

TEST_F(NavigationTest, EveryWayForwardGoesThroughAnInterstitialRequest) {
    // The button is a function and not a pointer because the table is built before any launch, and
    // every round launches anew. The lookup runs only at the moment of the press.
    struct Case {
        const char* name;
        States from;
        std::function<Button*(NavigationTest&)> button;
        States to;
    };
    const Case cases[] = {
        {"home Play", States::Home, [](NavigationTest& t) { return t.menuHome()->bPlay.Get(); }, States::Playing},
        {"in-game back", States::Playing, [](NavigationTest& t) { return t.menuGame()->bBack.Get(); }, States::Home},
        {"win Next", States::Win, [](NavigationTest& t) { return t.menuWin()->bNext.Get(); }, States::Home},
        {"lose Retry", States::Lose, [](NavigationTest& t) { return t.menuLose()->bRetry.Get(); }, States::Home},
    };
    for (const Case& c : cases) {
        for (bool adShown : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (adShown ? ", interstitial shown" : ", interstitial refused"));
            FreshData();
            Launch();
            // Unless it is armed, the interstitial is refused. Both outcomes have to end in the
            // same state and differ only in when the change happens.
            if (adShown) ArmInterstitial();
            // Win and Lose are reached from a running level, so every start other than Home begins
            // with Play.
            if (c.from != States::Home) Play();
            if (c.from == States::Win) game()->Win();
            if (c.from == States::Lose) game()->Lose();
            // The 3 s fill and the button's appearance both fit into this wait; the other screens
            // simply sit through it.
            eng().Advance(3.5);   // the win screen's Next appears after its fill
            ASSERT_EQ(game()->state(), c.from);

            ASSERT_TRUE(Tap(c.button(*this)));
            if (!adShown) {
                // Refused: the action ran inside the request.
                EXPECT_FALSE(sdk::MediationSdk::IsShowingAd());
                EXPECT_EQ(game()->state(), c.to);
                continue;
            }
            EXPECT_TRUE(sdk::MediationSdk::IsShowingAd());
            EXPECT_EQ(game()->state(), c.from) << "nothing moves while the ad is on screen";
            UntilAdClosed();
            // The action is held back until the ad has closed and gets two frames to take effect.
            eng().Frames(2);
            EXPECT_EQ(game()->state(), c.to);
        }
    }
}

TEST_F(NavigationTest, TheBackButtonLeavesTheHubsGameOpen) {
    Launch();
    Play();
    QXManager* hub = QXManager::instance.Get();
    ASSERT_TRUE(hub->HasGameStarted());
    ASSERT_TRUE(Tap(menuGame()->bBack.Get()));
    // The game's state and the hub's flag are separate: leaving the level changes the first and
    // keeps the second.
    EXPECT_EQ(game()->state(), States::Home);
    EXPECT_TRUE(hub->HasGameStarted()) << "the hub is not told that the level ended";
}

TEST_F(NavigationTest, UpgradesReplacesTheHomeScreenAndTeamOpensOverIt) {
    Launch();
    MenuHome* home = menuHome();
    ASSERT_TRUE(home->menuUpgrade) << "the scene gives the home screen its upgrade screen";
    engine::GameObject* scene = home->upgradeScene.Get();
    ASSERT_NE(scene, nullptr) << "and its showcase";
    ASSERT_FALSE(scene->activeSelf());

    ASSERT_TRUE(Tap(home->bTeam.Get()));
    EXPECT_TRUE(Shown(home->menuTeam.Get()));
    EXPECT_TRUE(Shown(home)) << "the team screen opens over the home screen";
    // Put away by hand, since the team screen was opened on top of the home screen whose button is
    // pressed next.
    home->menuTeam->gameObject()->SetActive(false);

    ASSERT_TRUE(Tap(home->bUpgrades.Get()));
    EXPECT_TRUE(home->menuUpgrade->activeSelf());
    EXPECT_TRUE(scene->activeSelf());
    EXPECT_FALSE(Shown(home));
    EXPECT_EQ(game()->state(), States::Home);

    // Its back button is the way home.
    auto* back = home->menuUpgrade->transform()->Find("bBack");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(Tap(back->gameObject()->GetComponent<engine::Button>()));
    EXPECT_FALSE(home->menuUpgrade->activeSelf());
    EXPECT_FALSE(scene->activeSelf());
    EXPECT_TRUE(Shown(home));
}

TEST_F(NavigationTest, SettingsOpensTheHubsSettingsPanel) {
    Launch();
    engine::LogCapture cap;
    engine::GameObject* content = nullptr;
    // The name Content alone is not specific enough, so the parent's name decides. The panel is
    // still inactive, which is why all objects of the world are searched.
    for (auto* go : world().AllObjects())
        if (go->name == "Content" && go->transform()->parent() && go->transform()->parent()->gameObject()->name == "SettingManager")
            content = go;
    ASSERT_NE(content, nullptr);
    EXPECT_FALSE(content->activeSelf());
    ASSERT_TRUE(Tap(menuHome()->bSetting.Get()));
    EXPECT_TRUE(content->activeSelf());
    // The missing log line shows that the call reached the settings manager and did not end in the
    // fallback message.
    EXPECT_FALSE(cap.ContainsSubstring("Screens: cannot call SettingManager.Show"));
    EXPECT_TRUE(Shown(menuHome()));
}

TEST_F(NavigationTest, WithoutAnAdsManagerNavigationStillMovesOn) {
    Launch();
    // A hub without its ads manager (a broken hub template).
    engine::DestroyImmediate(QXManager::instance->adsManager.Get());
    engine::LogCapture cap;
    ASSERT_TRUE(Tap(menuHome()->bPlay.Get()));
    // Without a manager there is no ad to wait for, so the action runs within the tap, as it does
    // after a refusal.
    EXPECT_EQ(game()->state(), States::Playing);
    EXPECT_TRUE(cap.ContainsSubstring("Screens: no ads manager"));
    eng().Advance(10.5);
    ASSERT_TRUE(Tap(menuGame()->bSkip.Get()));
    // Navigation and rewards differ here: a missing ad must not block the way forward, but it must
    // not give away a skipped level either, so the level keeps running.
    EXPECT_EQ(game()->state(), States::Playing) << "no reward without an ads manager";
}

} // namespace
