#pragma once
// A shine that sweeps across an interface element: from its anchored
// position to x 1000 in a second, again and again, for the object's life.
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"
#include "game/qx_behaviour.h"

class UIShinyEffect : public QXBehaviour {
public:
    engine::Ref<engine::RectTransform> startRect;
    engine::Vector3 posStart{0.f};
    bool isScrolled = false;

    void ScrollUI();

protected:
    void Awake() override;
};
