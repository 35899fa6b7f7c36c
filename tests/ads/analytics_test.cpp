// The analytics session and its upload through the request manager, against
// the games-service stand-in on a loopback port.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ads/ads_manager.h"
#include "ads/analytics_manager.h"
#include "ads/request_manager.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/resources.h"
#include "engine/net/http.h"
#include "engine/prefs/prefs.h"
#include "games_service.h"
#include "kit/qx_config.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"
#include "sdk/mediation_sdk.h"
#include "squad_harness.h"

using nlohmann::json;
using nlohmann::ordered_json;
using engine::LogCapture;

namespace {

class AnalyticsTest : public squad_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // service that did not open its port.
        ASSERT_GT(service.Start(), 0);
    }
    void TearDown() override {
        // The clock hook is static and may hold a lambda that refers to a local of the finished
        // test body. It is cleared first, so that nothing in the engine's teardown can call it.
        AnalyticsManager::utcNow = nullptr;
        EngineTest::TearDown();
        // The service outlives the engine because stopping the engine can still upload a session.
        service.Stop();
    }
    // The kit alone, its uploads going to the stand-in; no banner, so the ad
    // lists stay empty unless a test shows an ad.
    QXManager& Boot(std::function<void(QXConfig&)> tweak = {}, bool development = false, const std::string& base = "") {
        // The order matters: the engine starts first, then the loaded configuration is changed in
        // place, and only then is the hub created. URLs built later show the changed base, so an
        // edit made after the hub exists could come too late for whatever is read at creation.
        Start({}, development);
        sdk::MediationSdk::SetScript({{"mediation", {{"initDelay", 0.0}}}});
        auto cfg = engine::Resources::Load<QXConfig>("QXConfigData");
        cfg->gamesServiceUrlProd = base.empty() ? service.BaseUrl() : base;
        cfg->UseBanners = false;
        // The tweak runs after the defaults above, so a test can override them, the service
        // address and the banner switch included.
        if (tweak) tweak(*cfg);
        QXBootstrapper::ExecuteQXManager();
        // Set anew on each Boot. A test that boots in a loop must not keep a pointer or reference
        // from the earlier pass.
        hub = QXManager::instance.Get();
        return *hub;
    }
    // Looked up on each call rather than stored, so after another Boot it gives the manager of the
    // current hub.
    AnalyticsManager& am() { return *AnalyticsManager::OfHub(); }
    RequestManager& rm() { return *hub->requestManager; }
    // Sends the app to the background and waits for what it posted.
    void Background() {
        // The app stays paused afterwards. A test that wants to play on must call Pause(false)
        // itself, which also opens the next session.
        eng().Pause(true);
        engine::Http::Drain(5);
    }
    std::vector<ordered_json> Posts() {
        std::vector<ordered_json> out;
        // Parsing with exceptions off turns a malformed body into a discarded value, so a bad
        // upload shows up as failed expectations instead of a thrown error. The ordered type keeps
        // the fields in the order they were sent.
        for (auto& u : service.Uploads()) out.push_back(ordered_json::parse(u.body, nullptr, false));
        return out;
    }
    // Lists the keys in document order. Comparing the whole list therefore checks the names, their
    // order and that there are no extra fields; plain nlohmann::json would sort the keys and hide
    // the order.
    static std::vector<std::string> Keys(const ordered_json& j) {
        std::vector<std::string> k;
        for (auto& [key, v] : j.items()) k.push_back(key);
        return k;
    }

    games_service::GamesService service;
    QXManager* hub = nullptr;
};

// Accepts only lower-case hex with the version digit 4 and a variant digit of 8, 9, a or b. A UUID
// of another version, or one in capitals, is refused.
bool IsUuidV4(const std::string& s) {
    static const std::regex re("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return std::regex_match(s, re);
}

// Follows one session from game start to upload and pins the whole format of the record: field
// names, their order, and the values that a single won game produces.
TEST_F(AnalyticsTest, AWonGameThenAPauseUploadsOneSessionRecord) {
    Boot();
    eng().Frames(5);
    hub->OnGameStarted(1);
    eng().Advance(2.0);
    hub->OnGameFinished(true, 0);
    eng().Frames(2);
    Background();

    auto uploads = service.Uploads();
    // Fatal on purpose: the lines below index the first upload.
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].path, "/v6/analytics/session");
    EXPECT_EQ(uploads[0].contentType, "application/json");
    EXPECT_EQ(uploads[0].body.find('\n'), std::string::npos) << "no indentation in the upload";
    ordered_json j = ordered_json::parse(uploads[0].body);
    EXPECT_EQ(Keys(j), (std::vector<std::string>{"device_key", "device_platform", "device_advertising_id", "device_model",
                                                 "device_os_version", "device_memory_size", "device_processor_count",
                                                 "device_processor_frequency", "device_processor_type", "game_key",
                                                 "game_version", "game_ab_testing", "sdk_version", "session"}));
    EXPECT_EQ(j["device_key"], QXConfig::deviceKey());
    EXPECT_EQ(j["device_platform"], 2);
    EXPECT_EQ(j["game_key"], "sq-patrol-7f3a");
    EXPECT_EQ(j["sdk_version"], QXConfig::VERSION);

    const ordered_json& s = j["session"];
    EXPECT_EQ(Keys(s), (std::vector<std::string>{"key", "is_first", "is_consent_flow_shown", "consent_flow_status", "nb_start",
                                                 "nb_win", "nb_lose", "playtime", "time_load", "time_no_ads", "time_ads", "fps",
                                                 "fps_no_ads", "fps_ads", "app_tracking_status", "push_notif_status",
                                                 "standinattribution", "bundleID", "mmp", "mediation", "installerName",
                                                 "subplatform", "events", "games", "inApps", "ads_interstitial",
                                                 "ads_rewarded", "ads_banner", "ads_inapp"}));
    EXPECT_TRUE(IsUuidV4(s["key"].get<std::string>())) << s["key"];
    EXPECT_EQ(s["is_first"], true);
    // The counters go by the status a game ended with, not by how many were begun. The one game
    // here moved on to WIN, so it counts as a win and no longer as a start.
    EXPECT_EQ(s["nb_start"], 0);
    EXPECT_EQ(s["nb_win"], 1);
    EXPECT_EQ(s["nb_lose"], 0);
    EXPECT_EQ(s["subplatform"], "Google");
    EXPECT_EQ(s["bundleID"], "org.squadpatrol.game");
    EXPECT_EQ(s["mmp"], "STANDINATTRIBUTION");
    EXPECT_EQ(s["mediation"], "STANDINMEDIATION");
    EXPECT_EQ(s["app_tracking_status"], "");
    ASSERT_EQ(s["games"].size(), 1u);
    const ordered_json& g = s["games"][0];
    EXPECT_EQ(Keys(g), (std::vector<std::string>{"level", "score", "status", "playtime"}));
    EXPECT_EQ(g["level"], 1);
    EXPECT_EQ(g["score"], 0.0);
    EXPECT_EQ(g["status"], "WIN");
    // Play time is in milliseconds: the 2.0 s advanced between start and finish give about 2000,
    // with 40 ms of room for the frame steps.
    EXPECT_NEAR(g["playtime"].get<int>(), 2000, 40);
    for (const char* list : {"ads_interstitial", "ads_rewarded", "ads_banner", "ads_inapp", "inApps"}) {
        EXPECT_TRUE(s[list].is_array()) << list;
        EXPECT_TRUE(s[list].empty()) << list;
    }
    // The attribution record before any answer: its texts are null.
    const ordered_json& a = s["standinattribution"];
    EXPECT_EQ(Keys(a), (std::vector<std::string>{"is_init", "advertising_id", "ad_network", "campaign_id", "campaign_name",
                                                 "site_id", "referrer", "deferred_deeplink_url",
                                                 "clicked_standinattribution_link", "is_first_session"}));
    EXPECT_EQ(a["is_init"], false);
    for (const char* t : {"advertising_id", "ad_network", "campaign_id", "campaign_name", "site_id", "referrer", "deferred_deeplink_url"})
        EXPECT_TRUE(a[t].is_null()) << t;
    EXPECT_FALSE(am().HasSession()) << "the session is forgotten after its upload";
}

// A game still open when the app is paused goes out with that session under the status START and
// is not carried into the next one. The late finish must then change nothing: no game is added to
// the second session and no win is counted.
TEST_F(AnalyticsTest, PauseDuringAGameClosesItAsStartAndTwoPausesGiveTwoRecords) {
    Boot();
    eng().Frames(3);
    hub->OnGameStarted(4);
    eng().Advance(1.0);
    Background();
    eng().Pause(false);
    eng().Frames(3);
    // The hub still thinks the game is open: this finish finds none in analytics.
    hub->OnGameFinished(true, 0);
    // Checked before the second pause, because the upload forgets the session together with its
    // games.
    EXPECT_TRUE(am().games().empty());
    eng().Frames(3);
    Background();

    auto posts = Posts();
    ASSERT_EQ(posts.size(), 2u);
    const auto& first = posts[0]["session"];
    ASSERT_EQ(first["games"].size(), 1u);
    EXPECT_EQ(first["games"][0]["status"], "START");
    EXPECT_EQ(first["games"][0]["level"], 4);
    // One second was advanced before the pause, so the closed game reports about 1000 ms; the time
    // after the resume is not part of it.
    EXPECT_NEAR(first["games"][0]["playtime"].get<int>(), 1000, 40);
    EXPECT_EQ(first["nb_start"], 1);
    const auto& second = posts[1]["session"];
    EXPECT_EQ(second["nb_start"], 0);
    EXPECT_EQ(second["nb_win"], 0);
    EXPECT_TRUE(second["games"].empty());
    // The resume opened a new session with its own key, so the two records can be told apart.
    EXPECT_NE(first["key"], second["key"]);
    // Every root field but the session is the same.
    ordered_json r0 = posts[0], r1 = posts[1];
    // Works on copies with the session taken out, which leaves the device, game and SDK fields to
    // compare in one step.
    r0.erase("session");
    r1.erase("session");
    EXPECT_EQ(r0, r1);
}

// Each frame goes to one of three buckets. The first ten count as loading; later ones are split by
// whether an ad is on screen. The frame lengths are binary fractions such as 1/8 and 1/64, so the
// sums are exact and the halves really are halves when rounded.
TEST_F(AnalyticsTest, FrameTimesGoToLoadAdsAndOtherBuckets) {
    Boot();
    // Ten load frames of 0.25 s, whatever is on screen.
    for (int i = 0; i < 10; ++i) eng().Frame(0.25);
    // Ten frames of 0.25 s fill the load bucket with 2.5 s. The count stays at 10 for the rest of
    // the run, as the later check shows.
    EXPECT_EQ(am().timeNb(), 10);
    EXPECT_FLOAT_EQ(am().timeLoad(), 2.5f);
    EXPECT_EQ(am().fpsNoAdsNb(), 0);
    // Frames with an interstitial on screen.
    hub->adsManager->SetInterstitialVisible(true);
    // 12 frames of 0.125 s are 1.5 s with an ad, hence 12 / 1.5 = 8 frames a second.
    for (int i = 0; i < 12; ++i) eng().Frame(0.125);
    hub->adsManager->SetInterstitialVisible(false);
    // 119 frames in exactly 2 s: 59.5 a second.
    for (int i = 0; i < 118; ++i) eng().Frame(1.0 / 64);
    // The last frame fills up the sum: 118 / 64 = 1.84375, and 1.84375 + 0.15625 = 2.0.
    eng().Frame(0.15625);
    EXPECT_EQ(am().timeNb(), 10);
    EXPECT_EQ(am().fpsAdsNb(), 12);
    EXPECT_FLOAT_EQ(am().fpsAdsTime(), 1.5f);
    EXPECT_EQ(am().fpsNoAdsNb(), 119);
    EXPECT_FLOAT_EQ(am().fpsNoAdsTime(), 2.0f);
    EXPECT_EQ(am().GetFpsNoAds(), 60.f) << "59.5 rounds to the even 60";
    EXPECT_EQ(am().GetFpsAds(), 8.f);
    // The overall rate joins the ad and no-ad buckets, 12 + 119 frames over 1.5 + 2.0 s, and
    // leaves the load frames out.
    EXPECT_EQ(am().GetFps(), 37.f);   // 131 / 3.5 = 37.43
    Background();
    auto posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    const auto& s = posts[0]["session"];
    // This value tells the rounding modes apart: rounding halves up would give 3. The 1.5 s below
    // becomes 2 either way.
    EXPECT_EQ(s["time_load"], 2) << "2.5 s rounds to the even 2";
    EXPECT_EQ(s["time_ads"], 2) << "1.5 s rounds to the even 2";
    EXPECT_EQ(s["time_no_ads"], 2);
    EXPECT_EQ(s["fps_no_ads"], 60);
    EXPECT_EQ(s["fps_ads"], 8);
    EXPECT_EQ(s["fps"], 37);
}

// Complements the 59.5 case above, which rounds to 60 under either rule. Here 58.5 must go down to
// 58, which rounding halves up would miss.
TEST_F(AnalyticsTest, RatesRoundHalvesToEven) {
    Boot();
    // Uses up the ten load frames, so that the frames below land in the no-ad bucket.
    eng().Frames(10);
    // 117 frames in exactly 2 s: 58.5 a second.
    for (int i = 0; i < 116; ++i) eng().Frame(1.0 / 64);
    // 116 / 64 = 1.8125, and 1.8125 + 0.1875 = 2.0 s for 117 frames.
    eng().Frame(0.1875);
    EXPECT_FLOAT_EQ(am().fpsNoAdsTime(), 2.0f);
    EXPECT_EQ(am().GetFpsNoAds(), 58.f);
    // Without ad frames the overall rate equals the no-ad rate.
    EXPECT_EQ(am().GetFps(), 58.f);
    EXPECT_EQ(am().GetFpsAds(), 0.f) << "no frame with an ad: 0, not a division by zero";
}

// After a resume the time spent in the background must not count as play time. The results match
// taking out the smaller of the gap and the first frame's length, and taking that frame off the
// count.
TEST_F(AnalyticsTest, TheResumeCorrectionTakesOutOnlyWhatTheBucketReceived) {
    double utc = 1000;
    // Replaces the wall clock used to measure the gap, so a hundred seconds can pass without
    // waiting. The lambda refers to the local variable; TearDown clears the hook.
    AnalyticsManager::utcNow = [&] { return utc; };
    Boot();
    eng().Frames(10);
    for (int i = 0; i < 4; ++i) eng().Frame(0.25);
    ASSERT_EQ(am().fpsNoAdsNb(), 4);
    eng().Pause(true);
    utc += 100;   // a hundred seconds in the background
    eng().Pause(false);
    // This engine's first frame after a resume is an ordinary one: nothing of
    // the gap came in, so nothing but that frame goes out.
    eng().Frame(0.25);
    // The gap is 100 s but the frame brought in 0.25 s. Taking out the full gap would leave the
    // bucket far below zero; taking out 0.25 returns it to 1.0 s and 4 frames.
    EXPECT_FLOAT_EQ(am().fpsNoAdsTime(), 1.0f);
    EXPECT_EQ(am().fpsNoAdsNb(), 4);
    eng().Frame(0.25);
    // The correction applies once per resume: the second frame counts normally.
    EXPECT_FLOAT_EQ(am().fpsNoAdsTime(), 1.25f);
    EXPECT_EQ(am().fpsNoAdsNb(), 5);
    // A platform whose resume frame carries the gap: the gap comes out again.
    eng().Pause(true);
    utc += 30;
    eng().Pause(false);
    eng().Frame(30.25);
    // 1.25 + 30.25 - 30 = 1.5: the real quarter second of the long frame stays in the time, while
    // the frame itself is not added to the count.
    EXPECT_NEAR(am().fpsNoAdsTime(), 1.5f, 1e-4);
    EXPECT_EQ(am().fpsNoAdsNb(), 5);
}

// Both ends of the range are tried from inside and outside. An id out of range logs one error and
// leaves no counter behind.
TEST_F(AnalyticsTest, CustomEventsTakeIdsFrom0To63) {
    Boot();
    eng().Frames(2);
    LogCapture cap;
    const std::string error =
        "[Analytics Manager] The custom event ID  you are trying to send is out of bounds. Please have it between 0 and 63 included";
    struct Case {
        int id, amount;
        bool counted;
    } cases[] = {{63, 2, true}, {0, 1, true}, {64, 1, false}, {-1, 1, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Emptied for each case, so that the count of 0 or 1 belongs to this id alone.
        cap.Clear();
        am().AddCustomEvent(c.id, c.amount);
        EXPECT_EQ(cap.Count(error), c.counted ? 0 : 1);
        auto& events = am().GetSession().events;
        // Searched with find, because indexing would create the very entry whose absence is
        // checked.
        auto it = events.find("custom_event_" + std::to_string(c.id));
        if (c.counted) {
            ASSERT_NE(it, events.end());
            EXPECT_EQ(it->second, c.amount);
        } else {
            EXPECT_EQ(it, events.end());
        }
    }
    // Raising a known id adds to its counter: 2 + 2 = 4. It does not move the entry or make a
    // second one.
    am().AddCustomEvent(63, 2);
    EXPECT_EQ(am().GetSession().events["custom_event_63"], 4);
    // Counters keep the order they were first raised in.
    am().InterstitialShow();
    std::vector<std::string> order;
    for (auto& [k, v] : am().GetSession().events) order.push_back(k);
    // The case table starts with 63 so that the raising order differs from the sorted order, which
    // would put custom_event_0 first.
    EXPECT_EQ(order, (std::vector<std::string>{"custom_event_63", "custom_event_0", "interstitial_show"}));
}

// The readable form of the session differs from the upload, which has no line breaks. A float must
// print as its short decimal and not with the extra digits that widening it to double would bring.
TEST_F(AnalyticsTest, SessionJsonIsIndentedAndFloatsAreShort) {
    Boot();
    eng().Frames(2);
    AnalyticsManager::AdData ad;
    ad.revenue = 0.0003f;
    ad.network_name = "NetC";
    am().GetSession().ads_banner.push_back(ad);
    std::string text = am().GetSessionJson();
    EXPECT_NE(text.find("\n  \"key\": "), std::string::npos) << text;
    EXPECT_NE(text.find("\"revenue\": 0.0003,"), std::string::npos) << text;
    // The currency was left unset in the ad above, and an unset text is written as null, not as an
    // empty string.
    EXPECT_NE(text.find("\"currency\": null"), std::string::npos);
    LogCapture cap;
    // The flag is static, so it is switched off again right after use; otherwise it would stay on
    // for the tests that follow in this process.
    AnalyticsManager::SHOW_DEBUG = true;
    am().DebugSession();
    AnalyticsManager::SHOW_DEBUG = false;
    // The logged text must equal the one taken earlier. That holds because no frame runs in
    // between, which would change the session's times.
    EXPECT_TRUE(cap.Contains("DebugSession " + text));
}

// ----- the request manager -----

TEST_F(AnalyticsTest, GetUrlStartsItsQueryWithQuestionMarkAndAmpersand) {
    Boot();
    eng().Frames(12);   // the advertising id has been answered and stored
    std::string adId = engine::Prefs::GetString("ADVERTISING_ID1", "");
    // Makes sure there is a real identifier to look for in the query below.
    ASSERT_FALSE(adId.empty());
    // The version number follows the base directly, which is why a base address ends in "/v". The
    // expected string also fixes the order of the parameters.
    EXPECT_EQ(RequestManager::GetUrl("x"), service.BaseUrl() + "6/x?&game_key=sq-patrol-7f3a&game_version=1.0.0&game_ab_testing=" + RequestManager::GetGameAbTesting() +
                                               "&device_platform=2&device_key=" + QXConfig::deviceKey() +
                                               "&device_advertising_id=" + adId);
    EXPECT_EQ(RequestManager::GetUrl("x", "&k=a b"), RequestManager::GetUrl("x") + "&k=a b") << "values go in unescaped";
    EXPECT_EQ(am().GetUrlEmpty("session"), service.BaseUrl() + "6/analytics/session");
    // In this mode the second argument decides: true picks the production address and false the
    // development one. The flag is static and must go back to false before the test ends.
    RequestManager::DEV_MODE = true;
    EXPECT_EQ(RequestManager::GetUrlEmptyStatic("p", true), RequestManager::URL_PROD + "6/p");
    EXPECT_EQ(RequestManager::GetUrlEmptyStatic("p", false), RequestManager::URL_DEV + "6/p");
    RequestManager::DEV_MODE = false;
}

// Boot is not used here, because a stored identifier has to be put in after the engine opens its
// store and before the hub is created.
TEST_F(AnalyticsTest, TheAdvertisingIdIsStoredOnlyWhenTheAnswerHasOne) {
    struct Case {
        const char* name;
        json script;   // the stand-in's "advertisingId" section
        std::string stored, expected;
    } cases[] = {
        {"an identifier", {{"id", "ad-1"}}, "", "ad-1"},
        {"an empty answer keeps the stored one", {{"id", ""}, {"error", "limited"}}, "old", "old"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshData();
        data_->WriteJson("sdk.json", {{"advertisingId", c.script}});
        Start();
        if (!c.stored.empty()) engine::Prefs::SetString("ADVERTISING_ID1", c.stored);
        QXBootstrapper::ExecuteQXManager();
        hub = QXManager::instance.Get();
        // Read straight after the hub is created and before any frame, so the answer has not been
        // handled yet.
        EXPECT_EQ(RequestManager::GetAdvertisingId(), c.stored) << "records made before the answer carry the stored value";
        // Half a second of frames gives the scripted answer time to arrive. The empty one must
        // then leave "old" in the store.
        eng().Advance(0.5);
        EXPECT_EQ(engine::Prefs::GetString("ADVERTISING_ID1", "none"), c.expected.empty() ? "none" : c.expected);
    }
}

// Finished requests wait in a table and one is handed out per frame, so callbacks run during
// frames and in the order the requests were sent. A test build is used because the request lines
// are checked too.
TEST_F(AnalyticsTest, CompletionsAreHandledOneAFrameInTableOrder) {
    Boot({}, true);
    eng().Frames(2);
    LogCapture cap;
    std::vector<std::string> got;
    auto record = [&](const char* name) {
        return [&got, name](const std::optional<std::string>& body) { got.push_back(std::string(name) + ":" + body.value_or("<none>")); };
    };
    const std::string missing = service.BaseUrl() + "6/nothing";
    rm().SendPost(am().GetUrlEmpty("session"), "{}", record("a"));
    rm().SendGet(missing, record("b"));
    rm().SendPost(am().GetUrlEmpty("session"), "{}");   // no callback: never in the table
    // Three requests were sent, but the table holds the two that have a callback.
    EXPECT_EQ(rm().PendingRequests(), 2u);
    engine::Http::Drain(5);   // all three finish before the next frame
    eng().Frame();
    EXPECT_EQ(got, (std::vector<std::string>{"a:{\"status\":\"ok\"}"}));
    eng().Frame();
    // The second frame delivers the 404 as an empty optional, not as the text of the error page.
    EXPECT_EQ(got, (std::vector<std::string>{"a:{\"status\":\"ok\"}", "b:<none>"}));
    EXPECT_EQ(rm().PendingRequests(), 0u);
    EXPECT_TRUE(cap.Contains("[Tessaron - Request][HttpRequest][ERROR] " + missing + " HTTP 404"));
    EXPECT_TRUE(cap.Contains("[Tessaron - Request][POST] " + am().GetUrlEmpty("session") + " = {}"));
    EXPECT_TRUE(cap.Contains("[Tessaron - Request][GET] " + missing));
}

// A request line needs both a test build and the TSRequests flag. The three cases cover both, the
// flag missing and the build missing.
TEST_F(AnalyticsTest, RequestLinesFollowTheLogFlagAndAReleaseBuildNeverLogsThem) {
    struct Case {
        const char* name;
        bool development;
        QXLogCategories logs;
        bool logged;
    } cases[] = {
        {"test build, request flag", true, QXLogCategories::TSRequests, true},
        {"test build, other flags", true, QXLogCategories::TSResourceLoad | QXLogCategories::MediationSdk, false},
        {"release build, request flag", false, QXLogCategories::TSRequests, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshData();
        Boot([&](QXConfig& cfg) { cfg.activeLogs = c.logs; }, c.development);
        eng().Frames(12);
        // Opened after the start-up frames, so that what is captured comes from the pause upload.
        LogCapture cap;
        Background();
        ASSERT_EQ(service.Count(), 1u);
        std::string body = service.Uploads()[0].body;
        EXPECT_EQ(cap.Contains("[Tessaron - Request][POST] " + am().GetUrlEmpty("session") + " = " + body), c.logged);
        // Looks for the bare prefix as well, so a request line with other wording would also be
        // noticed.
        EXPECT_EQ(cap.ContainsSubstring("[Tessaron - Request]"), c.logged);
        Stop();   // its quit upload goes to this service too
        // The next pass expects exactly one upload, so the service is restarted after the engine
        // has stopped and sent its last record.
        service.Stop();
        ASSERT_GT(service.Start(), 0);
    }
}

// Neither a refused connection nor a silent one may block a frame or break the session logic. Both
// must end in a callback without a body.
TEST_F(AnalyticsTest, AServiceThatRefusesOrNeverAnswersLeavesTheGamePlaying) {
    // One port nothing listens on, one socket that never reads.
    int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port stays 0 from the value initialisation, which lets the system choose a free one; it
    // is read back with getsockname. Since accept is not called, the kernel completes the
    // connection but no reply ever comes.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
    ::listen(silent, 16);
    std::string silentBase = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/v";

    for (const std::string& base : {std::string("http://127.0.0.1:9/v"), silentBase}) {
        SCOPED_TRACE(base);
        FreshData();
        Boot({}, false, base);
        // Short time-outs let the silent case end after a fraction of a second, well within the
        // five-second limit of the loop below.
        engine::HttpOptions quick;
        quick.connectTimeoutMs = 300;
        quick.timeoutMs = 300;
        engine::Http::SetDefaultOptions(quick);
        eng().Frames(12);
        // Two levels: the outer optional says whether the callback ran, the inner one whether it
        // brought a body.
        std::optional<std::optional<std::string>> answer;
        rm().SendPost(am().GetUrlEmpty("session"), "{}", [&](const std::optional<std::string>& b) { answer = b; });
        hub->OnGameStarted(1);
        eng().Pause(true);   // the upload goes nowhere
        eng().Pause(false);
        int64_t before = engine::Time::frameCount();
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Callbacks are delivered by frames, so frames must keep running. The short sleep lets
        // real time pass for the time-out, and the deadline keeps a lost callback from hanging the
        // test.
        while (!answer && std::chrono::steady_clock::now() < end) {
            eng().Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(answer.has_value()) << "the request ended by its time-out";
        EXPECT_FALSE(answer->has_value()) << "a failed request calls back with none";
        // Refused at once, or waited for over many frames that ran meanwhile.
        EXPECT_GT(engine::Time::frameCount() - before, base == silentBase ? 10 : 0);
        EXPECT_TRUE(am().HasSession()) << "a new session opened on resume";
        hub->OnGameFinished(true, 0);
        // The pause closed the game with the old session, so this finish adds no win to the new
        // one.
        EXPECT_EQ(am().GetSession().nb_win, 0);
        Stop();
    }
    ::close(silent);
    EXPECT_EQ(service.Count(), 0u);
}

} // namespace
