#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "sdk/analytics_sdk.h"

using sdk::AnalyticsSdk;
namespace fs = std::filesystem;

namespace {

class AnalyticsSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        // mkdtemp writes the final name into this buffer, so it has to be a writable array.
        char tmpl[] = "/tmp/analytics-sdk-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
    }
    void TearDown() override {
        // The engine goes before its folder. Owner rights are then restored, because one test
        // makes the folder read-only and its content could not be removed otherwise.
        engine_.reset();
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    void Start(const std::string& dataDir) {
        engine::EngineOptions o;
        o.dataDir = dataDir;
        engine_ = std::make_unique<engine::Engine>(o);
    }
    std::vector<nlohmann::ordered_json> FileLines() {
        std::vector<nlohmann::ordered_json> out;
        // A file that does not exist gives an empty list. ordered_json keeps the keys as written,
        // so comparing dump() also checks parameter order.
        std::ifstream in(fs::path(dir_) / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
        return out;
    }
    std::string dir_;
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(AnalyticsSdkTest, EventsReachTheSinkAndTheFileWithParametersInOrder) {
    Start(dir_);
    AnalyticsSdk::LogEvent("qx_level_finished");
    AnalyticsSdk::LogEvent("ad_impression", {{"ad_platform", "stand-in"}, {"value", 0.25}, {"ad_format", "INTER"}, {"count", 3}});

    ASSERT_EQ(AnalyticsSdk::Events().size(), 2u);
    EXPECT_EQ(AnalyticsSdk::Events()[0].name, "qx_level_finished");
    EXPECT_TRUE(AnalyticsSdk::Events()[0].parameters.empty());
    EXPECT_EQ(AnalyticsSdk::Count("ad_impression"), 1);

    auto lines = FileLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].dump(), R"({"event":"qx_level_finished","parameters":{}})");
    EXPECT_EQ(lines[1].dump(),
              R"({"event":"ad_impression","parameters":{"ad_platform":"stand-in","value":0.25,"ad_format":"INTER","count":3}})");
}

TEST_F(AnalyticsSdkTest, EachEngineStartsWithAnEmptySinkAndTheFileKeepsGrowing) {
    Start(dir_);
    AnalyticsSdk::LogEvent("a");
    Start(dir_);
    EXPECT_TRUE(AnalyticsSdk::Events().empty());
    AnalyticsSdk::LogEvent("b");
    EXPECT_EQ(FileLines().size(), 2u);
}

TEST_F(AnalyticsSdkTest, WithoutAWritableFolderEventsStayInMemory) {
    Start("");
    AnalyticsSdk::LogEvent("memory_only");
    EXPECT_EQ(AnalyticsSdk::Count("memory_only"), 1);
    EXPECT_FALSE(fs::exists(fs::path(dir_) / "analytics.jsonl"));

    if (::geteuid() == 0) GTEST_SKIP() << "root writes through a read-only folder";
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    Start(dir_);
    // Capturing starts after Start, so it counts errors from the two events: two failed writes,
    // one error line.
    engine::LogCapture cap;
    AnalyticsSdk::LogEvent("x");
    AnalyticsSdk::LogEvent("y");
    EXPECT_EQ(AnalyticsSdk::Events().size(), 2u);
    int errors = 0;
    for (auto& l : cap.Lines())
        if (l.level == engine::LogLevel::Error) ++errors;
    EXPECT_EQ(errors, 1);
}

TEST_F(AnalyticsSdkTest, InvalidTextIsReplacedNotThrown) {
    Start(dir_);
    // Neither byte is valid UTF-8, which nlohmann's dump() rejects by throwing in its default
    // mode.
    EXPECT_NO_THROW(AnalyticsSdk::LogEvent("bad\xff", {{"p", "\xfe"}}));
    EXPECT_EQ(FileLines().size(), 1u);
}

} // namespace
