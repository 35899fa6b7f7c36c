#pragma once
// A pan (one-finger drag) recogniser over the whole screen, fed by the event
// system with every pointer event. States: Possible until the pointer has
// moved minimumDistance pixels from its press (0: at the press), then Began,
// Executing on each move, Ended on release (then Possible again).
// onStateUpdated is raised on each of Began, Executing and Ended.
// focusPosition is in UI world pixels (bottom-left origin), like element
// positions; focusScreenPosition in top-left Input pixels.
//
// Template: {"type": "PanGesture", "minimumDistance": 0, "requireOverElement": false}
// (requireOverElement: the press must land on this object's rectangle).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/input.h"
#include "engine/data/named_enum.h"

namespace engine {

enum class GestureState { Possible, Began, Executing, Ended, Failed };
ENGINE_NAMED_ENUM(GestureState, {"Possible", GestureState::Possible}, {"Began", GestureState::Began}, {"Executing", GestureState::Executing},
                  {"Ended", GestureState::Ended}, {"Failed", GestureState::Failed})

class PanGesture : public Component {
public:
    float minimumDistance = 0.f;
    bool requireOverElement = false;
    Event<PanGesture*> onStateUpdated;

    static void Reflect(TypeBuilder<PanGesture>& t);

    GestureState state() const { return state_; }
    Vector2 focusPosition() const { return focus_; }
    Vector2 focusScreenPosition() const { return focusScreen_; }
    Vector2 delta() const { return delta_; }
    Vector2 startPosition() const { return start_; }

    void OnEnable() override;
    void OnDisable() override;

    // Engine-internal: pointer events in top-left pixels.
    static void Feed(InputEvent::Kind kind, const Vector2& screen);
    static std::vector<PanGesture*> Active();

private:
    void Handle(InputEvent::Kind kind, const Vector2& screen);
    void SetState(GestureState s);
    GestureState state_ = GestureState::Possible;
    bool tracking_ = false;
    Vector2 focus_{0.f}, focusScreen_{0.f}, delta_{0.f}, start_{0.f};
};

} // namespace engine
