#include "game/map.h"

#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "game/crowd.h"

void Map::Reflect(engine::TypeBuilder<Map>& t) {
    t.Field("currentCrowd", &Map::currentCrowd)
        .Field("allCrowds", &Map::allCrowds)
        .Field("playerStartPos", &Map::playerStartPos)
        .Field("initCops", &Map::initCops)
        .Field("carSkinIndex", &Map::carSkinIndex)
        .Field("randomSkin", &Map::randomSkin)
        .Field("blockCar", &Map::blockCar)
        .Field("fov", &Map::fov)
        .Field("isHelicopterMap", &Map::isHelicopterMap);
}

void Map::Start() {
    allCrowds.clear();
    for (Crowd* c : gameObject()->GetComponentsInChildren<Crowd>(false)) allCrowds.emplace_back(c);
}

bool Map::CheckAllCrowdsDead() {
    engine::Log::Info("Check if all crowds are dead !! ");
    for (auto& c : allCrowds)
        if (c && !c->crowdDead) return false;
    engine::Log::Info("Meow ");
    return true;
}

ENGINE_REGISTER_COMPONENT(Map, QXBehaviour)
