// The script's streaming input: lines read on a thread of their own from a
// pipe, as `--script -` reads standard input.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/app/script.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace engine;

namespace {

struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        ::signal(SIGPIPE, SIG_IGN);   // a writer outliving the reader gets EPIPE instead
        EXPECT_EQ(::pipe2(fd, O_CLOEXEC), 0);
    }
    ~Pipe() {
        CloseWrite();
        if (fd[0] >= 0) ::close(fd[0]);
    }
    void CloseWrite() {
        if (fd[1] >= 0) ::close(fd[1]);
        fd[1] = -1;
    }
    bool Write(const std::string& s) { return ::write(fd[1], s.data(), s.size()) == static_cast<ssize_t>(s.size()); }
};

TEST(ScriptReader, LinesArriveWholeInOrderAndTheLastNeedsNoNewline) {
    Pipe p;
    LineReader reader(p.fd[0]);
    std::string line;
    EXPECT_FALSE(reader.Next(line, false));
    ASSERT_TRUE(p.Write("wait 0.5\nfra"));
    ASSERT_TRUE(reader.Next(line, true));
    EXPECT_EQ(line, "wait 0.5");
    ASSERT_TRUE(p.Write("mes 2\n\nqu"));
    ASSERT_TRUE(reader.Next(line, true));
    EXPECT_EQ(line, "frames 2");
    ASSERT_TRUE(reader.Next(line, true));
    EXPECT_EQ(line, "");
    p.Write("it");
    p.CloseWrite();
    ASSERT_TRUE(reader.Next(line, true));
    EXPECT_EQ(line, "quit");
    EXPECT_FALSE(reader.Next(line, true));
    EXPECT_TRUE(reader.Done());
}

TEST(ScriptReader, AProducerFarAheadLosesNothing) {
    Pipe p;
    const int n = 3 * static_cast<int>(LineReader::kMaxQueued) + 17;
    std::thread writer([&] {
        for (int i = 0; i < n; ++i)
            if (!p.Write("frames " + std::to_string(i) + "\n")) return;
        p.CloseWrite();
    });
    LineReader reader(p.fd[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));   // let it fill up
    std::string line;
    int got = 0;
    while (reader.Next(line, true)) {
        ASSERT_EQ(line, "frames " + std::to_string(got));
        ++got;
    }
    writer.join();
    EXPECT_EQ(got, n);
}

TEST(ScriptReader, TheRunnerGoesWhileStandardInputStillFlows) {
    // A quit, then an endless stream: the runner is destroyed with its reader
    // busy, and nothing is written after it is gone.
    Log::SetConsole(false);
    for (int round = 0; round < 20; ++round) {
        Pipe p;
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            p.Write("quit\n");
            while (!stop && p.Write("frames 1\nframes 1\nframes 1\nframes 1\n")) {}
        });
        {
            Engine engine;
            auto runner = ScriptRunner::FromFd(p.fd[0]);
            EXPECT_FALSE(runner->BeforeFrame(engine));
            EXPECT_TRUE(engine.quitRequested());
        }
        // The reader is joined: the writer now fills the pipe and blocks, or
        // gets EPIPE once the read end closes.
        ::close(p.fd[0]);
        p.fd[0] = -1;
        stop = true;
        writer.join();
    }
}

} // namespace
