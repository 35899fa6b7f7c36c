// Per-frame dispatch of 10,000 components with an empty per-frame step,
// against a plain loop of virtual calls over the same objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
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

void BM_EngineWholeFrame(benchmark::State& state) {
    engine::Engine eng;
    for (int i = 0; i < kCount; ++i) eng.world().CreateObject("o")->AddComponent<Empty>();
    eng.Frame();
    for (auto _ : state) eng.Frame();
}
BENCHMARK(BM_EngineWholeFrame);

} // namespace

BENCHMARK_MAIN();
