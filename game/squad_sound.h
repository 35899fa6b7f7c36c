#pragma once
// Game sounds of the squad, the crowds and the weapons: a pitch drawn from 0.8
// to 1.2, no throttle key, 0.03 s between two plays of one clip; fight sounds
// take a volume that falls off with the distance to the current vehicle.
#include <string>

#include "engine/core/math.h"

namespace game {
void PlayEffect(const std::string& soundName, float volume = 1.f);
// Player.DistanceSound of the current vehicle's position and `pos`; 1 when
// the scene has no player or vehicle.
float DistanceVolume(const engine::Vector3& pos);
} // namespace game
