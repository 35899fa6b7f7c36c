// The car on "Maps/Map0", headless, in Playing with the stick swinging round
// 24 degrees a step, so the car spins in tight circles on the avenue with its
// heading always behind its velocity (every tyre slides, smokes and lays marks):
//   BM_CarStepWheelsOverMover  one frame with one physics step, with both
//       controllers (wheel colliders, VehicleControl, the skid-mark writers),
//       against the same car with the mover alone (the controller off, its
//       wheels deactivated), alternated block by block on the same objects.
//       Goal: under 0.1 ms more a step. Also counts the controller's own
//       allocations per step once its four smoke objects exist (goal: 0).
//   BM_SkidRingRebuild  rebuilding the mesh of a full ring of 1024 sections
//       against handing the mesh the same arrays ready-made, interleaved.
//       Goal: under 0.5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/physics/wheel_collider.h"
#include "engine/prefs/prefs.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/joystick.h"
#include "game/game.h"
#include "game/mvt_controller.h"
#include "game/player.h"
#include "game/skidmarks.h"
#include "game/vehicle_control.h"
#include "kit/boot.h"
#include "kit/qx_bootstrapper.h"

namespace {
std::atomic<long> g_allocs{0};
}

void* operator new(std::size_t n) {
    ++g_allocs;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using engine::Vector2;
using engine::Vector3;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct CarLevel {
    std::string data;
    std::unique_ptr<engine::Engine> eng;
    VehicleControl* vc = nullptr;
    std::vector<engine::GameObject*> wheelObjects;
    float heading = 0;   // the stick's direction, degrees

    CarLevel() {
        engine::Log::SetConsole(false);
        std::string tmpl = "/tmp/squad-bench-car-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        data = ::mkdtemp(buf.data()) ? buf.data() : "/tmp";
        engine::Device::SetScreenSize(576, 1244);
        QXBootstrapper::ApplyExecutionOrder();
        engine::Prefs::Open(data);
        engine::EngineOptions o;
        o.headless = true;
        o.dataDir = data;
        eng = std::make_unique<engine::Engine>(o);
        kit::Boot(*eng);
        eng->Frames(2);
        QXBehaviour::GAME->SetState(Game::States::Playing);
        vc = QXBehaviour::PLAYER->carController.Get();
        for (auto* w : vc->gameObject()->GetComponentsInChildren<engine::WheelCollider>(true)) wheelObjects.push_back(w->gameObject());
        // Up the avenue at speed, then circling.
        engine::VirtualJoystick::ScriptHold({0, 1});
        for (int i = 0; i < 100; ++i) eng->Frame(0.02);
        for (int i = 0; i < 200; ++i) Step();
    }
    ~CarLevel() {
        engine::VirtualJoystick::ScriptRelease();
        eng.reset();
        engine::Prefs::Close();
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    // One frame with one physics step; the stick swings 24 degrees a step.
    void Step() {
        heading += 24.f;
        float r = heading * engine::math::kDeg2Rad;
        engine::VirtualJoystick::ScriptHold({std::sin(r), std::cos(r)});
        eng->Frame(0.02);
    }
    void Wheels(bool on) {
        vc->SetEnabled(on);
        for (auto* w : wheelObjects) w->SetActive(on);
    }
    int SmokeObjects() const {
        int n = 0;
        for (auto& p : vc->Particle) n += p ? 1 : 0;
        return n;
    }
};

void BM_CarStepWheelsOverMover(benchmark::State& state) {
    CarLevel level;
    constexpr int kBlock = 25;
    std::vector<double> wheels, mover;
    for (auto _ : state) {
        for (int mode = 0; mode < 2; ++mode) {
            level.Wheels(mode == 0);
            level.Step();   // untimed: the switch settles
            auto t0 = Clock::now();
            for (int i = 0; i < kBlock; ++i) level.Step();
            double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / kBlock;
            (mode == 0 ? wheels : mover).push_back(us);
        }
    }
    level.Wheels(true);
    // The controller's own step, called once per step in place of the engine's call.
    long allocs = 0;
    int steps = 0;
    if (level.SmokeObjects() == 4) {
        level.vc->SetEnabled(false);
        for (int i = 0; i < 300; ++i) {
            long before = g_allocs.load();
            static_cast<engine::Component*>(level.vc)->FixedUpdate();
            allocs += g_allocs.load() - before;
            ++steps;
            level.Step();
        }
        level.vc->SetEnabled(true);
    }
    Skidmarks* marks = engine::FindObjectOfType<Skidmarks>();
    double w = Median(wheels), m = Median(mover);
    state.counters["wheels_us/step"] = w;
    state.counters["mover_us/step"] = m;
    state.counters["extra_us/step"] = w - m;
    state.counters["smoke_objects"] = level.SmokeObjects();
    state.counters["controller_allocs/step"] = steps ? static_cast<double>(allocs) / steps : -1;
    state.counters["marks"] = marks ? marks->numMarks : -1;
}
BENCHMARK(BM_CarStepWheelsOverMover)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_SkidRingRebuild(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine eng;
    engine::GameObject* go = eng.world().CreateObject("Skidmarks");
    go->AddComponent<engine::MeshFilter>();
    Skidmarks* marks = go->AddComponent<Skidmarks>();
    // One long wavy streak round the whole ring, and one past it.
    int last = -1;
    for (int i = 0; i <= marks->maxMarks; ++i) {
        float t = static_cast<float>(i);
        last = marks->AddSkidMark({std::sin(t * 0.05f) * 3.f, 0, t * 0.3f}, {0, 1, 0}, 0.3f + 0.5f * std::fabs(std::sin(t)), last);
    }
    marks->RebuildMesh();
    engine::Mesh* mesh = marks->mesh();
    const auto vertices = mesh->vertices();
    const auto normals = mesh->normals();
    const auto tangents = mesh->tangents();
    const auto colors = mesh->colors();
    const auto uvs = mesh->uv();
    const auto triangles = mesh->triangles();
    std::vector<double> rebuild, handOver;
    for (auto _ : state) {
        auto t0 = Clock::now();
        marks->RebuildMesh();
        auto t1 = Clock::now();
        mesh->Clear();
        mesh->SetVertices(vertices);
        mesh->SetNormals(normals);
        mesh->SetTangents(tangents);
        mesh->SetTriangles(triangles);
        mesh->SetColors(colors);
        mesh->SetUVs(uvs);
        auto t2 = Clock::now();
        rebuild.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        handOver.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    state.counters["quads"] = static_cast<double>(triangles.size() / 6);
    state.counters["rebuild_us"] = Median(rebuild);
    state.counters["ready_made_us"] = Median(handOver);
    state.counters["extra_us"] = Median(rebuild) - Median(handOver);
}
BENCHMARK(BM_SkidRingRebuild)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace

BENCHMARK_MAIN();
