#pragma once
// The level instance at the root of a level template. The rest of its
// first-frame configuration comes with the level work.
#include <vector>

#include "engine/core/game_object.h"
#include "game/qx_behaviour.h"

class Crowd;

class Map : public QXBehaviour {
public:
    engine::Ref<Crowd> currentCrowd;
    std::vector<engine::Ref<Crowd>> allCrowds;
    engine::Ref<engine::GameObject> playerStartPos;
    int initCops = 0;
    int carSkinIndex = 0;
    bool randomSkin = false;
    engine::Ref<engine::GameObject> blockCar;
    float fov = 0;
    bool isHelicopterMap = false;

    // Every crowd of the level is cleared (also when it has none).
    bool CheckAllCrowdsDead();

    static void Reflect(engine::TypeBuilder<Map>& t);

protected:
    void Start() override;
};
