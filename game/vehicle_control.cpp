#include "game/vehicle_control.h"

#include "engine/data/codecs.h"

void VehicleControl::Reflect(engine::TypeBuilder<VehicleControl>& t) {
    t.Field("pleaseBreak", &VehicleControl::pleaseBreak)
        .Field("controlMode", &VehicleControl::controlMode)
        .Field("activeControl", &VehicleControl::activeControl)
        .Field("joystickControlled", &VehicleControl::joystickControlled);
}

void VehicleControl::Awake() { myRigidbody.Reset(GetComponent<engine::Rigidbody>()); }

ENGINE_REGISTER_COMPONENT(VehicleControl, QXBehaviour)
