#include "game/cop_spawner.h"

#include "engine/data/codecs.h"
#include "engine/physics/colliders.h"
#include "game/player.h"

void CopSpawner::Reflect(engine::TypeBuilder<CopSpawner>& t) {
    t.Field("counter", &CopSpawner::counter)
        .Field("copNumber", &CopSpawner::copNumber)
        .Field("totalCopNumber", &CopSpawner::totalCopNumber)
        .Field("killCollider", &CopSpawner::killCollider)
        .Field("spwanPoint", &CopSpawner::spwanPoint)
        .Field("carSpawnPoint", &CopSpawner::carSpawnPoint)
        .Field("helicopterSpawnPoint", &CopSpawner::helicopterSpawnPoint)
        .Field("finalTargetCar", &CopSpawner::finalTargetCar)
        .Field("finalTargetHeli", &CopSpawner::finalTargetHeli)
        .Field("canSpawn", &CopSpawner::canSpawn)
        .Field("inZone", &CopSpawner::inZone)
        .Field("cd", &CopSpawner::cd)
        .Field("spwanRate", &CopSpawner::spwanRate);
}

void CopSpawner::Reset() {
    int n = PLAYER ? PLAYER->totalCopNumber : 0;
    copNumber = n;
    totalCopNumber = n;
}

ENGINE_REGISTER_COMPONENT(CopSpawner, QXBehaviour)
