// A level in full fight: protesters in 10 crowds (a quarter of them
// aggressive) and 60 deployed units attacking, every hit on an animation
// event with its effect and sound. Reports the median simulation cost of one
// frame at 200 to 3,200 protesters, and at the end how each size compares
// with 200 (linear growth is 16x at 3,200).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
#include "game/cop.h"
#include "game/cop_spawner.h"
#include "game/crowd.h"
#include "game/game.h"
#include "game/map.h"
#include "game/player.h"
#include "game/protester.h"
#include "kit/qx_bootstrapper.h"

namespace {

// Median frame time in milliseconds, keyed by protester count. BM_SquadFight writes one entry per
// size and main reads them after all runs have ended, so the map has to outlive each benchmark
// call. Being ordered, it also gives main the sizes in rising order.
std::map<int, double>& Medians() {
    static std::map<int, double> m;
    return m;
}

using nlohmann::json;
json V3(float x, float y, float z) { return json::array({x, y, z}); }

// Builds the smallest scene the fight needs, as template JSON. Components refer to other objects
// by slash paths that start at a root's name, such as "Player/Car/Return", so renaming or moving a
// node means changing each path that runs through it.
json Scene() {
    // Built on its own, then nested under Player further down, which is why its paths begin with
    // "Player/Car". Its Return child serves three fields at once: finalDestination, killCollider
    // and finalTargetCar.
    json car = {{"name", "Car"}, {"tag", "Player"},
                {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                            {{"type", "BoxCollider"}, {"size", V3(2, 1.5f, 4)}, {"center", V3(0, 0.75f, 0)}},
                                            {{"type", "PoliceLight"}}})},
                {"children", json::array({{{"name", "SpawnPoint"}, {"transform", {{"position", V3(-3, 0, 0)}}}},
                                          {{"name", "Return"}, {"tag", "FinalTarget"},
                                           {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", V3(2.5f, 2, 4.5f)}},
                                                                       {{"type", "Protester"}}})}}})}};
    json effects = json::array();
    for (const char* n : {"CollectFx", "TextFx", "SplashCop", "Splash"}) effects.push_back({{"name", n}, {"vfx", std::string("Effects/") + n}});
    json roots = json::array();
    roots.push_back({{"name", "Game"},
                     {"components", json::array({{{"type", "Game"}, {"trash", "Game/Trash"}, {"vfxManager", "Game/VfxManager"}, {"menuGame", "Game/MenuGame"}}})},
                     {"children", json::array({{{"name", "Trash"}},
                                               {{"name", "VfxManager"}, {"components", json::array({{{"type", "VfxManager"}, {"effects", effects}}})}},
                                               {{"name", "MenuGame"}, {"components", json::array({{{"type", "MenuGame"}}})}}})}});
    roots.push_back({{"name", "Managers"},
                     {"children", json::array({{{"name", "DataManager"}, {"components", json::array({{{"type", "DataManager"}}})}},
                                               {{"name", "ResourcesManager"}, {"components", json::array({{{"type", "ResourcesManager"}, {"numberMaps", 0}}})}}})}});
    roots.push_back({{"name", "Player"},
                     {"components", json::array({{{"type", "Player"}, {"copSpawner", "Player/Spawner"}, {"finalDestination", "Player/Car/Return"},
                                                  {"policeLight", "Player/Car"}, {"carPoliceLight", "Player/Car"}, {"currentVehicule", "Player/Car"},
                                                  {"car", "Player/Car"}}})},
                     {"children", json::array({{{"name", "Spawner"},
                                                {"components", json::array({{{"type", "CopSpawner"}, {"killCollider", "Player/Car/Return"},
                                                                             {"spwanPoint", "Player/Car/SpawnPoint"}, {"carSpawnPoint", "Player/Car/SpawnPoint"},
                                                                             {"finalTargetCar", "Player/Car/Return"}}})}},
                                               car})}});
    roots.push_back({{"name", "Cam"}, {"components", json::array({{{"type", "Cam"}}})}});
    return {{"scene", "SquadBench"}, {"roots", roots}};
}

// 10 crowds of `perCrowd` protesters in a square grid, 60 units apart.
json LevelJson(int perCrowd) {
    json children = json::array({{{"name", "Start"}}});
    // Smallest square that holds the crowd: 20 protesters give a side of 5, 320 give 18, with the
    // last row left partly empty.
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(perCrowd))));
    for (int c = 0; c < 10; ++c) {
        json ps = json::array();
        for (int i = 0; i < perCrowd; ++i) {
            // Column is i % side and row is the integer i / side. For a crowd of 20, x runs from
            // -3.75 to 2.25 and z from 2.25 to 6.75, as the 6 shifts the block away from the
            // crowd's centre.
            json node = {{"template", "Protesters/Protester" + std::to_string(i % 8)}, {"name", "P" + std::to_string(i)},
                         {"transform", {{"position", V3((i % side - side / 2.f) * 1.5f, 0, (i / side - side / 2.f) * 1.5f + 6)}}}};
            json f = {{"health", 1e6}};
            // Each fourth protester is aggressive, 5 in a crowd of 20. As templates cycle by i %
            // 8, these all come from Protester0 and Protester4. The update keeps the health set
            // above.
            if (i % 4 == 0) f.update({{"agressive", true}, {"range", 3.5}, {"hitRate", 2}});
            node["overrides"] = {{"Protester", f}};
            ps.push_back(node);
        }
        // The trigger grows with the grid: radius 12 for 20 protesters, 22.4 for 320. Centres
        // stand 70 apart, so even the largest spheres do not overlap.
        float radius = 8 + side * 0.8f;
        children.push_back({{"name", "Crowd" + std::to_string(c)}, {"transform", {{"position", V3((c % 5) * 70.f, 0, 60 + (c / 5) * 70.f)}}},
                            {"components", json::array({{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", radius}},
                                                        {{"type", "Crowd"}, {"indicator", "Crowd" + std::to_string(c) + "/Indicator"},
                                                         {"groundIndicator", "Crowd" + std::to_string(c) + "/Ring"}}})},
                            {"children", [&] {
                                 // Indicator and Ring must keep these names, since the Crowd
                                 // component above finds them by path.
                                 json ch = json::array({{{"name", "Indicator"}}, {{"name", "Ring"}}});
                                 for (auto& p : ps) ch.push_back(p);
                                 return ch;
                             }()}});
    }
    return {{"name", "BenchLevel"}, {"components", json::array({{{"type", "Map"}, {"playerStartPos", "Start"}}})}, {"children", children}};
}

// Sets up one engine per size, deploys the units crowd by crowd, lets the fight develop untimed,
// then times single frames. The inner block destroys the engine before the preferences are closed
// and the folder is removed.
void BM_SquadFight(benchmark::State& state) {
    const int protesters = static_cast<int>(state.range(0));
    engine::Log::SetConsole(false);
    engine::Device::SetBuildKind(engine::BuildKind::Release);
    // mkdtemp fills in the X's in place, so this array must be writable and holds the real folder
    // name for dataDir and the final removal.
    char dir[] = "/tmp/squad-bench-XXXXXX";
    engine::Prefs::Open(::mkdtemp(dir));
    {
        engine::EngineOptions o;
        o.headless = true;
        o.dataDir = dir;
        engine::Engine eng(o);
        QXBootstrapper::ApplyExecutionOrder();
        QXBootstrapper::ExecuteQXManager();
        engine::Template::FromJson(Scene(), "bench")->InstantiateScene(eng.world());
        eng.Frame();
        Game* game = QXBehaviour::GAME.Get();
        // The division is exact for the registered sizes: 3,200 makes 10 crowds of 320. A size
        // that is not a multiple of 10 would lose the remainder.
        engine::GameObject* level = engine::Template::FromJson(LevelJson(protesters / 10), "bench-level")->Instantiate(eng.world(), game->transform());
        game->SetMap(level->GetComponent<Map>());
        eng.Frame();
        game->SetState(Game::States::Playing);
        Player* player = QXBehaviour::PLAYER.Get();
        CopSpawner* spawner = player->copSpawner.Get();
        // Matches the spawn loop below: 10 crowds times 6 kinds.
        spawner->copNumber = spawner->totalCopNumber = 60;
        const char* kinds[] = {"Units/Cop", "Units/Dog", "Units/Giant", "Units/Bear", "Units/Shield", "Units/Goose"};
        for (int c = 0; c < 10; ++c) {
            engine::Vector3 at = level->transform()->Find("Crowd" + std::to_string(c))->position();
            // Parks the car 3 units short of the crowd's centre, well inside its trigger, and runs
            // frames there before spawning. The spawn point is a child of the car, so it moves
            // along to each crowd.
            player->car->transform()->SetPosition(at - engine::Vector3(0, 0, 3));
            eng.Frames(3);
            for (int k = 0; k < 6; ++k) {
                auto tpl = engine::Resources::Load<engine::Template>(kinds[k]);
                if (engine::GameObject* u = spawner->SpawnCop(tpl)) u->GetComponent<Cop>()->health = 1e6;
            }
            eng.Frame();
        }
        // Takes the car far outside every crowd's trigger before the timed part.
        player->car->transform()->SetPosition(engine::Vector3(-200, 0, -200));
        eng.Advance(6);   // units reach their targets; the fight is on
        std::vector<double> ms;
        for (auto _ : state) {
            auto t0 = std::chrono::steady_clock::now();
            eng.Frame();
            // Each frame is kept as its own sample, because a median cannot be derived from the
            // library's total time.
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
        // With 600 samples this is index 300, the upper of the two middle values.
        if (!ms.empty()) Medians()[protesters] = ms[ms.size() / 2];
        int attacking = 0;
        // A unit under trash counts as attacking when its canMove is false.
        for (auto* u : game->trash->GetComponentsInChildren<Cop>(false)) attacking += !u->canMove;
        state.counters["units_attacking"] = attacking;
    }
    engine::Prefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
// The fixed count gives 600 samples per size and spares the costly setup from being repeated while
// the library searches for an iteration count.
BENCHMARK(BM_SquadFight)->Arg(200)->Arg(800)->Arg(1600)->Arg(3200)->Iterations(600)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& m = Medians();
    // Without a 200 run, for example under a filter, no table is printed. Testing count first
    // keeps m[200] from inserting an empty entry. Medians of 0.5 ms at 200 and 8 ms at 3,200 would
    // print 16.00x, which is linear growth.
    if (m.count(200) && m[200] > 0)
        for (auto& [n, ms] : m) std::printf("protesters %5d: median %.3f ms, %.2fx the 200 case\n", n, ms, ms / m[200]);
    return 0;
}
