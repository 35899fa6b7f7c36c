#pragma once
// What the in-game screen asks of the player and the squad: the reserve and
// per-kind counters, the unit templates, deploying, leaving the vehicle and
// the car's saws (the weapon itself fires through game/weapon_blast.h). Kept in one place so the screen's own logic
// reads as buttons and tweens.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/data/template.h"

namespace screens {

// The spawner's reserve; false when there is no spawner.
bool Reserve(int& out);
// The spawner's per-kind counters; false when there is no spawner.
bool Counters(std::vector<int>& out);
// True when the current vehicle is the car.
bool OnCar();
// The spawner's template of a unit kind (Cop::UnitType order).
std::shared_ptr<engine::Template> UnitTemplate(int unitType);
void SpawnCop(const std::shared_ptr<engine::Template>& unitTemplate);
void GoOut();
// The car's saws when the car is the current vehicle, else none.
engine::GameObject* CarSaws();

} // namespace screens
