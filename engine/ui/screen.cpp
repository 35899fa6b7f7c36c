#include "engine/ui/screen.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {
// A size set by SetScreenSize wins over the renderer's frame (tests, tools).
int g_overrideW = 0, g_overrideH = 0;
}

Vector2 ScreenSize() {
    if (g_overrideW > 0 && g_overrideH > 0) return {static_cast<float>(g_overrideW), static_cast<float>(g_overrideH)};
    return {static_cast<float>(std::max(1, Screen::width())), static_cast<float>(std::max(1, Screen::height()))};
}
int ScreenWidth() { return static_cast<int>(ScreenSize().x); }
int ScreenHeight() { return static_cast<int>(ScreenSize().y); }

void SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    g_overrideW = width;
    g_overrideH = height;
}

void ResetScreen() { g_overrideW = g_overrideH = 0; }

Vector3 ScreenToWorld(const Vector2& p) { return {p.x, ScreenSize().y - p.y, 0.f}; }
Vector2 WorldToScreen(const Vector3& w) { return {w.x, ScreenSize().y - w.y}; }
Vector3 PointerWorldPosition() { return ScreenToWorld(Input::pointerPosition()); }

bool ScreenCenterOf(GameObject* go, Vector2& out) {
    RectTransform* rt = go ? RectTransform::Of(go) : nullptr;
    if (!rt) return false;
    Vector3 c[4];
    rt->GetWorldCorners(c);
    out = WorldToScreen((c[0] + c[2]) * 0.5f);
    return true;
}

void TypeText(const std::string& utf8) {
    if (!utf8.empty()) Input::Queue({InputEvent::Key, {}, "text:" + utf8});
}

} // namespace engine::ui
