#include "game/map.h"

#include "engine/data/codecs.h"

void Map::Reflect(engine::TypeBuilder<Map>& t) {
    t.Field("playerStartPos", &Map::playerStartPos)
        .Field("initCops", &Map::initCops)
        .Field("carSkinIndex", &Map::carSkinIndex)
        .Field("randomSkin", &Map::randomSkin)
        .Field("blockCar", &Map::blockCar)
        .Field("fov", &Map::fov)
        .Field("isHelicopterMap", &Map::isHelicopterMap);
}

ENGINE_REGISTER_COMPONENT(Map, QXBehaviour)
