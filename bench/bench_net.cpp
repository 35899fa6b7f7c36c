// The kit's per-frame network and analytics cost: an engine frame with the
// analytics manager counting and the HTTP client pumping 10 requests in flight
// (to a server that never answers), against an empty frame of the same engine,
// interleaved batch by batch. Goal: under 20 us a frame above the empty one.
// A second figure is the longest single pump while requests to a refusing
// port and to a silent one start and fail every frame (goal: far under 5 ms).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/analytics_manager.h"
#include "ads/request_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/template.h"
#include "engine/net/http.h"

namespace {

using Clock = std::chrono::steady_clock;

// Accepts connections and holds them without ever answering.
struct SilentServer {
    int fd = -1;
    int port = 0;
    std::vector<int> held;
    SilentServer() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::listen(fd, 128);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    ~SilentServer() {
        Drop();
        ::close(fd);
    }
    void AcceptAll() {
        for (int c; (c = ::accept(fd, nullptr, nullptr)) >= 0;) held.push_back(c);
    }
    void Drop() {
        for (int c : held) ::close(c);
        held.clear();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/v6/analytics/session"; }
};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_AnalyticsAndPumpFrame10InFlight(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine eng;
    auto tpl = engine::Template::FromJson(
        {{"name", "Kit"}, {"components", nlohmann::json::array({{{"type", "AnalyticsManager"}}, {{"type", "RequestManager"}}})}},
        "bench");
    engine::GameObject* kit = tpl->Instantiate(eng.world());
    eng.Frames(20);   // past the load frames
    SilentServer silent;
    engine::HttpOptions longWait;
    longWait.connectTimeoutMs = 3600 * 1000;
    longWait.timeoutMs = 3600 * 1000;
    constexpr int kFrames = 50;
    double kitTotal = 0, emptyTotal = 0;
    int64_t batches = 0;
    for (auto _ : state) {
        // Untimed: the kit on, 10 requests connected and waiting.
        kit->SetActive(true);
        std::vector<engine::Http::Request> inFlight;
        for (int i = 0; i < 10; ++i) inFlight.push_back(engine::Http::Post(silent.Url(), "{}", {}, longWait));
        for (int i = 0; i < 5; ++i) {
            eng.Frame();
            silent.AcceptAll();
        }
        auto t0 = Clock::now();
        for (int i = 0; i < kFrames; ++i) eng.Frame();
        auto t1 = Clock::now();
        // Untimed: the same engine with nothing of it.
        kit->SetActive(false);
        engine::Http::AbortAll();
        silent.Drop();
        auto t2 = Clock::now();
        for (int i = 0; i < kFrames; ++i) eng.Frame();
        auto t3 = Clock::now();
        double kitFrame = Seconds(t0, t1) / kFrames, emptyFrame = Seconds(t2, t3) / kFrames;
        kitTotal += kitFrame;
        emptyTotal += emptyFrame;
        ++batches;
        state.SetIterationTime(kitFrame);
        if (engine::Http::InFlight() != 0) state.SkipWithError("requests left in flight");
    }
    state.counters["kit_frame_us"] = kitTotal / batches * 1e6;
    state.counters["empty_frame_us"] = emptyTotal / batches * 1e6;
    state.counters["cost_us"] = (kitTotal - emptyTotal) / batches * 1e6;
}
BENCHMARK(BM_AnalyticsAndPumpFrame10InFlight)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_LongestPumpUnreachable(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine eng;
    SilentServer silent;
    // A port nothing listens on.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(probe);
    std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/v6/analytics/session";
    engine::HttpOptions quick;
    quick.connectTimeoutMs = 50;
    quick.timeoutMs = 50;
    double longest = 0, total = 0;
    int64_t pumps = 0;
    for (auto _ : state) {
        auto r1 = engine::Http::Post(refused, "{}", {}, quick);
        auto r2 = engine::Http::Post(silent.Url(), "{}", {}, quick);
        auto t0 = Clock::now();
        engine::Http::Pump();
        double s = Seconds(t0, Clock::now());
        state.SetIterationTime(s);
        longest = std::max(longest, s);
        total += s;
        ++pumps;
        silent.AcceptAll();
        if (silent.held.size() > 64) silent.Drop();
    }
    engine::Http::AbortAll();
    state.counters["longest_pump_us"] = longest * 1e6;
    state.counters["mean_pump_us"] = total / pumps * 1e6;
    state.counters["in_flight_at_end"] = engine::Http::InFlight();
}
BENCHMARK(BM_LongestPumpUnreachable)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5000);

} // namespace

BENCHMARK_MAIN();
