// Start-up of the game to its first rendered Home frame, headless on the
// software renderer, from a fresh data folder each time:
//   BM_StartupInProcess   engine, kit hub, game scene and the first frame
//                         (Home entered, screens laid out, the frame drawn and
//                         finished on the GPU);
//   BM_LaunchToHomeFrame  the executable itself: exec, dynamic loading, the
//                         same start-up, one frame, and its exit (an upper bound);
//   BM_StartupProgressionCost  the in-process start-up of the shipped scene and,
//                         interleaved, of the same scene without the progression
//                         pieces (wallet, bonus and skin modules, skin menus,
//                         chest room: its floor): what they add.
// And the memory a whole level takes:
//   BM_PeakMemoryOverALevel  the executable plays a scripted level from Play to
//                         the win screen; peak resident memory of that process.
// Goals: start-up under 200 ms, peak memory over a level under 120 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/template.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render_system.h"
#include "game/game.h"
#include "kit/boot.h"
#include "kit/qx_bootstrapper.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string FreshDir(const char* tag) {
    std::string tmpl = std::string("/tmp/") + tag + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const char* p = ::mkdtemp(buf.data());
    return p ? p : "";
}

std::string Executable() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "squad-patrol").string();
}

// Runs the game executable; returns its exit code and fills its peak memory (kB).
int RunGame(const std::vector<std::string>& args, long& maxRssKb) {
    std::vector<char*> argv;
    std::string exe = Executable();
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage ru {};
    ::wait4(pid, &status, 0, &ru);
    maxRssKb = ru.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void HeadlessEnv() {
    engine::Log::SetConsole(false);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
}

// One start-up to the first Home frame from a fresh data folder, in ms; the
// scene is the shipped one, or `scene` when given. `home`: Home was entered.
double StartOnce(const engine::Template* scene, bool& home) {
    std::string data = FreshDir("squad-bench-start");
    auto t0 = Clock::now();
    double ms = 0;
    engine::Device::SetDataDir(data);
    engine::Device::SetScreenSize(576, 1244);
    engine::Prefs::Open(data);
    {
        engine::EngineOptions o;
        o.headless = true;
        o.render = true;
        o.dataDir = data;
        o.windowWidth = 576;
        o.windowHeight = 1244;
        engine::Engine eng(o);
        if (scene) {
            QXBootstrapper::ApplyExecutionOrder();
            QXBootstrapper::ExecuteQXManager();
            scene->InstantiateScene(eng.world());
        } else {
            kit::Boot(eng);
        }
        eng.Frame();
        if (auto* rs = engine::RenderSystem::Get()) rs->Finish();
        ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        home = home && QXBehaviour::GAME && QXBehaviour::GAME->state() == Game::States::Home;
    }
    engine::Prefs::Close();
    std::error_code ec;
    fs::remove_all(data, ec);
    return ms;
}

void BM_StartupInProcess(benchmark::State& state) {
    HeadlessEnv();
    bool home = true;
    for (auto _ : state) {
        double ms = StartOnce(nullptr, home);
        state.SetIterationTime(ms / 1000.0);
    }
    if (!home) state.SkipWithError("the first frame did not show Home");
}
BENCHMARK(BM_StartupInProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The shipped scene without the wallet, the bonus and skin modules, the skin
// menus and the chest room: the home screen's offer and coin label stay, with
// nothing to show.
std::shared_ptr<engine::Template> SceneWithoutProgression() {
    auto shipped = engine::Resources::Load<engine::Template>(kit::kGameScene);
    if (!shipped) return nullptr;
    engine::Json j = shipped->json;
    auto drop = [](engine::Json& list, std::initializer_list<const char*> names) {
        for (auto it = list.begin(); it != list.end();) {
            std::string n = it->value("name", it->value("template", ""));
            bool gone = false;
            for (const char* x : names) gone = gone || n == x;
            it = gone ? list.erase(it) : it + 1;
        }
    };
    drop(j["roots"], {"Screens/ChestRoom"});
    for (auto& root : j["roots"]) {
        std::string n = root.value("name", "");
        if (n == "Managers") drop(root["children"], {"CoinModule", "BonusModule", "SkinModule"});
        if (n == "Canvas") drop(root["children"], {"Screens/MenuSkins"});
    }
    return engine::Template::FromJson(j, "bench-floor-scene");
}

void BM_StartupProgressionCost(benchmark::State& state) {
    HeadlessEnv();
    auto floor = SceneWithoutProgression();
    if (!floor) {
        state.SkipWithError("no game scene");
        return;
    }
    bool home = true;
    std::vector<double> shipped, bare;
    int i = 0;
    for (auto _ : state) {
        // Alternate which goes first, so neither always meets a warm cache.
        double a = 0, b = 0;
        if (i++ % 2 == 0) {
            a = StartOnce(nullptr, home);
            b = StartOnce(floor.get(), home);
        } else {
            b = StartOnce(floor.get(), home);
            a = StartOnce(nullptr, home);
        }
        shipped.push_back(a);
        bare.push_back(b);
        state.SetIterationTime(a / 1000.0);
    }
    if (!home) state.SkipWithError("the first frame did not show Home");
    state.counters["shipped_median_ms"] = Median(shipped);
    state.counters["floor_median_ms"] = Median(bare);
    state.counters["cost_ms"] = Median(shipped) - Median(bare);
}
BENCHMARK(BM_StartupProgressionCost)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

void BM_LaunchToHomeFrame(benchmark::State& state) {
    long rss = 0;
    for (auto _ : state) {
        std::string data = FreshDir("squad-bench-launch");
        auto t0 = Clock::now();
        int rc = RunGame({"--headless", "--frames", "1", "--seed", "1", "--data-dir", data}, rss);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        state.SetIterationTime(ms / 1000.0);
        std::error_code ec;
        fs::remove_all(data, ec);
        if (rc != 0) {
            state.SkipWithError("the game did not start");
            break;
        }
    }
    state.counters["peak_rss_MB"] = static_cast<double>(rss) / 1024.0;
}
BENCHMARK(BM_LaunchToHomeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Level 1 as the end-to-end script plays it: Play, both road pickups, into the
// crowd's zone, every unit deployed, the crowd (its angry one taking a few
// units down) cleared, the win screen.
const char* kLevelScript = R"(frames 10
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
wait 0.25
tap Canvas/MenuGame/SpawnBar/Viewport/Content/HolderCop/Frame/bAddCop
wait 0.25
tap Canvas/MenuGame/SpawnBar/Viewport/Content/HolderCop/Frame/bAddCop
wait 0.25
tap Canvas/MenuGame/SpawnBar/Viewport/Content/HolderCop/Frame/bAddCop
wait 18
quit
)";

void BM_PeakMemoryOverALevel(benchmark::State& state) {
    long rss = 0;
    bool won = true;
    for (auto _ : state) {
        std::string data = FreshDir("squad-bench-level");
        std::string script = data + "/level.txt";
        std::ofstream(script) << kLevelScript;
        std::string log = data + "/log.txt";
        auto t0 = Clock::now();
        int rc = RunGame({"--headless", "--seed", "1", "--data-dir", data, "--script", script, "--log", log}, rss);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        won = won && rc == 0 && text.find("WIN YEEEEEEEEY !!") != std::string::npos;
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    if (!won) state.SkipWithError("the level was not won");
    state.counters["peak_rss_MB"] = static_cast<double>(rss) / 1024.0;
}
BENCHMARK(BM_PeakMemoryOverALevel)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
