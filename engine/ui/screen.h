#pragma once
// Screen space of the interface.
//
// Coordinates: a UI element's world position is in screen pixels with the
// origin at the BOTTOM LEFT of the screen and +y up, as the canvas and rect
// transforms work (anchoredPosition y up, DOAnchorPosY up). Input events and
// the overlay renderer use pixels from the TOP LEFT; ScreenToWorld and
// WorldToScreen convert between the two (y' = height - y).
#include <string>

#include "engine/core/math.h"

namespace engine {
class GameObject;

namespace ui {

// The size the interface lays itself out for: the renderer's frame
// (engine::Screen: RenderSystem size, else the engine options' window size),
// unless SetScreenSize set one (tests and tools).
Vector2 ScreenSize();
int ScreenWidth();
int ScreenHeight();
void SetScreenSize(int width, int height);
// Engine-internal: drops a size set by SetScreenSize (each new engine).
void ResetScreen();

// Top-left pixels (Input, overlay) <-> UI world (bottom-left, y up).
Vector3 ScreenToWorld(const Vector2& topLeftPixels);
Vector2 WorldToScreen(const Vector3& uiWorld);
// The pointer in UI world coordinates (what code that places elements at the
// finger wants).
Vector3 PointerWorldPosition();

// Centre of the element's rect in top-left screen pixels; false if the object
// has no RectTransform. Used by the automation script's "tap PATH".
bool ScreenCenterOf(GameObject* go, Vector2& topLeftPixels);

// Queues typed text the way the window forwards it ("text:<utf8>" key events),
// for scripts and tests.
void TypeText(const std::string& utf8);

} // namespace ui
} // namespace engine
