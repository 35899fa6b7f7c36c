// The attribution, bidding and social stand-ins and the analytics SDK's
// dependency check: answers from their threads reach the game only through
// the main-thread queue, and every thread is joined at shutdown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "sdk/analytics_sdk.h"
#include "sdk/attribution_sdk.h"
#include "sdk/bidding_sdk.h"
#include "sdk/social_sdk.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class StandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        char tmpl[] = "/tmp/sdk-standins-XXXXXX";
        // mkdtemp replaces the X characters in place, so the template must be a writable array;
        // dir_ keeps its own copy because the array ends with this function.
        dir_ = ::mkdtemp(tmpl);
    }
    void TearDown() override {
        // The engine goes first because it still uses the directory that the next line deletes.
        engine_.reset();
        fs::remove_all(dir_);
    }
    void Start(const json& script = json::object()) {
        // Without this reset the assignment below would build the new engine while the old one was
        // still alive.
        engine_.reset();
        // The unnamed stream is closed at the end of this statement, so the whole script is on
        // disk before the engine is constructed.
        std::ofstream(fs::path(dir_) / "sdk.json") << script.dump();
        engine::EngineOptions o;
        o.dataDir = dir_;
        engine_ = std::make_unique<engine::Engine>(o);
    }
    // Runs frames in real time until the condition holds or the deadline passes. The final call to
    // done() decides the result, so a condition met by the very last frame still counts.
    bool FramesUntil(const std::function<bool()>& done, double seconds = 5) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine_->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    int Lines(const std::string& file) {
        std::ifstream in(fs::path(dir_) / file);
        int n = 0;
        for (std::string l; std::getline(in, l);) {
            // With exceptions turned off, a broken line becomes a discarded value: it fails the
            // expectation and prints its text, and counting goes on. A file that cannot be opened
            // counts as 0 lines.
            EXPECT_FALSE(json::parse(l, nullptr, false).is_discarded()) << l;
            ++n;
        }
        return n;
    }
    std::string dir_;
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(StandInTest, TheDeepLinkComesFromTheSdkThreadButIsHeardOnTheMainThread) {
    Start({{"attribution", {{"deepLinkDelay", 0.05}, {"deepLink", {{"campaign_name", "spring"}}}}}});
    auto* sdk = sdk::AttributionSdk::GetInstance("KEY");
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(sdk::AttributionSdk::GetInstance("KEY"), sdk) << "one instance per key";
    EXPECT_NE(sdk::AttributionSdk::GetInstance("OTHER"), sdk);
    const auto main = std::this_thread::get_id();
    std::thread::id heardOn;
    sdk::AttributionSdk::DeepLinkData heard;
    sdk->GetDeferredDeepLink([&](const sdk::AttributionSdk::DeepLinkData& d) {
        heardOn = std::this_thread::get_id();
        heard = d;
    });
    // The answer is due after 50 ms, so by the end of this 100 ms sleep it is held back only by
    // the lack of a frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(heard.empty()) << "nothing reaches the game between frames";
    ASSERT_TRUE(FramesUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heardOn, main);
    EXPECT_EQ(heard, (sdk::AttributionSdk::DeepLinkData{{"campaign_name", "spring"}}));
    sdk->SendEvent("5_level_reached");
    EXPECT_EQ(sdk::AttributionSdk::Events(), (std::vector<std::string>{"5_level_reached"}));
    engine_.reset();
    // The log is read after the engine is destroyed, and the count is a lower bound, so additional
    // entries do not fail the test.
    EXPECT_GE(Lines("attribution.jsonl"), 5);
}

TEST_F(StandInTest, ShutdownJoinsAWaitingDeepLinkThreadAtOnceAndNothingIsHeardAfter) {
    // With an hour still to wait, a shutdown below 2 seconds proves that the wait is interrupted
    // and not slept out.
    Start({{"attribution", {{"deepLinkDelay", 3600}}}});
    bool heard = false;
    sdk::AttributionSdk::GetInstance("KEY")->GetDeferredDeepLink([&](const auto&) { heard = true; });
    engine_->Frames(3);
    auto t0 = std::chrono::steady_clock::now();
    engine_.reset();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 2.0);
    // A callback left over from the first engine would fire during these frames of the second one
    // and set heard.
    Start();
    engine_->Frames(3);
    EXPECT_FALSE(heard);
    // A null answer never comes at all.
    Start({{"attribution", {{"deepLinkDelay", 0}, {"deepLink", nullptr}}}});
    sdk::AttributionSdk::GetInstance("KEY")->GetDeferredDeepLink([&](const auto&) { heard = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine_->Frames(5);
    EXPECT_FALSE(heard);
}

TEST_F(StandInTest, BidsAnswerOnALaterFrameAndADestroyedRequestNever) {
    // Only the banner is scripted to stay unfilled; the video request keeps the default and
    // receives a bid.
    Start({{"bidding", {{"latency", 0.1}, {"banner", {{"fill", false}, {"error", "No bid"}}}}}});
    sdk::BiddingSdk::Initialize("app");
    EXPECT_TRUE(sdk::BiddingSdk::IsInitialized());
    EXPECT_EQ(sdk::BiddingSdk::ResponseParameter(), "amazon_ad_response");
    EXPECT_EQ(sdk::BiddingSdk::ErrorParameter(), "amazon_ad_error");
    sdk::BidNetworkInfo net{"StandInMediation"};
    auto video = sdk::BidRequest::CreateVideo(320, 480, "slot-v", net);
    auto banner = sdk::BidRequest::CreateBanner(320, 50, "slot-b", net);
    auto destroyed = sdk::BidRequest::CreateBanner(320, 50, "slot-d", net);
    std::string got;
    video->onSuccess = [&](const sdk::BidResponse& r) { got += "video:" + r.responseText + ";"; };
    banner->onFailure = [&](const sdk::BidError& e) { got += "banner:" + e.errorText + ";"; };
    destroyed->onSuccess = [&](const sdk::BidResponse&) { got += "destroyed;"; };
    destroyed->onFailure = [&](const sdk::BidError&) { got += "destroyed;"; };
    video->LoadAd();
    banner->LoadAd();
    destroyed->LoadAd();
    // Both handlers are set on this request, so an answer of either kind would show up in the
    // collected text.
    destroyed->DestroyFetchManager();
    {
        // A request nobody keeps never answers either.
        auto dropped = sdk::BidRequest::CreateVideo(320, 480, "slot-x", net);
        dropped->onSuccess = [&](const sdk::BidResponse&) { got += "dropped;"; };
        dropped->LoadAd();
    }
    // LoadAd must not call a handler from within itself; the answers wait for a frame.
    EXPECT_EQ(got, "");
    engine_->Advance(0.5);
    // Half a second covers the latency of 0.1. The exact text also fixes the order, video before
    // banner as they were loaded, and the bid's form: slot-v at 320 by 480 gives
    // "bid:slot-v:320x480".
    EXPECT_EQ(got, "video:bid:slot-v:320x480;banner:No bid;");
    engine_.reset();
    EXPECT_EQ(Lines("bidding.jsonl"), 12);
}

TEST_F(StandInTest, TheSocialSdkStartsOnALaterFrame) {
    Start({{"social", {{"initDelay", 0.1}}}});
    int done = 0;
    bool shown = true;
    sdk::SocialSdk::Init([&] { ++done; }, [&](bool s) { shown = s; });
    EXPECT_FALSE(sdk::SocialSdk::IsInitialized());
    engine_->Frame();
    // One frame does not use up the start delay of 0.1; the 0.3 advanced next does.
    EXPECT_EQ(done, 0);
    engine_->Advance(0.3);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(sdk::SocialSdk::IsInitialized());
    // This second call passes an empty game-shown handler, yet the first handler still hears
    // SetGameShown below, so a repeated Init replaces nothing.
    sdk::SocialSdk::Init([&] { ++done; }, {});
    engine_->Advance(0.3);
    EXPECT_EQ(done, 1) << "started once";
    sdk::SocialSdk::SetGameShown(false);
    EXPECT_FALSE(shown);
}

TEST_F(StandInTest, TheDependencyCheckContinuesOnAWorkerThatIsJoined) {
    Start();
    const auto main = std::this_thread::get_id();
    // Written on the worker and read on the main thread, hence atomic.
    std::atomic<bool> offMain{false};
    sdk::AnalyticsSdk::CheckAndFixDependenciesAsync([&](sdk::DependencyStatus s) {
        offMain = std::this_thread::get_id() != main;
        EXPECT_EQ(s, sdk::DependencyStatus::Available);
        sdk::AnalyticsSdk::SetAnalyticsCollectionEnabled(true);
    });
    // Read while the worker may still be writing: the switch is atomic.
    for (int i = 0; i < 1000 && !sdk::AnalyticsSdk::IsAnalyticsCollectionEnabled(); ++i) std::this_thread::yield();
    // The loop above may give up after 1000 yields with the worker unfinished, so it is the join
    // that makes the two checks below certain.
    engine_.reset();   // joins the worker
    EXPECT_TRUE(offMain);
    EXPECT_TRUE(sdk::AnalyticsSdk::IsAnalyticsCollectionEnabled());
}

} // namespace
