/*
 * Turns raw pointer events into a pan with the states Possible, Began, Executing and Ended. Feed
 * passes each event to the enabled gestures, and Handle tracks a press, measures movement in world
 * coordinates and reports progress through onStateUpdated.
 */
#include "engine/ui/pan_gesture.h"

#include <algorithm>

#include "engine/core/live_list.h"
#include "engine/data/codecs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(PanGesture, Component)

void PanGesture::Reflect(TypeBuilder<PanGesture>& t) {
    t.Field("minimumDistance", &PanGesture::minimumDistance).Field("requireOverElement", &PanGesture::requireOverElement);
}

void PanGesture::OnEnable() { LiveList<PanGesture>::Add(this); }

void PanGesture::OnDisable() {
    LiveList<PanGesture>::Remove(this);
    // Abandons a running pan without raising an event; later moves are ignored until a new press.
    tracking_ = false;
    state_ = GestureState::Possible;
}

std::vector<PanGesture*> PanGesture::Active() { return LiveList<PanGesture>::Items(); }

void PanGesture::Feed(InputEvent::Kind kind, const Vector2& screen) {
    // Listeners may disable or destroy gestures while the event is handed out, so a copy of
    // references is walked and each one checked again.
    std::vector<Ref<Component>> snapshot;
    for (auto* g : LiveList<PanGesture>::Items()) snapshot.emplace_back(g);
    for (auto& r : snapshot)
        if (auto* g = static_cast<PanGesture*>(r.Get()); g && g->isActiveAndEnabled()) g->Handle(kind, screen);
}

void PanGesture::SetState(GestureState s) {
    // The state is stored first so that listeners read the new one.
    state_ = s;
    onStateUpdated.Raise(this);
}

void PanGesture::Handle(InputEvent::Kind kind, const Vector2& screen) {
    Vector2 world(ui::ScreenToWorld(screen));
    switch (kind) {
        case InputEvent::PointerDown: {
            if (requireOverElement) {
                RectTransform* rt = GetComponent<RectTransform>();
                // A press outside leaves tracking_ unset.
                if (!rt || !rt->rect().Contains(rt->WorldToLocal(Vector3(world, 0.f)))) return;
            }
            tracking_ = true;
            start_ = focus_ = world;
            focusScreen_ = screen;
            delta_ = Vector2(0.f);
            state_ = GestureState::Possible;
            if (minimumDistance <= 0.f) SetState(GestureState::Began);
            break;
        }
        case InputEvent::PointerMove: {
            if (!tracking_) return;
            // Must precede the focus update, or the delta would be zero.
            delta_ = world - focus_;
            focus_ = world;
            focusScreen_ = screen;
            if (state_ == GestureState::Possible) {
                // Straight distance from the press, not path length: an offset of (6, 8) reaches a
                // minimum of 10.
                if (glm::length(world - start_) >= minimumDistance) SetState(GestureState::Began);
            } else if (state_ == GestureState::Began || state_ == GestureState::Executing) {
                SetState(GestureState::Executing);
            }
            break;
        }
        case InputEvent::PointerUp: {
            if (!tracking_) return;
            tracking_ = false;
            delta_ = world - focus_;
            focus_ = world;
            focusScreen_ = screen;
            if (state_ == GestureState::Began || state_ == GestureState::Executing) SetState(GestureState::Ended);
            // Set directly, so the return to Possible raises nothing; a press that never began
            // raises no event either.
            state_ = GestureState::Possible;
            break;
        }
        default: break;
    }
}

} // namespace engine
