#pragma once
// What the grenade and the missile share: their sounds and the explosion
// object they leave behind.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/data/template.h"

namespace engine {
class GameObject;
}

namespace weapons {

// How long an explosion object stays in the level.
inline constexpr double kExplosionLife = 0.5;

// A weapon sound at `volume` with a pitch drawn from 0.8 to 1.2, no throttle
// key and 0.03 s between two plays of one clip.
void PlayEffect(const std::string& soundName, float volume = 1.f);

// An instance of `explosion` at `position` (identity rotation) under the level
// instance, destroyed kExplosionLife seconds of game time later. None, logged,
// when the template is missing.
engine::GameObject* SpawnExplosion(const std::shared_ptr<engine::Template>& explosion, const engine::Vector3& position,
                                   const char* owner);

// The object belongs to one of the player's vehicles (the car or the
// helicopter, their return colliders included) or is a return point: a
// protester that belongs to no crowd. Weapons never go off on those.
bool IsPlayersOwn(const engine::GameObject* go);

} // namespace weapons
