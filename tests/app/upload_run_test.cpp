// The real executable, headless, posting its session to the games-service
// stand-in: the record of a run that simply quits is not lost to the exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "games_service.h"

namespace fs = std::filesystem;

namespace {

TEST(UploadRun, AQuitWithoutPauseStillPostsTheSessionBeforeTheProcessEnds) {
    char tmpl[] = "/tmp/squad-upload-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    games_service::GamesService service(dir + "/sessions.jsonl");
    ASSERT_GT(service.Start(), 0);
    std::string cmd = "SQUAD_GAMES_SERVICE=" + service.BaseUrl() + " " + std::string(SQUAD_BINARY_DIR) +
                      "/squad-patrol --headless --seed 3 --seconds 2 --data-dir " + dir + "/data --log " + dir +
                      "/run.log >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    // Counted once the process is gone: nothing waits for it here.
    ASSERT_EQ(service.Count(), 1u);
    auto j = nlohmann::json::parse(service.Uploads()[0].body, nullptr, false);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["session"]["is_first"], true);
    EXPECT_GT(j["session"]["playtime"].get<int>(), 1500);
    // The stand-in's file holds the same record, one line.
    std::ifstream in(dir + "/sessions.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, service.Uploads()[0].body);
    service.Stop();
    fs::remove_all(dir);
}

} // namespace
