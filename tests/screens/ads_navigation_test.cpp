// The ads manager inside the whole game: requests carry the game's own navigation.
#include <gtest/gtest.h>

#include <vector>

#include "ads/ads_fixture.h"
#include "engine/core/log.h"
#include "game/game.h"
#include "kit/boot.h"

using namespace ads_test;

namespace {

// Boots the whole game with the three Android ad units emptied and checks that the ads manager
// logs a warning and makes no SDK call, yet still answers each request. A refused interstitial
// runs its navigation before the call returns, and a refused rewarded ad reports false.
TEST_F(AdsTest, NoUnitConfiguredWarnsStartsNoSdkAndStillAnswersEveryRequest) {
    engine::LogCapture cap;
    auto noUnits = [](QXConfig& c) { c.AndroidInterstitial = c.AndroidRewarded = c.AndroidBanner = ""; };
    Start();
    MediationSdk::SetScript({{"mediation", BaseScript()}});
    // The config has to be changed between Start and Boot, so that the manager comes up without
    // units.
    noUnits(*engine::Resources::Load<QXConfig>("QXConfigData"));
    // The whole game, so that the navigation a request carries is the real one.
    ASSERT_TRUE(kit::Boot(eng()));
    hub = QXManager::instance.Get();
    eng().Advance(25);
    EXPECT_TRUE(cap.Contains("[Tessaron][CONFIG][Ads] not init"));
    EXPECT_EQ(SdkCalls("InitializeSdk"), 0);
    EXPECT_TRUE(MediationSdk::Calls().empty());

    Game* game = engine::FindObjectOfType<Game>();
    ASSERT_TRUE(game);
    ASSERT_EQ(game->state(), Game::States::Home);
    // Repeated rounds show that one refusal does not block the next request. No frame runs in
    // between, so a delayed callback would fail.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(ads().ShowInterstitial([&] { game->SetState(Game::States::Playing); }, -1, false));
        EXPECT_EQ(game->state(), Game::States::Playing) << "the navigation ran inside the call";
        EXPECT_FALSE(ads().ShowInterstitial([&] { game->SetState(Game::States::Home); }, -1, true));
        EXPECT_EQ(game->state(), Game::States::Home);
    }
    EXPECT_TRUE(ads().canDisplayInterstitial()) << "refused requests still arm the rule";
    std::vector<bool> answers;
    EXPECT_FALSE(ads().ShowRewarded([&](bool r) { answers.push_back(r); }));
    EXPECT_EQ(answers, std::vector<bool>{false});
    // Emptied so that the warning found next must come from HideBanner and not from the boot.
    cap.Clear();
    ads().HideBanner(true);
    EXPECT_TRUE(cap.Contains("[Tessaron][CONFIG][Ads] not init"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
}

} // namespace
