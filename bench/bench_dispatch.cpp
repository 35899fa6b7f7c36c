// Per-frame dispatch of 10,000 components with an empty per-frame step,
// against a plain loop of virtual calls over the same objects: both measured
// on the same components, interleaved, with their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/live_list.h"
#include "engine/core/log.h"

namespace {

class Empty : public engine::Component {
public:
    void Update() override { benchmark::DoNotOptimize(this); }
};

constexpr int kCount = 10000;

void BM_EngineUpdateDispatch(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine eng;
    for (int i = 0; i < kCount; ++i) eng.world().CreateObject("o")->AddComponent<Empty>();
    eng.Frame();   // first-frame steps
    for (auto _ : state) eng.world().RunUpdate();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_EngineUpdateDispatch);

void BM_PlainVirtualLoop(benchmark::State& state) {
    engine::Engine eng;
    std::vector<engine::Component*> comps;
    for (int i = 0; i < kCount; ++i) comps.push_back(eng.world().CreateObject("o")->AddComponent<Empty>());
    for (auto _ : state)
        for (auto* c : comps) c->Update();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainVirtualLoop);

void BM_DispatchOverPlainLoop(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine eng;
    std::vector<engine::Component*> comps;
    for (int i = 0; i < kCount; ++i) comps.push_back(eng.world().CreateObject("o")->AddComponent<Empty>());
    eng.Frame();
    using Clock = std::chrono::steady_clock;
    double engineTime = 0, plainTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        eng.world().RunUpdate();
        auto t1 = Clock::now();
        for (auto* c : comps) c->Update();
        auto t2 = Clock::now();
        engineTime += std::chrono::duration<double>(t1 - t0).count();
        plainTime += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_us"] = engineTime / n * 1e6;
    state.counters["plain_us"] = plainTime / n * 1e6;
    state.counters["ratio"] = plainTime > 0 ? engineTime / plainTime : 0;
}
BENCHMARK(BM_DispatchOverPlainLoop);

void BM_EngineWholeFrame(benchmark::State& state) {
    engine::Engine eng;
    for (int i = 0; i < kCount; ++i) eng.world().CreateObject("o")->AddComponent<Empty>();
    eng.Frame();
    for (auto _ : state) eng.Frame();
}
BENCHMARK(BM_EngineWholeFrame);

// A component switched off and on again in a live list of N (what a screen
// or a crowd does to its renderers, images and rects): the same cost at any N.
struct Entry {
    int id;
};

void BM_LiveListOffAndOn(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<Entry> entries(n);
    for (auto& e : entries) engine::LiveList<Entry>::Add(&e);
    size_t i = 0;
    for (auto _ : state) {
        Entry* e = &entries[(i * 7919) % n];
        engine::LiveList<Entry>::Remove(e);
        engine::LiveList<Entry>::Add(e);
        ++i;
    }
    benchmark::DoNotOptimize(engine::LiveList<Entry>::Items().data());
    for (auto& e : entries) engine::LiveList<Entry>::Remove(&e);
}
BENCHMARK(BM_LiveListOffAndOn)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
