#pragma once
// The car's wheel-collider controller. Only what the player and the car mover
// rely on is here so far: the brake request `pleaseBreak` and the car's rigid
// body. Until the wheel-collider driving lands the car template keeps this
// component disabled and the car mover alone drives the car.
#include "engine/core/ref.h"
#include "engine/physics/rigidbody.h"
#include "game/qx_behaviour.h"

class VehicleControl : public QXBehaviour {
public:
    enum class ControlMode : int { simple = 1, touch = 2 };

    bool pleaseBreak = false;
    ControlMode controlMode = ControlMode::simple;
    bool activeControl = false;
    bool joystickControlled = false;
    engine::Ref<engine::Rigidbody> myRigidbody;

    static void Reflect(engine::TypeBuilder<VehicleControl>& t);

protected:
    // Its own creation step in place of the service look-up.
    void Awake() override;
};
