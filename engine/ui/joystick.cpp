/*
 * Turns a finger position or a scripted direction into an input vector of length at most 1 and
 * moves the handle to match. Presses and drags go through ProcessPoint, which measures the point
 * against the base, while scripted holds pass their direction straight to ApplyInput. Both end in
 * TouchEnded, and scripted_ records which of the two owns the current touch.
 */
#include "engine/ui/joystick.h"

#include <algorithm>

#include "engine/core/live_list.h"
#include "engine/core/world.h"
#include "engine/data/codecs.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(VirtualJoystick, Component)

namespace {
// The joystick held by ScriptHold, at most one at a time.
Ref<VirtualJoystick> g_scriptHeld;
}

void VirtualJoystick::Reflect(TypeBuilder<VirtualJoystick>& t) {
    t.Field("background", &VirtualJoystick::background)
        .Field("handle", &VirtualJoystick::handle)
        .Field("handleRange", &VirtualJoystick::handleRange)
        .Field("deadZone", &VirtualJoystick::deadZone)
        .Field("axisOptions", &VirtualJoystick::axisOptions)
        .Field("joystickType", &VirtualJoystick::joystickType)
        .Field("moveThreshold", &VirtualJoystick::moveThreshold);
}

void VirtualJoystick::Start() {
    // Floating types keep their base hidden until a press or a scripted hold shows it.
    if (joystickType != JoystickType::Fixed) ShowBackground(false);
}

void VirtualJoystick::OnEnable() { LiveList<VirtualJoystick>::Add(this); }

void VirtualJoystick::OnDisable() { LiveList<VirtualJoystick>::Remove(this); }

VirtualJoystick* VirtualJoystick::FirstActive() {
    for (auto* j : LiveList<VirtualJoystick>::Items())
        if (j->isActiveAndEnabled()) return j;
    return nullptr;
}

void VirtualJoystick::ShowBackground(bool show) {
    if (RectTransform* bg = background.Get(); bg && bg->gameObject()->activeSelf() != show) bg->gameObject()->SetActive(show);
}

void VirtualJoystick::ApplyInput(Vector2 in) {
    if (axisOptions == AxisOptions::Horizontal) in.y = 0.f;
    if (axisOptions == AxisOptions::Vertical) in.x = 0.f;
    // Measured after the unused axis is dropped, so sideways motion on that axis cannot lift the
    // input out of the dead zone.
    float m = glm::length(in);
    // Written as a negated test so that a NaN length also gives zero. Longer vectors are scaled to
    // length 1: (3, 4) becomes (0.6, 0.8).
    if (!(m > deadZone)) in = Vector2(0.f);
    else if (m > 1.f) in /= m;
    input_ = in;
    if (RectTransform* h = handle.Get()) {
        Vector2 radius = background ? background->rect().size() * 0.5f : Vector2(0.f);
        h->SetAnchoredPosition(input_ * radius * handleRange);
    }
}

void VirtualJoystick::ProcessPoint(const Vector2& p) {
    RectTransform* bg = background.Get();
    if (!bg) return;
    Vector3 c[4];
    bg->GetWorldCorners(c);
    Vector2 centre = Vector2(c[0] + c[2]) * 0.5f;
    Vector2 radius(glm::length(Vector2(c[3] - c[0])) * 0.5f, glm::length(Vector2(c[1] - c[0])) * 0.5f);
    // A base with no area would divide by zero below; the previous input is kept.
    if (radius.x <= 0.f || radius.y <= 0.f) return;
    Vector2 raw = (p - centre) / radius;
    if (joystickType == JoystickType::Dynamic) {
        float m = glm::length(raw);
        if (m > moveThreshold && m > 0.f) {
            // The base follows the finger beyond the threshold.
            Vector2 shift = (raw / m) * (m - moveThreshold) * radius;
            Vector3 pos = bg->transform()->position();
            bg->transform()->SetPosition({pos.x + shift.x, pos.y + shift.y, pos.z});
            bg->Sync();
            raw = raw / m * moveThreshold;
        }
    }
    ApplyInput(raw);
}

void VirtualJoystick::OnPointerDown(PointerEventData& e) {
    if (RectTransform* bg = background.Get(); bg && joystickType != JoystickType::Fixed) {
        Vector3 pos = bg->transform()->position();
        // The base moves under the finger before ProcessPoint reads its corners, so the offset is
        // measured from the new place.
        bg->transform()->SetPosition({e.position.x, e.position.y, pos.z});
        bg->Sync();
        ShowBackground(true);
    }
    touched_ = true;
    // A real press takes over a scripted hold, and a later EndScripted then leaves it alone.
    scripted_ = false;
    touchEvent.Raise(true);
    // A touchEvent listener may have called Release, which clears touched_; the input must then
    // stay zero.
    if (touched_) ProcessPoint(e.position);
}

void VirtualJoystick::OnDrag(PointerEventData& e) {
    if (!touched_ || scripted_) return;
    ProcessPoint(e.position);
}

void VirtualJoystick::OnPointerUp(PointerEventData&) {
    if (!touched_ || scripted_) return;
    TouchEnded();
}

void VirtualJoystick::TouchEnded() {
    touched_ = false;
    scripted_ = false;
    if (joystickType != JoystickType::Fixed) ShowBackground(false);
    // Raised before input_ is cleared, so listeners run while it still holds the last direction.
    touchEvent.Raise(false);
    input_ = Vector2(0.f);
    if (RectTransform* h = handle.Get()) h->SetAnchoredPosition({0.f, 0.f});
}

void VirtualJoystick::Release() {
    // The game's release: always reported, even with no touch going on.
    TouchEnded();
}

void VirtualJoystick::BeginScripted(const Vector2& dir) {
    if (joystickType != JoystickType::Fixed) ShowBackground(true);
    touched_ = true;
    scripted_ = true;
    touchEvent.Raise(true);
    if (touched_) ApplyInput(dir);
}

void VirtualJoystick::EndScripted() {
    if (!scripted_) return;
    TouchEnded();
}

bool VirtualJoystick::ScriptHold(const Vector2& dir) {
    // Ends the earlier hold first, so its touchEvent(false) comes before the new touchEvent(true).
    ScriptRelease();
    VirtualJoystick* j = FirstActive();
    if (!j) return false;
    // Stored before BeginScripted raises touchEvent, so a listener calling ScriptRelease finds
    // this hold.
    g_scriptHeld.Reset(j);
    j->BeginScripted(dir);
    return true;
}

void VirtualJoystick::ScriptRelease() {
    if (VirtualJoystick* j = g_scriptHeld.Get()) j->EndScripted();
    g_scriptHeld.Reset();
}

} // namespace engine
