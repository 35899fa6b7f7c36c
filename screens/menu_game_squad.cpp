/*
 * Answers the in-game screen's questions by going from the player to its spawner or vehicle afresh
 * on each call, so no pointer is kept between calls. Without a player or spawner the queries
 * return false or null and the actions do nothing.
 */
#include "screens/menu_game_squad.h"

#include "engine/core/transform.h"
#include "game/cop.h"
#include "game/cop_spawner.h"
#include "game/mvt_controller.h"
#include "game/player.h"

namespace screens {

namespace {
Player* ThePlayer() { return QXBehaviour::PLAYER.Get(); }
CopSpawner* Spawner() {
    Player* p = ThePlayer();
    return p ? p->copSpawner.Get() : nullptr;
}
// An unset `vehicle` is refused first; otherwise it would equal an empty currentVehicule and count
// as being driven.
bool Current(const engine::Ref<engine::GameObject>& vehicle) {
    Player* p = ThePlayer();
    return p && vehicle && p->currentVehicule.Get() == vehicle.Get();
}
} // namespace

bool Reserve(int& out) {
    CopSpawner* s = Spawner();
    // `out` keeps its old value on false, here and in Counters.
    if (!s) return false;
    out = s->copNumber;
    return true;
}

bool Counters(std::vector<int>& out) {
    CopSpawner* s = Spawner();
    if (!s) return false;
    out = s->counter;
    return true;
}

bool OnCar() {
    Player* p = ThePlayer();
    return p && Current(p->car);
}

std::shared_ptr<engine::Template> UnitTemplate(int unitType) {
    CopSpawner* s = Spawner();
    if (!s) return nullptr;
    switch (static_cast<Cop::UnitType>(unitType)) {
        case Cop::UnitType::cop: return s->CopTemplate;
        case Cop::UnitType::dog: return s->DogTemplate;
        case Cop::UnitType::giant: return s->GiantTemplate;
        case Cop::UnitType::bear: return s->BearTemplate;
        case Cop::UnitType::shield: return s->ShieldTemplate;
        case Cop::UnitType::goose: return s->GooseTemplate;
        // A number outside the six kinds gives no template.
        default: return nullptr;
    }
}

void SpawnCop(const std::shared_ptr<engine::Template>& unitTemplate) {
    if (CopSpawner* s = Spawner()) s->SpawnCop(unitTemplate);
}

void GoOut() {
    if (Player* p = ThePlayer()) p->GoOut();
}

engine::GameObject* CarSaws() {
    Player* p = ThePlayer();
    // Saws are reached through mvtController, so a car without one has none.
    if (!p || !Current(p->car) || !p->mvtController) return nullptr;
    return p->mvtController->Saws.Get();
}

} // namespace screens
