#pragma once
// The program around the engine: command line, windowed or headless main
// loop, automation script, log file.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

struct AppOptions {
    // The program's own facts: the engine names nothing of its own.
    std::string programName = "app";   // the executable; also names the data folder
    std::string productName;           // the window title and Device::ProductName()
    std::string applicationId;         // Device::ApplicationIdentifier()
    std::string version;               // Device::Version()

    bool headless = false;
    std::string dataDir;          // default $XDG_DATA_HOME/<programName>
    // Default: resources/ beside the executable, then ../share/<programName>/resources
    // beside it, then the source tree's (development only).
    std::string resourceRoot;
    uint64_t seed = 0;
    bool seedSet = false;
    bool development = false;
    int64_t frames = -1;          // stop after N frames
    double seconds = -1;          // or after S seconds of unscaled time
    std::string script;           // "-" reads standard input
    std::string logFile;
    int width = 576, height = 1244;
};

// Parses the command line; false with a message on a usage error.
bool ParseArgs(int argc, char** argv, AppOptions& out, std::string& error);
std::string Usage(const std::string& programName);
std::string DefaultDataDir(const std::string& programName);
// Where the program's resources are: the given folder, else the first of the
// defaults above that exists; "" for the source tree's.
std::string FindResourceRoot(const AppOptions& options);

// Platform pieces the script drives but that live in higher engine layers;
// the app wires them once those layers exist.
struct AppHooks {
    // Centre of a UI element in top-left screen pixels.
    std::function<bool(GameObject*, Vector2&)> screenCenterOf;
    std::function<bool(const std::string& path)> screenshot;
    std::function<bool(Vector2 dir)> stickBegin;
    std::function<void()> stickEnd;
    // The game's state by name, for the script's dumps.
    std::function<std::string()> gameState;
    // Called with each SDL window event batch (windowed runs).
    std::function<void(int w, int h)> windowResized;
};
AppHooks& Hooks();

// Exit codes of the program.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;       // could not start: resources, scene, log file, script file
constexpr int kExitUsage = 2;         // bad command line
constexpr int kExitScriptErrors = 3;  // the run ended, but script lines could not be carried out

// Runs the program: makes the engine, calls `boot` once, loops until quit.
// Returns the process exit code.
int RunApp(const AppOptions& options, const std::function<bool(Engine&)>& boot);

} // namespace engine
