#pragma once
// The tutorial hand: a hand picture over the game that follows the player's
// finger, pulses, and plays a tap at each press. Shown on every level when
// alwaysShow is set, otherwise only when the saved level is 1, decided once
// when created.
#include "engine/anim/animator.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"
#include "game/qx_behaviour.h"

class Finger : public QXBehaviour {
public:
    bool animateFinger = false;
    bool animateClick = false;
    bool alwaysShow = false;
    bool firstLvlOnly = false;
    // The hand picture that follows the pointer.
    engine::Ref<engine::RectTransform> finger;
    engine::Vector3 offset{0.f};
    engine::Ref<engine::Animator> clickAnimator;

    static void Reflect(engine::TypeBuilder<Finger>& t);

    void AnimateFinger();
    void FingerStartConfig();
    void DesActivateFinger();

protected:
    void Awake() override;
    void Update() override;
};
