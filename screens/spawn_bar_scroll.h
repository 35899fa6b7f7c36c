#pragma once
// Lets the player slide the in-game spawn bar sideways when its content is
// wider than the bar (with many units unlocked the content reaches 600 units
// past the bar's right edge). Sits on the bar's viewport; the spawn buttons
// under it keep their taps, a horizontal drag moves the content.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/event_system.h"

namespace engine {
class RectTransform;
}

class SpawnBarScroll : public engine::Component, public engine::IDragHandler {
public:
    engine::Ref<engine::RectTransform> content;

    // Moves the content by `dx` canvas units, kept within the viewport.
    void Scroll(float dx);
    // How far the content is slid left (0: its left edge on the viewport's).
    float offset() const;

    void OnDrag(engine::PointerEventData& e) override;
    static void Reflect(engine::TypeBuilder<SpawnBarScroll>& t);

protected:
    // The content's width can change (unlocks): stay within range.
    void LateUpdate() override { Scroll(0.f); }
};
