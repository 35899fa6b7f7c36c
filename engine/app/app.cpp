#include "engine/app/app.h"

#include <SDL.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/app/script.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render_system.h"
#include "engine/ui/joystick.h"
#include "engine/ui/screen.h"

namespace engine {

namespace {
std::atomic<bool> g_signalQuit{false};
void OnSignal(int) { g_signalQuit = true; }

bool ParseUInt(const std::string& s, uint64_t& out) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
    try {
        out = std::stoull(s);
        return true;
    } catch (...) {
        return false;
    }
}

// The log file gets every line as "[I] text", "[W] text" or "[E] text".
class LogFile {
public:
    bool Open(const std::string& path) {
        out_.open(path, std::ios::out | std::ios::trunc);
        if (!out_) return false;
        token_ = Log::AddSink([this](LogLevel l, const std::string& t) {
            std::lock_guard<std::mutex> g(m_);
            out_ << Log::Format(l, t) << '\n';
            out_.flush();
        });
        return true;
    }
    ~LogFile() {
        if (token_) Log::RemoveSink(token_);
    }

private:
    std::ofstream out_;
    std::mutex m_;
    int token_ = 0;
};

// Commits preferences at the end of every frame that changed any, and at
// pause and quit.
class PrefsCommitSystem : public EngineSystem {
public:
    void OnEndOfFrame() override { Prefs::Commit(); }
    void OnPause(bool paused) override { Prefs::OnApplicationPause(paused); }
    void OnShutdown() override { Prefs::OnApplicationQuit(); }
};
}
ENGINE_REGISTER_SYSTEM(PrefsCommitSystem, 1000)

AppHooks& Hooks() {
    static AppHooks h;
    return h;
}

std::string DefaultDataDir(const std::string& programName) {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/" + programName;
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/" + programName;
    return "./" + programName + "-data";
}

std::string Usage(const std::string& programName) {
    std::string pad(programName.size() + 8, ' ');
    return "usage: " + programName + " [--headless] [--data-dir DIR] [--resources DIR] [--seed N]\n" + pad +
           "[--build release|development] [--frames N | --seconds S] [--script FILE|-] [--log FILE]";
}

std::string FindResourceRoot(const AppOptions& o) {
    namespace fs = std::filesystem;
    if (!o.resourceRoot.empty()) return o.resourceRoot;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    for (fs::path candidate : {exe.parent_path() / "resources", exe.parent_path().parent_path() / "share" / o.programName / "resources"})
        if (fs::is_directory(candidate, ec)) return candidate.string();
    return {};
}

bool ParseArgs(int argc, char** argv, AppOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) { error = a + " needs a value"; return false; }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--data-dir") { if (!value(o.dataDir)) return false; }
        else if (a == "--resources") { if (!value(o.resourceRoot)) return false; }
        else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ParseUInt(v, o.seed)) { error = "--seed needs a non-negative integer"; return false; }
            o.seedSet = true;
        } else if (a == "--build") {
            if (!value(v)) return false;
            if (v == "release") o.development = false;
            else if (v == "development") o.development = true;
            else { error = "--build is release or development"; return false; }
        } else if (a == "--frames") {
            if (!value(v)) return false;
            uint64_t n;
            if (!ParseUInt(v, n) || n > static_cast<uint64_t>(INT64_MAX)) {
                error = "--frames needs a whole number from 0 to " + std::to_string(INT64_MAX);
                return false;
            }
            o.frames = static_cast<int64_t>(n);
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            size_t used = 0;
            try { o.seconds = std::stod(v, &used); } catch (...) { o.seconds = -1; }
            if (used != v.size() || !std::isfinite(o.seconds) || o.seconds < 0) {
                error = "--seconds needs a finite non-negative number";
                return false;
            }
        } else if (a == "--script") { if (!value(o.script)) return false; }
        else if (a == "--log") { if (!value(o.logFile)) return false; }
        else if (a == "--help" || a == "-h") { error = "help"; return false; }
        else { error = "unknown argument " + a; return false; }
    }
    if (o.frames >= 0 && o.seconds >= 0) { error = "--frames and --seconds exclude each other"; return false; }
    return true;
}

namespace {

// The process around the engine: drivers, signals, the data folder, the
// device's facts and the preference store.
// glibc's allocator as it comes keeps much of what this program frees: the
// first large buffer given back (a decoded image once uploaded, a texture
// of the software driver) raises the size from which blocks are mapped on
// their own, so later ones of that size land in the heap and stay there, and
// every thread that allocates (the image decoders, the driver's render and
// compile threads) gets an arena of its own holding its free blocks. Fixed
// thresholds give large blocks back when freed; four arenas keep the threads
// that allocate much at start-up (the scene load, the driver load, the image
// decoders) from waiting on each other. A heap keeps up to 2 MB free at its
// top: room for what the GL driver allocates and frees every frame, so that
// frames do not hand it back and fault it in again (the level runs about 9 %
// faster for about 1.6 MB more at the peak than with 256 KB); a larger one
// keeps what start-up and screen switches freed, and raises the peak more.
// An explicit MALLOC_* setting wins.
void TuneAllocator() {
    if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (!std::getenv("MALLOC_TRIM_THRESHOLD_")) mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024);
    if (!std::getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 4);
}

void PrepareProcess(const AppOptions& o, const std::string& dataDir) {
    TuneAllocator();
    if (o.headless) {
        // No display and no sound card: the offscreen video driver still gives GL.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // A reader of standard output that went away (`dump -` into a closed
    // pipe) makes that write fail, reported like any failed write, rather
    // than end the run and lose what it has not saved.
    std::signal(SIGPIPE, SIG_IGN);

    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    Device::SetProduct(o.productName, o.applicationId, o.version);
    Device::SetDataDir(dataDir);
    Device::SetBuildKind(o.development ? BuildKind::Development : BuildKind::Release);
    Device::SetLaunchUrls(!o.headless);
    Device::SetScreenSize(o.width, o.height);
    Prefs::Open(dataDir);
}

EngineOptions EngineOptionsFor(const AppOptions& o, const std::string& dataDir, const std::string& resourceRoot) {
    EngineOptions eo;
    eo.headless = o.headless;
    eo.render = true;
    eo.dataDir = dataDir;
    eo.resourceRoot = resourceRoot;
    eo.windowTitle = o.productName;
    eo.seed = o.seedSet ? o.seed : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    eo.developmentBuild = o.development;
    eo.windowWidth = o.width;
    eo.windowHeight = o.height;
    return eo;
}

// Screenshots and resizes go to the renderer (windowed or offscreen); the
// script's taps and stick holds go through the interface, like the mouse.
void WireHooks() {
    Hooks().screenshot = [](const std::string& path) {
        RenderSystem* r = RenderSystem::Get();
        return r && r->SaveScreenshot(path);
    };
    Hooks().windowResized = [](int w, int h) {
        if (RenderSystem* r = RenderSystem::Get()) r->OnWindowResized(w, h);
    };
    Hooks().screenCenterOf = [](GameObject* go, Vector2& p) { return ui::ScreenCenterOf(go, p); };
    Hooks().stickBegin = [](Vector2 dir) { return VirtualJoystick::ScriptHold(dir); };
    Hooks().stickEnd = [] { VirtualJoystick::ScriptRelease(); };
}

void OnWindowEvent(Engine& engine, const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            engine.Pause(true);
            Input::ReleaseAllKeys();   // their key-up goes to another window
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED: engine.Pause(false); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            Device::SetScreenSize(w.data1, w.data2);
            if (Hooks().windowResized) Hooks().windowResized(w.data1, w.data2);
            break;
        default: break;
    }
}

// The window's events of this frame: quit, focus and size, the mouse as one touch, keys.
void PollWindowEvents(Engine& engine) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: engine.RequestQuit(); break;
            case SDL_WINDOWEVENT: OnWindowEvent(engine, ev.window); break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT) Input::PointerDown(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT) Input::PointerUp(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
                break;
            case SDL_MOUSEMOTION: Input::PointerMove(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)); break;
            case SDL_KEYDOWN:
                Input::KeyPress(SDL_GetKeyName(ev.key.keysym.sym));
                if (!ev.key.repeat) Input::KeyDown(SDL_GetKeyName(ev.key.keysym.sym));
                break;
            case SDL_KEYUP: Input::KeyUp(SDL_GetKeyName(ev.key.keysym.sym)); break;
            case SDL_TEXTINPUT: Input::Queue({InputEvent::Key, {}, std::string("text:") + ev.text.text}); break;
            default: break;
        }
    }
}

// One frame of the loop: headless on the virtual clock; windowed on the real
// one, capped at about 60 frames a second.
void RunFrame(Engine& engine, const AppOptions& o, bool scripted, std::chrono::steady_clock::time_point& last) {
    using Clock = std::chrono::steady_clock;
    if (o.headless) {
        engine.Frame();
        return;
    }
    auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    // A scripted run keeps the script's game time whatever the machine's
    // load: the window then runs on the virtual clock too.
    if (scripted) engine.Frame();
    else engine.Frame(dt);
    // Cap at about 60 frames a second when the swap does not wait.
    auto spent = Clock::now() - now;
    auto budget = std::chrono::microseconds(16000);
    if (spent < budget) std::this_thread::sleep_for(budget - spent);
}

// Until quit, a signal, the end of the script (headless), or the frame or
// time limit. Returns the number of script lines that could not be carried out.
int RunLoop(Engine& engine, const AppOptions& o, std::unique_ptr<ScriptRunner>& script) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    int64_t frames = 0;
    int scriptErrors = 0;
    while (!engine.quitRequested() && !g_signalQuit) {
        bool lastFrame = false;
        if (script && !script->BeforeFrame(engine)) {
            // Script done: a headless run ends after one more frame, so
            // input the last commands queued is still handled.
            scriptErrors = script->Errors();
            script.reset();
            lastFrame = o.headless;
        }
        if (engine.quitRequested()) break;
        if (!o.headless) {
            PollWindowEvents(engine);
            if (engine.quitRequested()) break;
        }
        if (engine.paused()) {
            // A paused application runs no frames.
            if (o.headless) { if (!script) break; }
            else std::this_thread::sleep_for(std::chrono::milliseconds(20));
            last = Clock::now();
            continue;
        }
        RunFrame(engine, o, script != nullptr, last);
        ++frames;
        if (lastFrame) break;
        if (o.frames >= 0 && frames >= o.frames) break;
        if (o.seconds >= 0 && Time::unscaledTimeD() + 1e-9 >= o.seconds) break;
    }
    if (script) scriptErrors = script->Errors();
    return scriptErrors;
}

} // namespace

int RunApp(const AppOptions& o, const std::function<bool(Engine&)>& boot) {
    LogFile logFile;
    if (!o.logFile.empty() && !logFile.Open(o.logFile)) {
        Log::Error("cannot open log file " + o.logFile);
        return kExitFailure;
    }
    std::string dataDir = o.dataDir.empty() ? DefaultDataDir(o.programName) : o.dataDir;
    PrepareProcess(o, dataDir);

    std::unique_ptr<ScriptRunner> script;
    if (!o.script.empty()) {
        std::string err;
        script = ScriptRunner::FromFile(o.script, err);
        if (!script) {
            Log::Error(err);
            Prefs::Close();
            return kExitFailure;
        }
    }

    std::string resourceRoot = FindResourceRoot(o);
    std::string searched = resourceRoot.empty() ? std::string(SQUAD_SOURCE_DIR) + "/resources" : resourceRoot;
    std::error_code ec;
    if (!std::filesystem::is_directory(searched, ec)) {
        Log::Error("resource folder not found: " + searched +
                   " was searched (set SQUAD_RESOURCES to the folder that holds Scenes/Game.json)");
        Prefs::Close();
        return kExitFailure;
    }

    int exitCode = kExitOk;
    {
        Engine engine(EngineOptionsFor(o, dataDir, resourceRoot));
        WireHooks();
        if (!boot(engine)) {
            Log::Error("start-up failed");
            exitCode = kExitFailure;
        } else if (int scriptErrors = RunLoop(engine, o, script); scriptErrors > 0) {
            // A mistyped script must not pass for a good run.
            Log::Error("script: " + std::to_string(scriptErrors) + " line(s) could not be carried out");
            exitCode = kExitScriptErrors;
        }
        engine.Shutdown();
        Hooks() = AppHooks();
    }
    Prefs::Close();
    return exitCode;
}

} // namespace engine
