#pragma once
// The on-foot cop: the player steps out of the vehicle inside a crowd zone,
// runs where the stick points (world axes) and, at each impact of its looping
// attack animation, hits the nearest protester of its crowd strictly inside
// its reach. An impact that finds the crowd empty puts the player back in the
// vehicle.
#include <string>

#include "engine/core/ref.h"
#include "game/qx_behaviour.h"

namespace engine {
class Animator;
class GameObject;
class Rigidbody;
}
class Crowd;
class Protester;

class CopPlayer : public QXBehaviour {
public:
    engine::Ref<engine::Animator> copAnimator;
    float health = 3;
    bool isAlive = true;
    engine::Ref<engine::GameObject> hitPosition;
    float speed = 0;          // full stick runs at speed x 10 per second
    float stopDistance = 0;   // reach of a hit (3D distance, strictly closer)
    float damage = 1;
    std::string unitName;
    int unitLvl = 0;

    // Stepping out (called by Player.GoOut once the cop is placed and shown).
    void Init();
    // One hit: an impact event of the attack animation.
    void GiveDamge();
    // The protester to hit; none when nothing is in reach. An empty crowd
    // sends the player back into the vehicle and answers none.
    Protester* GeClosestProtester();
    void TakeDamage(float damage);
    void Die();

    Crowd* crowd() const { return _crowd.Get(); }

    static void Reflect(engine::TypeBuilder<CopPlayer>& t);

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    // Player back in the vehicle, its camera following it, the cop hidden.
    void BackToVehicle();

    engine::Ref<engine::Rigidbody> _rb;
    engine::Ref<Crowd> _crowd;
};
