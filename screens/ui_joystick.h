#pragma once
// A floating touch joystick on a pan gesture: the base appears where the
// touch begins and, unless static, follows the finger so the knob never
// travels more than GetMaxDistance(); onMove reports the offset over the
// reference travel with the phase.
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pan_gesture.h"
#include "game/qx_behaviour.h"

class UiJoystick : public QXBehaviour {
public:
    enum class e_Action { BEGAN = 0, EXECUTING = 1, ENDED = 2 };

    // Knob travel at the reference screen height.
    static inline float MAX_DISTANCE = 200.f;

    bool isStatic = false;
    engine::Ref<engine::Image> iBg;
    engine::Ref<engine::Image> iPoint;
    engine::Ref<engine::PanGesture> pan;
    engine::Event<engine::Vector2, e_Action> onMove;
    engine::Event<engine::Vector2, e_Action> onMoveV3;

    static void Reflect(engine::TypeBuilder<UiJoystick>& t);

    float GetMaxDistance() const;
    void UpdateUI(e_Action phase);

    bool isPan() const { return _isPan; }
    engine::Vector2 startPos() const { return _startPos; }

protected:
    void Awake() override;
    void OnDestroyNotQuitting() override;

private:
    void OnPan(engine::PanGesture* g);

    bool _isPan = false;
    engine::Vector2 _startPos{0.f}, _pos{0.f};
};
