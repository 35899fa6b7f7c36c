#include "screens/menu_game_squad.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/cop.h"
#include "game/cop_spawner.h"
#include "game/game.h"
#include "game/grenade.h"
#include "game/heli_controller.h"
#include "game/map.h"
#include "game/mvt_controller.h"
#include "game/player.h"
#include "game/rocket.h"

namespace menu_game_squad {

namespace {
Player* ThePlayer() { return QXBehaviour::PLAYER.Get(); }
CopSpawner* Spawner() {
    Player* p = ThePlayer();
    return p ? p->copSpawner.Get() : nullptr;
}
bool Current(const engine::Ref<engine::GameObject>& vehicle) {
    Player* p = ThePlayer();
    return p && vehicle && p->currentVehicule.Get() == vehicle.Get();
}
// Projectiles are children of the level instance; without one nothing is fired.
engine::Transform* LevelTransform() {
    Game* g = QXBehaviour::GAME.Get();
    Map* m = g ? g->map() : nullptr;
    if (!m) engine::Log::Warning("MenuGame: no level instance to fire into");
    return m ? m->transform() : nullptr;
}
} // namespace

bool Reserve(int& out) {
    CopSpawner* s = Spawner();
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
        default: return nullptr;
    }
}

void SpawnCop(const std::shared_ptr<engine::Template>& unitTemplate) {
    if (CopSpawner* s = Spawner()) s->SpawnCop(unitTemplate);
}

void GoOut() {
    if (Player* p = ThePlayer()) p->GoOut();
}

void FireWeapon() {
    Player* p = ThePlayer();
    if (!p) return;
    if (Current(p->helicopter)) {
        HeliController* heli = p->heliController.Get();
        engine::GameObject* launcher = heli ? heli->MissileLauncher.Get() : nullptr;
        engine::Transform* level = LevelTransform();
        if (!heli || !heli->Missile || !launcher || !level) return;
        engine::GameObject* go = engine::Instantiate(heli->Missile, launcher->transform()->position(), engine::math::Identity(), level);
        // Aimed before its first frame; no target in range leaves it none.
        if (Rocket* r = go ? go->GetComponent<Rocket>() : nullptr) r->SetTarget(heli->ClosestTarget());
    } else if (Current(p->car)) {
        MvtController* car = p->mvtController.Get();
        engine::Transform* level = LevelTransform();
        if (!car || !car->Grenade || !level) return;
        engine::GameObject* go = engine::Instantiate(car->Grenade, car->transform()->position(), engine::math::Identity(), level);
        if (Grenade* g = go ? go->GetComponent<Grenade>() : nullptr) g->SetTarget(car->ClosestTarget());
    }
}

engine::GameObject* CarSaws() {
    Player* p = ThePlayer();
    if (!p || !Current(p->car) || !p->mvtController) return nullptr;
    return p->mvtController->Saws.Get();
}

} // namespace menu_game_squad
