#pragma once
// A gear-stick panel: the lever travels an H-shaped gate to the gear button
// pressed (out through the neutral row, across, then into the slot), and the
// panel can show a speed in km/h. Each position is a button named by its
// number ("0" neutral, then "1" and up) below "GPositions".
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/tween/tweens.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/qx_behaviour.h"

class UiGear : public QXBehaviour {
public:
    // Seconds of each leg of the lever's travel.
    static inline float SPEED = 0.1f;

    engine::Ref<engine::Image> _iLever;
    engine::Ref<engine::Image> _iKms;
    engine::Ref<engine::Text> _tKms;
    engine::Ref<engine::Button> _b0;
    engine::Ref<engine::GameObject> _gPositions;
    // The chosen position's number, raised at the press.
    engine::Event<int> onChange;

    void OnClick(engine::Button* b);
    // Positions 1 to 6; any other value is ignored.
    void SetLeverPosition(int i);
    void Reset();
    void SetKmh(int kmh);

protected:
    void Awake() override;

private:
    engine::Sequence _travel;
};
