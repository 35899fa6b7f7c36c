/*
 * Builds the registered systems in order, then drives them and the world through each frame's
 * phases. Construction resets the static clock, input, queue and random state before any factory
 * runs. Frame fills an accumulator that pays for the fixed steps, and Shutdown ends the frame loop
 * for good.
 */
#include "engine/core/engine.h"

#include <algorithm>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"

namespace engine {

namespace {
struct SystemEntry {
    std::string name;
    int order;
    Engine::SystemFactory factory;
};
std::vector<SystemEntry>& SystemEntries() {
    // Built on the first call, so registrations made during static initialisation find it ready
    // whatever the order of the source files.
    static std::vector<SystemEntry> v;
    return v;
}
}

bool Engine::RegisterSystem(const char* name, int order, SystemFactory f) {
    SystemEntries().push_back({name, order, std::move(f)});
    return true;
}

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
    current_ = this;
    Time::Reset();
    Input::Reset();
    MainThread::Clear();
    Random::Seed(options_.seed);
    Random::ClearScript();
    Resources::SetRoot(options_.resourceRoot.empty() ? std::string(SQUAD_SOURCE_DIR) + "/resources" : options_.resourceRoot);
    auto entries = SystemEntries();
    // Stable, so systems of equal order keep their registration order; sorting a copy leaves the
    // shared list as it was.
    std::stable_sort(entries.begin(), entries.end(), [](const SystemEntry& a, const SystemEntry& b) { return a.order < b.order; });
    for (auto& e : entries) systems_.push_back(e.factory());
    // A second loop, so every system already exists when the first OnInit runs.
    for (auto& s : systems_) s->OnInit(options_);
}

Engine::~Engine() {
    Shutdown();
    systems_.clear();
    Resources::ClearCache();
    if (current_ == this) current_ = nullptr;
}

void Engine::Frame(double unscaledDelta) {
    if (shutdown_) return;
    Time::BeginFrame(unscaledDelta);
    MainThread::Drain();
    for (auto& s : systems_) s->OnBeginFrame();
    world_.RunPendingStarts();
    Input::BeginFrame(Time::unscaledDeltaTime());
    for (auto& s : systems_) s->OnInput();

    const double step = Time::fixedDeltaTime();
    fixedAccumulator_ += Time::deltaTime();
    int steps = 0;
    // The 1e-9 absorbs rounding: with a 0.02 step, 0.05 gives two steps and leaves 0.01 for the
    // next frame.
    while (fixedAccumulator_ + 1e-9 >= step && steps < options_.maxPhysicsStepsPerFrame) {
        fixedAccumulator_ -= step;
        ++steps;
        Time::SetInFixed(true);
        world_.RunFixedUpdate();
        for (auto& s : systems_) s->OnPhysicsStep();
        Time::SetInFixed(false);
    }
    // At the cap the backlog is cut to one step: 0.5 less eight steps of 0.02 leaves 0.34, kept as
    // 0.02.
    if (steps == options_.maxPhysicsStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, step);

    world_.RunUpdate();
    world_.RunDelayedCalls();
    for (auto& s : systems_) s->OnAnimate();
    world_.RunLateUpdate();
    for (auto& s : systems_) s->OnTweens();
    world_.RunEndOfFrameDestruction();
    for (auto& s : systems_) s->OnEndOfFrame();
    for (auto& s : systems_) s->OnRender();
}

void Engine::Advance(double seconds) {
    double end = Time::unscaledTimeD() + seconds - 1e-9;
    while (Time::unscaledTimeD() < end && !quitRequested_) Frame();
}

bool Engine::LoadScene(const std::string& path) {
    // Loaded before anything is unloaded, so a missing scene leaves the current one running.
    auto tpl = Resources::Load<Template>(path);
    if (!tpl) {
        Log::Error("Scene not found: " + path);
        return false;
    }
    for (auto& s : systems_) s->OnSceneUnload();
    world_.UnloadScene();
    fixedAccumulator_ = 0;
    Time::MarkLevelLoad();
    return tpl->InstantiateScene(world_);
}

void Engine::Pause(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    world_.BroadcastPause(paused);
    for (auto& s : systems_) s->OnPause(paused);
}

void Engine::Focus(bool focused) { world_.BroadcastFocus(focused); }

void Engine::Shutdown() {
    if (shutdown_) return;
    // Set first, so a nested Shutdown or Frame call from a destruction step returns at once.
    shutdown_ = true;
    world_.Shutdown();
    for (auto& s : systems_) s->OnShutdown();
}

} // namespace engine
