// The bonus offer of the home screen: when it opens, what a take and a
// decline do, and the Play button around it.
#include <set>

#include "engine/core/random.h"
#include "game/map.h"
#include "progression_fixture.h"

using namespace progression_test;
using engine::Color;

namespace {

// Drives the home screen's bonus offer through the running game and checks what is on show, what a
// button press does and how long a bonus then runs. A test begins with HomeAt, which saves a
// level, launches and waits for the ads. It then takes an offer through a rewarded ad, declines
// through an interstitial, or sets bonuses up by hand and calls Display again. The offer and the
// Play button are checked together: Play is hidden while the offer waits for an answer and comes
// back after a take or a decline.
class BonusMenuTest : public ProgressionTest {
public:
    // Home at the given saved level, both ads loaded.
    void HomeAt(int level, nlohmann::json mediation = nlohmann::json::object()) {
        // The level is saved before Launch, because the offer is decided as the home screen comes
        // up.
        Preset([level] { PresetLevel(level); });
        Launch(mediation);
        UntilAdsLoaded();
    }
    bool OfferOpen() { return Shown(offer()); }
    engine::GameObject* noThanks() { return offer()->bNoThanks->gameObject(); }
    float NoThanksAlpha() { return offer()->bNoThanks->GetComponent<engine::Graphic>()->color.a; }
    static Color ColorOf(BonusButton* b) { return b->bActivate->GetComponent<engine::Image>()->color; }
    void Exclude(std::vector<std::string> keys) {
        // This does not touch an offer that is already open; the caller has to call Display()
        // afterwards for the exclusion to count.
        game()->map()->gameObject()->AddComponent<ExcludeBonus>()->bonuses = std::move(keys);
    }
    // Takes an offer through a rewarded ad watched to its end.
    void Take(BonusButton* b) {
        // A failing ASSERT leaves just this helper, and the calling test carries on with its next
        // line.
        ASSERT_TRUE(Tap(b->bActivate.Get()));
        ASSERT_TRUE(sdk::MediationSdk::IsShowingAd());
        UntilAdClosed();
    }
};

TEST_F(BonusMenuTest, TheFirstLevelOffersNothing) {
    Launch();
    EXPECT_EQ(QXBehaviour::DATAMANAGER->GetLevel(), 1);
    EXPECT_FALSE(OfferOpen());
    EXPECT_TRUE(Offers().empty());
    EXPECT_TRUE(Shown(playButton()));
}

TEST_F(BonusMenuTest, AtLevelTwoTwoDistinctOffersHidePlay) {
    for (uint64_t seed : {1, 2, 3, 4}) {
        SCOPED_TRACE(seed);
        FreshData();
        // The seed is set after the data is wiped and before HomeAt, since the offers are drawn
        // while home opens. Four seeds make it unlikely that two distinct offers come up by luck.
        engine::Random::Seed(seed);
        HomeAt(2);
        ASSERT_TRUE(OfferOpen());
        EXPECT_FALSE(Shown(playButton()));
        EXPECT_TRUE(Shown(noThanks()));
        auto offers = Offers();
        ASSERT_EQ(offers.size(), 2u);
        std::set<std::string> keys;
        for (BonusButton* b : offers) {
            keys.insert(b->data()->key);
            EXPECT_EQ(b->tName->text, b->data()->key);
            EXPECT_EQ(b->iIcon->sprite, b->data()->sprite);
            EXPECT_TRUE(b->bActivate->interactable);
        }
        // The set drops duplicates, so the same bonus offered twice would leave a size of 1 here.
        EXPECT_EQ(keys.size(), 2u);
        EXPECT_EQ(offer()->bonusBtn().size(), 2u);
    }
}

TEST_F(BonusMenuTest, WhatIsRunningOrExcludedDecidesTheOffer) {
    struct Case {
        const char* name;
        std::vector<std::string> running;    // for good
        std::vector<std::string> excluded;   // by the level
        bool open;
        size_t offers;
    };
    // With four bonuses in the scene, excluding three leaves FAST VEHICLE and so a single offer.
    // In the last case SAWS is both running and excluded: it does not count as running, and the
    // other three still fill two offers.
    const Case cases[] = {
        {"one candidate, one offer", {}, {"WEAPON", "SAWS", "FAST SQUAD"}, true, 1},
        {"every bonus excluded", {}, {"WEAPON", "SAWS", "FAST SQUAD", "FAST VEHICLE"}, false, 0},
        {"an allowed bonus running", {"FAST SQUAD"}, {}, false, 0},
        {"an excluded running bonus does not suppress it", {"SAWS"}, {"SAWS"}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An unlock of -1 is kept in the store, so without fresh data FAST SQUAD from the third
        // case would still run in the fourth and keep its offer shut.
        FreshData();
        HomeAt(2);
        for (const auto& k : c.running) BonusModule::UnlockBonus(k, -1);
        Exclude(c.excluded);
        offer()->Display();
        EXPECT_EQ(OfferOpen(), c.open);
        EXPECT_EQ(Shown(playButton()), !c.open);
        eng().Frame();
        EXPECT_EQ(Offers().size(), c.offers);
        for (BonusButton* b : Offers())
            for (const auto& k : c.excluded) EXPECT_NE(b->data()->key, k);
    }
}

TEST_F(BonusMenuTest, AFailedRewardedAdChangesNothing) {
    // With no fill the rewarded ad never becomes available: the tap still lands on the button, but
    // no ad opens and nothing is granted.
    HomeAt(2, {{"rewarded", {{"fill", false}}}});
    auto offers = Offers();
    ASSERT_EQ(offers.size(), 2u);
    ASSERT_TRUE(Tap(offers[0]->bActivate.Get()));
    EXPECT_FALSE(sdk::MediationSdk::IsShowingAd());
    // One second outlasts the 0.5 s fade, so a fade started by mistake would have hidden the
    // decline button and brought Play back by now.
    eng().Advance(1);
    EXPECT_FALSE(Shown(playButton()));
    EXPECT_TRUE(Shown(noThanks()));
    for (BonusButton* b : offers) {
        EXPECT_TRUE(b->bActivate->interactable);
        EXPECT_EQ(b->data()->persistence(), 0);
    }
}

TEST_F(BonusMenuTest, ATakenOfferTurnsGreenAndBringsPlayBack) {
    HomeAt(2);
    auto offers = Offers();
    ASSERT_EQ(offers.size(), 2u);
    Take(offers[0]);
    EXPECT_EQ(offers[0]->data()->persistence(), 2);
    EXPECT_EQ(ColorOf(offers[0]), Color(0, 1, 0, 1));
    EXPECT_FALSE(offers[0]->bActivate->interactable);
    EXPECT_TRUE(offers[1]->bActivate->interactable) << "the other offer can be taken too";

    // The decline button fades out in 0.5 s, then Play is back.
    eng().Advance(0.25);
    // Half of the 0.5 s fade has run, which puts the alpha near 0.5; the tolerance takes in the
    // length of a frame.
    EXPECT_NEAR(NoThanksAlpha(), 0.5f, 0.1f);
    EXPECT_FALSE(Shown(playButton()));
    // 0.25 + 0.35 = 0.6 s, just past the end of the fade.
    eng().Advance(0.35);
    EXPECT_FALSE(Shown(noThanks()));
    EXPECT_TRUE(Shown(playButton()));
    EXPECT_TRUE(OfferOpen()) << "the offer stays up after a take";

    // A second take: no fade to run, Play stays.
    Take(offers[1]);
    EXPECT_EQ(offers[1]->data()->persistence(), 2);
    EXPECT_FALSE(offers[1]->bActivate->interactable);
    eng().Advance(0.6);
    EXPECT_TRUE(Shown(playButton()));
    EXPECT_FALSE(Shown(noThanks()));
}

TEST_F(BonusMenuTest, DeclineGoesThroughAnInterstitial) {
    HomeAt(2);
    // Armed before the tap, so that the decline has an ad to show and the test can look at the
    // offer while that ad is up.
    ArmInterstitial();
    ASSERT_TRUE(Tap(offer()->bNoThanks.Get()));
    EXPECT_TRUE(sdk::MediationSdk::IsShowingAd());
    EXPECT_TRUE(OfferOpen()) << "nothing moves while the ad is on screen";
    UntilAdClosed();
    EXPECT_FALSE(OfferOpen());
    EXPECT_TRUE(Shown(playButton()));
    // After a decline the offers are counted one frame later; after a Display, as in
    // ADisplayStartsAfresh, the count is right at once.
    eng().Frame();
    EXPECT_TRUE(Offers().empty());
    EXPECT_EQ(offer()->_content->transform()->childCount(), 0);
}

// Mended: a display never leaves earlier offers beside the new ones, and the
// decline button is whole again whenever the offer opens.
TEST_F(BonusMenuTest, ADisplayStartsAfresh) {
    HomeAt(2);
    auto offers = Offers();
    Take(offers[0]);
    eng().Advance(0.2);   // mid-fade
    // Ends the bonus that was just taken. Left at 2 it would count as running, and Display would
    // keep the offer shut.
    BonusModule::UnlockBonus(offers[0]->data()->key, 0);
    offer()->Display();
    EXPECT_TRUE(OfferOpen());
    EXPECT_TRUE(Shown(noThanks()));
    EXPECT_FLOAT_EQ(NoThanksAlpha(), 1.f);
    EXPECT_EQ(Offers().size(), 2u) << "the earlier offers are gone at once";
    EXPECT_EQ(offer()->bonusBtn().size(), 2u);
    eng().Advance(0.6);
    EXPECT_FLOAT_EQ(NoThanksAlpha(), 1.f) << "the old fade was killed";
    EXPECT_TRUE(Shown(noThanks()));
    EXPECT_FALSE(Shown(playButton()));
    // Counted on the container itself, so a leftover child would show up even if the offer's own
    // list had forgotten it.
    EXPECT_EQ(offer()->_content->transform()->childCount(), 2);
}

TEST_F(BonusMenuTest, EveryReturnHomeWithNothingRunningOffersAgain) {
    HomeAt(2);
    Take(Offers()[0]);
    eng().Advance(0.6);
    // Two levels with the bonus, then a home with nothing running.
    PlayOut(States::Win);
    // The take gave 2 levels. The win leaves 1, so the offer stays shut here; the loss below
    // leaves 0, and the next home offers again.
    EXPECT_FALSE(OfferOpen()) << "a bonus is running";
    EXPECT_TRUE(Shown(playButton()));
    PlayOut(States::Lose);
    EXPECT_TRUE(OfferOpen());
    EXPECT_FLOAT_EQ(NoThanksAlpha(), 1.f);
    EXPECT_EQ(Offers().size(), 2u);
}

} // namespace
