// Attribution and the SDK start, and the A/B sample, with the kit's hub and
// the SDK stand-ins; uploads go to the games-service stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ads/ab_testing_manager.h"
#include "ads/analytics_manager.h"
#include "ads/attribution_manager.h"
#include "ads/mmp_manager.h"
#include "ads/sdk_managers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/data/resources.h"
#include "engine/net/http.h"
#include "engine/prefs/prefs.h"
#include "games_service.h"
#include "kit/qx_config.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"
#include "sdk/analytics_sdk.h"
#include "sdk/attribution_sdk.h"
#include "sdk/mediation_sdk.h"
#include "sdk/social_sdk.h"
#include "squad_harness.h"

using nlohmann::json;
using sdk::AttributionSdk;
using engine::LogCapture;
using engine::Prefs;

namespace {

namespace fs = std::filesystem;

class AttributionTest : public squad_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_GT(service.Start(), 0);
    }
    void TearDown() override {
        EngineTest::TearDown();
        // Stopped after the engine, whose shutdown may still send a session.
        service.Stop();
    }
    // The kit with the stand-ins scripted from sdk.json; `before` runs on the
    // open store before the hub exists (stored counters, an earlier sample).
    QXManager& Boot(json sdkScript = json::object(), std::function<void(QXConfig&)> tweak = {}, bool development = false,
                    std::function<void()> before = {}) {
        // The mediation start is delayed by 0.2 s so that tests can look at the frames before the
        // SDK list starts. The deep link answer has no delay of its own.
        json script = {{"mediation", {{"initDelay", 0.2}}}, {"attribution", {{"deepLinkDelay", 0.0}}}};
        // A merge patch goes into nested objects: {"mediation": {"initDelay": 30.0}} replaces that
        // one delay and leaves the attribution defaults in place. A null value would remove a key.
        script.merge_patch(sdkScript);
        data_->WriteJson("sdk.json", script);
        Start({}, development);
        auto cfg = engine::Resources::Load<QXConfig>("QXConfigData");
        cfg->gamesServiceUrlProd = service.BaseUrl();
        cfg->UseBanners = false;
        if (tweak) tweak(*cfg);
        // Runs once Start has opened the store, but before the hub exists, so the hub finds the
        // values as if an earlier run had left them.
        if (before) before();
        QXBootstrapper::ExecuteQXManager();
        hub = QXManager::instance.Get();
        return *hub;
    }
    // Goes through the hub's manager on each call, so the reference is right after another Boot.
    // One kept across FreshData would belong to the earlier run.
    AttributionManager& attribution() { return *MmpManager::OfHub()->attributionManager; }
    // Runs frames (real time passing too, for the SDK threads) until `done`.
    bool FramesUntil(const std::function<bool()>& done, double seconds = 5) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Time is limited by the real clock, not by a number of frames, because SDK answers may
        // come from other threads.
        while (!done() && std::chrono::steady_clock::now() < end) {
            eng().Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more instead of reporting the time-out, so a condition met by the last frame
        // still counts.
        return done();
    }
    // A file that cannot be opened reads as an empty string, so a caller searching for unwanted
    // text must check separately that there was something to read.
    std::string ReadAll(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    games_service::GamesService service;
    QXManager* hub = nullptr;
};

// The attribution object waits, inactive, until the mediation SDK is ready. Starting the list then
// activates it and creates one SDK instance.
TEST_F(AttributionTest, TheListStartsTheManagerOnceTheMediationSdkIsUp) {
    Boot();
    EXPECT_FALSE(attribution().gameObject()->activeSelf()) << "inactive in the hub template";
    EXPECT_EQ(AttributionSdk::InstanceCount(), 0);
    eng().Frame();
    // One frame is shorter than the 0.2 s mediation delay, so the list must not have started yet.
    EXPECT_FALSE(hub->mmpManager->IsInit());
    ASSERT_TRUE(FramesUntil([&] { return hub->mmpManager->IsInit(); }));
    EXPECT_TRUE(attribution().gameObject()->activeSelf());
    EXPECT_TRUE(attribution().HasInstance());
    EXPECT_EQ(AttributionSdk::InstanceCount(), 1);
    std::vector<std::string> calls;
    for (auto& c : AttributionSdk::Calls()) calls.push_back(c.name);
    // Compares the complete list of calls, so the order is fixed too: the user id is set before
    // Connect, and the deep link is asked for after it.
    EXPECT_EQ(calls, (std::vector<std::string>{"GetInstance", "SetCustomerUserId", "Connect", "GetDeferredDeepLink",
                                               "SubscribeForAdRevenue"}));
    EXPECT_EQ(AttributionSdk::CallsNamed("SetCustomerUserId")[0].args["customerUserId"], QXConfig::deviceKey());
}

// Starts with 18, 19 and 20 stored launches, which become launches 19, 20 and 21. Only the middle
// one may send the event; the last case would catch a comparison with "at least 20".
TEST_F(AttributionTest, The20thLaunchSendsItsEventOnlyAfterTheMediationStart) {
    for (int previous : {18, 19, 20}) {
        SCOPED_TRACE(previous + 1);
        FreshData();
        Boot(json::object(), {}, false, [&] { Prefs::SetInt("QX_PLAYER_LAUNCH_COUNT1", previous); });
        eng().Frame();   // the hub's first frame raises the count
        EXPECT_EQ(hub->GetPlayerLaunchCount(), previous + 1);
        // The count was raised in the first frame, but the SDK is not up yet, so the event has to
        // wait for the list.
        EXPECT_TRUE(AttributionSdk::Events().empty()) << "nothing before the list starts";
        ASSERT_TRUE(FramesUntil([&] { return hub->mmpManager->IsInit(); }));
        auto events = AttributionSdk::Events();
        EXPECT_EQ(std::count(events.begin(), events.end(), "20_game_launch"), previous + 1 == 20 ? 1 : 0);
    }
}

// A milestone reached before the SDK starts is marked as sent although nothing goes out, and it is
// not sent later either. Level 5, reached after the start, shows that events do pass from then on.
TEST_F(AttributionTest, EventsBeforeTheStartAreDroppedButTheirMilestoneIsFlagged) {
    Boot();
    eng().Frame();
    hub->dataManager->IncrementLevelPlayed(3, true);
    EXPECT_TRUE(hub->dataManager->IsMmpEventSent("3_level_reached"));
    ASSERT_TRUE(FramesUntil([&] { return hub->mmpManager->IsInit(); }));
    // Checked after the start, which proves that the level 3 event was not queued for later.
    EXPECT_TRUE(AttributionSdk::Events().empty());
    hub->dataManager->IncrementLevelPlayed(5, true);
    EXPECT_EQ(AttributionSdk::Events(), (std::vector<std::string>{"5_level_reached"}));
    // Each change of consent becomes one call to the SDK: false opts out and true opts in.
    attribution().SetConsent(false);
    attribution().SetConsent(true);
    EXPECT_EQ(AttributionSdk::CallsNamed("OptOut").size(), 1u);
    EXPECT_EQ(AttributionSdk::CallsNamed("OptIn").size(), 1u);
}

// The SDK delivers its answer as texts. The cases check that the flags are read without regard to
// capitals, that absent keys keep their defaults, and that each key reaches its own field.
TEST_F(AttributionTest, TheDeepLinkAnswerFillsTheRecordOnTheMainThread) {
    const std::string click = "clicked_standinattribution_link";
    struct Case {
        const char* name;
        json answer;
        std::function<void(const AnalyticsManager::AttributionData&)> check;
    } cases[] = {
        {"capitals", {{click, "True"}, {"is_first_session", "FALSE"}, {"campaign_id", "c-7"}},
         [](const AnalyticsManager::AttributionData& d) {
             EXPECT_TRUE(d.clicked_link);
             EXPECT_FALSE(d.is_first_session);
             EXPECT_EQ(d.campaign_id, "c-7");
         }},
        {"one key only", {{"campaign_name", "spring"}},
         [](const AnalyticsManager::AttributionData& d) {
             EXPECT_EQ(d.campaign_name, "spring");
             // A text missing from the answer stays without a value, which is not the same as
             // empty: the session writes it as null.
             for (auto* t : {&d.advertising_id, &d.ad_network, &d.campaign_id, &d.site_id, &d.referrer, &d.deferred_deeplink_url})
                 EXPECT_FALSE(t->has_value());
             EXPECT_FALSE(d.clicked_link);
             EXPECT_FALSE(d.is_first_session);
         }},
        {"every field", {{"advertising_id", "a"}, {"ad_network", "n"}, {"campaign_id", "ci"}, {"campaign_name", "cn"}, {"site_id", "s"},
                         {"referrer", "r"}, {"deferred_deeplink_url", "squadpatrol://level/3"}, {click, "false"}, {"is_first_session", "true"}},
         [](const AnalyticsManager::AttributionData& d) {
             EXPECT_EQ(d.advertising_id, "a");
             EXPECT_EQ(d.ad_network, "n");
             EXPECT_EQ(d.site_id, "s");
             EXPECT_EQ(d.referrer, "r");
             EXPECT_EQ(d.deferred_deeplink_url, "squadpatrol://level/3");
             EXPECT_FALSE(d.clicked_link);
             EXPECT_TRUE(d.is_first_session);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshData();
        Boot({{"attribution", {{"deepLink", c.answer}}}});
        ASSERT_TRUE(FramesUntil([&] { return attribution().HasInstance(); }));
        // Taken before the answer arrives. The wait below watches this same record, so the answer
        // must be filled into it and not into a replacement.
        auto record = attribution().attributionData;
        EXPECT_FALSE(record->is_init) << "not inside the frame that asked";
        // The flag is the signal that the answer has been handled; the fields are read only after
        // it.
        ASSERT_TRUE(FramesUntil([&] { return record->is_init; }));
        c.check(*record);
        // Compares the shared record itself and not its contents. That sharing lets an answer that
        // comes late still reach a session that is already open.
        EXPECT_EQ(AnalyticsManager::OfHub()->GetSession().attribution, record) << "the session holds the same record";
    }
}

// Resuming may neither start the SDK ahead of the list nor start it a second time.
TEST_F(AttributionTest, AResumeStartsNoSecondInstanceAndOnlyAfterTheList) {
    // A resume before the list started the manager starts nothing.
    Boot({{"mediation", {{"initDelay", 30.0}}}});
    // With the mediation delay at 30 s, the few frames before and after the resume cannot reach
    // the start of the list.
    eng().Frames(3);
    eng().Pause(true);
    eng().Pause(false);
    eng().Frames(3);
    EXPECT_EQ(AttributionSdk::InstanceCount(), 0);
    EXPECT_FALSE(attribution().HasInstance());

    FreshData();
    Boot();
    ASSERT_TRUE(FramesUntil([&] { return attribution().HasInstance(); }));
    for (int i = 0; i < 2; ++i) {
        eng().Pause(true);
        eng().Pause(false);
        eng().Frames(2);
    }
    // After two resumes there is still one instance, one request for it and one deep link
    // question.
    EXPECT_EQ(AttributionSdk::InstanceCount(), 1);
    EXPECT_EQ(AttributionSdk::CallsNamed("GetInstance").size(), 1u);
    EXPECT_EQ(AttributionSdk::CallsNamed("GetDeferredDeepLink").size(), 1u);
}

// Ad counts are turned into steps. Interstitials step up at 1, 5, 10, 15, 20, 25 and 50; rewarded
// ads at 1, 2, 3, 5, 10, 15 and 20. The table holds values on both sides of the steps, a negative
// count, and one far above the last step.
TEST_F(AttributionTest, BucketedAdCounters) {
    struct Case {
        int shown, inters, rewards;
    } cases[] = {{-3, 0, 0},  {0, 0, 0},   {1, 1, 8},    {2, 1, 16},   {3, 1, 24},   {4, 1, 24},   {5, 2, 32},   {9, 2, 32},
                 {10, 3, 40}, {14, 3, 40}, {15, 4, 48},  {19, 4, 48},  {20, 5, 56},  {24, 5, 56},  {25, 6, 56},  {49, 6, 56},
                 {50, 7, 56}, {1000, 7, 56}};
    for (auto& c : cases) {
        EXPECT_EQ(AttributionManager::InterBucket(c.shown), c.inters) << c.shown;
        // The reward step is multiplied by 8 to match what GetRewards returns: 3 ads are step 3,
        // so 24, and 4 ads are still step 3. With interstitials at 0 to 7 and rewards at multiples
        // of 8 up to 56, the two ranges overlap only at 0.
        EXPECT_EQ(AttributionManager::RewardBucket(c.shown) * 8, c.rewards) << c.shown;
    }
    // Read from the stored counters.
    Boot(json::object(), {}, false, [] {
        Prefs::SetInt("INTERSTITIALS_NB1", 49);
        Prefs::SetInt("REWARDEDS_NB1", 4);
    });
    eng().Frame();
    // 49 is the last count of step 6, and 4 rewarded ads are step 3, so 3 * 8 = 24.
    EXPECT_EQ(attribution().GetInters(), 6);
    EXPECT_EQ(attribution().GetRewards(), 24);
    Prefs::SetInt("INTERSTITIALS_NB1", 50);
    Prefs::SetInt("REWARDEDS_NB1", 5);
    // No frame runs after the store changes, so the getters must read the counters at each call.
    // One more ad of each kind crosses a step: 50 gives 7, and 5 gives 4 * 8 = 32.
    EXPECT_EQ(attribution().GetInters(), 7);
    EXPECT_EQ(attribution().GetRewards(), 32);
}

// Checks the way from SDK answer to upload: the pause comes after the record is filled, so the
// session must carry the names from the answer and null for what it left out.
TEST_F(AttributionTest, ASessionUploadedAfterTheAnswerCarriesTheFilledRecord) {
    Boot({{"attribution", {{"deepLink", {{"campaign_name", "spring"}, {"ad_network", "net-x"}}}}}});
    ASSERT_TRUE(FramesUntil([&] { return attribution().attributionData->is_init; }));
    eng().Pause(true);
    engine::Http::Drain(5);
    ASSERT_EQ(service.Count(), 1u);
    auto j = json::parse(service.Uploads()[0].body);
    const json& a = j["session"]["standinattribution"];
    EXPECT_EQ(a["is_init"], true);
    EXPECT_EQ(a["campaign_name"], "spring");
    EXPECT_EQ(a["ad_network"], "net-x");
    EXPECT_TRUE(a["site_id"].is_null());
}

TEST_F(AttributionTest, TheApiKeyIsNeitherLoggedNorRecorded) {
    // Opened before Boot so that the lines written during start-up are searched too.
    LogCapture cap;
    Boot(json::object(), {}, true);
    const std::string key = hub->qxConfig->attributionApiKey;
    // Confirms that a key of full length was configured; without one the searches below would
    // prove nothing.
    ASSERT_EQ(key.size(), 32u);
    // Waits until the deep link answer is in, so the connection that uses the key has already been
    // made and recorded.
    ASSERT_TRUE(FramesUntil([&] { return attribution().attributionData->is_init; }));
    eng().Pause(true);
    engine::Http::Drain(5);
    eng().Pause(false);
    for (auto& l : cap.Lines()) EXPECT_EQ(l.text.find(key), std::string::npos) << l.text;
    int files = 0;
    for (auto& e : fs::directory_iterator(dataDir())) {
        if (e.path().extension() != ".jsonl") continue;
        ++files;
        EXPECT_EQ(ReadAll(e.path().string()).find(key), std::string::npos) << e.path();
    }
    // Guards against an empty search: at least three recordings must have been scanned, and the
    // attribution one must have content.
    EXPECT_GE(files, 3);
    EXPECT_FALSE(ReadAll(AttributionSdk::LogFile()).empty());
    EXPECT_EQ(service.Uploads()[0].body.find(key), std::string::npos);
}

// With the switch off there is no SDK to start, yet the list still has to report that it is done,
// or whatever waits for it would wait for ever. The record stays at its defaults.
TEST_F(AttributionTest, WithAttributionOffTheListIsEmptyAndTheRecordStaysBlank) {
    Boot(json::object(), [](QXConfig& c) { c.MmpAttribution = false; });
    ASSERT_TRUE(FramesUntil([&] { return hub->mmpManager->IsInit(); }));
    eng().Frames(5);
    EXPECT_TRUE(MmpManager::OfHub()->mmps().empty());
    EXPECT_EQ(AttributionSdk::InstanceCount(), 0);
    EXPECT_FALSE(attribution().attributionData->is_init);
    EXPECT_EQ(AnalyticsManager::GetMMP(), "");
}

// ----- social and analytics-event SDKs -----

TEST_F(AttributionTest, TheSocialSdkStartsWhenConfiguredAndFollowsTheGamesVisibility) {
    Boot();
    EXPECT_TRUE(hub->socialSdkManager->isEnable());
    // Being enabled by the configuration is not yet being active: activation comes some frames
    // later, once the SDK has initialised.
    EXPECT_TRUE(sdk::SocialSdk::CallsNamed("ActivateApp").empty());
    ASSERT_TRUE(FramesUntil([] { return !sdk::SocialSdk::CallsNamed("ActivateApp").empty(); }));
    sdk::SocialSdk::SetGameShown(false);
    // While the SDK covers the game, the time scale is 0, which freezes scaled time; showing the
    // game again sets it back to 1.
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    sdk::SocialSdk::SetGameShown(true);
    EXPECT_EQ(engine::Time::timeScale(), 1.f);

    struct Case {
        const char* name;
        json social;
        std::function<void(QXConfig&)> tweak;
        std::string line;
    } cases[] = {
        {"not configured", json::object(), [](QXConfig& c) { c.SocialAppId.clear(); }, "[Tessaron][CONFIG][StandInSocial] not init"},
        {"failed start", {{"initSucceeds", false}}, {}, "Failed to Initialize the StandInSocial SDK"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshData();
        // Opened before Boot because a line about the configuration may be written while the hub
        // is being created.
        LogCapture cap;
        // The failed-start case has an empty function as its tweak, which Boot skips, so its app
        // id stays configured.
        Boot({{"social", c.social}}, c.tweak);
        // A fixed second of frames instead of a wait for a condition, because the point is that
        // the activation does not come.
        eng().Advance(1.0);
        EXPECT_TRUE(cap.Contains(c.line));
        EXPECT_TRUE(sdk::SocialSdk::CallsNamed("ActivateApp").empty());
    }
}

// The result of the dependency check does not matter for the switch: collection is on after
// "Available" and after "UnavailableOther" alike.
TEST_F(AttributionTest, AnalyticsCollectionIsSwitchedOnFromTheWorkerWhateverTheCheckSays) {
    for (const char* status : {"Available", "UnavailableOther"}) {
        SCOPED_TRACE(status);
        FreshData();
        Boot({{"analytics", {{"dependencyStatus", status}}}});
        EXPECT_FALSE(sdk::AnalyticsSdk::IsAnalyticsCollectionEnabled());
        eng().Frame();   // the manager's first frame starts the check
        // No frame runs between the end of the check and the expectation, so the switch must
        // happen in the check's own continuation and not in a later frame.
        sdk::AnalyticsSdk::WaitForDependencyCheck();
        EXPECT_TRUE(sdk::AnalyticsSdk::IsAnalyticsCollectionEnabled());
    }
}

// ----- the A/B sample -----

TEST_F(AttributionTest, TheSampleIsDrawnOnceWithEqualChances) {
    struct Case {
        double draw;
        std::string sample;
    } cases[] = {{0.2, "1-control"}, {0.5, "1-fast"}, {0.9, "1-slow"}, {1.0, ""}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.draw);
        FreshData();
        Boot(json::object(), [](QXConfig& cfg) { cfg.ABSamples = {" fast ", "slow"}; });
        // The script is set after Boot so that draws made during start-up cannot use it up. The
        // sample is drawn when it is first asked for.
        engine::Random::ClearScript();
        engine::Random::Script({c.draw});
        ABTestingManager& ab = *hub->abTestingManager;
        EXPECT_FLOAT_EQ(ab.GetABPercent(), 1.f / 3);
        // The configured " fast " has lost its spaces, and each name carries the prefix "1-", the
        // control group too.
        EXPECT_EQ(ab.GetABSamples(), (std::vector<std::string>{"1-control", "1-fast", "1-slow"}));
        EXPECT_EQ(ab.GetPlayerSample(), c.sample);
        EXPECT_EQ(Prefs::GetString("QX_PLAYER_SAMPLE1", "<none>"), c.sample) << "stored, the empty sample too";
        // The next run reads what is stored and draws nothing.
        Stop();
        // A different list is configured on purpose: the stored sample must win even though it is
        // no longer among the choices.
        Boot(json::object(), [](QXConfig& cfg) { cfg.ABSamples = {"other"}; });
        engine::Random::ClearScript();
        engine::Random::Script({0.99});
        EXPECT_EQ(hub->abTestingManager->GetPlayerSample(), c.sample);
        // Takes the scripted number itself. If reading the sample had drawn one, 0.99 would be
        // gone.
        EXPECT_FLOAT_EQ(engine::Random::value(), 0.99f) << "the scripted draw is still there";
    }
}

// A forced sample replaces the drawn one in a test build, both for the game and in the upload. A
// release build ignores it.
TEST_F(AttributionTest, TheSampleTravelsWithTheUploadAndAForcedOneOnlyInTestBuilds) {
    struct Case {
        bool development;
        std::string sample;
    } cases[] = {{true, "1-slow"}, {false, "1-fast"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.development);
        FreshData();
        Boot(json::object(), [](QXConfig& cfg) {
            cfg.ABSamples = {"fast", "slow"};
            cfg.ABForcedSample = "slow";
        }, c.development);
        engine::Random::ClearScript();
        // With three groups 0.5 falls in the second third, so the drawn sample is 1-fast in both
        // builds.
        engine::Random::Script({0.5});
        eng().Frames(3);
        EXPECT_EQ(hub->abTestingManager->GetPlayerSample(), c.sample);
        EXPECT_EQ(Prefs::GetString("QX_PLAYER_SAMPLE1", ""), "1-fast") << "the store keeps the drawn sample";
        eng().Pause(true);
        engine::Http::Drain(5);
        ASSERT_EQ(service.Count(), 1u);
        EXPECT_EQ(json::parse(service.Uploads()[0].body)["game_ab_testing"], c.sample);
        // The engine stops first so that its closing upload goes to the old service; the restarted
        // one must then count a single upload in the next pass.
        Stop();
        service.Stop();
        ASSERT_GT(service.Start(), 0);
    }
}

// Covers the edges of the sample store: no samples configured, a sample with another prefix, and a
// sample removed during the run.
TEST_F(AttributionTest, SampleTestsAndAnEmptyConfiguration) {
    Boot(json::object(), [](QXConfig& cfg) { cfg.ABSamples.clear(); });
    ABTestingManager& ab = *hub->abTestingManager;
    EXPECT_EQ(ab.GetABPercent(), 0.f) << "no samples: 0, not a division by zero";
    EXPECT_TRUE(ab.GetABSamples().empty());
    EXPECT_EQ(ab.GetPlayerSample(), "");
    // Asking for the sample above stored the empty one, and a stored empty sample counts as having
    // one. A player without a group is therefore not drawn again later.
    EXPECT_TRUE(ab.IsSample()) << "the empty sample is stored for good";
    EXPECT_EQ(ab.ConvertSample(" fast ", true), "fast");
    // The second argument decides about the prefix: true gives the trimmed name alone, false puts
    // "1-" in front as in the stored form.
    EXPECT_EQ(ab.ConvertSample(" fast ", false), "1-fast");

    FreshData();
    // Stored before the hub exists, so it passes for the result of an earlier run with prefix 2.
    // The name alone would match, but the prefix must match as well.
    Boot(json::object(), {}, false, [] { Prefs::SetString("QX_PLAYER_SAMPLE1", "2-fast"); });
    EXPECT_FALSE(hub->abTestingManager->IsPlayerSampleContains("fast")) << "another version's sample";
    EXPECT_FALSE(hub->abTestingManager->IsPlayerSample("fast"));
    FreshData();
    Boot(json::object(), {}, false, [] { Prefs::SetString("QX_PLAYER_SAMPLE1", "1-fast"); });
    EXPECT_TRUE(hub->abTestingManager->IsPlayerSampleContains("fast"));
    EXPECT_TRUE(hub->abTestingManager->IsPlayerSample("fast"));
    // Passing no value removes the stored sample. The comparison made just before was already
    // answered for "fast", and that answer stays in use until the next run.
    hub->abTestingManager->SetSample(std::nullopt);
    EXPECT_FALSE(hub->abTestingManager->IsSample());
    EXPECT_TRUE(hub->abTestingManager->IsPlayerSample("fast")) << "the result is kept for the run";
}

} // namespace
