/*
 * Runs an automation script against the engine, one text command per line, from a file, a string
 * or a file descriptor. A descriptor is read by LineReader's own thread, which queues lines for
 * the main thread; text is split up front. RunLoop calls BeforeFrame ahead of each turn: it first
 * moves on whatever an earlier command left under way, then executes lines until one needs frames
 * to pass. Such commands leave their state in fields like waitUntil_, framesLeft_ and drag_, which
 * Busy reads. Input goes through Input and the AppHooks, so those must be wired before the first
 * line runs.
 */
#include "engine/app/script.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/app/app.h"
#include "engine/audio/audio_system.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"

namespace engine {

namespace {
// Exactly representable as a double, so the range check in `frames` is precise: 2147483647 passes
// and 2147483648 does not.
constexpr int64_t kMaxFrames = INT_MAX;

std::vector<std::string> Split(const std::string& line) {
    std::istringstream ss(line);
    std::vector<std::string> out;
    std::string w;
    while (ss >> w) out.push_back(w);
    return out;
}
// The whole word must be a finite number: "3x" fails on the length, "inf" and "nan" on isfinite,
// and "abc" or "1e999" make stod throw. `out` may have been written even when this returns false.
bool ToDouble(const std::string& s, double& out) {
    try {
        size_t n = 0;
        out = std::stod(s, &n);
        return n == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}
// Takes the argument from the unsplit line so that spaces inside it survive: "tap Canvas/Play
// Button " gives "Canvas/Play Button". `cmd` must occur in `line`; callers pass its first word, so
// the first match is the command itself.
std::string Rest(const std::string& line, const std::string& cmd) {
    size_t p = line.find(cmd);
    std::string r = line.substr(p + cmd.size());
    size_t a = r.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = r.find_last_not_of(" \t\r");
    return r.substr(a, b - a + 1);
}
}

// ---- LineReader --------------------------------------------------------

LineReader::LineReader(int fd) : fd_(fd) {
    // Without a pipe both ends stay -1, and Run polls with a 100 ms timeout instead, so that it
    // still notices stop_.
    if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { Run(); });
}

// The thread can be blocked in two places: the notify frees a Push waiting for room, the byte in
// the pipe frees the poll. The pipe is closed only after the join, since the thread polls it until
// then. fd_ is left open.
LineReader::~LineReader() {
    {
        std::lock_guard<std::mutex> l(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    if (wake_[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (int f : wake_)
        if (f >= 0) ::close(f);
}

void LineReader::Push(std::string line) {
    std::unique_lock<std::mutex> l(mutex_);
    // Hold back while the script is far behind: an endless producer must not
    // fill the memory.
    cv_.wait(l, [&] { return stop_ || lines_.size() < kMaxQueued; });
    // When stopping, the line is dropped, as the reader is being destroyed.
    if (stop_) return;
    lines_.push_back(std::move(line));
    // One condition variable serves both directions, Next waiting for lines and Push waiting for
    // room, hence notify_all.
    cv_.notify_all();
}

// Cuts the byte stream into lines, carrying an unfinished one over to the next read: "ab\ncd"
// followed by "ef\n" gives "ab" and "cdef".
void LineReader::Run() {
    std::string partial;
    char buf[65536];
    for (;;) {
        {
            std::lock_guard<std::mutex> l(mutex_);
            if (stop_) return;
        }
        pollfd p[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        int rc = ::poll(p, wake_[0] >= 0 ? 2 : 1, wake_[0] >= 0 ? -1 : 100);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0 || (p[1].revents & POLLIN)) break;
        if (rc == 0) continue;
        // A hang-up may come without POLLIN once the writer has closed; the read below then
        // returns the remaining bytes or 0.
        if (!(p[0].revents & (POLLIN | POLLHUP))) break;   // not readable at all (closed, invalid)
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            // A last line without a newline still counts.
            if (!partial.empty()) Push(std::move(partial));
            break;
        }
        size_t from = 0;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] != '\n') continue;
            partial.append(buf + from, static_cast<size_t>(i) - from);
            Push(std::move(partial));
            // A moved-from string has an unspecified value, so it is emptied before reuse.
            partial.clear();
            from = static_cast<size_t>(i) + 1;
        }
        partial.append(buf + from, static_cast<size_t>(n) - from);
    }
    std::lock_guard<std::mutex> l(mutex_);
    // Reached by each `break` above, errors included; without it a blocking Next would wait for
    // ever.
    eof_ = true;
    cv_.notify_all();
}

// With `block`, false means the input has ended; without it, false may just mean that no line has
// arrived yet.
bool LineReader::Next(std::string& line, bool block) {
    std::unique_lock<std::mutex> l(mutex_);
    if (block) cv_.wait(l, [&] { return !lines_.empty() || eof_; });
    if (lines_.empty()) return false;
    line = std::move(lines_.front());
    lines_.pop_front();
    cv_.notify_all();
    return true;
}

bool LineReader::Done() const {
    std::lock_guard<std::mutex> l(mutex_);
    return eof_ && lines_.empty();
}

// ---- ScriptRunner --------------------------------------------------------

std::unique_ptr<ScriptRunner> ScriptRunner::FromText(const std::string& text) {
    std::unique_ptr<ScriptRunner> r(new ScriptRunner());
    std::istringstream ss(text);
    std::string line;
    while (std::getline(ss, line)) r->lines_.push_back(line);
    return r;
}

std::unique_ptr<ScriptRunner> ScriptRunner::FromFd(int fd) {
    std::unique_ptr<ScriptRunner> r(new ScriptRunner());
    r->reader_ = std::make_unique<LineReader>(fd);
    return r;
}

std::unique_ptr<ScriptRunner> ScriptRunner::FromFile(const std::string& path, std::string& error) {
    if (path == "-") return FromFd(STDIN_FILENO);
    std::string text;
    if (!ReadFile(path, text)) {
        error = "cannot read script " + path;
        return nullptr;
    }
    return FromText(text);
}

ScriptRunner::~ScriptRunner() = default;

// With a reader this blocks the main loop until a line arrives or the input ends, so no frame runs
// while a live producer is silent.
bool ScriptRunner::NextLine(std::string& line) {
    if (reader_) return reader_->Next(line, true);
    if (lines_.empty()) return false;
    line = std::move(lines_.front());
    lines_.pop_front();
    return true;
}

// A negative waitUntil_ or stickUntil_ means none is running.
bool ScriptRunner::Busy() const {
    return waitUntil_ >= 0 || framesLeft_ > 0 || drag_.active || stickUntil_ >= 0 || tapPending_;
}

bool ScriptRunner::Finished() const {
    bool inputDone = reader_ ? reader_->Done() : lines_.empty();
    return inputDone && !Busy();
}

Json ScriptRunner::Dump(Engine& engine) {
    Json j = Json::object();
    j["frame"] = Time::frameCount();
    j["timeScale"] = Time::timeScale();
    j["time"] = Time::timeD();
    j["unscaledTime"] = Time::unscaledTimeD();
    j["state"] = Hooks().gameState ? Hooks().gameState() : std::string();
    Json sounds = Json::array();
    if (AudioSystem* audio = AudioSystem::Get()) {
        // Plays since the previous dump, as many as the record still holds.
        const auto& plays = audio->Plays();
        uint64_t total = audio->PlayCount();
        // The inner min keeps the unsigned subtraction from wrapping. With 10 plays in total, 4
        // already dumped and 8 on record, 6 are fresh and the loop starts at index 2; with only 5
        // on record, all 5 are written.
        uint64_t fresh = std::min<uint64_t>(total - std::min(total, playsDumped_), plays.size());
        for (size_t i = plays.size() - fresh; i < plays.size(); ++i) {
            const AudioPlay& p = plays[i];
            sounds.push_back({{"clip", p.clip}, {"source", p.source}, {"volume", p.volume}, {"pitch", p.pitch},
                              {"loop", p.loop}, {"oneShot", p.oneShot}, {"time", p.gameTime}});
        }
        playsDumped_ = total;
    }
    j["sounds"] = sounds;
    j["objects"] = DumpWorld(engine.world());
    return j;
}

void ScriptRunner::EndDrag() {
    Input::PointerUp(drag_.to.x, drag_.to.y);
    pointer_ = drag_.to;
    drag_.active = false;
}

// Returns true while the script goes on, false once it is done or has asked to quit.
bool ScriptRunner::BeforeFrame(Engine& engine) {
    double now = Time::unscaledTimeD();
    // The press went out on the previous call. Returning here gives the release a frame of its own
    // before the next command.
    if (tapPending_) {
        Input::PointerUp(tapAt_.x, tapAt_.y);
        tapPending_ = false;
        return true;
    }
    if (drag_.active) {
        // A zero duration ends at once rather than dividing by zero. A 2 s drag from x 0 to 100,
        // 0.5 s in, has t = 0.25 and moves to x 25. Once ended, the call goes on to the next
        // lines.
        double t = drag_.duration <= 0 ? 1.0 : (now - drag_.start) / drag_.duration;
        if (t >= 1.0) EndDrag();
        else {
            Vector2 p = drag_.from + (drag_.to - drag_.from) * static_cast<float>(t);
            Input::PointerMove(p.x, p.y);
            return true;
        }
    }
    if (stickUntil_ >= 0) {
        // The small tolerance keeps rounding in the summed frame times from costing an extra
        // frame.
        if (now + 1e-9 < stickUntil_) return true;
        stickUntil_ = -1;
        if (Hooks().stickEnd) Hooks().stickEnd();
    }
    // `frames 3` is cut to 2 below before its first frame, then to 1 and 0 here, so three frames
    // run before the next line is read.
    if (framesLeft_ > 0) {
        --framesLeft_;
        return true;
    }
    if (waitUntil_ >= 0) {
        // RunLoop runs no frames while paused, so a wait is dropped there and a later `resume` can
        // be reached.
        if (now + 1e-9 < waitUntil_ && !engine.paused()) return true;
        waitUntil_ = -1;
    }
    // Run instantaneous commands until one needs frames to pass.
    for (;;) {
        std::string line;
        if (!NextLine(line)) return !Finished();
        ++lineNo_;
        Execute(engine, line);
        // Lines after a `quit` are not executed.
        if (engine.quitRequested()) return false;
        // The frame about to run is the first of a `frames N`.
        if (framesLeft_ > 0) {
            --framesLeft_;
            return true;
        }
        if (Busy()) return true;
    }
}

void ScriptRunner::Execute(Engine& engine, const std::string& raw) {
    std::string line = raw;
    // Only a '#' that is the first non-blank character starts a comment, so object names may
    // contain one.
    if (auto h = line.find('#'); h != std::string::npos && line.find_first_not_of(" \t") == h) line.clear();
    auto w = Split(line);
    if (w.empty()) return;
    const std::string& cmd = w[0];
    // The line is echoed in its printable form and cut short: a script may
    // hold anything, and the log must stay readable and bounded.
    auto bad = [&](const std::string& why) {
        // RunLoop returns this count, and RunApp turns it into kExitScriptErrors; the script
        // itself carries on with the next line.
        ++errors_;
        Log::Error("script line " + std::to_string(lineNo_) + ": " + why + ": " + Log::Printable(raw, kEchoBytes));
    };
    double a = 0, b = 0, c = 0, d = 0, e = 0;
    if (cmd == "wait") {
        if (w.size() != 2 || !ToDouble(w[1], a) || a < 0) return bad("usage: wait SECONDS");
        // Even `wait 0` lets one turn of the loop pass, since a deadline of now still counts as
        // busy.
        waitUntil_ = Time::unscaledTimeD() + a;
    } else if (cmd == "frames") {
        if (w.size() != 2 || !ToDouble(w[1], a) || a < 0 || a != std::floor(a) || a > kMaxFrames)
            return bad("usage: frames N (a whole number from 0 to " + std::to_string(kMaxFrames) + ")");
        framesLeft_ = static_cast<int64_t>(a);
    } else if (cmd == "tap") {
        std::string path = Rest(raw, "tap");
        GameObject* go = World::Current() ? World::Current()->Find(path) : nullptr;
        if (!go) {
            // First match in tree order, whatever the root.
            for (GameObject* g : World::Current()->AllObjects())
                if (g->transform()->Path() == path) { go = g; break; }
        }
        Vector2 p;
        if (!go) return bad("no object at path");
        if (!Hooks().screenCenterOf || !Hooks().screenCenterOf(go, p)) return bad("not a UI element");
        Input::PointerDown(p.x, p.y);
        tapAt_ = p;
        pointer_ = p;
        tapPending_ = true;
    } else if (cmd == "touch" || cmd == "move") {
        if (w.size() != 3 || !ToDouble(w[1], a) || !ToDouble(w[2], b)) return bad("usage: " + cmd + " X Y");
        pointer_ = {static_cast<float>(a), static_cast<float>(b)};
        if (cmd == "touch") Input::PointerDown(pointer_.x, pointer_.y);
        else Input::PointerMove(pointer_.x, pointer_.y);
    } else if (cmd == "release") {
        // Lifts where the last touch, move, tap or drag left the pointer.
        Input::PointerUp(pointer_.x, pointer_.y);
    } else if (cmd == "drag") {
        if (w.size() != 6 || !ToDouble(w[1], a) || !ToDouble(w[2], b) || !ToDouble(w[3], c) || !ToDouble(w[4], d) || !ToDouble(w[5], e) || e < 0)
            return bad("usage: drag X1 Y1 X2 Y2 SECONDS");
        drag_ = {{static_cast<float>(a), static_cast<float>(b)}, {static_cast<float>(c), static_cast<float>(d)}, Time::unscaledTimeD(), e, true};
        Input::PointerDown(drag_.from.x, drag_.from.y);
    } else if (cmd == "stick") {
        if (w.size() != 4 || !ToDouble(w[1], a) || !ToDouble(w[2], b) || !ToDouble(w[3], c) || c < 0) return bad("usage: stick X Y SECONDS");
        if (!Hooks().stickBegin || !Hooks().stickBegin(Vector2(static_cast<float>(a), static_cast<float>(b)))) return bad("no joystick on screen");
        stickUntil_ = Time::unscaledTimeD() + c;
    } else if (cmd == "key") {
        if (w.size() != 2) return bad("usage: key NAME");
        Input::KeyPress(w[1]);
    } else if (cmd == "type") {
        // Typed into whatever has the text focus (an on-screen keyboard or a focused field).
        std::string text = Rest(raw, "type");
        if (text.empty()) return bad("usage: type TEXT");
        // Same "text:" form that PollWindowEvents queues for typed text.
        Input::Queue({InputEvent::Key, {}, "text:" + text});
    } else if (cmd == "keydown" || cmd == "keyup") {
        std::string name = Rest(raw, cmd);   // names may hold a space: "Left Shift"
        if (name.empty()) return bad("usage: " + cmd + " NAME");
        if (cmd == "keydown") Input::KeyDown(name);
        else Input::KeyUp(name);
    } else if (cmd == "pause") {
        // Not a busy state: the following lines run in the same call, so `pause` directly followed
        // by `resume` has no frame between.
        engine.Pause(true);
    } else if (cmd == "resume") {
        engine.Pause(false);
    } else if (cmd == "quit") {
        engine.RequestQuit();
    } else if (cmd == "dump") {
        std::string file = Rest(raw, "dump");
        if (file.empty()) return bad("usage: dump FILE");
        Json j = Dump(engine);
        if (file == "-") {
            std::cout << j.dump() << std::endl;
            if (!std::cout) {
                // The error state would otherwise stick and fail each later dump to standard
                // output.
                std::cout.clear();
                return bad("cannot write the dump to standard output");
            }
        } else {
            std::ofstream out(file);
            if (out) out << j.dump(1) << "\n";
            // Closing flushes the buffer, so a write error such as a full disk may show only now;
            // the check has to follow it.
            if (out) out.close();
            if (!out) return bad("cannot write " + file);
        }
    } else if (cmd == "screenshot") {
        std::string file = Rest(raw, "screenshot");
        if (file.empty()) return bad("usage: screenshot FILE");
        if (!Hooks().screenshot || !Hooks().screenshot(file)) return bad("screenshot unavailable");
    } else {
        bad("unknown command");
    }
}

} // namespace engine
