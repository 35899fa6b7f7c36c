// One engine physics step (transform sync, Bullet step, write-back, contact
// reports) against stepping the same Bullet world directly: 500 dynamic
// boxes resting on a ground plane and 50 static trigger zones over them,
// every object with a component that listens to its reports. Then raycasts:
// 1000 rays (down, level and slanted) into a level-like scene of 500 boxes.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_system.h"

namespace {

using namespace engine;

// Shared by all Counter components. BM_EnginePhysicsStep zeroes it when it ends, because the
// benchmark library may call the function several times.
int g_reports = 0;

// Gives the boxes and zones a listener, so the engine's step has reports to deliver as well as
// bodies to move.
class Counter : public Component {
public:
    void OnTriggerStay(Collider*) override { ++g_reports; }
    void OnTriggerEnter(Collider*) override { ++g_reports; }
    // Counts a lasting collision only when it carries at least one contact point.
    void OnCollisionStay(const Collision& c) override { g_reports += c.contactCount() > 0 ? 1 : 0; }
    void OnCollisionEnter(const Collision&) override { ++g_reports; }
};

constexpr int kBodies = 500;
constexpr int kTriggers = 50;

// The world shared by the step benchmarks. Each one builds its own, so none starts from bodies
// another has moved.
struct Scene {
    std::unique_ptr<Engine> eng;
    PhysicsSystem* physics = nullptr;

    Scene() {
        Log::SetConsole(false);
        eng = std::make_unique<Engine>();
        World& w = eng->world();
        GameObject* ground = w.CreateObject("Ground");
        // One unit thick and centred at -0.5, so the top face lies at y = 0, under the boxes.
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
        for (int i = 0; i < kBodies; ++i) {
            GameObject* go = w.CreateObject("Box");
            // A grid of 25 columns by 20 rows, 2 units apart: box 30 is column 5, row 1, at x =
            // -15, z = -18.
            go->transform()->SetPosition({static_cast<float>(i % 25) * 2.f - 25.f, 0.5f, static_cast<float>(i / 25) * 2.f - 20.f});
            go->AddComponent<BoxCollider>();
            go->AddComponent<Rigidbody>();
            go->AddComponent<Counter>();
        }
        for (int i = 0; i < kTriggers; ++i) {
            GameObject* go = w.CreateObject("Zone");
            // Ten columns by five rows of spheres reaching from y = -1 to 3, so they overlap the
            // box layer. Zone 13 is column 3, row 1, at x = -10, z = -12.
            go->transform()->SetPosition({static_cast<float>(i % 10) * 5.f - 25.f, 1.f, static_cast<float>(i / 10) * 8.f - 20.f});
            auto* s = go->AddComponent<SphereCollider>();
            s->radius = 2.f;
            s->isTrigger = true;
            go->AddComponent<Counter>();
        }
        physics = eng->GetSystem<PhysicsSystem>();
        // Two simulated seconds, so the timed steps start from resting contacts and not from the
        // first landing.
        for (int i = 0; i < 100; ++i) eng->Frame(0.02);   // settle
    }
};

void BM_EnginePhysicsStep(benchmark::State& state) {
    Scene s;
    // Calls the physics step itself, not a frame, which leaves the rest of the engine out of the
    // time.
    for (auto _ : state) s.physics->OnPhysicsStep();
    state.counters["reports/step"] = benchmark::Counter(static_cast<double>(g_reports) / static_cast<double>(state.iterations()));
    g_reports = 0;
}
BENCHMARK(BM_EnginePhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_BulletStepDirect(benchmark::State& state) {
    Scene s;
    btDiscreteDynamicsWorld* world = s.physics->bulletWorld();
    // Zero substeps makes Bullet take one step of exactly the given length, without its time
    // accumulator.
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
        // Blocks of 20 make the clock reads negligible, and alternating them lets slow changes in
        // machine speed fall on both sides alike.
        for (int i = 0; i < 20; ++i) s.physics->OnPhysicsStep();
        auto t1 = Clock::now();
        for (int i = 0; i < 20; ++i) world->stepSimulation(0.02f, 0, 0.02f);
        auto t2 = Clock::now();
        engineTime += std::chrono::duration<double>(t1 - t0).count();
        bulletTime += std::chrono::duration<double>(t2 - t1).count();
        // One pass makes 20 steps of each kind, so the per-step figures divide by this count and
        // not by the iterations.
        steps += 20;
    }
    state.counters["engine_us/step"] = engineTime / static_cast<double>(steps) * 1e6;
    state.counters["bullet_us/step"] = bulletTime / static_cast<double>(steps) * 1e6;
    state.counters["ratio"] = bulletTime > 0 ? engineTime / bulletTime : 0;
}
BENCHMARK(BM_EngineOverBulletRatio)->Unit(benchmark::kMillisecond);

// The engine step's own phases timed one by one around the same Bullet step,
// to see where the layer's cost over Bullet goes. With a range of 1 each
// phase also runs a second time at once, with everything it reads in cache.
void BM_EngineStepPhases(benchmark::State& state) {
    Scene s;
    physics_detail::Impl& impl = s.physics->impl();
    const bool again = state.range(0) != 0;
    using Clock = std::chrono::steady_clock;
    // The last name is the number of phases and sizes the arrays; the names below must keep the
    // same order.
    enum { Sync, Moves, Bullet, Write, Collect, Dispatch, Phases };
    static const char* const kNames[Phases] = {"sync", "moves", "bullet", "write", "collect", "dispatch"};
    double cold[Phases] = {}, hot[Phases] = {};
    int64_t steps = 0;
    // Adds the first run of a phase to its cold total and, when asked, an immediate repeat to its
    // hot total.
    auto run = [&](int phase, auto&& f) {
        auto t0 = Clock::now();
        f();
        auto t1 = Clock::now();
        cold[phase] += std::chrono::duration<double>(t1 - t0).count();
        // Repeating the Bullet step would advance the world a second time, so it and the
        // write-back run once. Their hot totals stay 0 and get no counter below.
        if (!again || phase == Bullet || phase == Write) return;
        f();
        hot[phase] += std::chrono::duration<double>(Clock::now() - t1).count();
    };
    for (auto _ : state) {
        run(Sync, [&] { impl.SyncTransforms(true); });
        run(Moves, [&] { impl.ApplyMoves(); });
        run(Bullet, [&] {
            impl.world->stepSimulation(impl.dt, 0, impl.dt);
            ++impl.steps;
        });
        run(Write, [&] {
            impl.WriteBack();
            // Taken after WriteBack and inside the same phase, so its cost is counted as writing.
            impl.syncStamp = impl.BumpStamp();
        });
        run(Collect, [&] { impl.CollectContacts(); });
        run(Dispatch, [&] { impl.Dispatch(); });
        ++steps;
    }
    // Steps in millions, so seconds divided by it give microseconds a step: 0.5 s over 1000 steps
    // is 0.5 / 0.001 = 500.
    const double n = static_cast<double>(steps) / 1e6;
    for (int k = 0; k < Phases; ++k) {
        state.counters[std::string(kNames[k]) + "_us"] = cold[k] / n;
        if (again && hot[k] > 0) state.counters[std::string(kNames[k]) + "_hot_us"] = hot[k] / n;
    }
    // Both sizes describe the last step only.
    state.counters["pairs"] = static_cast<double>(impl.now.size());
    state.counters["points"] = static_cast<double>(impl.contacts.size());
}
BENCHMARK(BM_EngineStepPhases)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);


// A level: ground, thin street slabs, turned buildings and posts, 500 boxes in
// all, plus a few cars (a body box with child boxes) parked on the streets.
struct Level {
    std::unique_ptr<Engine> eng;
    struct R {
        Vector3 origin, dir;
    };
    std::vector<R> rays;

    Level() {
        Log::SetConsole(false);
        eng = std::make_unique<Engine>();
        World& w = eng->world();
        // The fixed seed gives the ray benchmarks of one build the same scene and rays. All draws
        // share this generator, so adding or moving one changes everything placed after it.
        std::mt19937 rng(7);
        auto u = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        auto box = [&](const Vector3& pos, const Vector3& size, float yaw) {
            GameObject* go = w.CreateObject("Box");
            go->transform()->SetPosition(pos);
            go->transform()->SetRotation(math::Euler(0, yaw, 0));
            go->AddComponent<BoxCollider>()->size = size;
        };
        box({0, -0.7f, 0}, {400, 1, 400}, 0);
        // Starts at 1 for the ground. The slabs bring it to 21, the buildings to 350 and the posts
        // to 500; the cars come on top.
        int n = 1;
        // Slabs 14 wide at every 20 units leave gaps of 6. Their tops lie at y = 0, above the
        // ground's top at -0.2, so a downward ray can meet either.
        for (int i = 0; i < 20; ++i, ++n) box({-190.f + 20.f * static_cast<float>(i), -0.05f, 0}, {14, 0.1f, 285}, 0);
        for (; n < 350; ++n) box({u(-190, 190), u(3, 15), u(-140, 140)}, {u(4, 12), u(6, 30), u(4, 12)}, u(0, 90));
        // Three units tall and centred at 1.5, so the posts stand on y = 0.
        for (; n < 500; ++n) box({u(-190, 190), 1.5f, u(-140, 140)}, {0.3f, 3, 0.3f}, 0);
        for (int i = 0; i < 10; ++i) {
            GameObject* car = w.CreateObject("Car");
            // A spacing of 40 puts each car over the middle of every second slab.
            car->transform()->SetPosition({-190.f + 40.f * static_cast<float>(i), 0.6f, u(-100, 100)});
            car->AddComponent<BoxCollider>()->size = {1.8f, 0.6f, 4.f};
            auto* rb = car->AddComponent<Rigidbody>();
            // Kinematic, so gravity does not move the cars during the frames below.
            rb->isKinematic = true;
            GameObject* cab = w.CreateObject("Cab", car->transform());
            cab->transform()->SetLocalPosition({0, 0.6f, -0.3f});
            cab->AddComponent<BoxCollider>()->size = {1.6f, 0.6f, 2.f};
        }
        for (int i = 0; i < 1000; ++i) {
            Vector3 o(u(-190, 190), u(0.5f, 60), u(-140, 140));
            Vector3 d;
            // Splits the rays almost evenly: 334 straight down, 333 level and 333 slanted. The
            // directions are not unit length.
            switch (i % 3) {
            case 0: d = {0, -1, 0}; break;                                                  // wheels, drops
            case 1: d = {u(-1, 1), 0, u(-1, 1)}; break;                                     // lines of sight
            default: d = {u(-0.5f, 0.5f), -1, u(-0.5f, 0.5f)}; break;                        // cameras
            }
            rays.push_back({o, d});
        }
        // Lets the engine run with the new colliders before the first ray is cast.
        for (int i = 0; i < 5; ++i) eng->Frame(0.02);
    }
};

void BM_Raycast1000(benchmark::State& state) {
    Level l;
    int64_t hits = 0;
    for (auto _ : state) {
        for (const auto& r : l.rays) {
            RaycastHit hit;
            hits += Physics::Raycast(r.origin, r.dir, hit, 500.f) ? 1 : 0;
        }
    }
    // Each pass casts 1000 rays, so hits divided by passes reads directly as hits per thousand.
    state.counters["hits/1000"] = benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Raycast1000)->Unit(benchmark::kMicrosecond);

void BM_RaycastAll1000(benchmark::State& state) {
    Level l;
    int64_t hits = 0;
    for (auto _ : state)
        for (const auto& r : l.rays) hits += static_cast<int64_t>(Physics::RaycastAll(r.origin, r.dir, 500.f).size());
    state.counters["hits/1000"] = benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RaycastAll1000)->Unit(benchmark::kMicrosecond);

// The same rays through Bullet's own closest-hit ray test, for scale.
void BM_BulletRayTest1000(benchmark::State& state) {
    Level l;
    btDiscreteDynamicsWorld* world = l.eng->GetSystem<PhysicsSystem>()->bulletWorld();
    int64_t hits = 0;
    for (auto _ : state) {
        for (const auto& r : l.rays) {
            btVector3 from(r.origin.x, r.origin.y, r.origin.z);
            // Bullet takes an end point, so the direction is normalised first to make the ray 500
            // long, the distance given to Physics::Raycast. Straight down from y = 60 ends at
            // -440.
            Vector3 e = r.origin + math::Normalized(r.dir) * 500.f;
            btVector3 to(e.x, e.y, e.z);
            // Made anew for each ray, since it keeps the closest hit found so far.
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            world->rayTest(from, to, cb);
            hits += cb.hasHit() ? 1 : 0;
        }
    }
    state.counters["hits/1000"] = benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BulletRayTest1000)->Unit(benchmark::kMicrosecond);

} // namespace

// Counter sits in an unnamed namespace, so it can only be registered from this file.
ENGINE_REGISTER_COMPONENT(Counter, engine::Component)

BENCHMARK_MAIN();
