#pragma once
// The on-screen steering stick. Its object's rectangle (with a Graphic, e.g. a
// RaycastArea, as touch area) takes the touch; background and handle are
// RectTransforms below it (handle under background).
//
// Input: (touch - background centre) / background radius, 0 inside the dead
// zone, normalised when longer than 1, restricted by axisOptions. The handle
// sits at input * radius * handleRange.
// Floating and Dynamic sticks move their background to the touch and show it
// while touched (Dynamic also drags it along past moveThreshold); Fixed
// sticks stay where they are.
//
// touchEvent(true) is raised when a touch starts on the stick: after the
// background has moved and been shown, before the touch is processed (the
// input still reads its old value). touchEvent(false) when the touch ends or
// Release() is called: after the background has been hidden, before the input
// is reset (the input still reads the last direction). Raising with no
// listener does nothing. After Release() the ongoing touch no longer steers
// the stick, and its end raises nothing more.
//
// Template:
//   {"type": "VirtualJoystick", "background": "Background", "handle": "Background/Handle",
//    "handleRange": 1, "deadZone": 0, "axisOptions": "Both", "joystickType": "Floating",
//    "moveThreshold": 1}
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/data/named_enum.h"
#include "engine/ui/event_system.h"

namespace engine {

class RectTransform;

enum class AxisOptions { Both, Horizontal, Vertical };
ENGINE_NAMED_ENUM(AxisOptions, {"Both", AxisOptions::Both}, {"Horizontal", AxisOptions::Horizontal}, {"Vertical", AxisOptions::Vertical})
enum class JoystickType { Fixed, Floating, Dynamic };
ENGINE_NAMED_ENUM(JoystickType, {"Fixed", JoystickType::Fixed}, {"Floating", JoystickType::Floating}, {"Dynamic", JoystickType::Dynamic})

class VirtualJoystick : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    Ref<RectTransform> background;
    Ref<RectTransform> handle;
    float handleRange = 1.f;
    float deadZone = 0.f;
    AxisOptions axisOptions = AxisOptions::Both;
    JoystickType joystickType = JoystickType::Fixed;
    float moveThreshold = 1.f;
    Event<bool> touchEvent;

    static void Reflect(TypeBuilder<VirtualJoystick>& t);

    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    Vector2 Direction() const { return input_; }
    bool touched() const { return touched_; }

    // The release operation: as if the touch ended (touchEvent(false), stick centred).
    void Release();

    // Script support: the first joystick active and enabled in the world.
    static VirtualJoystick* FirstActive();
    // Like a touch starting on the stick and holding `dir` (scaled like a touch
    // offset: length 1 = full deflection).
    void BeginScripted(const Vector2& dir);
    void EndScripted();
    bool scripted() const { return scripted_; }
    // The automation script's "stick X Y S": holds the first active stick in
    // a direction (false when there is none), then lets that same stick go.
    static bool ScriptHold(const Vector2& dir);
    static void ScriptRelease();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

private:
    void TouchEnded();
    void ApplyInput(Vector2 raw);
    void ProcessPoint(const Vector2& uiWorld);
    void ShowBackground(bool show);
    Vector2 input_{0.f};
    bool touched_ = false;
    bool scripted_ = false;
};

} // namespace engine
