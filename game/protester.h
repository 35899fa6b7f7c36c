#pragma once
// One member of a crowd. Units, the on-foot cop and explosions hit it;
// aggressive ones look for a unit within `range` and hit it on a cooldown.
// The same component on a vehicle's return collider is the units' boarding
// destination; that one belongs to no crowd.
#include "engine/core/ref.h"
#include "game/qx_behaviour.h"

namespace engine {
class Animator;
class Renderer;
class GameObject;
}
class Cop;
class Crowd;

class Protester : public QXBehaviour {
public:
    bool isAlive = false;
    float health = 4;
    int targetedBy = 0;
    engine::Ref<engine::GameObject> hitPosition;
    engine::Ref<engine::Animator> protesterAnimater;
    engine::Ref<engine::Renderer> selfRender;
    bool agressive = false;
    float cd = 0;
    float hitRate = 3;
    float damage = 1;
    engine::Ref<Cop> target;
    float range = 0;

    // The first unit whose object overlaps the range sphere, or none.
    Cop* TargetSearch();
    void HitCop();
    // The attack animation's impact.
    void DamageCop();
    void TakeDamage(float damage);
    void Die();

    // The nearest crowd on this object or above it; none on the return point.
    Crowd* crowd() const;

    static void Reflect(engine::TypeBuilder<Protester>& t);

protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    bool dead_ = false;
};
