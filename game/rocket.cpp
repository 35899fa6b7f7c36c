#include "game/rocket.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/codecs.h"
#include "engine/physics/colliders.h"
#include "engine/tween/shortcuts.h"
#include "game/heli_controller.h"
#include "game/player.h"
#include "game/squad_sound.h"
#include "game/weapon_blast.h"

namespace {
constexpr float kFlightTime = 1.f;
// The model lies along its local y axis; this tips it onto the flight line.
constexpr float kModelPitch = 90.f;
} // namespace

void Rocket::Reflect(engine::TypeBuilder<Rocket>& t) {
    t.Field("Explosion", &Rocket::Explosion).Field("target", &Rocket::target_);
}

engine::Transform* Rocket::target() const {
    engine::GameObject* go = target_.Get();
    return go ? go->transform() : nullptr;
}

void Rocket::SetTarget(engine::Transform* t) { target_.Reset(t ? t->gameObject() : nullptr); }

void Rocket::Start() {
    game::PlayEffect("LaunchMissile");
    engine::Transform* aim = target();
    if (!aim) {
        Player* p = PLAYER.Get();
        HeliController* heli = p ? p->heliController.Get() : nullptr;
        aim = heli ? heli->transform() : nullptr;
    }
    destination_ = aim ? aim->position() : transform()->position();
    // At its own position the missile keeps its facing.
    transform()->LookAt(destination_, engine::math::kUp);
    engine::tween::DOMove(transform(), destination_, kFlightTime, false).SetEase(engine::Ease::Linear);
    engine::Vector3 e = transform()->eulerAngles();
    transform()->SetEulerAngles(engine::Vector3(e.x + kModelPitch, e.y, e.z));
}

void Rocket::OnCollisionEnter(const engine::Collision& c) {
    // Several contacts in one step make one explosion; launching from inside
    // the helicopter (or at it, or at its return point) sets nothing off.
    if (exploded_ || game::IsPlayersOwn(c.gameObject)) return;
    exploded_ = true;
    game::PlayEffect("Explosion");
    game::SpawnExplosion(Explosion, transform()->position(), "Rocket");
    engine::tween::DOKill(transform());
    engine::Destroy(gameObject());
}

ENGINE_REGISTER_COMPONENT(Rocket, QXBehaviour)
