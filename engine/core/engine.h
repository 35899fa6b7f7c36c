#pragma once
// The engine: one world, its systems, and the frame loop.
//   pending first-frame steps; input and UI events; physics steps at a fixed
//   0.02 s (each followed by trigger and contact reports); per-frame steps;
//   delayed calls; animation events; after-frame steps; tweens; end-of-frame
//   destruction; end-of-frame commits; render.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

struct EngineOptions {
    bool headless = true;
    bool render = false;          // headless runs may still render (offscreen) for screenshots
    std::string dataDir;          // empty: no data folder (memory-only preferences)
    std::string resourceRoot;     // empty: the source tree's resources/ (development and tests)
    std::string windowTitle;      // the product name
    uint64_t seed = 12345;
    bool developmentBuild = false;
    int windowWidth = 576;
    int windowHeight = 1244;
    double frameDelta = 1.0 / 60.0;   // virtual clock step when headless
    int maxPhysicsStepsPerFrame = 8;
};

// Engine services that act once per frame phase (physics, UI, tweens,
// animation, rendering, preferences). Register with ENGINE_REGISTER_SYSTEM.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void OnInit(const EngineOptions&) {}
    virtual void OnBeginFrame() {}       // after the main-thread queue, before first-frame steps
    virtual void OnInput() {}
    virtual void OnPhysicsStep() {}      // after the components' physics steps
    virtual void OnAnimate() {}
    virtual void OnTweens() {}
    virtual void OnEndOfFrame() {}       // after deferred destruction
    virtual void OnRender() {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnSceneUnload() {}
    virtual void OnShutdown() {}         // after the world's destruction steps
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current() { return current_; }
    static Engine& Get() { return *current_; }

    const EngineOptions& options() const { return options_; }
    World& world() { return world_; }

    // Runs one frame with the given unscaled delta (headless: the fixed delta).
    void Frame(double unscaledDelta);
    void Frame() { Frame(options_.frameDelta); }
    // Advances whole frames until `seconds` of unscaled time have passed.
    void Advance(double seconds);
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // Replaces the scene roots (survivors stay) with the scene template's.
    bool LoadScene(const std::string& path);

    void Pause(bool paused);
    void Focus(bool focused);
    bool paused() const { return paused_; }
    // Quit step, destruction steps, final commits. Idempotent.
    void Shutdown();
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    template <class T> T* GetSystem() const {
        for (auto& s : systems_)
            if (auto p = dynamic_cast<T*>(s.get())) return p;
        return nullptr;
    }

    using SystemFactory = std::function<std::unique_ptr<EngineSystem>()>;
    // Lower order runs first in every phase.
    static bool RegisterSystem(const char* name, int order, SystemFactory f);

private:
    EngineOptions options_;
    World world_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    double fixedAccumulator_ = 0;
    bool paused_ = false;
    bool quitRequested_ = false;
    bool shutdown_ = false;
    static inline Engine* current_ = nullptr;
};

class Application {
public:
    static bool isQuitting() { return World::Current() && World::Current()->Quitting(); }
    static void Quit() { if (Engine::Current()) Engine::Current()->RequestQuit(); }
    static bool isPlaying() { return Engine::Current() != nullptr; }
};

} // namespace engine

#define ENGINE_REGISTER_SYSTEM(Class, Order)                                                  \
    namespace {                                                                               \
    [[maybe_unused]] const bool ENGINE_CONCAT(kSystemRegistered_, __LINE__) =                 \
        ::engine::Engine::RegisterSystem(#Class, Order, [] { return std::make_unique<Class>(); }); \
    }
