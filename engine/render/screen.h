#pragma once
// Size of the frame in pixels: the renderer's frame when there is one, else
// the window size the engine was started with.
namespace engine {

class Screen {
public:
    static int width();
    static int height();
};

} // namespace engine
