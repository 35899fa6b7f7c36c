/*
 * Runs a crowd member that takes hits and, if aggressive, strikes back. Update looks for a unit
 * and, while the game is playing, starts an attack through HitCop; the damage is dealt separately
 * by DamageCop, at the animation's impact. Incoming hits go through TakeDamage, which hands over
 * to Die once health is used up. From then on dead_ blocks both, as nothing here clears it.
 */
#include "game/protester.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/data/codecs.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "game/cop.h"
#include "game/crowd.h"
#include "game/game.h"
#include "game/squad_sound.h"
#include "game/vfx_manager.h"

void Protester::Reflect(engine::TypeBuilder<Protester>& t) {
    t.Field("isAlive", &Protester::isAlive)
        .Field("health", &Protester::health)
        .Field("targetedBy", &Protester::targetedBy)
        .Field("hitPosition", &Protester::hitPosition)
        .Field("protesterAnimater", &Protester::protesterAnimater)
        .Field("selfRender", &Protester::selfRender)
        .Field("agressive", &Protester::agressive)
        .Field("cd", &Protester::cd)
        .Field("hitRate", &Protester::hitRate)
        .Field("damage", &Protester::damage)
        .Field("target", &Protester::target)
        .Field("range", &Protester::range)
        .Method("DamageCop", &Protester::DamageCop)
        .Method("HitCop", &Protester::HitCop)
        .Method("Die", &Protester::Die);
}

void Protester::Start() {
    isAlive = true;
    if (engine::Animator* a = protesterAnimater.Get()) a->SetFloat("Idle", static_cast<float>(engine::Random::Range(0, 5)));
}

void Protester::Update() {
    if (!agressive) return;
    if (!target) target.Reset(TargetSearch());
    Game* g = GAME.Get();
    if (g && g->state() == Game::States::Playing) {
        // The cooldown runs only during play and goes on below zero while there is no target, so a
        // unit that then comes into range is attacked at once. With hitRate 3 the next attack
        // follows after about 3 s of play.
        if (isAlive && cd <= 0 && target) {
            cd = hitRate;
            HitCop();
        } else {
            cd -= engine::Time::deltaTime();
        }
    }
}

Cop* Protester::TargetSearch() {
    // The first match in the query's order wins, which need not be the nearest unit.
    for (engine::Collider* c : engine::Physics::OverlapSphere(transform()->position(), range)) {
        // Most colliders in range are other protesters: skip them without a component look-up.
        engine::GameObject* go = c->gameObject();
        // This filter must not reject an object that carries a Cop, or that unit would never be
        // targeted.
        if (!Cop::MayBeOn(go)) continue;
        if (Cop* cop = go->GetComponent<Cop>()) return cop;
    }
    return nullptr;
}

void Protester::HitCop() {
    engine::Log::Info("HITTTING COP !! ");
    static const int attack = engine::Animator::StringToHash("Attack");
    if (engine::Animator* a = protesterAnimater.Get()) a->SetTrigger(attack);
}

void Protester::DamageCop() {
    // A unit that boarded the vehicle is out of the fight, as a dead one is.
    auto fighting = [](Cop* c) { return c->isAlive && c->gameObject()->activeInHierarchy(); };
    if (Cop* c = target.Get(); c && fighting(c)) c->TakeDamage(damage);
    // The target is read again because the blow may just have put it out of the fight. Dropping it
    // lets Update search for another one.
    if (Cop* c = target.Get(); c && !fighting(c)) target.Reset();
}

void Protester::TakeDamage(float dmg) {
    // Tests dead_ rather than isAlive, which is still false before Start and would make a hit that
    // early go unnoticed.
    if (dead_) return;
    VfxManager* vfx = GAME ? GAME->vfxManager.Get() : nullptr;
    std::shared_ptr<engine::Template> splash = vfx ? vfx->GetTemplate("Splash") : nullptr;
    static const int hit = engine::Animator::StringToHash("Hit");
    if (engine::Animator* a = protesterAnimater.Get()) a->SetTrigger(hit);
    if (engine::GameObject* hp = hitPosition.Get(); hp && vfx)
        vfx->PlayVfx(splash, hp->transform()->position(), engine::math::Identity(), 1.5f);
    health -= dmg;
    // With the default health of 4, an explosion's 10 leaves -6 and kills at once; hits of 1 leave
    // 3, 2, 1 and then 0, which also counts as dead.
    if (health <= 0) {
        std::string name = "DeathMan" + std::to_string(engine::Random::Range(1, 11));
        game::PlayEffect(name, game::DistanceVolume(transform()->position()));
        Die();
    }
}

Crowd* Protester::crowd() const { return gameObject()->GetComponentInParent<Crowd>(); }

void Protester::Die() {
    // Several hits in one step (or a second explosion) must not kill twice.
    if (dead_) return;
    // Set before Crowd::Remove, so a call that came back into Die from there would return at once.
    dead_ = true;
    if (Crowd* c = crowd()) c->Remove(this);
    isAlive = false;
    gameObject()->SetActive(false);
}

void Protester::OnTriggerEnter(engine::Collider* other) {
    // The return point's protester belongs to no crowd and is no blast target.
    if (other->gameObject()->CompareTag("Explosion") && crowd()) TakeDamage(10);
}

ENGINE_REGISTER_COMPONENT(Protester, QXBehaviour)
