#pragma once
// Screen-space drawing after the 3D scene: the UI (canvases) and full-screen
// overlays register drawers; the renderer calls them in sort order, lowest first.
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

struct OverlayVertex {
    Vector2 position;   // screen pixels, origin top left
    Vector2 uv;
    Color color;
};

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;   // pixels, origin top left
};

class OverlaySink {
public:
    virtual ~OverlaySink() = default;
    // Triangles (3 vertices each); texture none draws plain colour. clip none = no clipping.
    virtual void DrawTriangles(const Texture* texture, const OverlayVertex* vertices, size_t count, const ScreenRect* clip) = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
};

class Overlays {
public:
    using Drawer = std::function<void(OverlaySink&)>;
    static int Add(int sortOrder, Drawer d);
    static void Remove(int token);
    // Renderer side: runs every drawer, lowest sort order first.
    static void DrawAll(OverlaySink& sink);
};

} // namespace engine
