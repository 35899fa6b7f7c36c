#pragma once
// The player's side of the squad: the reserve (`copNumber`) and the owned
// count (`totalCopNumber`), and the vehicle's spawn and return points. Only
// what the player needs so far; deployment comes with the squad work.
#include <vector>

#include "engine/core/ref.h"
#include "game/qx_behaviour.h"

namespace engine {
class Collider;
class GameObject;
}

class CopSpawner : public QXBehaviour {
public:
    std::vector<int> counter = std::vector<int>(6, 0);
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

    static void Reflect(engine::TypeBuilder<CopSpawner>& t);
};
