#pragma once
// The player's side of the squad: the reserve (`copNumber`, units waiting in
// the vehicle) and the owned count (`totalCopNumber`, waiting or deployed),
// the six unit templates, and the vehicle's spawn and return points.
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/data/template.h"
#include "game/cop.h"
#include "game/qx_behaviour.h"

namespace engine {
class Collider;
class GameObject;
}

class CopSpawner : public QXBehaviour {
public:
    std::shared_ptr<engine::Template> CopTemplate;
    std::shared_ptr<engine::Template> DogTemplate;
    std::shared_ptr<engine::Template> GiantTemplate;
    std::shared_ptr<engine::Template> BearTemplate;
    std::shared_ptr<engine::Template> ShieldTemplate;
    std::shared_ptr<engine::Template> GooseTemplate;
    std::vector<int> counter = std::vector<int>(static_cast<size_t>(Cop::UnitType::COUNT), 0);
    int copNumber = 25;
    int totalCopNumber = 25;
    engine::Ref<engine::Collider> killCollider;
    engine::Ref<engine::GameObject> spwanPoint;
    engine::Ref<engine::GameObject> carSpawnPoint;
    engine::Ref<engine::GameObject> helicopterSpawnPoint;
    engine::Ref<engine::Collider> finalTargetCar;
    engine::Ref<engine::Collider> finalTargetHeli;
    bool canSpawn = false;
    bool inZone = false;
    float cd = 0;
    float spwanRate = 0;

    // Both counters take the player's starting squad size.
    void Reset();
    // Deploys one unit of `tpl` at the spawn point, unless the reserve is empty.
    // Answers the new unit (none when refused).
    engine::GameObject* SpawnCop(const std::shared_ptr<engine::Template>& tpl);
    // Loses the level once the squad owns no unit.
    void CheckCopCount();
    void AddUnit(Cop::UnitType unitType, int add);
    void ActivateKillCollider(bool state);

    static void Reflect(engine::TypeBuilder<CopSpawner>& t);

private:
    void Cry(const engine::Ref<engine::GameObject>& unit, const char* name, int variants);
};
