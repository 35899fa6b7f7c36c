/*
 * Throws the object in one tweened jump on its first frame and blows it up on landing. Start
 * settles the aim and the landing point, then hands over to the tween, whose completion callback
 * calls ExplosionGrenade.
 */
#include "game/grenade.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/codecs.h"
#include "engine/tween/shortcuts.h"
#include "game/player.h"
#include "game/squad_sound.h"
#include "game/weapon_blast.h"

namespace {
constexpr float kJumpPower = 4.f;
constexpr float kFlightTime = 1.f;
constexpr float kNoTargetRange = 30.f;
} // namespace

void Grenade::Reflect(engine::TypeBuilder<Grenade>& t) {
    t.Field("Explosion", &Grenade::Explosion).Field("target", &Grenade::target_).Method("ExplosionGrenade", &Grenade::ExplosionGrenade);
}

engine::Transform* Grenade::target() const {
    engine::GameObject* go = target_.Get();
    return go ? go->transform() : nullptr;
}

void Grenade::SetTarget(engine::Transform* t) { target_.Reset(t ? t->gameObject() : nullptr); }

void Grenade::Start() {
    game::PlayEffect("Launch");
    // Stays zero when a target was set, so the jump ends on the target itself. In the fallback the
    // car becomes the target and the offset moves the landing point ahead: a car at (10, 0, 5)
    // with forward (0, 0, 1) gives (10, 0, 35).
    engine::Vector3 offset(0.f);
    if (!target()) {
        Player* p = PLAYER.Get();
        engine::GameObject* car = p ? p->car.Get() : nullptr;
        if (car) {
            offset = car->transform()->forward() * kNoTargetRange;
            SetTarget(car->transform());
        } else {
            engine::Log::Warning("Grenade: no target and no car, it lands where it is");
        }
    }
    engine::Transform* t = target();
    engine::Vector3 aim = t ? t->position() : transform()->position();
    transform()->LookAt(aim, engine::math::kUp);
    // Landing point taken now: a target that moves on is missed.
    landing_ = aim + offset;
    launched_ = true;
    engine::tween::DOJump(transform(), landing_, kJumpPower, 1, kFlightTime, false)
        .SetEase(engine::Ease::Linear)
        .OnComplete([this] { ExplosionGrenade(); });
}

void Grenade::ExplosionGrenade() {
    // The method is also exposed by name in Reflect, so it can be reached by more than the tween.
    // The flag keeps a second call in the same frame from spawning another explosion before the
    // destruction lands.
    if (exploded_) return;
    exploded_ = true;
    game::PlayEffect("Explosion");
    game::SpawnExplosion(Explosion, transform()->position(), "Grenade");
    engine::Destroy(gameObject());
}

ENGINE_REGISTER_COMPONENT(Grenade, QXBehaviour)
