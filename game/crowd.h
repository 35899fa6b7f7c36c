#pragma once
// A group of protesters inside a spherical trigger zone. The vehicle entering
// the zone makes the crowd current and arms the squad; leaving disarms it.
// When its last protester dies the crowd is cleared and, if it was the last
// one, the player wins.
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

    // The living protester that units chose least often (earliest on ties),
    // counting this choice; none when the crowd is empty.
    Protester* GetProtester();
    // Drops a protester from the list (its death).
    void Remove(Protester* p);

    static void Reflect(engine::TypeBuilder<Crowd>& t);

protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};
