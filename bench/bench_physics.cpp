// One engine physics step (transform sync, Bullet step, write-back, contact
// reports) against stepping the same Bullet world directly: 500 dynamic
// boxes resting on a ground plane and 50 static trigger zones over them,
// every object with a component that listens to its reports.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"

namespace {

using namespace engine;

int g_reports = 0;

class Counter : public Component {
public:
    void OnTriggerStay(Collider*) override { ++g_reports; }
    void OnTriggerEnter(Collider*) override { ++g_reports; }
    void OnCollisionStay(const Collision& c) override { g_reports += c.contactCount() > 0 ? 1 : 0; }
    void OnCollisionEnter(const Collision&) override { ++g_reports; }
};

constexpr int kBodies = 500;
constexpr int kTriggers = 50;

struct Scene {
    std::unique_ptr<Engine> eng;
    PhysicsSystem* physics = nullptr;

    Scene() {
        Log::SetConsole(false);
        eng = std::make_unique<Engine>();
        World& w = eng->world();
        GameObject* ground = w.CreateObject("Ground");
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
        for (int i = 0; i < kBodies; ++i) {
            GameObject* go = w.CreateObject("Box");
            go->transform()->SetPosition({static_cast<float>(i % 25) * 2.f - 25.f, 0.5f, static_cast<float>(i / 25) * 2.f - 20.f});
            go->AddComponent<BoxCollider>();
            go->AddComponent<Rigidbody>();
            go->AddComponent<Counter>();
        }
        for (int i = 0; i < kTriggers; ++i) {
            GameObject* go = w.CreateObject("Zone");
            go->transform()->SetPosition({static_cast<float>(i % 10) * 5.f - 25.f, 1.f, static_cast<float>(i / 10) * 8.f - 20.f});
            auto* s = go->AddComponent<SphereCollider>();
            s->radius = 2.f;
            s->isTrigger = true;
            go->AddComponent<Counter>();
        }
        physics = eng->GetSystem<PhysicsSystem>();
        for (int i = 0; i < 100; ++i) eng->Frame(0.02);   // settle
    }
};

void BM_EnginePhysicsStep(benchmark::State& state) {
    Scene s;
    for (auto _ : state) s.physics->OnPhysicsStep();
    state.counters["reports/step"] = benchmark::Counter(static_cast<double>(g_reports) / static_cast<double>(state.iterations()));
    g_reports = 0;
}
BENCHMARK(BM_EnginePhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_BulletStepDirect(benchmark::State& state) {
    Scene s;
    btDiscreteDynamicsWorld* world = s.physics->bulletWorld();
    for (auto _ : state) world->stepSimulation(0.02f, 0, 0.02f);
}
BENCHMARK(BM_BulletStepDirect)->Unit(benchmark::kMicrosecond);

// Both on the same world, interleaved in blocks, reporting the ratio.
void BM_EngineOverBulletRatio(benchmark::State& state) {
    Scene s;
    btDiscreteDynamicsWorld* world = s.physics->bulletWorld();
    using Clock = std::chrono::steady_clock;
    double engineTime = 0, bulletTime = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < 20; ++i) s.physics->OnPhysicsStep();
        auto t1 = Clock::now();
        for (int i = 0; i < 20; ++i) world->stepSimulation(0.02f, 0, 0.02f);
        auto t2 = Clock::now();
        engineTime += std::chrono::duration<double>(t1 - t0).count();
        bulletTime += std::chrono::duration<double>(t2 - t1).count();
        steps += 20;
    }
    state.counters["engine_us/step"] = engineTime / static_cast<double>(steps) * 1e6;
    state.counters["bullet_us/step"] = bulletTime / static_cast<double>(steps) * 1e6;
    state.counters["ratio"] = bulletTime > 0 ? engineTime / bulletTime : 0;
}
BENCHMARK(BM_EngineOverBulletRatio)->Unit(benchmark::kMillisecond);

} // namespace

ENGINE_REGISTER_COMPONENT(Counter, engine::Component)

BENCHMARK_MAIN();
