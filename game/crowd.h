#pragma once
// A group of protesters inside a spherical trigger zone (its zone, clearing
// and protesters come with the crowd work; the level counts it already).
#include <vector>

#include "engine/core/ref.h"
#include "game/qx_behaviour.h"

namespace engine {
class GameObject;
}
class Protester;

class Crowd : public QXBehaviour {
public:
    std::vector<engine::Ref<Protester>> allProtesters;
    engine::Ref<engine::GameObject> indicator;
    engine::Ref<engine::GameObject> groundIndicator;
    float range = 0;
    bool crowdDead = false;

    static void Reflect(engine::TypeBuilder<Crowd>& t);
};
