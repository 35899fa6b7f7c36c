#pragma once
// The car's grenade: thrown in one arc to the point its target had at launch
// (30 units ahead of the car when there is no target), it explodes when the
// jump ends, whatever it passes on the way.
#include <memory>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/data/template.h"
#include "game/qx_behaviour.h"

namespace engine {
class GameObject;
class Transform;
}

class Grenade : public QXBehaviour {
public:
    // The explosion object (tagged "Explosion", with a trigger collider).
    std::shared_ptr<engine::Template> Explosion;

    // What the grenade flies to; set by the weapon button before the first frame.
    engine::Transform* target() const;
    void SetTarget(engine::Transform* t);

    // The end of the jump: the explosion, then the grenade is gone.
    void ExplosionGrenade();

    // Where the jump ends, fixed at launch.
    const engine::Vector3& landingPoint() const { return landing_; }
    bool launched() const { return launched_; }

    static void Reflect(engine::TypeBuilder<Grenade>& t);

protected:
    void Start() override;

private:
    engine::Ref<engine::GameObject> target_;
    engine::Vector3 landing_{0.f};
    bool launched_ = false;
    bool exploded_ = false;
};
