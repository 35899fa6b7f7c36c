// Preference store: cost of one frame that changed 10 keys and commits them.
// Goal: under 200 us per frame. The folder is on the real disk (TMPDIR or
// /tmp), so WAL checkpoints with their fsync are part of the figure.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

using engine::Prefs;

namespace {

struct BenchStore {
    std::string dir;
    BenchStore() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/bench-prefs-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) dir = buf.data();
        engine::Log::SetConsole(false);
        Prefs::Close();
        ok = !dir.empty() && Prefs::Open(dir);
        // A store the size of a played game: a few hundred keys already there.
        for (int i = 0; i < 300; ++i) Prefs::SetString("SAVED_" + std::to_string(i), std::string(40, 's'));
        Prefs::Commit();
    }
    ~BenchStore() {
        Prefs::Close();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    bool ok = false;
};

void BM_PrefsFrame10ChangedIntKeys(benchmark::State& state) {
    BenchStore store;
    if (!store.ok) {
        state.SkipWithError("cannot open the store");
        return;
    }
    std::vector<std::string> keys;
    for (int i = 0; i < 10; ++i) keys.push_back("COUNTER_" + std::to_string(i));
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) Prefs::SetInt(keys[i], frame * 10 + i);
        if (!Prefs::Commit()) state.SkipWithError("commit failed");
        ++frame;
    }
    state.counters["keys/frame"] = 10;
}
BENCHMARK(BM_PrefsFrame10ChangedIntKeys)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The game's mix: counters, a few floats and JSON-like text values.
void BM_PrefsFrame10ChangedMixedKeys(benchmark::State& state) {
    BenchStore store;
    if (!store.ok) {
        state.SkipWithError("cannot open the store");
        return;
    }
    std::vector<std::string> keys;
    for (int i = 0; i < 10; ++i) keys.push_back("MIXED_" + std::to_string(i));
    std::string json = R"({"coins":1234,"skins":[1,2,3,4,5],"level":17,"flags":"abcdefgh"})";
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) Prefs::SetInt(keys[i], frame + i);
        for (int i = 4; i < 7; ++i) Prefs::SetFloat(keys[i], static_cast<float>(frame) * 0.25f + static_cast<float>(i));
        for (int i = 7; i < 10; ++i) {
            json[10] = static_cast<char>('0' + (frame + i) % 10);
            Prefs::SetString(keys[i], json);
        }
        if (!Prefs::Commit()) state.SkipWithError("commit failed");
        ++frame;
    }
    state.counters["keys/frame"] = 10;
}
BENCHMARK(BM_PrefsFrame10ChangedMixedKeys)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A frame that changed nothing: what every quiet frame pays.
void BM_PrefsFrameNoChange(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::Commit());
}
BENCHMARK(BM_PrefsFrameNoChange)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
