#pragma once
// The level instance at the root of a level template. Its first-frame
// configuration and crowds come with the level work.
#include "engine/core/game_object.h"
#include "game/qx_behaviour.h"

class Map : public QXBehaviour {
public:
    engine::Ref<engine::GameObject> playerStartPos;
    int initCops = 0;
    int carSkinIndex = 0;
    bool randomSkin = false;
    engine::Ref<engine::GameObject> blockCar;
    float fov = 0;
    bool isHelicopterMap = false;

    static void Reflect(engine::TypeBuilder<Map>& t);
};
