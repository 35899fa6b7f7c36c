#pragma once
// The automation script: one command a line, run in order at game time.
//   wait S | frames N | tap PATH | touch X Y | move X Y | release |
//   drag X1 Y1 X2 Y2 S | stick X Y S | key NAME | keydown NAME | keyup NAME |
//   pause | resume | quit |
//   dump FILE | screenshot FILE
// Blank lines and '#' comments are ignored. A command that cannot be carried
// out is logged as an error and the script goes on.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

class ScriptRunner {
public:
    // From a file's text, or streaming from standard input when `path` is "-".
    static std::unique_ptr<ScriptRunner> FromFile(const std::string& path, std::string& error);
    static std::unique_ptr<ScriptRunner> FromText(const std::string& text);
    ~ScriptRunner();

    // Called before each frame: runs commands until one needs time to pass.
    // Returns false once the script is finished.
    bool BeforeFrame(Engine& engine);
    bool Finished() const;

private:
    ScriptRunner() = default;
    bool NextLine(std::string& line, bool block);
    void Execute(Engine& engine, const std::string& line);
    void EndDrag();

    // Streaming input.
    std::deque<std::string> lines_;
    bool streaming_ = false;
    bool eof_ = false;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::thread reader_;

    // Commands that span frames.
    double waitUntil_ = -1;   // unscaled time
    int framesLeft_ = 0;
    struct Drag { Vector2 from, to; double start, duration; bool active = false; } drag_;
    double stickUntil_ = -1;
    bool tapPending_ = false;
    Vector2 tapAt_{0.f};
    Vector2 pointer_{0.f};
    int lineNo_ = 0;
};

} // namespace engine
