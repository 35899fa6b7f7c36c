#pragma once
// Runs the real executable headless, as a player's automation would: a temp
// folder per test with the data folder, the script and the log inside.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace headless_test {

namespace fs = std::filesystem;

inline std::string Game() { return std::string(SQUAD_BINARY_DIR) + "/squad-patrol"; }

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct RunResult {
    int exitCode = -1;    // -1 when ended by a signal
    int signal = 0;
    std::string log;
};

inline RunResult FromStatus(int status) {
    RunResult r;
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    return r;
}

// Exit code of a shell command line run as nobody when this process is root
// (who may write anything), so that file permissions hold; 126 when that user
// cannot reach the build.
inline int ShellAsNobody(const std::string& cmd) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(125);
        if (::access(Game().c_str(), X_OK) != 0) ::_exit(126);
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/squad-e2e-XXXXXX";
        dir_ = mkdtemp(tmpl);
        data_ = dir_ + "/data";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(data_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }

    // The command line of a headless run of `script` (a file's text).
    std::string Command(const std::string& script, const std::string& extra = "") {
        std::string scriptPath = dir_ + "/script.txt";
        std::ofstream(scriptPath, std::ios::binary) << script;
        return Game() + " --headless --seed 7 --data-dir " + data_ + " --script " + scriptPath + " --log " + LogPath() +
               " " + extra + " >/dev/null 2>&1";
    }
    RunResult Run(const std::string& script, const std::string& extra = "") {
        RunResult r = FromStatus(std::system(Command(script, extra).c_str()));
        r.log = ReadAll(LogPath());
        return r;
    }
    std::string LogPath() const { return dir_ + "/run.log"; }

    std::string dir_, data_;
};

} // namespace headless_test
