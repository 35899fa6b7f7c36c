// Frame time of the software-rendered city: 2,000 boxes and 300 capsules at
// 576 x 1244, offscreen (Mesa llvmpipe). Reports the median frame (engine
// frame + GL finish) and the draw calls per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"

using namespace engine;

namespace {

void BuildCity(World& w, std::vector<Transform*>& crowd) {
    GameObject* camGo = w.CreateObject("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform()->SetPosition({0, 75, -45});
    camGo->transform()->LookAt({0, 0, 30});
    auto* cam = camGo->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(0.55f, 0.7f, 0.85f);
    cam->fieldOfView = 60;

    GameObject* sun = w.CreateObject("Sun");
    sun->transform()->SetRotation(math::Euler(50, -30, 0));
    auto* l = sun->AddComponent<Light>();
    l->type = LightType::Directional;
    l->intensity = 0.9f;
    for (int i = 0; i < 4; ++i) {
        GameObject* p = w.CreateObject("Siren");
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
        float h = 1 + rnd() * 6;
        b->transform()->SetPosition({(gx - 20) * 2.2f, h / 2, gz * 2.2f - 10});
        b->transform()->SetLocalScale({1.6f, h, 1.6f});
    }
    std::vector<std::shared_ptr<Material>> people = {Material::Create(Color(0.9f, 0.3f, 0.3f)), Material::Create(Color(0.3f, 0.4f, 0.9f)),
                                                     Material::Create(Color(0.95f, 0.85f, 0.3f))};
    for (int i = 0; i < 300; ++i) {
        GameObject* c = CreatePrimitive(PrimitiveType::Capsule, nullptr, people[i % people.size()]);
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
    BuildCity(eng.world(), crowd);
    for (int i = 0; i < 5; ++i) eng.Frame();   // warm up: uploads, shader compiles
    rs->Finish();

    std::vector<double> ms;
    int frame = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // The crowd walks: renderers move every frame.
        for (size_t i = 0; i < crowd.size(); ++i) crowd[i]->Translate({0.02f * ((i + frame) % 3 - 1.f), 0, 0.03f}, true);
        eng.Frame();
        rs->Finish();
        double d = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ms.push_back(d);
        state.SetIterationTime(d / 1000.0);
        ++frame;
    }
    std::sort(ms.begin(), ms.end());
    const RenderStats& s = rs->Stats();
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["p90_ms"] = ms.empty() ? 0 : ms[ms.size() * 9 / 10];
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["objects_drawn"] = s.objects;
    state.counters["culled"] = s.culled;
    state.counters["triangles"] = s.triangles;
    state.counters["cpu_issue_ms"] = s.cpuMilliseconds;
}

BENCHMARK(BM_RenderCity)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
