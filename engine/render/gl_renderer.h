#pragma once
// GL side of the renderer (needs a current GL 3.3 core context). Internal to
// engine/render: the rest of the engine talks to RenderSystem.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/render_system.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class ParticleSystem;
class Renderer;
struct MeshGpu;

struct FrameSettings {
    Color ambient;
    FogSettings fog;
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    bool Init(int width, int height);
    void Resize(int width, int height);
    // Draws every camera and the overlays into the frame buffer.
    void RenderFrame(const FrameSettings& settings, RenderStats& stats);
    // Copies the frame buffer to the window's.
    void Present(int drawableWidth, int drawableHeight);
    // The frame, RGBA rows top to bottom.
    bool ReadPixels(std::vector<uint8_t>& rgba);
    int width() const { return width_; }
    int height() const { return height_; }

    static uint64_t Generation();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    int width_ = 0, height_ = 0;
};

} // namespace engine
