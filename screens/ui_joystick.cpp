/*
 * Turns pan-gesture states into image positions and an onMove event. Awake hooks OnPan to the
 * gesture; OnPan maps the state to a phase and stores the touch in _startPos and _pos, and
 * UpdateUI places both images and raises the event from those two points.
 */
#include "screens/ui_joystick.h"

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/data/codecs.h"

void UiJoystick::Reflect(engine::TypeBuilder<UiJoystick>& t) {
    t.Field("isStatic", &UiJoystick::isStatic).Field("iBg", &UiJoystick::iBg).Field("iPoint", &UiJoystick::iPoint);
}

void UiJoystick::Awake() {
    QXBehaviour::Awake();
    if (iBg) iBg->gameObject()->SetActive(false);
    if (!pan) {
        pan.Reset(gameObject()->AddComponent<engine::PanGesture>());
        pan->minimumDistance = 0.f;
    }
    pan->onStateUpdated.Add(this, [this](engine::PanGesture* g) { OnPan(g); });
}

void UiJoystick::OnDestroyNotQuitting() {
    // The recogniser goes with the widget instead of outliving it.
    if (engine::PanGesture* p = pan.Get()) engine::Destroy(p);
}

float UiJoystick::GetMaxDistance() const { return MAX_DISTANCE * ScreenScaleH(); }

void UiJoystick::OnPan(engine::PanGesture* g) {
    if (!gameObject()->activeInHierarchy() || !g) return;
    e_Action phase;
    switch (g->state()) {
        case engine::GestureState::Began:
            _isPan = true;
            _startPos = _pos = g->focusPosition();
            phase = e_Action::BEGAN;
            break;
        case engine::GestureState::Executing:
            _pos = g->focusPosition();
            phase = e_Action::EXECUTING;
            break;
        case engine::GestureState::Ended:
            // An end with no accepted Began before it is dropped. _pos is left alone here, so
            // ENDED reports the last drag offset, not zero.
            if (!_isPan) return;
            _isPan = false;
            phase = e_Action::ENDED;
            break;
        default: return;
    }
    UpdateUI(phase);
}

void UiJoystick::UpdateUI(e_Action phase) {
    if (iBg) iBg->gameObject()->SetActive(_isPan);
    const float max = GetMaxDistance();
    engine::Vector2 d = _pos - _startPos;
    float len = glm::length(d);
    if (!isStatic && len > max) {
        // Pulls the base after the finger: with max 200, a base at x 0 and the finger at x 300,
        // the base moves to x 100.
        _startPos = _pos - d / len * max;
        d = _pos - _startPos;
        len = max;
    }
    engine::Vector2 knob = len > max ? d / len * max : d;
    if (iBg) iBg->transform()->SetPosition({_startPos.x, _startPos.y, 0.f});
    if (iPoint) iPoint->transform()->SetPosition({_startPos.x + knob.x, _startPos.y + knob.y, 0.f});
    // Uses the offset, not the knob: with isStatic and a scale of 1, a finger 300 away reports 1.5
    // while the knob stops at 200.
    onMove.Raise((_pos - _startPos) / ScreenScaleH() / MAX_DISTANCE, phase);
}

ENGINE_REGISTER_COMPONENT(UiJoystick, QXBehaviour)
