#pragma once
// What the grenade and the missile share: how the vehicles fire them, and the
// explosion object they leave behind. Their sounds go through PlayEffect
// (game/squad_sound.h).
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/data/template.h"

#include "engine/core/game_object.h"

namespace game {

// How long an explosion object stays in the level.
inline constexpr double kExplosionLife = 0.5;

// The current vehicle's weapon, as the weapon button fires it: the missile
// from the helicopter's launcher or the grenade from the car, under the level
// instance, aimed at the vehicle's closest target before its first frame.
// Nothing without a current vehicle or its weapon; false (logged) when a
// vehicle is current but there is no level instance to fire into.
bool FireVehicleWeapon();

// A projectile of `tpl` at `at` (identity rotation) under the level instance,
// its component P aimed at `target` before its first frame. None without a
// level instance or a template.
engine::GameObject* SpawnProjectile(const std::shared_ptr<engine::Template>& tpl, const engine::Vector3& at);
template <class P> P* LaunchProjectile(const std::shared_ptr<engine::Template>& tpl, const engine::Vector3& at, engine::Transform* target) {
    engine::GameObject* go = SpawnProjectile(tpl, at);
    P* p = go ? go->template GetComponent<P>() : nullptr;
    if (p) p->SetTarget(target);
    return p;
}

// An instance of `explosion` at `position` (identity rotation) under the level
// instance, destroyed kExplosionLife seconds of game time later. None, logged,
// when the template is missing.
engine::GameObject* SpawnExplosion(const std::shared_ptr<engine::Template>& explosion, const engine::Vector3& position,
                                   const char* owner);

// The object belongs to one of the player's vehicles (the car or the
// helicopter, their return colliders included) or is a return point: a
// protester that belongs to no crowd. Weapons never go off on those.
bool IsPlayersOwn(const engine::GameObject* go);

} // namespace game
