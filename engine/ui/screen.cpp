#include "engine/ui/screen.h"

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {
struct ScreenState {
    int fallbackW = 576, fallbackH = 1244;
    int reportedW = 0, reportedH = 0;
    uint64_t version = 1;
};
ScreenState& S() {
    static ScreenState s;
    return s;
}
}

Vector2 ScreenSize() {
    auto& s = S();
    if (s.reportedW > 0 && s.reportedH > 0) return {static_cast<float>(s.reportedW), static_cast<float>(s.reportedH)};
    return {static_cast<float>(s.fallbackW), static_cast<float>(s.fallbackH)};
}
int ScreenWidth() { return static_cast<int>(ScreenSize().x); }
int ScreenHeight() { return static_cast<int>(ScreenSize().y); }

void SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    auto& s = S();
    if (s.reportedW == width && s.reportedH == height) return;
    s.reportedW = width;
    s.reportedH = height;
    ++s.version;
}

void ResetScreen(int fallbackWidth, int fallbackHeight) {
    auto& s = S();
    s.reportedW = s.reportedH = 0;
    s.fallbackW = fallbackWidth > 0 ? fallbackWidth : 576;
    s.fallbackH = fallbackHeight > 0 ? fallbackHeight : 1244;
    ++s.version;
}

uint64_t ScreenVersion() { return S().version; }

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
