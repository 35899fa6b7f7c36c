// Runs the real executable headless with a script, as a player's automation would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int exitCode;
    std::string log;
};

class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/squad-e2e-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir_); }

    RunResult Run(const std::string& script, const std::string& extra = "") {
        std::string scriptPath = dir_ + "/script.txt";
        std::ofstream(scriptPath) << script;
        std::string logPath = dir_ + "/run.log";
        std::string cmd = std::string(SQUAD_BINARY_DIR) + "/squad-patrol --headless --seed 7 --data-dir " + dir_ + "/data --script " +
                          scriptPath + " --log " + logPath + " " + extra + " >/dev/null 2>&1";
        int rc = std::system(cmd.c_str());
        std::ifstream in(logPath);
        std::stringstream ss;
        ss << in.rdbuf();
        return {WEXITSTATUS(rc), ss.str()};
    }
    std::string dir_;
};

TEST_F(HeadlessRun, ScriptDumpsTheSceneAndBadCommandsOnlyLog) {
    std::string dump = dir_ + "/scene.json";
    auto r = Run("# comment\n\nwait 0.25\nfrobnicate 3\ntap No/Such/Thing\nframes 2\ndump " + dump + "\nquit\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.log.find("[E] script line 4: unknown command: frobnicate 3"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("[E] script line 5: no object at path"), std::string::npos) << r.log;
    std::ifstream in(dump);
    ASSERT_TRUE(in.good());
    auto j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(j.is_array());
    for (auto& o : j) {
        EXPECT_TRUE(o.contains("path"));
        EXPECT_TRUE(o.contains("activeInHierarchy"));
        EXPECT_TRUE(o.contains("components"));
    }
    EXPECT_TRUE(fs::exists(dir_ + "/data/prefs.sqlite"));
}

TEST_F(HeadlessRun, ScreenshotCommandWritesThePortraitFrame) {
    std::string shot = dir_ + "/shot.png";
    auto r = Run("frames 3\nscreenshot " + shot + "\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("Screenshot saved: " + shot), std::string::npos) << r.log;
    // A PNG of the default 576 x 1244 frame: width and height sit in the IHDR chunk.
    std::ifstream in(shot, std::ios::binary);
    ASSERT_TRUE(in.good());
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[2], 'N');
    auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    EXPECT_EQ(be32(16), 576);
    EXPECT_EQ(be32(20), 1244);
}

TEST_F(HeadlessRun, CommandsStreamFromStandardInputAndDumpToStandardOutput) {
    // A program playing in a closed loop: commands on stdin, one JSON line per dump.
    std::string cmd = "printf 'frames 2\\ndump -\\nwait 0.1\\ndump -\\nquit\\n' | " + std::string(SQUAD_BINARY_DIR) +
                      "/squad-patrol --headless --seed 3 --data-dir " + dir_ + "/data --script - 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(WEXITSTATUS(pclose(p)), 0);
    std::istringstream lines(out);
    std::string line;
    int dumps = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] != '[') continue;
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(j.is_array()) << line.substr(0, 200);
        ++dumps;
    }
    EXPECT_EQ(dumps, 2);
}

TEST_F(HeadlessRun, UsageErrorsExitNonZero) {
    std::string cmd = std::string(SQUAD_BINARY_DIR) + "/squad-patrol --headless --frames 1 --seconds 1 >/dev/null 2>&1";
    EXPECT_NE(WEXITSTATUS(std::system(cmd.c_str())), 0);
    cmd = std::string(SQUAD_BINARY_DIR) + "/squad-patrol --build weird >/dev/null 2>&1";
    EXPECT_NE(WEXITSTATUS(std::system(cmd.c_str())), 0);
}

// A copy of the program runs from anywhere: it finds its resources beside
// itself, in the folder the environment names, or in the one --resources names.
TEST_F(HeadlessRun, ACopyElsewhereFindsItsResources) {
    const std::string source = std::string(SQUAD_SOURCE_DIR) + "/resources";
    fs::create_directories(dir_ + "/copy");
    fs::copy_file(std::string(SQUAD_BINARY_DIR) + "/squad-patrol", dir_ + "/copy/squad-patrol");
    fs::permissions(dir_ + "/copy/squad-patrol", fs::perms::owner_exec, fs::perm_options::add);
    const std::string copy = dir_ + "/copy/squad-patrol --headless --frames 3 --data-dir " + dir_ + "/d --log " + dir_ + "/copy.log";
    auto run = [&](const std::string& cmd) {
        int rc = WEXITSTATUS(std::system((cmd + " >/dev/null 2>&1").c_str()));
        std::ifstream in(dir_ + "/copy.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return std::make_pair(rc, ss.str());
    };
    struct Case {
        const char* name;
        std::string cmd;
    };
    // An empty folder beside the copy is taken over the source tree: nothing to start.
    fs::create_directories(dir_ + "/copy/resources");
    auto [emptyRc, emptyLog] = run(copy);
    EXPECT_EQ(emptyRc, 1);
    EXPECT_NE(emptyLog.find("start-up failed"), std::string::npos) << emptyLog;
    // The environment and the option name another folder, the option first.
    for (const Case& c : {Case{"--resources", copy + " --resources " + source},
                          Case{"environment", "SQUAD_PATROL_RESOURCES=" + source + " " + copy},
                          Case{"both", "SQUAD_PATROL_RESOURCES=" + dir_ + "/copy/resources " + copy + " --resources " + source}}) {
        SCOPED_TRACE(c.name);
        auto [rc, log] = run(c.cmd);
        EXPECT_EQ(rc, 0) << log;
        EXPECT_EQ(log.find("[E]"), std::string::npos) << log;
    }
    auto [missingRc, missingLog] = run(copy + " --resources " + dir_ + "/none");
    EXPECT_EQ(missingRc, 1);
    EXPECT_NE(missingLog.find("[E] no resource folder " + dir_ + "/none"), std::string::npos) << missingLog;
}

TEST_F(HeadlessRun, FramesLimitEndsTheRun) {
    std::string cmd = std::string(SQUAD_BINARY_DIR) + "/squad-patrol --headless --frames 5 --data-dir " + dir_ + "/d >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
}

} // namespace
