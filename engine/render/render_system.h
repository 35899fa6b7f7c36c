#pragma once
// The renderer: opens the window (or, headless with rendering on, an
// offscreen GL context), draws every camera in depth order into a frame
// buffer of the window's size, then the overlays (UI) on top, and shows it.
// Windowed and headless runs draw the same frame, so screenshots match.
// SDL events are polled by the application, which forwards resizes.
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/texture.h"

struct SDL_Window;

namespace engine {

struct RenderStats {
    int drawCalls = 0;     // draw commands issued this frame
    int batches = 0;       // instanced groups of one mesh and material
    int objects = 0;       // renderers drawn (after culling), over all cameras
    int culled = 0;        // renderers outside a camera's view
    int triangles = 0;
    int particles = 0;
    int cameras = 0;
    double cpuMilliseconds = 0;   // time spent issuing the frame
};

struct FogSettings {
    bool enabled = false;
    Color color{0.7f, 0.75f, 0.8f, 1.f};
    float start = 40.f, end = 160.f;   // linear, in world units from the camera
};

class GlRenderer;

class RenderSystem : public EngineSystem {
public:
    RenderSystem();
    ~RenderSystem() override;
    static RenderSystem* Get() { return instance_; }

    void OnInit(const EngineOptions& options) override;
    void OnAnimate() override;    // particle simulation (scaled time)
    void OnRender() override;
    void OnShutdown() override;

    bool HasContext() const;
    bool IsWindowed() const;
    // Frame size in pixels (the window's drawable size, or the headless size).
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Called by the application on a window resize event.
    void OnWindowResized(int w, int h);
    SDL_Window* window() const;

    // Writes the last rendered frame as PNG (renders one first if none was
    // drawn yet). False, logged, without a context or on a write error.
    bool SaveScreenshot(const std::string& pngPath);
    // The last rendered frame, rows top to bottom (none without a context).
    std::shared_ptr<Texture> CaptureFrame();
    // Draws a frame now, outside the frame loop.
    void RenderNow();
    // Waits until the GL has finished the frame (benchmarks).
    void Finish();

    const RenderStats& Stats() const { return stats_; }
    int framesRendered() const { return framesRendered_; }

    Color ambientLight{0.42f, 0.44f, 0.50f, 1.f};
    FogSettings fog;

private:
    bool CreateContext(const EngineOptions& options);
    void DestroyContext();
    // An offscreen context is made on first need (the first frame, a
    // capture, a query), so the scene loads while its driver loads.
    void EnsureContext() const;
    mutable bool deferred_ = false;
    EngineOptions deferredOptions_;

    SDL_Window* window_ = nullptr;
    void* glContext_ = nullptr;
    bool windowed_ = false;
    bool videoInit_ = false;
    int width_ = 576, height_ = 1244;
    std::unique_ptr<GlRenderer> gl_;
    RenderStats stats_;
    int framesRendered_ = 0;
    static inline RenderSystem* instance_ = nullptr;
};

} // namespace engine
