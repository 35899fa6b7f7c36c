/*
 * Drives the ad manager through simulated runs and compares what the game sees (callbacks, time
 * scale, music, countdown) with the calls recorded by the mediation and bidding SDKs. A typical
 * case boots a game with scripted SDK answers and config changes, lets time pass until ads are
 * loaded, makes a request and then steps frames until the ad has closed. The first interstitial
 * request of a run is refused, so cases that need a shown one call Arm first. Checks placed before
 * the next frame prove what happens inside a call. Recorded SDK calls start afresh at a boot,
 * while the preference store outlives a stop and a new boot.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/ads_fixture.h"
#include "ads/ads_manager.h"
#include "ads/analytics_manager.h"
#include "ads/mmp_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/data/resources.h"
#include "engine/prefs/prefs.h"
#include "kit/qx_config.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"
#include "kit/sound_manager.h"
#include "sdk/analytics_sdk.h"
#include "sdk/bidding_sdk.h"
#include "engine/core/input.h"
#include <fstream>
#include "sdk/mediation_sdk.h"
#include "squad_harness.h"

using namespace ads_test;

namespace {

// ----- set-up -----

TEST_F(AdsTest, SetUpStartsTheMediationSdkAndLoadsBothFormatsOnceItIsInitialised) {
    AdsManager& a = Boot();
    EXPECT_EQ(hub->adsManager.Get(), &a);
    // Inside the set-up: the SDK is asked, nothing is answered yet.
    ASSERT_EQ(SdkCalls("SetUserId"), 1);
    EXPECT_EQ(MediationSdk::CallsNamed("SetUserId")[0].args["userId"], QXConfig::deviceKey());
    EXPECT_EQ(SdkCalls("InitializeSdk"), 1);
    EXPECT_FALSE(a.hasSdkConfiguration());
    EXPECT_EQ(SdkCalls("LoadInterstitial"), 0);
    // Order of the start: user id, verbose switch, extra parameter, initialise.
    std::vector<std::string> order;
    // The whole call list is compared, not just the relative order of four names, so any further
    // SDK call added to the set-up also fails here.
    for (auto& c : MediationSdk::Calls()) order.push_back(c.name);
    EXPECT_EQ(order, (std::vector<std::string>{"SetUserId", "SetVerboseLogging", "SetExtraParameter", "InitializeSdk"}));

    eng().Frames(3);
    ASSERT_TRUE(a.hasSdkConfiguration());
    EXPECT_EQ(a.sdkConfiguration().countryCode, "FR");
    EXPECT_TRUE(hub->mmpManager->IsInit());
    EXPECT_TRUE(a.isEnableInterstitial());
    EXPECT_TRUE(a.isEnableRewarded());
    EXPECT_TRUE(a.isEnableBanner());
    // Three frames have been stepped but only two are counted off the 20 s. The expected value
    // uses the engine's own unscaled step, so it does not depend on the frame length.
    EXPECT_FLOAT_EQ(a.delayInterstitial(), 20.f - 2 * Time::unscaledDeltaTime()) << "restarted at set-up, then counting";
    // The first loads and the banner wait for their bids.
    EXPECT_EQ(SdkCalls("LoadInterstitial"), 0);
    // One bid each for the interstitial, the rewarded ad and the banner. None of the three reaches
    // the mediation SDK before its bid is settled.
    EXPECT_EQ(sdk::BiddingSdk::CallsNamed("LoadAd").size(), 3u);
    eng().Advance(0.5);
    EXPECT_EQ(SdkCalls("LoadInterstitial"), 1);
    EXPECT_EQ(SdkCalls("LoadRewardedAd"), 1);
    EXPECT_EQ(SdkCalls("CreateBanner"), 1);
    EXPECT_EQ(MediationSdk::CallsNamed("SetBannerPlacement").at(0).args["placement"], "MY_BANNER_PLACEMENT");
    EXPECT_TRUE(MediationSdk::IsBannerShown(kBanner));
    EXPECT_FALSE(a.bannerHide());
    EXPECT_FALSE(a.IsInterstitialOrRewardedVisible());
}

// Checks two outputs of one decision: the SDK's verbose switch and the extra parameter that
// silences its logs. They must always be opposites.
TEST_F(AdsTest, VerboseSdkLoggingFollowsTheMediationLogFlag) {
    struct Case {
        const char* name;
        QXLogCategories logs;
        bool development;
        bool verbose;
    } cases[] = {
        {"flag on, test build", QXLogCategories::MediationSdk, true, true},
        {"other flags only", QXLogCategories::TSRequests | QXLogCategories::TSResourceLoad, true, false},
        {"flag on, release build clears it", QXLogCategories::MediationSdk, false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument chooses a development or a release build. The third row sets the same
        // log flag as the first, and only this argument turns its result to false.
        Boot({}, [&](QXConfig& cfg) { cfg.activeLogs = c.logs; }, c.development);
        EXPECT_EQ(MediationSdk::IsVerboseLoggingEnabled(), c.verbose);
        auto extra = MediationSdk::CallsNamed("SetExtraParameter");
        // Exactly one entry per row also shows that the call record does not carry over from the
        // previous boot.
        ASSERT_EQ(extra.size(), 1u);
        EXPECT_EQ(extra[0].args["key"], "disable_all_logs");
        // The parameter is a string and is inverted: verbose logging on gives "false", verbose
        // logging off gives "true".
        EXPECT_EQ(extra[0].args["value"], c.verbose ? "false" : "true");
    }
}

// ----- the interstitial rule -----

TEST_F(AdsTest, TheFirstRequestOfARunNeverShowsTheNextOneDoes) {
    Boot();
    Ready();
    // This flag is independent of loading and of the interval: an ad is ready here, yet it stays
    // false until one request has been made. That refused request is what sets it.
    EXPECT_FALSE(ads().canDisplayInterstitial());
    int ran = 0;
    // The arguments are the action, the delay in seconds before the ad (-1 for none) and the force
    // flag. A false result means that no ad follows and the action has already run, so the caller
    // must not run it again.
    EXPECT_FALSE(ads().ShowInterstitial([&] { ++ran; }, -1, false));
    EXPECT_EQ(ran, 1) << "ran inside the call";
    EXPECT_EQ(SdkCalls("ShowInterstitial"), 0);
    EXPECT_TRUE(ads().canDisplayInterstitial());

    // Starts at a value the countdown check below cannot accept, so an action that never ran would
    // fail that check too.
    float delayInAction = -1;
    EXPECT_TRUE(ads().ShowInterstitial([&] { ++ran; delayInAction = ads().delayInterstitial(); }, -1, false));
    EXPECT_EQ(ran, 1) << "waits for the close";
    EXPECT_EQ(SdkCalls("ShowInterstitial"), 1);
    // The visible flag follows the SDK's displayed event, which arrives with the next frame and
    // not inside the show call.
    eng().Frame();
    EXPECT_TRUE(ads().interstitialVisible());
    EXPECT_TRUE(ads().IsInterstitialOrRewardedVisible());
    UntilClosed();
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(ads().interstitialVisible());
    // The tolerance covers frames counted after the restart. Inside the action no frame has passed
    // yet, so the check below can ask for exactly 20.
    EXPECT_NEAR(ads().delayInterstitial(), 20.f, 0.05f) << "restarted at the close";
    EXPECT_FLOAT_EQ(delayInAction, 20.f) << "already restarted when the action runs";
}

// The interval is measured from the last close in unscaled time. Force skips the interval check,
// but the action of a forced request still waits for the close.
TEST_F(AdsTest, TheIntervalCountsInRealTimeAndForceIgnoresIt) {
    Boot();
    Ready();
    Arm();
    ASSERT_TRUE(ads().ShowInterstitial({}, -1, false));
    UntilClosed();
    eng().Advance(1);   // the next ad loads
    ASSERT_TRUE(MediationSdk::IsInterstitialReady(kInter));

    // 5 s after the close with an interval of 20 s: refused, action at once.
    eng().Advance(4);
    bool ran = false;
    EXPECT_FALSE(ads().ShowInterstitial([&] { ran = true; }, -1, false));
    EXPECT_TRUE(ran);
    // Forced: shown.
    ran = false;
    // Only about 5 of the 20 s have passed, so without the force flag this request would be
    // refused like the one before it.
    EXPECT_TRUE(ads().ShowInterstitial([&] { ran = true; }, -1, true));
    EXPECT_FALSE(ran);
    UntilClosed();
    EXPECT_TRUE(ran);
    eng().Advance(1);

    // The game slows its clock to a quarter: the interval still ends after 20 s of real time.
    Time::SetTimeScale(0.25);
    // The second advanced before the slowdown counts as well: 1 + 18.5 = 19.5 s since the close. A
    // countdown in game time would have gained only 18.5 * 0.25 = 4.6 s in the slowed stretch.
    eng().Advance(18.5);
    EXPECT_FALSE(ads().ShowInterstitial({}, -1, false)) << "19.5 s of real time, under 5 s of game time";
    // Brings the total to 20.1 s, just past the interval. With the 19.5 s check this encloses the
    // limit from both sides.
    eng().Advance(0.6);
    EXPECT_TRUE(ads().ShowInterstitial({}, -1, false)) << "20 s of real time";
    UntilClosed();
    // The ad froze time while it was shown and must give back the game's own 0.25, not a default
    // of 1.
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
}

TEST_F(AdsTest, TheCountdownRunsWhileAnAdHoldsGameTimeAtZero) {
    // A 10 s ad is still on screen after the 6 s measured below, so the close cannot restart the
    // countdown in between.
    Boot({{"rewarded", {{"duration", 10.0}}}});
    // Three seconds are enough to load but leave the 20 s countdown well above zero, so that there
    // is something left to count.
    Ready(3);
    float before = ads().delayInterstitial();
    ASSERT_TRUE(ads().ShowRewarded([](bool) {}));
    eng().Advance(6);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.f);
    // The countdown drops by the full 6 s although the time scale is 0, which proves that it does
    // not use game time.
    EXPECT_NEAR(ads().delayInterstitial(), before - 6, 0.05f);
    UntilClosed();
}

TEST_F(AdsTest, NotReadyRefusesEvenWhenArmedAndDue) {
    Boot({{"interstitial", {{"fill", false}}}});
    // Passes the 20 s interval, which leaves the unfilled ad as the only reason for a refusal once
    // the manager is armed.
    eng().Advance(21);
    EXPECT_FALSE(MediationSdk::IsInterstitialReady(kInter));
    Arm();
    int ran = 0;
    EXPECT_FALSE(ads().ShowInterstitial([&] { ++ran; }, -1, false));
    // Force overrides the interval but not readiness. Both refused requests run their action, so
    // the game goes on when no ad can be loaded.
    EXPECT_FALSE(ads().ShowInterstitial([&] { ++ran; }, -1, true));
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(SdkCalls("ShowInterstitial"), 0);
}

// Zero is a real override meaning no wait, and -1 means use the configured interval. The getter
// reads the override at once, while the running countdown takes its value only when it is
// restarted.
TEST_F(AdsTest, AZeroOverrideTakesEffectAtTheNextRestartANegativeOneFallsBack) {
    Boot();
    Ready();
    EXPECT_FLOAT_EQ(ads().GetInterstitialDelay(), 20.f);
    ads().delayInterstitialOverride = 0;
    EXPECT_FLOAT_EQ(ads().GetInterstitialDelay(), 0.f);
    Arm();
    ASSERT_TRUE(ads().ShowInterstitial({}, -1, false));
    UntilClosed();
    EXPECT_FLOAT_EQ(ads().delayInterstitial(), 0.f);
    // This second is for loading the next ad. The interval is already 0, so readiness is the only
    // thing left to wait for.
    eng().Advance(1);
    EXPECT_TRUE(ads().ShowInterstitial({}, -1, false)) << "no wait once the override is in";
    UntilClosed();
    ads().delayInterstitialOverride = -1;
    EXPECT_FLOAT_EQ(ads().GetInterstitialDelay(), 20.f);
    // The running countdown is not changed by the write; the next close restarts it.
    EXPECT_FLOAT_EQ(ads().delayInterstitial(), 0.f);
}

TEST_F(AdsTest, ADelayedRequestShowsTheOverlayAndWaitsInGameTime) {
    Boot();
    ASSERT_TRUE(ads().iInterstitial) << "the hub template gives the overlay";
    engine::GameObject* overlay = ads().iInterstitial->gameObject();
    // A full-screen, opaque-enough backdrop over the game.
    EXPECT_GT(ads().iInterstitial->color.a, 0.5f);
    auto* rt = overlay->GetComponent<engine::RectTransform>();
    ASSERT_TRUE(rt && overlay->GetComponent<engine::Canvas>());
    EXPECT_FALSE(overlay->activeSelf());
    Ready();
    Arm();
    bool ran = false;
    // True is returned at once, before the SDK has been asked to show anything. It promises an ad
    // after the delay, and until then the overlay covers the game.
    ASSERT_TRUE(ads().ShowInterstitial([&] { ran = true; }, 1.0f, false));
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_EQ(SdkCalls("ShowInterstitial"), 0);
    // The two advances enclose the 1.0 s delay: nothing is shown at 0.9 s, and the ad is requested
    // by 1.1 s.
    eng().Advance(0.9);
    EXPECT_EQ(SdkCalls("ShowInterstitial"), 0);
    eng().Advance(0.2);
    EXPECT_EQ(SdkCalls("ShowInterstitial"), 1);
    UntilClosed();
    EXPECT_TRUE(ran);
    // The overlay was switched on by the request and must go off with the close, or it would keep
    // covering the game.
    EXPECT_FALSE(overlay->activeSelf());
}

// ----- rewarded ads -----

TEST_F(AdsTest, RewardedOutcomes) {
    // Each row scripts one order of SDK events for the rewarded unit. A reward counts only if it
    // comes before the close, and whatever the events, the caller gets exactly one answer.
    struct Case {
        const char* name;
        json unit;                 // stand-in settings of the rewarded unit
        bool shown;                // ShowRewarded's answer
        std::vector<bool> answers; // callback values, in order
    } cases[] = {
        {"reward then close", json::object(), true, {true}},
        {"close without reward", {{"reward", false}}, true, {false}},
        {"reward after the close counts for nobody", {{"rewardAfterHidden", true}}, true, {false}},
        {"display failure", {{"displayFail", true}}, true, {false}},
        {"display failure after displayed", {{"failAfterDisplayed", true}}, true, {false}},
        {"display failure then hidden", {{"displayFail", true}, {"hiddenAfterFail", true}}, true, {false}},
        {"hidden twice", {{"hiddenTwice", true}}, true, {true}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Boot({{"units", {{kRewarded, c.unit}}}});
        Ready();
        PlayMusic();
        std::vector<bool> answers;
        // Kept once set, so an answer given while the ad is up cannot be hidden by a later,
        // correctly timed one.
        bool answeredOnScreen = false;
        EXPECT_EQ(ads().ShowRewarded([&](bool r) {
            answers.push_back(r);
            answeredOnScreen = answeredOnScreen || MediationSdk::IsShowingAd() || ads().rewardedVisible();
        }), c.shown);
        EXPECT_TRUE(answers.empty()) << "answered inside the call";
        EXPECT_FALSE(Music()->isPlaying()) << "paused at the request";
        UntilClosed();
        // Gives late or repeated SDK events time to arrive. A second close in the "hidden twice"
        // row would add another entry to the answers and break the comparison below.
        eng().Frames(2);
        EXPECT_FALSE(answeredOnScreen) << "the callback runs once the ad is gone";
        EXPECT_EQ(answers, c.answers);
        EXPECT_TRUE(Music()->isPlaying()) << "resumed";
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
        EXPECT_FALSE(ads().rewardedVisible());
        EXPECT_FALSE(ads().IsRequestInProgress());
        eng().Advance(1);
        // A close and a display failure must both lead to a new load, otherwise the format would
        // stay empty for the rest of the run.
        EXPECT_TRUE(MediationSdk::IsRewardedAdReady(kRewarded)) << "the next ad was loaded";
    }
}

// With no ad loaded, the return value and the callback both say false and the callback has run
// before the call returns. A caller must be ready for its callback to run that early.
TEST_F(AdsTest, NoFillAnswersFalseInsideTheCall) {
    Boot({{"rewarded", {{"fill", false}}}});
    eng().Advance(3);
    std::vector<bool> answers;
    EXPECT_FALSE(ads().ShowRewarded([&](bool r) { answers.push_back(r); }));
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(SdkCalls("ShowRewardedAd"), 0);
    // A callback left here could be answered again by the close of a later ad.
    EXPECT_FALSE(ads().aRewarded) << "nothing is left stored";
}

// Without a callback the result of the ad could not be delivered, so the request is turned down
// before the SDK or the game's time scale is touched.
TEST_F(AdsTest, AnEmptyRewardedCallbackIsLoggedAndRefusedWithNoAdRequested) {
    Boot();
    Ready();
    engine::LogCapture cap;
    EXPECT_FALSE(ads().ShowRewarded(nullptr));
    EXPECT_TRUE(cap.Contains("[Ads] ShowRewarded needs a callback; request refused"));
    EXPECT_EQ(SdkCalls("ShowRewardedAd"), 0);
    EXPECT_FALSE(ads().IsRequestInProgress());
    // A display needs a frame to take effect, so the checks below mean something only after some
    // frames have passed.
    eng().Frames(3);
    EXPECT_FALSE(MediationSdk::IsShowingAd());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
    // The ad stays ready for the next real request.
    std::vector<bool> answers;
    EXPECT_TRUE(ads().ShowRewarded([&](bool r) { answers.push_back(r); }));
    UntilClosed();
    EXPECT_EQ(answers.size(), 1u);
}

// Time of the stand-in's n-th answer of that name.
double AnswerTime(const std::string& name, size_t n = 0) {
    // The index n starts at 0. The result is -1 until that record exists, which lets callers step
    // frames for as long as the result is below 0.
    auto v = MediationSdk::CallsNamed(name);
    return v.size() > n ? v[n].time : -1;
}

// Follows two formats with different scripts. The fill lists are used up one entry per load: the
// rewarded ad fails once, the interstitial twice, and then they fill.
TEST_F(AdsTest, ALoadFailureRetriesTwoSecondsLater) {
    Boot({{"units", {{kRewarded, {{"fill", {false, true}}}}, {kInter, {{"fill", {false, false, true}}}}}}});
    while (AnswerTime("Rewarded.OnAdLoadFailedEvent") < 0) eng().Frame();
    // The script has to make the first load fail, because the loop above ends only when that event
    // is recorded.
    double failedAt = AnswerTime("Rewarded.OnAdLoadFailedEvent");
    ASSERT_EQ(SdkCalls("LoadRewardedAd"), 1);
    // A request within the 2 s answers false at once.
    std::vector<bool> answers;
    EXPECT_FALSE(ads().ShowRewarded([&](bool r) { answers.push_back(r); }));
    EXPECT_EQ(answers, std::vector<bool>{false});
    eng().Advance(1.95);
    // Still one load: the refused request did not start one of its own, it left the pending retry
    // to do so.
    EXPECT_EQ(SdkCalls("LoadRewardedAd"), 1);
    // Moves from 1.95 s to 2.05 s after the failure, across the 2 s wait. The recorded times below
    // then check the gap to within 0.02 s.
    eng().Advance(0.1);
    ASSERT_EQ(SdkCalls("LoadRewardedAd"), 2);
    EXPECT_NEAR(MediationSdk::CallsNamed("LoadRewardedAd")[1].time - failedAt, 2.0, 0.02);
    eng().Advance(0.6);
    EXPECT_TRUE(ads().IsRewardedAdReady());
    // Every failure is retried, without a limit.
    eng().Advance(3);
    // About 5.65 s have passed since the rewarded failure, room for two waits of 2 s plus the
    // loads themselves: the first load, which fails, a second that fails and a third that fills.
    EXPECT_EQ(SdkCalls("LoadInterstitial"), 3);
    EXPECT_TRUE(MediationSdk::IsInterstitialReady(kInter));
}

// The retry wait follows the time scale, unlike the interstitial countdown, which ignores it. The
// retry is therefore also held back while an ad keeps game time at zero.
TEST_F(AdsTest, TheLoadRetryWaitsInGameTime) {
    Boot({{"units", {{kRewarded, {{"fill", {false, true}}}}}}});
    while (AnswerTime("Rewarded.OnAdLoadFailedEvent") < 0) eng().Frame();
    Time::SetTimeScale(0.5);
    // At half speed 2 s of game time take 4 s of real time, so there is no retry at 3.9 s and one
    // by 4.05 s.
    eng().Advance(3.9);
    EXPECT_EQ(SdkCalls("LoadRewardedAd"), 1);
    eng().Advance(0.15);
    EXPECT_EQ(SdkCalls("LoadRewardedAd"), 2) << "2 s of game time at half speed";
}

TEST_F(AdsTest, TheResetRuleOfARewardedClose) {
    using O = AdsManager::BooleanOverride;
    // The override decides whenever it is True or False, and the configured flag matters only
    // under NoOverride. The six rows are all combinations of the two.
    struct Case {
        bool configured;
        O over;
        bool restarts;
    } cases[] = {
        {false, O::NoOverride, false}, {false, O::True, true}, {false, O::False, false},
        {true, O::NoOverride, true},   {true, O::True, true},  {true, O::False, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rewardedResetDelay " << c.configured << " override " << static_cast<int>(c.over));
        Boot({}, [&](QXConfig& cfg) { cfg.rewardedResetDelay = c.configured; });
        // 25 s outlast the 20 s interval, so the countdown is at or below zero before the ad and a
        // restart to 20 cannot be mistaken for leftover time.
        Ready(25);
        ads().rewardedResetDelayOverride = c.over;
        ASSERT_LE(ads().delayInterstitial(), 0.f);
        // 99 fits neither branch below, so a callback that never ran would fail the row whichever
        // result it expects.
        float inCallback = 99;
        ASSERT_TRUE(ads().ShowRewarded([&](bool) { inCallback = ads().delayInterstitial(); }));
        UntilClosed();
        if (c.restarts) {
            EXPECT_NEAR(ads().delayInterstitial(), 20.f, 0.05f);
            // The restart has to come first so that a callback which asks for an interstitial is
            // already judged by the new interval.
            EXPECT_FLOAT_EQ(inCallback, 20.f) << "restarted before the callback runs";
        } else {
            EXPECT_LE(ads().delayInterstitial(), 0.f);
            EXPECT_LE(inCallback, 0.f);
        }
    }
}

// ----- time scale and music -----

TEST_F(AdsTest, GameTimeStopsAndMusicPausesWhileAnAdIsOnScreen) {
    for (bool rewarded : {false, true}) {
        SCOPED_TRACE(rewarded ? "rewarded" : "interstitial");
        Boot();
        Ready();
        Arm();
        PlayMusic();
        // A scale other than 1 tells restoring the saved value apart from simply resetting to
        // normal speed.
        Time::SetTimeScale(0.8);
        if (rewarded) ASSERT_TRUE(ads().ShowRewarded([](bool) {}));
        else ASSERT_TRUE(ads().ShowInterstitial({}, -1, false));
        // Music and time stop at different moments: the music inside the request, the time scale
        // only when the SDK reports the display a frame later.
        EXPECT_FALSE(Music()->isPlaying());
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.8f) << "until displayed";
        eng().Frame();
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.f);
        EXPECT_FLOAT_EQ(ads().onDisplayTimeScale(), 0.8f);
        EXPECT_TRUE(ads().IsInterstitialOrRewardedVisible());
        // A whole second of real time must add nothing here, so whatever waits in game time stands
        // still until the ad closes.
        float gameTime = Time::time();
        eng().Advance(1);
        EXPECT_FLOAT_EQ(Time::time(), gameTime) << "game time frozen";
        EXPECT_FALSE(Music()->isPlaying());
        UntilClosed();
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.8f);
        EXPECT_TRUE(Music()->isPlaying());
        EXPECT_FALSE(ads().IsInterstitialOrRewardedVisible());
    }
}

TEST_F(AdsTest, OnlyAScaleSavedByADisplayIsRestored) {
    Boot();
    Ready();
    // The SDK reports a close with nothing displayed: the game's scale stays.
    Time::SetTimeScale(0.5);
    // Nothing has been saved at this point, so the call has to leave the scale as it is and not
    // write some default.
    ads().TimeScaleOn();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    // Two displays in a row keep the first saved scale, not the 0 set between.
    ads().TimeScaleOff();
    // If this second call saved again it would store the 0 set by the first, and the next restore
    // would leave the game frozen.
    ads().TimeScaleOff();
    ads().TimeScaleOn();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    // A second restore happens when the SDK reports a close twice; it must not move the scale
    // again.
    ads().TimeScaleOn();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
}

// The caller's action runs once however the ad ends. The interval restarts on a close event,
// including one that follows a failure, but not on a failure alone.
TEST_F(AdsTest, InterstitialFailuresAndDuplicatesRunTheActionOnceAndNeverLeaveTheGameFrozen) {
    struct Case {
        const char* name;
        json unit;
        bool resetsInterval;
    } cases[] = {
        {"display failure", {{"displayFail", true}}, false},
        {"display failure after displayed", {{"failAfterDisplayed", true}}, false},
        {"display failure then hidden", {{"displayFail", true}, {"hiddenAfterFail", true}}, true},
        {"hidden twice", {{"hiddenTwice", true}}, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Boot({{"units", {{kInter, c.unit}}}});
        // The interval is over by the time of the request, so in the failure rows a countdown
        // above zero could only come from an unwanted restart.
        Ready();
        Arm();
        PlayMusic();
        int ran = 0;
        ASSERT_TRUE(ads().ShowInterstitial([&] { ++ran; }, 0, false));
        UntilClosed();
        eng().Frames(2);
        // In the last two rows two ending events arrive for one ad. The first takes the stored
        // action and leaves the slot empty, so the second finds nothing to run.
        EXPECT_EQ(ran, 1);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
        EXPECT_TRUE(Music()->isPlaying());
        EXPECT_FALSE(ads().interstitialVisible());
        EXPECT_FALSE(ads().iInterstitial->gameObject()->activeSelf());
        if (c.resetsInterval) EXPECT_GT(ads().delayInterstitial(), 19.f);
        else EXPECT_LE(ads().delayInterstitial(), 0.f) << "a failure does not restart the interval";
        EXPECT_FALSE(ads().aInterstitial);
    }
}

// ----- requests during an ad, and requests from callbacks -----

TEST_F(AdsTest, RequestsWhileAnAdIsUnderWayAreRefusedAndLeaveTheStoredOneAlone) {
    Boot();
    Ready();
    Arm();
    std::vector<std::string> log;
    ASSERT_TRUE(ads().ShowInterstitial([&] { log.push_back("first"); }, -1, false));
    eng().Frame();
    eng().Advance(1);   // a new interstitial could even be loaded by now
    // Not even force gets past an ad that is under way. The refused action runs at once, which is
    // why "second" is logged before "first".
    EXPECT_FALSE(ads().ShowInterstitial([&] { log.push_back("second"); }, -1, true));
    EXPECT_FALSE(ads().ShowRewarded([&](bool r) { log.push_back(std::string("rewarded ") + (r ? "true" : "false")); }));
    EXPECT_EQ(log, (std::vector<std::string>{"second", "rewarded false"}));
    UntilClosed();
    EXPECT_EQ(log.back(), "first");
    // Three entries in all: each refused request was answered once and the stored action ran once,
    // neither replaced nor repeated.
    EXPECT_EQ(log.size(), 3u);

    log.clear();
    eng().Advance(1);
    ASSERT_TRUE(ads().ShowRewarded([&](bool r) { log.push_back(std::string("r1 ") + (r ? "true" : "false")); }));
    // No frame has passed since the request before, so its ad is not displayed yet. A request
    // counts as under way from the moment it is accepted.
    EXPECT_FALSE(ads().ShowRewarded([&](bool r) { log.push_back(std::string("r2 ") + (r ? "true" : "false")); }));
    UntilClosed();
    EXPECT_EQ(log, (std::vector<std::string>{"r2 false", "r1 true"}));
}

TEST_F(AdsTest, ACallbackThatMakesANewRequestIsServedNormally) {
    // An interval of 0 takes pacing out of the picture, so the nested interstitial request can
    // only be refused because no ad is loaded.
    Boot({{"rewarded", {{"loadLatency", 0.0}}}}, [](QXConfig& c) { c.InterstitialInterval = 0; });
    Ready();
    Arm();
    // An interstitial whose action asks for the next one: paced, refused, action at once.
    std::vector<std::string> log;
    ASSERT_TRUE(ads().ShowInterstitial([&] {
        log.push_back("a");
        // This call is made from inside the running action of the closed ad. Being refused, it
        // runs its own action before it returns, which gives the log order "a", "b", "b refused".
        bool shown = ads().ShowInterstitial([&] { log.push_back("b"); }, -1, false);
        log.push_back(shown ? "b shown" : "b refused");
    }, -1, false));
    UntilClosed();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b refused"})) << "the next ad is still loading";

    // A rewarded callback that asks again: the new request keeps its own callback.
    log.clear();
    eng().Advance(1);
    // Declared outside the first callback and passed on by name, so that it is still alive if the
    // nested request stores it and answers later.
    std::function<void(bool)> again = [&](bool r) { log.push_back(std::string("second ") + (r ? "true" : "false")); };
    ASSERT_TRUE(ads().ShowRewarded([&](bool r) {
        log.push_back(std::string("first ") + (r ? "true" : "false"));
        ads().ShowRewarded(again);
    }));
    UntilClosed();
    // One answer for each request: the nested callback does not overwrite or repeat the outer one,
    // and the outer result true is not passed on to it.
    EXPECT_EQ(log, (std::vector<std::string>{"first true", "second false"}));
}

// ----- banner -----

TEST_F(AdsTest, TheBannerIsShownFromSetUpAndItsBackgroundFollowsTheOverrides) {
    using O = AdsManager::BooleanOverride;
    Boot();
    eng().Advance(1);
    EXPECT_TRUE(MediationSdk::IsBannerShown(kBanner));
    ASSERT_TRUE(ads().iBanner);
    EXPECT_TRUE(ads().iBanner->activeSelf());
    EXPECT_EQ(ads().bannerColor(), engine::Color(1, 1, 1, 1));
    // Hides two separate things that must stay in step: the banner drawn by the SDK and the
    // background object the game puts behind it.
    ads().HideBanner(true);
    EXPECT_FALSE(MediationSdk::IsBannerShown(kBanner));
    EXPECT_FALSE(ads().iBanner->activeSelf());
    EXPECT_TRUE(ads().bannerHide());
    // The expected number fills all four colour channels: 1 is opaque white, 0 is fully
    // transparent. An override of True or False wins over the config, and NoOverride follows it.
    struct Case { bool transparentConfig; O over; float x; } cases[] = {
        {false, O::NoOverride, 1}, {false, O::True, 0}, {false, O::False, 1},
        {true, O::NoOverride, 0},  {true, O::True, 0},  {true, O::False, 1},
    };
    // The rows run on one booted game, so they also prove that the colour follows a change in
    // mid-run and does not stick to the value of an earlier row.
    for (auto& c : cases) {
        hub->qxConfig->SetTransparentBannerBackground(c.transparentConfig);
        ads().SetBannerTransparencyOverride(c.over);
        EXPECT_EQ(ads().bannerColor(), engine::Color(c.x, c.x, c.x, c.x)) << c.transparentConfig << " " << static_cast<int>(c.over);
    }
    // Without banners nothing is created and the background stays hidden.
    Boot({}, [](QXConfig& cfg) { cfg.UseBanners = false; });
    eng().Advance(1);
    EXPECT_EQ(SdkCalls("CreateBanner"), 0);
    EXPECT_FALSE(ads().isEnableBanner());
    EXPECT_FALSE(ads().iBanner->activeSelf());
}

// ----- counters and milestones -----

TEST_F(AdsTest, DisplaysAndClicksAreCountedWithTheirMilestones) {
    // The click at 0.1 s falls inside the 0.2 s an interstitial stays up, so each of them is
    // clicked once. The short times also keep the many displays below quick.
    Boot({{"interstitial", {{"loadLatency", 0.1}, {"duration", 0.2}, {"clickAt", 0.1}}},
          {"rewarded", {{"loadLatency", 0.1}, {"duration", 0.2}}}},
         [](QXConfig& c) { c.InterstitialInterval = 0; });
    Ready(1);
    Arm();
    // Goes one past the milestone at 10, so an event sent again at 11 would show up as a count of
    // 2.
    for (int i = 1; i <= 11; ++i) {
        ASSERT_TRUE(ads().ShowInterstitial({}, -1, false)) << i;
        UntilClosed();
        eng().Advance(0.2);
        EXPECT_EQ(hub->dataManager->GetInterstitialsNb(), i);
        EXPECT_EQ(sdk::AnalyticsSdk::Count("qx_10_interstitials_watched"), i >= 10 ? 1 : 0);
    }
    EXPECT_EQ(engine::Prefs::GetInt("INTERSTITIALS_NB1"), 11);
    // The sent mark is stored next to the counter, in the preference store.
    EXPECT_EQ(engine::Prefs::GetInt("MMP_EVENT_10_interstitials_watched1"), 1);
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(ads().ShowRewarded([](bool) {})) << i;
        UntilClosed();
        eng().Advance(0.2);
    }
    EXPECT_EQ(hub->dataManager->GetRewardedsNb(), 5);
    EXPECT_EQ(sdk::AnalyticsSdk::Count("qx_2_rewardeds_watched"), 1);
    EXPECT_EQ(sdk::AnalyticsSdk::Count("qx_5_rewardeds_watched"), 1);
    // Milestones are chosen counts and not each display: with five rewarded ads, 2 and 5 are
    // reported but 3 is not.
    EXPECT_EQ(sdk::AnalyticsSdk::Count("qx_3_rewardeds_watched"), 0);
    // Goes to the SDK directly, past the manager's own request. The session counters still rise
    // because they follow SDK events: 5 + 1 = 6 shows and the one click made here.
    MediationSdk::ShowRewardedAd(kRewarded);
    eng().Frame();
    MediationSdk::ClickAd();
    UntilClosed();

    auto& events = AnalyticsManager::OfHub()->GetSession().events;
    EXPECT_EQ(events["interstitial_show"], 11);
    EXPECT_EQ(events["interstitial_click"], 11);
    EXPECT_EQ(events["rewarded_show"], 6);
    EXPECT_EQ(events["rewarded_click"], 1);
    // Only a lower bound, since this case scripts nothing about the banner.
    EXPECT_GE(events["banner_show"], 1);
}

// The "ad_impression" events of interstitials (the banner reports its own).
std::vector<sdk::AnalyticsEvent> InterImpressions() {
    // The filter reads parameters by position: index 3 is the ad format. The size is tested first
    // so that an event with fewer parameters is skipped and not read past its end.
    std::vector<sdk::AnalyticsEvent> out;
    for (auto& e : sdk::AnalyticsSdk::Events())
        if (e.name == "ad_impression" && e.parameters.size() == 6 && e.parameters[3].second == "INTER") out.push_back(e);
    return out;
}

TEST_F(AdsTest, EveryImpressionLeavesASessionLineAndSmallRevenuesAccumulate) {
    // The first three revenues add up to 0.00012 and cross the 0.0001 threshold on the third ad.
    // The fourth is exactly at the threshold and is reported alone, which makes two events for
    // four impressions.
    Boot({{"interstitial", {{"revenue", {0.00004, 0.00004, 0.00004, 0.0001}}}}}, [](QXConfig& c) { c.InterstitialInterval = 0; });
    Ready(1.5);
    Arm();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(ads().ShowInterstitial({}, -1, false));
        UntilClosed();
        eng().Advance(0.6);
        if (i < 2) {
            EXPECT_EQ(InterImpressions().size(), 0u) << i;
            // The key joins format, network and country: INTER, NetA, FR. It holds 0.00004 after
            // the first ad and 0.00008 after the second.
            EXPECT_NEAR(ads().tooSmallRevenues().at("INTERNetAFR"), 0.00004 * (i + 1), 1e-12);
        }
    }
    auto& s = AnalyticsManager::OfHub()->GetSession();
    // The session gets a line for each of the four impressions, also for those whose revenue is
    // still held back from analytics.
    ASSERT_EQ(s.ads_interstitial.size(), 4u);
    const auto& line = s.ads_interstitial[0];
    EXPECT_FLOAT_EQ(line.revenue, 0.00004f);
    EXPECT_EQ(line.network_name, "NetA");
    EXPECT_EQ(line.ad_unit_id, kInter);
    EXPECT_EQ(line.country_code, "FR");
    // The session line leaves the currency unset, while the analytics event below names USD.
    EXPECT_FALSE(line.currency.has_value());

    auto impressions = InterImpressions();
    ASSERT_EQ(impressions.size(), 2u);
    auto& p = impressions[0].parameters;
    ASSERT_EQ(p.size(), 6u);
    std::vector<std::string> names;
    for (auto& kv : p) names.push_back(kv.first);
    EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency"}));
    EXPECT_EQ(p[0].second, AdsManager::AD_PLATFORM);
    EXPECT_NEAR(p[4].second.get<double>(), 0.00012, 1e-12);
    EXPECT_EQ(p[5].second, "USD");
    EXPECT_NEAR(impressions[1].parameters[4].second.get<double>(), 0.0001, 1e-12) << "exactly the threshold is reported";
    // A reported amount has its key removed and not set to zero, so the map contains only what is
    // still owed.
    EXPECT_EQ(ads().tooSmallRevenues().count("INTERNetAFR"), 0u);
}

// ----- revenue held across runs -----

TEST_F(AdsTest, HeldRevenuesAreKeptPerFormatNetworkAndCountryAcrossRuns) {
    // Lets the case feed revenue straight into the handler with exact amounts, without showing
    // ads. The country is not part of the info; it comes from the SDK configuration.
    auto info = [](double revenue) {
        sdk::AdInfo a;
        a.adFormat = "INTER";
        a.networkName = "NetA";
        a.revenue = revenue;
        return a;
    };
    auto count = [] { return sdk::AnalyticsSdk::Count("ad_impression"); };
    Boot();
    // The country has to be known before the first revenue because it is part of the key. After
    // three frames the banner still waits for its bid, so it adds no impression to the count.
    eng().Frames(3);   // the SDK configuration (country FR) is known
    ads().OnAdRevenuePaidEventAnalytics(kInter, info(0.00009));
    EXPECT_EQ(count(), 0) << "below the threshold: held";
    EXPECT_NEAR(ads().tooSmallRevenues().at("INTERNetAFR"), 0.00009, 1e-12);
    // This amount alone would already be reported. The check is that the held 0.00009 goes out in
    // the same event and its key disappears.
    ads().OnAdRevenuePaidEventAnalytics(kInter, info(0.0001));
    EXPECT_EQ(count(), 1) << "the held amount and this one are reported together";
    EXPECT_EQ(ads().tooSmallRevenues().count("INTERNetAFR"), 0u);
    ads().OnAdRevenuePaidEventAnalytics(kInter, info(0.00004));
    // Stored in the preference store under the versioned key.
    auto stored = nlohmann::json::parse(engine::Prefs::GetString("VORLANE_REVENUE1", "{}"));
    // Read before the run is stopped, so the map is written when the amount is held and does not
    // depend on an orderly end.
    EXPECT_NEAR(stored["INTERNetAFR"].get<double>(), 0.00004, 1e-12);

    // Another run in another country: another key; the French remainder stays.
    Stop();
    Boot({{"countryCode", "DE"}});
    eng().Frames(3);
    EXPECT_NEAR(ads().tooSmallRevenues().at("INTERNetAFR"), 0.00004, 1e-12) << "loaded from the store";
    ads().OnAdRevenuePaidEventAnalytics(kInter, info(0.00007));
    EXPECT_NEAR(ads().tooSmallRevenues().at("INTERNetADE"), 0.00007, 1e-12);
    // 0.00004 and 0.00007 would pass the threshold if added up across countries. As they have
    // separate keys, both stay held.
    EXPECT_EQ(count(), 0);
    // Back in France the held amount is reported with the next impression.
    Stop();
    Boot();
    eng().Frames(3);
    ads().OnAdRevenuePaidEventAnalytics(kInter, info(0.00007));
    ASSERT_EQ(count(), 1);
    // The same 0.00007 now meets the French 0.00004 from the first run: 0.00011 is over the
    // threshold and is reported as one value.
    EXPECT_NEAR(sdk::AnalyticsSdk::Events().back().parameters[4].second.get<double>(), 0.00011, 1e-12);
    EXPECT_EQ(ads().tooSmallRevenues().count("INTERNetAFR"), 0u);
    EXPECT_EQ(ads().tooSmallRevenues().count("INTERNetADE"), 1u);
}

// The bad text has to be in the store before the manager loads it, hence a start and stop of the
// engine before the boot that matters.
TEST_F(AdsTest, ACorruptStoredRevenueMapStartsEmpty) {
    Start();
    engine::Prefs::SetString("VORLANE_REVENUE1", "{not json");
    Stop();
    Boot();
    eng().Frames(3);
    EXPECT_TRUE(ads().tooSmallRevenues().empty());
    sdk::AdInfo a;
    a.adFormat = "BANNER";
    a.networkName = "NetC";
    a.revenue = 0.00002;
    // 0.00002 is below the threshold, so it is held, and holding it writes the map back to the
    // store.
    ads().OnAdRevenuePaidEventAnalytics(kBanner, a);
    EXPECT_EQ(nlohmann::json::parse(engine::Prefs::GetString("VORLANE_REVENUE1", "{}")).size(), 1u) << "overwritten with a good map";
}

// ----- bids -----

std::vector<std::string> BidSlots() {
    // Keeps the order in which the bids were asked for and lists the slots that were really
    // requested.
    std::vector<std::string> out;
    for (auto& c : sdk::BiddingSdk::CallsNamed("LoadAd")) out.push_back(c.args["slotId"].get<std::string>());
    return out;
}

// A bid answer travels from the bidding SDK into a local extra parameter of the ad unit, and only
// then is the load sent. A refusal travels the same way, under another key.
TEST_F(AdsTest, TheFirstLoadsWaitForTheirBidAndCarryItsAnswer) {
    struct Case {
        const char* name;
        nlohmann::json bidding;
        std::string parameter, value;
    } cases[] = {
        {"a bid", {{"latency", 0.4}, {"video", {{"response", "bid-123"}}}}, "amazon_ad_response", "bid-123"},
        {"no bid", {{"latency", 0.4}, {"video", {{"fill", false}, {"error", "No fill"}}}}, "amazon_ad_error", "No fill"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The interstitial's first load is made to fail so that the case also reaches a retry and
        // can show that it does without a bid.
        Boot({{"interstitial", {{"fill", {false, true}}}}});
        // Must come after the boot and before the next frames: the bids are requested once the
        // mediation SDK has initialised, so this script is in place in time.
        sdk::BiddingSdk::SetScript(c.bidding);
        EXPECT_TRUE(sdk::BiddingSdk::IsInitialized());
        eng().Frames(3);   // the mediation SDK is up: the bids are asked for
        auto videos = sdk::BiddingSdk::CallsNamed("CreateVideoRequest");
        // Two video requests, for the interstitial and then for the rewarded ad. The banner uses a
        // different kind of request.
        ASSERT_EQ(videos.size(), 2u);
        for (auto& v : videos) {
            EXPECT_EQ(v.args["width"], 320);
            EXPECT_EQ(v.args["height"], 480);
            EXPECT_EQ(v.args["network"], MediationSdk::PlatformName);
        }
        EXPECT_EQ(videos[0].args["slotId"], "standin-bidding-android-interstitial");
        EXPECT_EQ(videos[1].args["slotId"], "standin-bidding-android-rewarded");
        EXPECT_EQ(SdkCalls("LoadInterstitial"), 0) << "the load waits for the bid";
        // Just over the scripted latency of 0.4 s, so the answers are in and each format has
        // loaded once.
        eng().Advance(0.5);
        ASSERT_EQ(SdkCalls("LoadInterstitial"), 1);
        ASSERT_EQ(SdkCalls("LoadRewardedAd"), 1);
        for (const char* call : {"SetInterstitialLocalExtraParameter", "SetRewardedAdLocalExtraParameter"}) {
            auto extra = MediationSdk::CallsNamed(call);
            // Exactly one parameter is set: either the response or the error, never both.
            ASSERT_EQ(extra.size(), 1u) << call;
            EXPECT_EQ(extra[0].args["key"], c.parameter);
            EXPECT_EQ(extra[0].args["value"], c.value);
        }
        // The interstitial failed to fill: the 2.0 s retry goes straight to the SDK.
        eng().Advance(3.0);
        EXPECT_EQ(SdkCalls("LoadInterstitial"), 2);
        EXPECT_EQ(sdk::BiddingSdk::CallsNamed("CreateVideoRequest").size(), 2u) << "only the first load of a run is bid for";
        EXPECT_TRUE(MediationSdk::IsInterstitialReady(kInter));
    }
}

// A slot is handled by itself: the cleared ones load at once without a bid, while the rewarded ad,
// whose slot is kept, still waits for its own.
TEST_F(AdsTest, EmptyBiddingSlotsMakeNoBidRequest) {
    Boot(json::object(), [](QXConfig& c) {
        c.BiddingAndroidInterstitial.clear();
        c.BiddingAndroidBanner.clear();
    });
    eng().Frames(3);
    EXPECT_EQ(BidSlots(), (std::vector<std::string>{"standin-bidding-android-rewarded"}));
    EXPECT_EQ(SdkCalls("LoadInterstitial"), 1) << "straight to the mediation SDK";
    EXPECT_EQ(SdkCalls("CreateBanner"), 1);
    EXPECT_EQ(SdkCalls("LoadRewardedAd"), 0);
    // No bidding app: the bidding SDK is never started, and nothing is bid for.
    Boot(json::object(), [](QXConfig& c) {
        c.BiddingAndroidAppID.clear();
        c.BiddingAndroidInterstitial.clear();
        c.BiddingAndroidRewarded.clear();
        c.BiddingAndroidBanner.clear();
    });
    eng().Frames(3);
    EXPECT_FALSE(sdk::BiddingSdk::IsInitialized());
    EXPECT_TRUE(sdk::BiddingSdk::Calls().empty());
}

// The banner is created once its bid is settled, whether by an answer, a failure or the wait
// limit. Only the first two set an extra parameter; after silence there is nothing to pass on.
TEST_F(AdsTest, TheBannerBidsOnceAndIsShownWhenItsBidAnswersOrIsGivenUp) {
    struct Case {
        const char* name;
        nlohmann::json bidding;
        double wait;        // seconds until the banner exists
        const char* extra;  // local extra parameter set, or none
    } cases[] = {
        {"answered", {{"banner", {{"latency", 1.0}, {"response", "banner-bid"}}}}, 1.2, "amazon_ad_response"},
        {"failed", {{"banner", {{"latency", 0.2}, {"fill", false}}}}, 0.4, "amazon_ad_error"},
        {"never answered", {{"banner", {{"neverAnswer", true}}}}, AdsManager::kBidWait + 0.2, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Boot();
        sdk::BiddingSdk::SetScript(c.bidding);
        eng().Frames(3);
        auto banners = sdk::BiddingSdk::CallsNamed("CreateBannerRequest");
        ASSERT_EQ(banners.size(), 1u);
        EXPECT_EQ(banners[0].args["width"], 320);
        EXPECT_EQ(banners[0].args["height"], 50);
        EXPECT_EQ(banners[0].args["slotId"], "standin-bidding-android-banner");
        // Shown from set-up on, though the banner does not exist yet.
        EXPECT_FALSE(ads().bannerHide());
        EXPECT_TRUE(ads().iBanner->activeSelf());
        EXPECT_EQ(SdkCalls("CreateBanner"), 0);
        eng().Advance(c.wait);
        // Exactly one creation, however the bid was settled.
        ASSERT_EQ(SdkCalls("CreateBanner"), 1);
        EXPECT_EQ(MediationSdk::CallsNamed("SetBannerPlacement").at(0).args["placement"], "MY_BANNER_PLACEMENT");
        auto extra = MediationSdk::CallsNamed("SetBannerLocalExtraParameter");
        if (c.extra) {
            ASSERT_EQ(extra.size(), 1u);
            EXPECT_EQ(extra[0].args["key"], c.extra);
        } else {
            EXPECT_TRUE(extra.empty());
        }
        // Leaves time for the created banner to load before its visibility is checked.
        eng().Advance(0.5);
        EXPECT_TRUE(MediationSdk::IsBannerShown(kBanner)) << "a pending bid never leaves it hidden";
    }
}

TEST_F(AdsTest, AVideoBidThatNeverAnswersIsGivenUpAndTheFormatLoadsWithoutIt) {
    Boot();
    sdk::BiddingSdk::SetScript({{"video", {{"neverAnswer", true}}}});
    engine::LogCapture cap;
    eng().Frames(3);
    // The two advances enclose the limit: no load 0.5 s before kBidWait, and one load per format
    // by 0.5 s after it.
    eng().Advance(AdsManager::kBidWait - 0.5);
    EXPECT_EQ(SdkCalls("LoadInterstitial"), 0);
    eng().Advance(1.0);
    EXPECT_EQ(SdkCalls("LoadInterstitial"), 1);
    EXPECT_EQ(SdkCalls("LoadRewardedAd"), 1);
    EXPECT_TRUE(MediationSdk::CallsNamed("SetInterstitialLocalExtraParameter").empty());
    EXPECT_TRUE(cap.Contains("[Ads] no answer to the bid for standin-bidding-android-interstitial in time; loading without it"));
    // A bidder that stays silent and a bidding SDK that is not there are logged differently; this
    // case must produce only the first message.
    EXPECT_FALSE(cap.ContainsSubstring("no bidding SDK"));
    eng().Advance(1.0);
    EXPECT_TRUE(MediationSdk::IsInterstitialReady(kInter));
}

// ----- banner counters, no unit, privacy -----

TEST_F(AdsTest, BannerLoadsAndClicksAreCountedAndNoUnitOnlyWarns) {
    Boot({{"banner", {{"loadLatency", 0.1}}}});
    eng().Advance(1.0);
    ASSERT_TRUE(MediationSdk::IsBannerShown(kBanner));
    // The player taps the banner at the bottom of the screen.
    engine::Input::PointerDown(288, 1230);
    engine::Input::PointerUp(288, 1230);
    eng().Frames(3);
    auto& events = AnalyticsManager::OfHub()->GetSession().events;
    EXPECT_EQ(events["banner_show"], 1);
    EXPECT_EQ(events["banner_click"], 1);
    EXPECT_EQ(AnalyticsManager::OfHub()->GetSession().ads_banner.size(), 1u);

    // Banners stay enabled in the config here and only the unit id is empty. That alone must be
    // enough to switch the format off.
    Boot({}, [](QXConfig& c) { c.AndroidBanner.clear(); });
    eng().Advance(1.0);
    // Started after the boot, so the warning has to come from the HideBanner call itself and not
    // from the set-up.
    engine::LogCapture cap;
    ads().HideBanner(false);
    EXPECT_TRUE(cap.Contains("[Tessaron][CONFIG][Ads] not init"));
    EXPECT_FALSE(ads().isEnableBanner());
    // The request to show the banner is not taken over: the flag stays at hidden, in step with the
    // inactive background.
    EXPECT_TRUE(ads().bannerHide());
    EXPECT_FALSE(ads().iBanner->activeSelf());
    EXPECT_EQ(SdkCalls("CreateBanner"), 0);
}

// The region reported by the SDK decides: "gdpr" opens the consent dialog for an existing user,
// while other and unknown regions get the web page.
TEST_F(AdsTest, ThePrivacyEntryOpensThePageOrTheConsentDialog) {
    struct Case {
        const char* geography;
        bool page;
    } cases[] = {{"other", true}, {"unknown", true}, {"gdpr", false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.geography);
        Boot({{"consentGeography", c.geography}});
        engine::Device::SetDataDir(dataDir());
        // The region arrives with the SDK configuration, so the entry is used only after these
        // frames.
        eng().Frames(3);
        ads().DisplayGDPR();
        eng().Frames(2);
        std::ifstream urls(dataDir() + "/urls.jsonl");
        std::string line;
        // The file exists only if a page was opened. Reading from a file that could not be opened
        // fails as well, so both cases end up as false.
        bool opened = static_cast<bool>(std::getline(urls, line));
        EXPECT_EQ(opened, c.page);
        if (opened) EXPECT_NE(line.find(AdsManager::DATA_PRIVACY_URL), std::string::npos) << line;
        EXPECT_EQ(SdkCalls("ShowCmpForExistingUser"), c.page ? 0 : 1);
        // Removes the recorded page before the next row. Otherwise the last row, which expects no
        // page, would find the entry of an earlier one.
        FreshData();
    }
    // The directory is a static setting of the device and outlives this case, so it is put back
    // for the tests that follow.
    engine::Device::SetDataDir("");
}

} // namespace
