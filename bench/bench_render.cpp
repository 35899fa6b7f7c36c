// Frame time of the software-rendered city: 2,000 boxes and 300 capsules at
// 576 x 1244, offscreen (Mesa llvmpipe). Reports the median frame (engine
// frame + GL finish), the draw calls per frame, and the ratio to a clear-only
// frame of the same size in the same engine (the city switched off),
// measured in alternating blocks with the city frames.
// Then the game itself: level 1 ("Maps/Map0") in play at 576 x 1244, driven
// up the avenue into the crowd as a player would; frames per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/script.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/joystick.h"
#include "engine/ui/screen.h"
#include "game/game.h"
#include "kit/boot.h"
#include "kit/qx_bootstrapper.h"

#include <filesystem>

#include <sys/resource.h>

using namespace engine;

namespace {

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Everything but the camera goes under `city`, so the city can be switched off.
void BuildCity(World& w, Transform* city, std::vector<Transform*>& crowd) {
    GameObject* camGo = w.CreateObject("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform()->SetPosition({0, 75, -45});
    camGo->transform()->LookAt({0, 0, 30});
    auto* cam = camGo->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(0.55f, 0.7f, 0.85f);
    cam->fieldOfView = 60;

    GameObject* sun = w.CreateObject("Sun", city);
    sun->transform()->SetRotation(math::Euler(50, -30, 0));
    auto* l = sun->AddComponent<Light>();
    l->type = LightType::Directional;
    l->intensity = 0.9f;
    for (int i = 0; i < 4; ++i) {
        GameObject* p = w.CreateObject("Siren", city);
        p->transform()->SetPosition({-6.f + i * 4, 2, 10.f + i * 6});
        auto* pl = p->AddComponent<Light>();
        pl->type = LightType::Point;
        pl->color = i % 2 ? Color(1, 0.1f, 0.1f) : Color(0.1f, 0.3f, 1);
        pl->intensity = 2;
        pl->range = 8;
    }

    std::vector<std::shared_ptr<Material>> walls;
    const Color palette[] = {{0.85f, 0.8f, 0.7f}, {0.7f, 0.75f, 0.8f}, {0.9f, 0.6f, 0.45f}, {0.6f, 0.65f, 0.55f}, {0.95f, 0.9f, 0.8f}, {0.5f, 0.55f, 0.65f}};
    for (auto& c : palette) walls.push_back(Material::Create(c));
    // 2,000 boxes: a 40 x 50 grid of blocks of different heights.
    unsigned seed = 7;
    auto rnd = [&] { seed = seed * 1103515245u + 12345u; return (seed >> 8 & 0xffff) / 65535.f; };
    for (int i = 0; i < 2000; ++i) {
        int gx = i % 40, gz = i / 40;
        GameObject* b = CreatePrimitive(PrimitiveType::Cube, nullptr, walls[i % walls.size()]);
        b->transform()->SetParent(city, false);
        float h = 1 + rnd() * 6;
        b->transform()->SetPosition({(gx - 20) * 2.2f, h / 2, gz * 2.2f - 10});
        b->transform()->SetLocalScale({1.6f, h, 1.6f});
    }
    std::vector<std::shared_ptr<Material>> people = {Material::Create(Color(0.9f, 0.3f, 0.3f)), Material::Create(Color(0.3f, 0.4f, 0.9f)),
                                                     Material::Create(Color(0.95f, 0.85f, 0.3f))};
    for (int i = 0; i < 300; ++i) {
        GameObject* c = CreatePrimitive(PrimitiveType::Capsule, nullptr, people[i % people.size()]);
        c->transform()->SetParent(city, false);
        c->transform()->SetPosition({(rnd() - 0.5f) * 60, 1, rnd() * 80});
        c->transform()->SetLocalScale(Vector3(0.6f));
        crowd.push_back(c->transform());
    }
}

void BM_RenderCity(benchmark::State& state) {
    Log::SetConsole(false);
    EngineOptions o;
    o.headless = true;
    o.render = true;
    o.windowWidth = 576;
    o.windowHeight = 1244;
    Engine eng(o);
    RenderSystem* rs = RenderSystem::Get();
    if (!rs || !rs->HasContext()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::vector<Transform*> crowd;
    GameObject* city = eng.world().CreateObject("City");
    BuildCity(eng.world(), city->transform(), crowd);
    for (int i = 0; i < 5; ++i) eng.Frame();   // warm up: uploads, shader compiles
    rs->Finish();

    // Wall time of a frame, and the processor time the process spent on it
    // over all its threads (the rasteriser's included), which the machine's
    // load moves less, and the main thread's alone: the driver sets every
    // draw up there, so it bounds the frame when the rasteriser has threads
    // to spare.
    auto cpuNow = [] {
        rusage u{};
        ::getrusage(RUSAGE_SELF, &u);
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };
    double cpuMs = 0, threadMs = 0, cityThreadMs = 0, clearThreadMs = 0;
    auto threadNow = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    auto timed = [&] {
        const double c0 = cpuNow(), t0Thread = threadNow();
        auto t0 = std::chrono::steady_clock::now();
        eng.Frame();
        rs->Finish();
        double d = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        cpuMs = cpuNow() - c0;
        threadMs = threadNow() - t0Thread;
        return d;
    };
    // The crowd walks: renderers move every city frame.
    int frame = 0;
    auto walk = [&] {
        for (size_t i = 0; i < crowd.size(); ++i) crowd[i]->Translate({0.02f * ((i + frame) % 3 - 1.f), 0, 0.03f}, true);
        ++frame;
    };
    // Each iteration is a block of city frames and a block of clear-only
    // frames (the floor: the same engine, context and frame size with the
    // city switched off), each first in turn, so that the machine's load
    // hits both alike. Each block starts with a frame that is not timed:
    // the first frame after the switch pays for it (a clear-only frame right
    // after a city frame takes two to five times a clear-only frame after
    // another, as the driver lets go of the city frame's memory), which
    // neither kind of frame pays in steady running.
    constexpr int kBlockFrames = 6;
    std::vector<double> ms, clearMs;
    double cityCpu = 0, clearCpu = 0;
    RenderStats cityStats;
    int iteration = 0;
    for (auto _ : state) {
        double cityTotal = 0;
        const bool cityFirst = iteration++ % 2 == 0;
        for (int half = 0; half < 2; ++half) {
            const bool cityOn = (half == 0) == cityFirst;
            city->SetActive(cityOn);
            if (cityOn) walk();
            eng.Frame();
            rs->Finish();
            for (int k = 0; k < kBlockFrames; ++k) {
                if (cityOn) walk();
                double d = timed();
                if (cityOn) {
                    cityStats = rs->Stats();
                    ms.push_back(d);
                    cityTotal += d;
                    cityCpu += cpuMs;
                    cityThreadMs += threadMs;
                } else {
                    clearMs.push_back(d);
                    clearCpu += cpuMs;
                    clearThreadMs += threadMs;
                }
            }
        }
        state.SetIterationTime(cityTotal / kBlockFrames / 1000.0);
    }
    const RenderStats& s = cityStats;
    double median = Median(ms), floor = Median(clearMs);
    state.counters["median_ms"] = median;
    std::sort(ms.begin(), ms.end());
    state.counters["p90_ms"] = ms.empty() ? 0 : ms[ms.size() * 9 / 10];
    state.counters["clear_ms"] = floor;
    state.counters["over_clear"] = floor > 0 ? median / floor : 0;
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["objects_drawn"] = s.objects;
    state.counters["culled"] = s.culled;
    state.counters["triangles"] = s.triangles;
    state.counters["cpu_issue_ms"] = s.cpuMilliseconds;
    state.counters["city_cpu_ms"] = ms.empty() ? 0 : cityCpu / ms.size();
    state.counters["city_main_cpu_ms"] = ms.empty() ? 0 : cityThreadMs / ms.size();
    state.counters["clear_main_cpu_ms"] = clearMs.empty() ? 0 : clearThreadMs / clearMs.size();
    state.counters["clear_cpu_ms"] = clearMs.empty() ? 0 : clearCpu / clearMs.size();
}

BENCHMARK(BM_RenderCity)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Level 1 as a player plays it: Play, up the avenue through the pickups and
// into the crowd's zone, the units deployed. Every frame is timed (engine
// frame + GL finish) once the level is on screen.
const char* kMap0Script = R"(frames 10
tap Canvas/MenuHome/PlayArea/bPlay
wait 0.5
stick 0 1 5.5
stick 1 0 0.3
wait 0.6
tap Canvas/MenuGame/SpawnBar/Viewport/Content/HolderCop/Frame/bAddCop
wait 0.25
tap Canvas/MenuGame/SpawnBar/Viewport/Content/HolderCop/Frame/bAddCop
wait 0.25
tap Canvas/MenuGame/SpawnBar/Viewport/Content/HolderCop/Frame/bAddCop
wait 3
)";

void BM_Map0InPlay(benchmark::State& state) {
    namespace fs = std::filesystem;
    Log::SetConsole(false);
    char tmpl[] = "/tmp/squad-bench-map0-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::vector<double> ms;
    bool playing = false;
    Device::SetDataDir(dir);
    Device::SetScreenSize(576, 1244);
    Prefs::Open(dir);
    {
        EngineOptions o;
        o.headless = true;
        o.render = true;
        o.dataDir = dir;
        o.windowWidth = 576;
        o.windowHeight = 1244;
        Engine eng(o);
        // The script's taps and stick holds go through the interface, as in the game.
        Hooks().screenCenterOf = [](GameObject* go, Vector2& p) { return ui::ScreenCenterOf(go, p); };
        Hooks().stickBegin = [](Vector2 dir) { return VirtualJoystick::ScriptHold(dir); };
        Hooks().stickEnd = [] { VirtualJoystick::ScriptRelease(); };
        RenderSystem* rs = RenderSystem::Get();
        if (rs && rs->HasContext() && kit::Boot(eng)) {
            for (auto _ : state) {
                auto script = ScriptRunner::FromText(kMap0Script);
                int frame = 0;
                while (script->BeforeFrame(eng)) {
                    auto t0 = std::chrono::steady_clock::now();
                    eng.Frame();
                    rs->Finish();
                    double d = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                    // From the first frames of the drive on: the level is shown.
                    if (++frame > 40) ms.push_back(d);
                }
                playing = QXBehaviour::GAME && QXBehaviour::GAME->state() == Game::States::Playing;
            }
        } else {
            state.SkipWithError("no OpenGL context or no game scene");
        }
    }
    Hooks() = AppHooks{};
    Prefs::Close();
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!playing) state.SkipWithError("the level was not in play");
    double median = Median(ms);
    state.counters["median_ms"] = median;
    state.counters["fps"] = median > 0 ? 1000.0 / median : 0;
    state.counters["frames"] = static_cast<double>(ms.size());
}

BENCHMARK(BM_Map0InPlay)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
