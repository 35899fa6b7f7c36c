#pragma once
// Fight sounds of the squad and the crowds: a pitch drawn from 0.8 to 1.2, no
// throttle key, 0.03 s between two plays of one clip; their volume falls off
// with the distance to the current vehicle.
#include <string>

#include "engine/core/math.h"

namespace squad {
void PlayEffect(const std::string& soundName, float volume);
// Player.DistanceSound of the current vehicle's position and `pos`; 1 when
// the scene has no player or vehicle.
float DistanceVolume(const engine::Vector3& pos);
} // namespace squad
