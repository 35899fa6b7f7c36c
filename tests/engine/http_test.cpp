// The HTTP client against loopback servers: the games-service stand-in, a port
// nothing listens on, and a socket that accepts connections but never answers.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/net/http.h"
#include "games_service.h"

using engine::Http;
using engine::HttpRequest;

namespace {

// A listening socket on a free loopback port. With `listen` false the socket
// is closed again, leaving a port that refuses connections.
struct LoopbackSocket {
    // -1 means no socket is held, which lets Close run twice: once from the constructor, again
    // from the destructor.
    int fd = -1;
    int port = 0;
    explicit LoopbackSocket(bool listen) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the kernel for a free port; getsockname reads the chosen one back into the
        // same struct.
        a.sin_port = 0;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // Nobody calls accept. The kernel completes connections into the backlog by itself, so a
        // client connects and then waits for an answer that never comes.
        if (listen) ::listen(fd, 16);
        else Close();
    }
    ~LoopbackSocket() { Close(); }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

// The test thread drives the client by running frames, while the service answers over loopback.
// Teardown drops the engine first, so the service can still answer while the engine goes away.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        engine_ = std::make_unique<engine::Engine>();
        ASSERT_GT(service_.Start(), 0);
    }
    void TearDown() override {
        engine_.reset();
        service_.Stop();
    }
    // Runs frames until the request is done or `seconds` of real time passed.
    int FramesUntilDone(const Http::Request& r, double seconds = 5) {
        // The steady clock is used because a change of the system time must not stretch or cut the
        // wait.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int frames = 0;
        while (!r->isDone() && std::chrono::steady_clock::now() < end) {
            engine_->Frame();
            ++frames;
            // The pause leaves the processor to the answering side and keeps the loop from
            // spinning through thousands of empty frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return frames;
    }
    std::string SessionUrl() const { return service_.BaseUrl() + "6/analytics/session"; }

    std::unique_ptr<engine::Engine> engine_;
    games_service::GamesService service_;
};

TEST_F(HttpTest, PostCarriesBodyAndHeadersAndIsDoneOnlyAfterAFramePumpedIt) {
    auto r = Http::Post(SessionUrl(), "{\"a\":1}", {{"Content-Type", "application/json"}});
    EXPECT_FALSE(r->isDone()) << "never answered inside the call";
    // The request counts as in flight from the call itself, before a frame has run.
    EXPECT_EQ(Http::InFlight(), 1);
    FramesUntilDone(r);
    ASSERT_TRUE(r->isDone());
    EXPECT_FALSE(r->isNetworkError());
    EXPECT_FALSE(r->isHttpError());
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->text(), "{\"status\":\"ok\"}");
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->url(), SessionUrl());
    EXPECT_EQ(Http::InFlight(), 0);
    auto got = service_.Uploads();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "/v6/analytics/session");
    EXPECT_EQ(got[0].contentType, "application/json");
    EXPECT_EQ(got[0].body, "{\"a\":1}");
}

TEST_F(HttpTest, FailuresAreToldApart) {
    LoopbackSocket refused(false);
    struct Case {
        const char* name;
        Http::Request request;
        bool network, http;
        long code;
        std::string error;   // "" : any non-empty text
    };
    // The requests are issued while the table is built, before the first one is waited for, so a
    // failure must stay with its own request.
    Case cases[] = {
        {"unknown path", Http::Get(service_.BaseUrl() + "6/nothing"), false, true, 404, "HTTP 404"},
        {"nothing listening", Http::Get(refused.Url()), true, false, 0, ""},
        {"not a web address", Http::Get("file:///etc/passwd"), true, false, 0, ""},
        {"no address at all", Http::Post("", "x"), true, false, 0, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        FramesUntilDone(c.request);
        ASSERT_TRUE(c.request->isDone());
        EXPECT_EQ(c.request->isNetworkError(), c.network);
        EXPECT_EQ(c.request->isHttpError(), c.http);
        EXPECT_EQ(c.request->responseCode(), c.code);
        if (c.error.empty()) EXPECT_FALSE(c.request->error().empty());
        else EXPECT_EQ(c.request->error(), c.error);
    }
    // The 404 request did reach the service, but an unknown path is not counted as an upload.
    EXPECT_EQ(service_.Count(), 0u);
}

TEST_F(HttpTest, AServerThatNeverAnswersEndsInATimeOutWhileFramesGoOn) {
    LoopbackSocket silent(true);
    engine::HttpOptions o;
    // 300 ms is far below the 5 s given to FramesUntilDone, so a finished request here means the
    // client's own limit ended it.
    o.timeoutMs = 300;
    auto r = Http::Get(silent.Url(), {}, o);
    int frames = FramesUntilDone(r, 5);
    ASSERT_TRUE(r->isDone());
    EXPECT_TRUE(r->isNetworkError());
    // The first letter is left out so that both "Timed out" and "timed out" match.
    EXPECT_NE(r->error().find("imed out"), std::string::npos) << r->error();
    EXPECT_GT(frames, 10) << "the game kept running its frames while waiting";
}

TEST_F(HttpTest, FinishedRequestsNobodyHoldsAreFreed) {
    std::weak_ptr<HttpRequest> weak;
    {
        // The inner scope drops the test's own reference at its end. After that, the weak pointer
        // shows whether someone else still holds the request.
        auto r = Http::Post(SessionUrl(), "{}");
        weak = r;
    }
    EXPECT_FALSE(weak.expired()) << "the client holds it while in flight";
    // Up to 2000 rounds of at least 1 ms give the upload two seconds or more, and the loop leaves
    // as soon as the request is freed.
    for (int i = 0; i < 2000 && !weak.expired(); ++i) {
        engine_->Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(Http::InFlight(), 0);
    EXPECT_EQ(service_.Count(), 1u);
}

TEST_F(HttpTest, ShutdownWaitsForRequestsInFlightButNotForEver) {
    // Sent in the last frame: it still arrives before the engine is gone.
    auto sent = Http::Post(SessionUrl(), "{\"last\":true}");
    LoopbackSocket silent(true);
    auto stuck = Http::Get(silent.Url());
    // The drain time caps how long Shutdown waits. The post is answered within it; the silent
    // socket uses it up and its request is aborted.
    Http::SetShutdownDrain(0.5);
    auto begin = std::chrono::steady_clock::now();
    engine_->Shutdown();
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(service_.Count(), 1u);
    EXPECT_TRUE(sent->isDone());
    EXPECT_EQ(sent->responseCode(), 200);
    // The silent one is given up at the end of the wait.
    EXPECT_TRUE(stuck->isNetworkError());
    EXPECT_EQ(stuck->error(), "aborted");
    // The bound is ten times the drain time, so a slow machine passes while an endless wait does
    // not.
    EXPECT_LT(waited, 5.0);
    EXPECT_EQ(Http::InFlight(), 0);
}

} // namespace
