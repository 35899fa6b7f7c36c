#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "sdk/mediation_sdk.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using sdk::AdInfo;
using sdk::ErrorInfo;
using sdk::MediationSdk;
using sdk::Reward;
using Json = nlohmann::json;

namespace {

// Fixes the folder name prefix here, so the fixture can hold the folder as a plain
// default-constructed member.
struct TempDir : test_util::TempDir {
    TempDir() : test_util::TempDir("mediation-test") {}
};

// Every answer of the SDK as one line "<list>:<unit>[:detail]".
struct Recorder {
    std::vector<std::string> lines;
    // Filled for loaded, displayed and revenue answers of full-screen ads and for banner revenue.
    // Its indexes therefore do not match those of lines; tests read the last entry, which is the
    // newest of these.
    std::vector<AdInfo> infos;
    std::vector<std::thread::id> threads;
    // The listeners keep a copy of add, and add holds this recorder's address. The recorder must
    // therefore stay in place while events can fire: Start assigns a new value into the same
    // member and does not move it.
    void Bind() {
        auto add = [this](const std::string& s, const AdInfo* info) {
            lines.push_back(s);
            if (info) infos.push_back(*info);
            threads.push_back(std::this_thread::get_id());
        };
        MediationSdk::OnSdkInitializedEvent().Add([add](const sdk::SdkConfiguration& c) { add("init:" + c.countryCode, nullptr); });
        // Interstitial and rewarded ads share one callback type, so one loop binds both and the
        // prefix tells them apart: "i.loaded:inter" against "r.loaded:rew".
        struct Named { const char* prefix; sdk::FullscreenAdCallbacks* cb; };
        for (Named n : {Named{"i.", &MediationSdk::Interstitial()}, Named{"r.", &MediationSdk::Rewarded()}}) {
            std::string p = n.prefix;
            n.cb->OnAdLoadedEvent.Add([add, p](const std::string& u, const AdInfo& a) { add(p + "loaded:" + u, &a); });
            n.cb->OnAdLoadFailedEvent.Add([add, p](const std::string& u, const ErrorInfo& e) { add(p + "loadFailed:" + u + ":" + std::to_string(e.code), nullptr); });
            n.cb->OnAdDisplayFailedEvent.Add([add, p](const std::string& u, const ErrorInfo& e, const AdInfo&) { add(p + "displayFailed:" + u + ":" + std::to_string(e.code), nullptr); });
            n.cb->OnAdDisplayedEvent.Add([add, p](const std::string& u, const AdInfo& a) { add(p + "displayed:" + u, &a); });
            n.cb->OnAdClickedEvent.Add([add, p](const std::string& u, const AdInfo&) { add(p + "clicked:" + u, nullptr); });
            n.cb->OnAdHiddenEvent.Add([add, p](const std::string& u, const AdInfo&) { add(p + "hidden:" + u, nullptr); });
            n.cb->OnAdRevenuePaidEvent.Add([add, p](const std::string& u, const AdInfo& a) { add(p + "revenue:" + u, &a); });
        }
        // The reward event is bound for rewarded ads alone. Amount and label are joined with a
        // space, so 5 and "gems" for unit rew give "r.reward:rew:5 gems".
        MediationSdk::Rewarded().OnAdReceivedRewardEvent.Add([add](const std::string& u, const Reward& r, const AdInfo&) {
            add("r.reward:" + u + ":" + std::to_string(r.amount) + " " + r.label, nullptr);
        });
        auto& b = MediationSdk::Banner();
        b.OnAdLoadedEvent.Add([add](const std::string& u, const AdInfo&) { add("b.loaded:" + u, nullptr); });
        b.OnAdClickedEvent.Add([add](const std::string& u, const AdInfo&) { add("b.clicked:" + u, nullptr); });
        b.OnAdRevenuePaidEvent.Add([add](const std::string& u, const AdInfo& a) { add("b.revenue:" + u, &a); });
    }
    bool Has(const std::string& s) const { return std::find(lines.begin(), lines.end(), s) != lines.end(); }
    // Returns the lines heard since the last call and empties the list, so the next check sees new
    // answers alone. infos and threads are kept.
    std::vector<std::string> Take() {
        auto v = lines;
        lines.clear();
        return v;
    }
};

class MediationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        Start();
    }
    // Begins again with a new engine on the same folder; tests with a table of cases call it once
    // per case. The exact sequences they expect rely on listeners bound under the previous engine
    // being gone, since otherwise one answer would be recorded twice.
    void Start(bool writeScript = false, const std::string& fileText = "") {
        eng.reset();
        if (writeScript) {
            // The file has to be there before the engine is built, because a warning about its
            // text is expected by the time Start returns.
            std::ofstream(fs::path(dir.path) / "sdk.json") << fileText;
        }
        engine::EngineOptions o;
        o.dataDir = dir.path;
        eng = std::make_unique<engine::Engine>(o);
        rec = Recorder{};
        rec.Bind();
    }
    // Script with quick answers unless a test says otherwise.
    void Script(Json extra = Json::object()) {
        Json m = {{"initDelay", 0.0}, {"countryCode", "FR"}, {"consentGeography", "gdpr"},
                  {"interstitial", {{"loadLatency", 0.5}, {"duration", 3.0}, {"revenue", 0.004}, {"network", "NetA"}}},
                  {"rewarded", {{"loadLatency", 0.5}, {"duration", 4.0}, {"revenue", 0.02}, {"network", "NetB"}}},
                  {"banner", {{"loadLatency", 0.2}}}};
        // merge_patch goes into nested objects key by key, so a test names just what it changes.
        // With {"rewarded": {"duration": 2.0}} the 4.0 becomes 2.0 while the 0.5 latency and the
        // revenue stay. Arrays are replaced whole, and a null would remove its key.
        m.merge_patch(extra);
        MediationSdk::SetScript({{"mediation", m}});
    }
    // Brings the SDK up and drops the init line, so tests start from an empty list. Three frames
    // are enough for the 0.0 initDelay that Script sets; a longer delay needs its own waiting. A
    // failed ASSERT here leaves this helper but not the calling test.
    void Init() {
        MediationSdk::InitializeSdk();
        eng->Frames(3);
        ASSERT_TRUE(MediationSdk::IsInitialized());
        rec.Take();
    }
    void LoadBoth() {
        MediationSdk::LoadInterstitial("inter");
        MediationSdk::LoadRewardedAd("rew");
        // Passes the 0.5 second latency of both formats. A test that scripts a longer latency or a
        // failed fill cannot use this helper.
        eng->Advance(0.6);
        ASSERT_TRUE(MediationSdk::IsInterstitialReady("inter"));
        ASSERT_TRUE(MediationSdk::IsRewardedAdReady("rew"));
        rec.Take();
    }

    // Members are destroyed in reverse order, so the engine is gone before the folder it uses as
    // its data directory.
    TempDir dir;
    std::unique_ptr<engine::Engine> eng;
    Recorder rec;
};

TEST_F(MediationTest, InitialisationAnswersOnALaterFrameOnTheMainThreadAfterItsDelay) {
    Script({{"initDelay", 0.5}});
    MediationSdk::SetUserId("device-1");
    MediationSdk::SetVerboseLogging(false);
    MediationSdk::SetExtraParameter("disable_all_logs", "true");
    MediationSdk::InitializeSdk();
    EXPECT_FALSE(MediationSdk::IsInitialized());
    EXPECT_TRUE(rec.lines.empty()) << "answered inside the call";
    // 0.45 stays under the scripted 0.5 second delay, and the 0.1 that follows brings the total to
    // 0.55, just past it.
    eng->Advance(0.45);
    EXPECT_FALSE(MediationSdk::IsInitialized()) << "answered before its delay";
    eng->Advance(0.1);
    ASSERT_TRUE(MediationSdk::IsInitialized());
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"init:FR"});
    // Take leaves threads alone, so the first entry still belongs to the init answer.
    EXPECT_EQ(rec.threads.front(), std::this_thread::get_id());
    auto cfg = MediationSdk::GetSdkConfiguration();
    EXPECT_TRUE(cfg.isSuccessfullyInitialized);
    EXPECT_EQ(cfg.countryCode, "FR");
    EXPECT_EQ(cfg.consentFlowUserGeography, sdk::ConsentFlowUserGeography::Gdpr);

    // A second initialisation is recorded and ignored: the listener hears once.
    MediationSdk::InitializeSdk();
    eng->Frames(5);
    EXPECT_TRUE(rec.lines.empty());
    auto inits = MediationSdk::CallsNamed("InitializeSdk");
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_TRUE(inits[1].args.contains("ignored"));
    EXPECT_EQ(MediationSdk::CallsNamed("SetUserId").at(0).args["userId"], "device-1");
    EXPECT_EQ(MediationSdk::CallsNamed("SetExtraParameter").at(0).args["value"], "true");
}

TEST_F(MediationTest, ZeroDelayInitialisationStillAnswersOnALaterFrame) {
    Script();
    MediationSdk::InitializeSdk();
    EXPECT_FALSE(MediationSdk::IsInitialized());
    eng->Frame();
    eng->Frame();
    EXPECT_TRUE(MediationSdk::IsInitialized());
    EXPECT_EQ(rec.lines.size(), 1u);
}

TEST_F(MediationTest, LoadsFillAfterTheirLatencyAndNeverInsideTheCall) {
    // Just the interstitial latency drops to zero; the rewarded one keeps 0.5. A single frame then
    // fills inter while rew is still loading, which shows that the two wait separately.
    Script({{"interstitial", {{"loadLatency", 0.0}}}});
    Init();
    MediationSdk::LoadInterstitial("inter");
    MediationSdk::LoadRewardedAd("rew");
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_FALSE(MediationSdk::IsInterstitialReady("inter"));
    eng->Frame();
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"i.loaded:inter"});
    EXPECT_TRUE(MediationSdk::IsInterstitialReady("inter"));
    EXPECT_FALSE(MediationSdk::IsRewardedAdReady("rew"));
    eng->Advance(0.5);
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"r.loaded:rew"});
    // A unit is per format: the rewarded unit id is not an interstitial.
    EXPECT_FALSE(MediationSdk::IsInterstitialReady("rew"));
    // Loading a loaded unit again is ignored.
    MediationSdk::LoadInterstitial("inter");
    eng->Advance(1);
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_TRUE(MediationSdk::CallsNamed("LoadInterstitial").back().args.contains("ignored"));
}

TEST_F(MediationTest, FillListsAndLoadsBeforeInitialisation) {
    // A "units" entry overrides the format's values for one ad unit, and a fill list gives one
    // result per load. The load made before initialisation fails with -5 and uses up no entry: the
    // first load after it still gets false and code 3, the second gets true.
    Script({{"units", {{"inter", {{"fill", {false, true}}, {"loadErrorCode", 3}}}}}});
    // Before the SDK is up a load fails.
    MediationSdk::LoadInterstitial("inter");
    eng->Advance(0.6);
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"i.loadFailed:inter:-5"});
    Init();
    MediationSdk::LoadInterstitial("inter");
    eng->Advance(0.6);
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"i.loadFailed:inter:3"});
    MediationSdk::LoadInterstitial("inter");
    eng->Advance(0.6);
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"i.loaded:inter"});
}

TEST_F(MediationTest, InterstitialShowsDisplaysPaysAndClosesAfterItsDurationHeadless) {
    Script();
    Init();
    LoadBoth();
    // The second argument is the placement, which must come back in the ad info of the revenue
    // event.
    MediationSdk::ShowInterstitial("inter", "home");
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_FALSE(MediationSdk::IsInterstitialReady("inter")) << "a shown ad is used up";
    eng->Frame();
    // Display and revenue arrive in the same frame, display first. The revenue entry is thus the
    // last one in infos, which the checks below read.
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"i.displayed:inter", "i.revenue:inter"}));
    const AdInfo& paid = rec.infos.back();
    EXPECT_EQ(paid.adUnitIdentifier, "inter");
    EXPECT_EQ(paid.adFormat, "INTER");
    EXPECT_EQ(paid.networkName, "NetA");
    EXPECT_EQ(paid.placement, "home");
    EXPECT_EQ(paid.networkPlacement, "standin-inter");
    EXPECT_FALSE(paid.creativeIdentifier.empty());
    EXPECT_DOUBLE_EQ(paid.revenue, 0.004);
    // The ad runs in real time: a frozen game clock does not hold it up.
    engine::Time::SetTimeScale(0);
    // The scripted duration is 3.0 seconds: after 2.9 the ad is still open, and 0.2 more takes it
    // past its end.
    eng->Advance(2.9);
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_TRUE(MediationSdk::IsShowingAd());
    eng->Advance(0.2);
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"i.hidden:inter"});
    EXPECT_FALSE(MediationSdk::IsShowingAd());
}

TEST_F(MediationTest, RewardedOutcomes) {
    struct Case {
        const char* name;
        Json unit;
        // The answers expected in order, without the displayed and revenue lines, which the loop
        // filters out. An empty unit object means the plain rewarded settings from Script.
        std::vector<std::string> afterShow;
    } cases[] = {
        {"reward then close", Json::object(), {"r.reward:rew:1 coins", "r.hidden:rew"}},
        {"close without reward", {{"reward", false}}, {"r.hidden:rew"}},
        {"early reward", {{"rewardAt", 1.0}, {"rewardAmount", 5}, {"rewardLabel", "gems"}}, {"r.reward:rew:5 gems", "r.hidden:rew"}},
        {"reward after hidden", {{"rewardAfterHidden", true}}, {"r.hidden:rew", "r.reward:rew:1 coins"}},
        {"hidden twice", {{"hiddenTwice", true}}, {"r.reward:rew:1 coins", "r.hidden:rew", "r.hidden:rew"}},
        {"display failure", {{"displayFail", true}}, {"r.displayFailed:rew:-4205"}},
        {"display failure then hidden", {{"displayFail", true}, {"hiddenAfterFail", true}}, {"r.displayFailed:rew:-4205", "r.hidden:rew"}},
        {"failure after displayed", {{"failAfterDisplayed", true}}, {"r.displayFailed:rew:-4205"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine per case keeps a loaded ad, a script or recorded lines from reaching the
        // next case.
        Start();
        Script({{"units", {{"rew", c.unit}}}});
        Init();
        LoadBoth();
        MediationSdk::ShowRewardedAd("rew");
        // Five seconds go past the 4.0 second duration, so an ad that was displayed has closed
        // itself and late answers have arrived too.
        eng->Advance(5);
        std::vector<std::string> got;
        for (auto& l : rec.Take())
            if (l != "r.displayed:rew" && l != "r.revenue:rew") got.push_back(l);
        EXPECT_EQ(got, c.afterShow);
        EXPECT_FALSE(MediationSdk::IsShowingAd());
    }
}

TEST_F(MediationTest, ShowsThatCannotBeServedFailToDisplayOnALaterFrame) {
    Script();
    Init();
    MediationSdk::ShowInterstitial("inter");   // never loaded
    EXPECT_TRUE(rec.lines.empty());
    eng->Frame();
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"i.displayFailed:inter:-23"});
    LoadBoth();
    MediationSdk::ShowInterstitial("inter");
    // The interstitial has to be on screen before the rewarded show is tried. It lasts 3.0
    // seconds, so it is still there one frame later, and the refusal carries -24, not the -23 of
    // an ad that was not loaded.
    eng->Frame();
    rec.Take();
    MediationSdk::ShowRewardedAd("rew");       // another ad is on screen
    eng->Frame();
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"r.displayFailed:rew:-24"});
    EXPECT_TRUE(MediationSdk::IsRewardedAdReady("rew")) << "a refused show keeps the loaded ad";
}

TEST_F(MediationTest, TheScreenModelAndThePlayersCloseAndClick) {
    // With autoClose off the ad stays until it is closed by a tap, and the 2.0 second duration is
    // where the countdown "2" and "Reward in 2 s" come from.
    Script({{"rewarded", {{"autoClose", false}, {"duration", 2.0}}}});
    Init();
    LoadBoth();
    MediationSdk::ShowRewardedAd("rew");
    EXPECT_FALSE(MediationSdk::Screen().visible);
    eng->Frame();
    auto sc = MediationSdk::Screen();
    ASSERT_TRUE(sc.visible);
    EXPECT_EQ(sc.title, "Advertisement");
    EXPECT_EQ(sc.closeLabel, "Close");
    EXPECT_EQ(sc.countdown, "2");
    EXPECT_EQ(sc.rewardLine, "Reward in 2 s");
    EXPECT_EQ(sc.format, "REWARDED");
    EXPECT_GT(sc.closeButton.w, 0);
    // A tap on the picture is a click on the ad, and the game below never sees it.
    engine::Input::PointerDown(sc.area.w / 2, sc.area.h / 2);
    eng->Frame();
    // The overlay takes the press out of the events and held state that the game reads, while the
    // raw list still shows that it happened.
    EXPECT_TRUE(engine::Input::FrameEvents().empty());
    EXPECT_FALSE(engine::Input::pointerHeld());
    EXPECT_FALSE(engine::Input::RawFrameEvents().empty());
    engine::Input::PointerUp(sc.area.w / 2, sc.area.h / 2);
    eng->Frames(2);
    EXPECT_TRUE(rec.Has("r.clicked:rew"));
    // Without auto-close the ad waits for the player past its countdown.
    eng->Advance(3);
    sc = MediationSdk::Screen();
    EXPECT_TRUE(sc.visible);
    EXPECT_EQ(sc.countdown, "0");
    EXPECT_EQ(sc.rewardLine, "Reward earned: 1 coins");
    EXPECT_FALSE(rec.Has("r.hidden:rew"));
    // Aims at the middle of the close button as the screen model reports it, so the test holds
    // wherever the layout puts the button.
    float cx = sc.closeButton.x + sc.closeButton.w / 2, cy = sc.closeButton.y + sc.closeButton.h / 2;
    engine::Input::PointerDown(cx, cy);
    engine::Input::PointerUp(cx, cy);
    eng->Frames(2);
    EXPECT_TRUE(rec.Has("r.hidden:rew"));
    EXPECT_FALSE(MediationSdk::Screen().visible);
    engine::Input::PointerDown(10, 10);
    eng->Frame();
    EXPECT_FALSE(engine::Input::FrameEvents().empty()) << "the game gets the screen back";
    // Taps enter the call log under the same names as direct calls. One entry of each also shows
    // that the tap on the close button did not count as a click on the ad.
    EXPECT_EQ(MediationSdk::CallsNamed("ClickAd").size(), 1u);
    EXPECT_EQ(MediationSdk::CallsNamed("CloseAd").size(), 1u);
}

// Records what the overlay drawers send to the screen.
struct FakeSink : engine::OverlaySink {
    std::vector<engine::OverlayVertex> vertices;
    // Appends the vertices and ignores texture and rectangle. Vertices add up over calls, so a
    // test takes a new sink for each moment it looks at.
    void DrawTriangles(const engine::Texture*, const engine::OverlayVertex* v, size_t n, const engine::ScreenRect*) override {
        vertices.insert(vertices.end(), v, v + n);
    }
    int ScreenWidth() const override { return 576; }
    int ScreenHeight() const override { return 1244; }
    // Compares the box around the vertices with a w by h screen. With no vertices the start values
    // stay at 1e9 and -1e9, so the result is false.
    bool Covers(float w, float h) const {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto& v : vertices) {
            x0 = std::min(x0, v.position.x); y0 = std::min(y0, v.position.y);
            x1 = std::max(x1, v.position.x); y1 = std::max(y1, v.position.y);
        }
        return x0 <= 0 && y0 <= 0 && x1 >= w && y1 >= h;
    }
};

TEST_F(MediationTest, TheOverlayCoversTheScreenOnlyWhileAnAdIsOnIt) {
    Script();
    Init();
    LoadBoth();
    FakeSink idle;
    engine::Overlays::DrawAll(idle);
    EXPECT_TRUE(idle.vertices.empty());
    MediationSdk::ShowRewardedAd("rew");
    eng->Frame();
    FakeSink shown;
    engine::Overlays::DrawAll(shown);
    // The vertices form separate triangles, so their number must be a multiple of three.
    EXPECT_EQ(shown.vertices.size() % 3, 0u);
    EXPECT_TRUE(shown.Covers(576, 1244));
    eng->Advance(5);
    FakeSink after;
    engine::Overlays::DrawAll(after);
    EXPECT_TRUE(after.vertices.empty());
}

TEST_F(MediationTest, ClosingARewardedAdBeforeItsRewardForfeitsIt) {
    Script({{"rewarded", {{"autoClose", false}}}});
    Init();
    LoadBoth();
    MediationSdk::ShowRewardedAd("rew");
    // One second into a 4.0 second ad the reward is not yet due, so closing now must give the
    // hidden event alone.
    eng->Advance(1);
    MediationSdk::CloseAd();
    eng->Frames(2);
    // Kept in a variable because Take empties the list and both counts need the same lines.
    auto l = rec.Take();
    EXPECT_EQ(std::count(l.begin(), l.end(), "r.hidden:rew"), 1);
    // Matches by prefix, so a reward of whatever amount or label would be found.
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](auto& s) { return s.rfind("r.reward", 0) == 0; }), 0);
}

TEST_F(MediationTest, BannerLoadsShowsPaysAndHides) {
    Script();
    Init();
    MediationSdk::CreateBanner("ban", sdk::BannerPosition::BottomCenter);
    MediationSdk::SetBannerPlacement("ban", "MY_BANNER_PLACEMENT");
    MediationSdk::ShowBanner("ban");
    // Creating the banner is enough to load it, with no load call. 0.3 seconds pass its 0.2 second
    // latency, and being shown by then it also pays.
    eng->Advance(0.3);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"b.loaded:ban", "b.revenue:ban"}));
    EXPECT_EQ(rec.infos.back().placement, "MY_BANNER_PLACEMENT");
    EXPECT_TRUE(MediationSdk::IsBannerShown("ban"));
    MediationSdk::HideBanner("ban");
    EXPECT_FALSE(MediationSdk::IsBannerShown("ban"));
    MediationSdk::ShowBanner("unknown");
    EXPECT_TRUE(MediationSdk::CallsNamed("ShowBanner").back().args.contains("ignored"));
}

TEST_F(MediationTest, ScriptFileInTheDataFolderAndTheCallLog) {
    // Script is not called here, because SetScript would put its own values in place of those from
    // the file.
    Start(true, R"({"analytics": {}, "mediation": {"initDelay": 0, "countryCode": "DE",
                   "units": {"inter": {"fill": false, "loadLatency": 0.1}}}})");
    MediationSdk::InitializeSdk();
    eng->Frames(3);
    EXPECT_TRUE(rec.Has("init:DE"));
    MediationSdk::LoadInterstitial("inter");
    eng->Advance(0.2);
    // The unit sets fill to false without a loadErrorCode, so the failure carries the default code
    // 204.
    EXPECT_TRUE(rec.Has("i.loadFailed:inter:204"));

    // The engine is still running, so this also requires that the lines have reached the file by
    // now.
    std::ifstream in(MediationSdk::LogFile());
    ASSERT_TRUE(in.good());
    std::string line;
    std::vector<Json> lines;
    while (std::getline(in, line)) {
        // With exceptions turned off, parse returns a discarded value for bad text, and the
        // assertion can then print the line.
        Json j = Json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        lines.push_back(j);
    }
    // Guards the fixed indexes below. They hold because this engine has had no SDK call before
    // InitializeSdk, and each call is followed by its answer.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0]["call"], "InitializeSdk");
    EXPECT_EQ(lines[1]["callback"], "OnSdkInitializedEvent");
    EXPECT_EQ(lines[1]["args"]["countryCode"], "DE");
    EXPECT_EQ(lines[2]["call"], "LoadInterstitial");
    EXPECT_EQ(lines[2]["args"]["adUnitId"], "inter");
    EXPECT_EQ(lines[3]["callback"], "Interstitial.OnAdLoadFailedEvent");
    EXPECT_EQ(lines[3]["args"]["error"]["message"], "No fill");
    for (auto& j : lines) EXPECT_TRUE(j.contains("time") && j.contains("frame") && j.contains("args"));
}

TEST_F(MediationTest, BadScriptsFallBackToTheDefaultsWithAClearLine) {
    {
        // The capture must exist before Start, since the warning is logged during it. The block
        // ends this capture before the next one begins.
        engine::LogCapture cap;
        Start(true, "{ not json");
        EXPECT_TRUE(cap.ContainsSubstring("sdk.json is not valid JSON; using the defaults"));
    }
    engine::LogCapture cap;
    // These values replace the 0.5 latency from Script, so the SDK falls back to its own default
    // of 1 second and not to 0.5. The 1.1 seconds below allow for that.
    Script({{"interstitial", {{"fill", "yes"}, {"loadLatency", "soon"}}}});
    Init();
    MediationSdk::LoadInterstitial("inter");
    eng->Advance(1.1);
    EXPECT_TRUE(MediationSdk::IsInterstitialReady("inter")) << "defaults: fill after 1 s";
    EXPECT_TRUE(cap.ContainsSubstring("\"fill\" of inter should be true or false; using the default"));
    EXPECT_TRUE(cap.ContainsSubstring("\"loadLatency\" of inter should be a number; using the default"));
}

TEST_F(MediationTest, OutOfRangeAndNegativeNumbersFallBackToTheDefaults) {
    // Each value would overflow an int or make no sense as money: the default
    // is used and the line says what was expected.
    struct Case {
        const char* name;
        Json units;
        std::string expect;    // the answer heard
        std::string warning;
    } cases[] = {
        {"huge load error code", {{"inter", {{"fill", false}, {"loadErrorCode", 1e20}}}}, "i.loadFailed:inter:204",
         "\"loadErrorCode\" of inter should be a whole number from -2147483648 to 2147483647; using the default"},
        {"fractional load error code", {{"inter", {{"fill", false}, {"loadErrorCode", 2.5}}}}, "i.loadFailed:inter:204",
         "\"loadErrorCode\" of inter should be a whole number"},
        {"huge reward", {{"rew", {{"rewardAmount", 1e20}}}}, "r.reward:rew:1 coins",
         "\"rewardAmount\" of rew should be a whole number from 0 to 2147483647; using the default"},
        {"negative reward", {{"rew", {{"rewardAmount", -3}}}}, "r.reward:rew:1 coins", "\"rewardAmount\" of rew should be a whole number"},
        {"negative revenue", {{"rew", {{"revenue", -0.5}}}}, "r.reward:rew:1 coins", "\"revenue\" of rew should be zero or more; using the default"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        // Set up before Script, so that warnings count whether they come when the script is set or
        // when a value is first read.
        engine::LogCapture cap;
        Script({{"units", c.units}});
        Init();
        // Both units are loaded in each case, so the same steps serve a load error on inter and a
        // reward on rew. The unit that the case leaves alone answers normally.
        MediationSdk::LoadInterstitial("inter");
        MediationSdk::LoadRewardedAd("rew");
        eng->Advance(0.6);
        MediationSdk::ShowRewardedAd("rew");
        eng->Advance(5);
        EXPECT_TRUE(rec.Has(c.expect)) << ::testing::PrintToString(rec.lines);
        EXPECT_TRUE(cap.ContainsSubstring(c.warning));
        // Holds for each recorded info, so in the negative revenue case -0.5 may not show up in a
        // loaded, displayed or revenue event.
        for (auto& info : rec.infos) EXPECT_GE(info.revenue, 0.0);
    }
}

TEST_F(MediationTest, VerboseLoggingEchoesCallsToTheEngineLog) {
    engine::LogCapture cap;
    MediationSdk::SetVerboseLogging(true);
    MediationSdk::SetUserId("u");
    EXPECT_TRUE(cap.ContainsSubstring("[MediationSdk] call SetUserId"));
    MediationSdk::SetVerboseLogging(false);
    // Cleared after verbose logging is off, so echoes of the earlier calls cannot be mistaken for
    // one of the next call.
    cap.Clear();
    MediationSdk::SetUserId("v");
    EXPECT_FALSE(cap.ContainsSubstring("[MediationSdk]"));
}

} // namespace
