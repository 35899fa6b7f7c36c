#include "engine/app/script.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/app/app.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"

namespace engine {

namespace {
std::vector<std::string> Split(const std::string& line) {
    std::istringstream ss(line);
    std::vector<std::string> out;
    std::string w;
    while (ss >> w) out.push_back(w);
    return out;
}
bool ToDouble(const std::string& s, double& out) {
    try {
        size_t n = 0;
        out = std::stod(s, &n);
        return n == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}
std::string Rest(const std::string& line, const std::string& cmd) {
    size_t p = line.find(cmd);
    std::string r = line.substr(p + cmd.size());
    size_t a = r.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = r.find_last_not_of(" \t\r");
    return r.substr(a, b - a + 1);
}
}

std::unique_ptr<ScriptRunner> ScriptRunner::FromText(const std::string& text) {
    std::unique_ptr<ScriptRunner> r(new ScriptRunner());
    std::istringstream ss(text);
    std::string line;
    while (std::getline(ss, line)) r->lines_.push_back(line);
    r->eof_ = true;
    return r;
}

std::unique_ptr<ScriptRunner> ScriptRunner::FromFile(const std::string& path, std::string& error) {
    if (path == "-") {
        std::unique_ptr<ScriptRunner> r(new ScriptRunner());
        r->streaming_ = true;
        ScriptRunner* raw = r.get();
        r->reader_ = std::thread([raw] {
            std::string line;
            while (std::getline(std::cin, line)) {
                std::lock_guard<std::mutex> l(raw->mutex_);
                raw->lines_.push_back(line);
                raw->cv_.notify_all();
            }
            std::lock_guard<std::mutex> l(raw->mutex_);
            raw->eof_ = true;
            raw->cv_.notify_all();
        });
        return r;
    }
    std::string text;
    if (!ReadFile(path, text)) {
        error = "cannot read script " + path;
        return nullptr;
    }
    return FromText(text);
}

ScriptRunner::~ScriptRunner() {
    if (reader_.joinable()) reader_.detach();   // blocked on stdin; the process is ending
}

bool ScriptRunner::NextLine(std::string& line, bool block) {
    std::unique_lock<std::mutex> l(mutex_);
    if (block) cv_.wait(l, [&] { return !lines_.empty() || eof_; });
    if (lines_.empty()) return false;
    line = lines_.front();
    lines_.pop_front();
    return true;
}

bool ScriptRunner::Finished() const {
    std::lock_guard<std::mutex> l(mutex_);
    return eof_ && lines_.empty() && waitUntil_ < 0 && framesLeft_ <= 0 && !drag_.active && stickUntil_ < 0 && !tapPending_;
}

void ScriptRunner::EndDrag() {
    Input::PointerUp(drag_.to.x, drag_.to.y);
    pointer_ = drag_.to;
    drag_.active = false;
}

bool ScriptRunner::BeforeFrame(Engine& engine) {
    double now = Time::unscaledTimeD();
    if (tapPending_) {
        Input::PointerUp(tapAt_.x, tapAt_.y);
        tapPending_ = false;
        return true;
    }
    if (drag_.active) {
        double t = drag_.duration <= 0 ? 1.0 : (now - drag_.start) / drag_.duration;
        if (t >= 1.0) EndDrag();
        else {
            Vector2 p = drag_.from + (drag_.to - drag_.from) * static_cast<float>(t);
            Input::PointerMove(p.x, p.y);
            return true;
        }
    }
    if (stickUntil_ >= 0) {
        if (now + 1e-9 < stickUntil_) return true;
        stickUntil_ = -1;
        if (Hooks().stickEnd) Hooks().stickEnd();
    }
    if (framesLeft_ > 0) {
        --framesLeft_;
        return true;
    }
    if (waitUntil_ >= 0) {
        if (now + 1e-9 < waitUntil_ && !engine.paused()) return true;
        waitUntil_ = -1;
    }
    // Run instantaneous commands until one needs frames to pass.
    for (;;) {
        std::string line;
        if (!NextLine(line, streaming_)) return !Finished();
        ++lineNo_;
        Execute(engine, line);
        if (engine.quitRequested()) return false;
        if (waitUntil_ >= 0 || framesLeft_ > 0 || drag_.active || stickUntil_ >= 0 || tapPending_) return true;
    }
}

void ScriptRunner::Execute(Engine& engine, const std::string& raw) {
    std::string line = raw;
    if (auto h = line.find('#'); h != std::string::npos && line.find_first_not_of(" \t") == h) line.clear();
    auto w = Split(line);
    if (w.empty()) return;
    const std::string& cmd = w[0];
    auto bad = [&](const std::string& why) { Log::Error("script line " + std::to_string(lineNo_) + ": " + why + ": " + raw); };
    double a = 0, b = 0, c = 0, d = 0, e = 0;
    if (cmd == "wait") {
        if (w.size() != 2 || !ToDouble(w[1], a) || a < 0) return bad("usage: wait SECONDS");
        waitUntil_ = Time::unscaledTimeD() + a;
    } else if (cmd == "frames") {
        if (w.size() != 2 || !ToDouble(w[1], a) || a < 0) return bad("usage: frames N");
        framesLeft_ = static_cast<int>(a);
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
        Input::Queue({InputEvent::Key, {}, "text:" + text});
    } else if (cmd == "pause") {
        engine.Pause(true);
    } else if (cmd == "resume") {
        engine.Pause(false);
    } else if (cmd == "quit") {
        engine.RequestQuit();
    } else if (cmd == "dump") {
        std::string file = Rest(raw, "dump");
        if (file.empty()) return bad("usage: dump FILE");
        Json j = DumpWorld(engine.world());
        if (file == "-") {
            std::cout << j.dump() << std::endl;
        } else {
            std::ofstream out(file);
            if (!out) return bad("cannot write " + file);
            out << j.dump(1) << "\n";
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
