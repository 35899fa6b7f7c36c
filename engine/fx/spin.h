#pragma once
// Turns its object about a local axis at a constant rate in game time
// (rotor blades, beacons, pickups' models).
//   {"type": "Spin", "axis": [0, 1, 0], "degreesPerSecond": 900}
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

class Spin : public Component {
public:
    Vector3 axis{0.f, 1.f, 0.f};
    float degreesPerSecond = 360.f;

    static void Reflect(TypeBuilder<Spin>& t);
    void Update() override;
};

} // namespace engine
