#pragma once
// The helicopter's missile: it flies straight to where its target was at
// launch in 1 s and explodes on its first collision; one that touches nothing
// stays where its flight ended. It never goes off on the player's own
// vehicles or on a return point.
#include <memory>

#include "engine/core/ref.h"
#include "engine/data/template.h"
#include "game/qx_behaviour.h"

namespace engine {
class GameObject;
class Transform;
}

class Rocket : public QXBehaviour {
public:
    // The explosion object (tagged "Explosion", with a trigger collider).
    std::shared_ptr<engine::Template> Explosion;

    // What the missile flies to; set by the weapon button before the first frame.
    engine::Transform* target() const;
    void SetTarget(engine::Transform* t);

    const engine::Vector3& destination() const { return destination_; }
    bool exploded() const { return exploded_; }

    static void Reflect(engine::TypeBuilder<Rocket>& t);

protected:
    void Start() override;
    void OnCollisionEnter(const engine::Collision& c) override;

private:
    engine::Ref<engine::GameObject> target_;
    engine::Vector3 destination_{0.f};
    bool exploded_ = false;
};
