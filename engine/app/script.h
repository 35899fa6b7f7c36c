#pragma once
// The automation script: one command a line, run in order at game time.
//   wait S | frames N | tap PATH | touch X Y | move X Y | release |
//   drag X1 Y1 X2 Y2 S | stick X Y S | key NAME | keydown NAME | keyup NAME |
//   pause | resume | quit |
//   dump FILE | screenshot FILE
// Blank lines and '#' comments are ignored. A command that cannot be carried
// out is logged as an error with its line number and the script goes on; the
// run then counts as failed (Errors()).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

#include <nlohmann/json.hpp>

namespace engine {

// Lines read from a file descriptor on a thread of their own, as they arrive.
// Reading pauses while many lines wait unread; destruction wakes the thread
// and joins it, so it never outlives the lines it writes to.
class LineReader {
public:
    explicit LineReader(int fd);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line; with `block`, waits for one or for the end of input.
    // False when none is there (and, blocking, once the input has ended).
    bool Next(std::string& line, bool block);
    // The input ended and every line was taken.
    bool Done() const;

    static constexpr size_t kMaxQueued = 4096;

private:
    void Run();
    void Push(std::string line);

    int fd_;
    int wake_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::string> lines_;
    bool eof_ = false;
    bool stop_ = false;
    std::thread thread_;
};

class ScriptRunner {
public:
    // From a file's text, or streaming from standard input when `path` is "-".
    static std::unique_ptr<ScriptRunner> FromFile(const std::string& path, std::string& error);
    static std::unique_ptr<ScriptRunner> FromText(const std::string& text);
    // Streams the lines of an open descriptor (standard input, a pipe).
    static std::unique_ptr<ScriptRunner> FromFd(int fd);
    ~ScriptRunner();

    // Called before each frame: runs commands until one needs time to pass.
    // Returns false once the script is finished.
    bool BeforeFrame(Engine& engine);
    bool Finished() const;
    // Lines that could not be carried out so far.
    int Errors() const { return errors_; }

    // Longest part of a script line echoed in the log.
    static constexpr size_t kEchoBytes = 200;

private:
    ScriptRunner() = default;
    bool NextLine(std::string& line);
    bool Busy() const;
    void Execute(Engine& engine, const std::string& line);
    // What `dump` writes: the clocks, the game's state, the sounds played
    // since the previous dump and every object.
    nlohmann::json Dump(Engine& engine);
    void EndDrag();

    std::deque<std::string> lines_;           // a file's lines
    std::unique_ptr<LineReader> reader_;      // or a stream's

    // Commands that span frames.
    double waitUntil_ = -1;   // unscaled time
    int64_t framesLeft_ = 0;
    struct Drag { Vector2 from, to; double start, duration; bool active = false; } drag_;
    double stickUntil_ = -1;
    bool tapPending_ = false;
    Vector2 tapAt_{0.f};
    Vector2 pointer_{0.f};
    int lineNo_ = 0;
    int errors_ = 0;
    uint64_t playsDumped_ = 0;   // audio plays already in a dump
};

} // namespace engine
