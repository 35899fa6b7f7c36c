#pragma once
// The helicopter mover: the car mover's steering and speed ramp with a
// kinematic position move at its own height, plus a visual tilt of the body
// model (the helicopter's first child) toward the stick.
#include <memory>

#include "engine/data/template.h"
#include "game/vehicle_mover.h"

class HeliController : public VehicleMover {
public:
    engine::Vector2 hMove{0.f};   // tilt input: x turn in [-1, 1], y forward in [-0.25, 1]
    engine::Vector2 hTilt{0.f};   // degrees: x roll, y pitch
    float TurnTiltForce = 30;
    float ForwardTiltForce = 20;
    float tiltFactor = 1;         // tilt input change per second
    std::shared_ptr<engine::Template> Missile;
    engine::Ref<engine::GameObject> MissileLauncher;

    // The weapon-target box lies this far along world +z from the helicopter.
    static constexpr float kSearchOffsetZ = 7.f;

    void MovePosition(const engine::Vector3& direction) override;
    void SoundEngine() override;
    void TiltProcess();

    static void Reflect(engine::TypeBuilder<HeliController>& t);

protected:
    void Awake() override;
    void FixedUpdate() override;
    void AfterMove(bool input, const engine::Vector3& p, float h) override;
    engine::Vector3 SearchCentre() const override;
};
