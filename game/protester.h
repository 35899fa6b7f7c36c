#pragma once
// One member of a crowd; the same component on a vehicle's return collider is
// the units' boarding destination (its fighting comes with the crowd work).
#include "engine/core/ref.h"
#include "game/qx_behaviour.h"

namespace engine {
class GameObject;
}

class Protester : public QXBehaviour {
public:
    bool isAlive = false;
    float health = 4;
    int targetedBy = 0;
    engine::Ref<engine::GameObject> hitPosition;
    bool agressive = false;
    float cd = 0;
    float hitRate = 3;
    float damage = 1;
    float range = 0;

    static void Reflect(engine::TypeBuilder<Protester>& t);
};
