// The game killed at random moments while a script plays: the store stays
// whole, the next start works, and the saved level never goes backwards.
//   SQUAD_KILL_ROUNDS=N   number of kills (default 4)
//   SQUAD_KILL_SEED=S     fixes the kill moments (default: random, printed)
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "headless_fixture.h"

using namespace headless_test;

namespace {

// The example that wins the first level, then on: Next, and the following
// levels played the same way (they are lost and retried, which writes too).
std::string PlayingScript() {
    std::istringstream example(ReadAll(std::string(SQUAD_SOURCE_DIR) + "/scripts/examples/first-level.txt"));
    std::string script, line;
    while (std::getline(example, line) && line.rfind("dump", 0) != 0) script += line + "\n";
    script += "tap Canvas/MenuWin/bNext\nwait 4\n";
    for (int i = 0; i < 3; ++i)
        script += "tap Canvas/MenuHome/PlayArea/bPlay\nwait 0.5\nstick 0 1 5.2\nwait 0.6\n"
                  "tap Canvas/MenuGame/SpawnBar/Viewport/Content/HolderCop/Frame/bAddCop\nwait 8\n"
                  "tap Canvas/MenuLose/bRetry\nwait 2\n";
    return script + "quit\n";
}

struct Store {
    std::string integrity;
    int level = 0;   // 0: no saved level yet
};

Store ReadStore(const std::string& file) {
    Store s;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        s.integrity = "cannot open: " + std::string(db ? sqlite3_errmsg(db) : "?");
        sqlite3_close_v2(db);
        return s;
    }
    auto query = [&](const char* sql) {
        std::string out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return "error: " + std::string(sqlite3_errmsg(db));
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return out;
    };
    s.integrity = query("PRAGMA integrity_check");
    std::string level = query("SELECT value FROM prefs WHERE key = 'LEVEL1' AND kind = 'int'");
    s.level = level.empty() ? 0 : std::atoi(level.c_str());
    sqlite3_close_v2(db);
    return s;
}

bool AnyMovedAside(const std::string& dir) {
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    return false;
}

class KillTest : public HeadlessRun {};

TEST_F(KillTest, KilledAtRandomTheSavedLevelNeverGoesBackwards) {
    const char* roundsEnv = std::getenv("SQUAD_KILL_ROUNDS");
    const int rounds = roundsEnv ? std::max(1, std::atoi(roundsEnv)) : 4;
    const char* seedEnv = std::getenv("SQUAD_KILL_SEED");
    const unsigned seed = seedEnv ? static_cast<unsigned>(std::strtoul(seedEnv, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("SQUAD_KILL_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    const std::string script = dir_ + "/play.txt";
    std::ofstream(script) << PlayingScript();
    const std::string file = data_ + "/prefs.sqlite";

    // One run to its end, in a data folder of its own, gives the span the
    // kills fall in and shows that the script wins the first level.
    const std::string calib = dir_ + "/calibration";
    auto t0 = std::chrono::steady_clock::now();
    int rc = std::system((Game() + " --headless --seed 7 --data-dir " + calib + " --script " + script + " >/dev/null 2>&1").c_str());
    const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Past the first level the script plays blind (a tap may find its screen
    // not up yet: exit 3); what counts is that the run ends and wins level 1.
    ASSERT_TRUE(FromStatus(rc).exitCode == 0 || FromStatus(rc).exitCode == 3) << "exit " << FromStatus(rc).exitCode;
    ASSERT_GE(ReadStore(calib + "/prefs.sqlite").level, 2) << "the script no longer wins the first level";

    int best = 0, kills = 0, progressed = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const double at = std::uniform_real_distribution<double>(0.0, span)(rng);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            ::execl(Game().c_str(), "squad-patrol", "--headless", "--seed", std::to_string(round).c_str(), "--data-dir", data_.c_str(),
                    "--script", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(at));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        kills += WIFSIGNALED(status) ? 1 : 0;

        if (!fs::exists(file)) continue;   // killed before the store was made
        Store s = ReadStore(file);
        ASSERT_EQ(s.integrity, "ok");
        ASSERT_GE(s.level, best) << "the saved level went backwards";
        progressed += s.level > best;
        best = s.level;
        ASSERT_FALSE(AnyMovedAside(data_)) << "a store was taken for damaged";
    }
    // A last start reads the store without a complaint.
    auto r = Run("frames 5\nquit\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.log.find("[E] Prefs"), std::string::npos) << r.log;
    EXPECT_GE(ReadStore(file).level, best);
    std::printf("kill test: %d rounds, %d killed mid-run, saved level %d (rose %d times), span %.1f s, seed %u\n", rounds, kills, best,
                progressed, span, seed);
    RecordProperty("kills", kills);
    RecordProperty("saved_level", best);
}

} // namespace
