/*
 * Prepares a freshly instantiated level on its first frame and later tells whether its crowds are
 * cleared. Start collects the crowds, resets the in-game screen and the player, places both
 * vehicles, and then lets the player pick vehicle and skin. Without a player it stops after the
 * screen, and the vehicle steps are skipped.
 */
#include "game/map.h"

#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "game/cam.h"
#include "game/crowd.h"
#include "game/game.h"
#include "game/heli_controller.h"
#include "game/player.h"
#include "game/vehicle_control.h"
#include "game/a_menu.h"

using engine::Log;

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
    Cam* cam = CAM.Get();
    Player* player = PLAYER.Get();
    Game* game = GAME.Get();
    if (cam) cam->CamZoom(false);
    else Log::Error("Map: no camera rig; the level's cameras are left as they are");

    // The list is rebuilt from the hierarchy, so whatever the template stored in allCrowds is
    // discarded.
    allCrowds.clear();
    for (Crowd* c : gameObject()->GetComponentsInChildren<Crowd>(false)) allCrowds.emplace_back(c);

    if (AMenuGame* menu = game ? game->menuGame.Get() : nullptr) menu->Reset();
    else Log::Error("Map: no in-game screen to reset");

    if (!player) {
        Log::Error("Map: no player; the level is not set up");
        return;
    }
    player->totalCopNumber = 0;
    // Player::Reset still picks the camera from the previous level's vehicle; SetVehicule below
    // then switches to this level's.
    player->Reset();

    engine::GameObject* start = playerStartPos.Get();
    if (!start) Log::Error("Map: " + gameObject()->name + " has no playerStartPos; the vehicles stay where they are");
    if (start) {
        engine::Vector3 p = start->transform()->position();
        if (VehicleControl* car = player->carController.Get()) car->transform()->SetPosition(p);
        if (HeliController* heli = player->heliController.Get()) {
            engine::Transform* ht = heli->transform();
            // The helicopter takes x and z from the start point but keeps its height: start (4, 0,
            // 9) with the helicopter at y 12 gives (4, 12, 9). The car takes the whole point.
            ht->SetPosition({p.x, ht->position().y, p.z});
        }
    }
    player->SetVehicule(isHelicopterMap);
    if (randomSkin) player->SetRandomSkin();
    else player->SetSkinCar(carSkinIndex);
    if (cam && cam->vCamCar) cam->vCamCar->lens.fieldOfView = fov;
}

bool Map::CheckAllCrowdsDead() {
    Log::Info("Check if all crowds are dead !! ");
    // One live crowd is enough for false: with one destroyed, one marked crowdDead and one still
    // standing, the scan ends at the third.
    for (auto& c : allCrowds) {
        // A crowd destroyed with its objects counts as cleared.
        Crowd* crowd = c.Get();
        if (crowd && !crowd->crowdDead) return false;
    }
    Log::Info("Meow ");
    return true;
}

ENGINE_REGISTER_COMPONENT(Map, QXBehaviour)
