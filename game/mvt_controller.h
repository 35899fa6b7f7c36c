#pragma once
// The car mover: in Playing, with the player in the car, it sets the car's
// velocity from the stick relative to the camera, ramps the speed up and
// down once per physics step and turns the car toward the stick's direction.
#include <memory>

#include "engine/data/template.h"
#include "game/vehicle_mover.h"

class MvtController : public VehicleMover {
public:
    std::shared_ptr<engine::Template> Grenade;
    engine::Ref<engine::GameObject> Saws;

    void MovePosition(const engine::Vector3& direction) override;
    void SoundEngine() override;

    static void Reflect(engine::TypeBuilder<MvtController>& t);

protected:
    void Awake() override;
    void FixedUpdate() override;
    engine::Vector3 SearchCentre() const override;
};
