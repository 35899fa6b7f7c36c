#pragma once
// The level instance at the root of a level template: where the vehicle
// starts, car or helicopter, the car skin, the car camera's field of view and
// the level's crowds. On its first frame it sets up the camera, the in-game
// screen and the player for the level.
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
