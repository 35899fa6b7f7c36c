/*
 * Moves the on-foot cop by the stick and turns animation impacts into hits. Init ties it to the
 * map's current crowd and starts the attack animation; after that FixedUpdate moves it while the
 * player's isOut is set, and GiveDamge searches for a protester at each impact. An impact with no
 * protester left and the cop's death both lead through BackToVehicle, which clears isOut and so
 * ends the stick control.
 */
#include "game/cop_player.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/codecs.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/joystick.h"
#include "game/cam.h"
#include "game/crowd.h"
#include "game/data_manager.h"
#include "game/unit_hit.h"
#include "game/game.h"
#include "game/map.h"
#include "game/player.h"
#include "game/protester.h"
#include "game/vfx_manager.h"
#include "game/squad_sound.h"
#include "game/weapon_blast.h"

namespace {
constexpr float kRunFactor = 10.f;
} // namespace

void CopPlayer::Reflect(engine::TypeBuilder<CopPlayer>& t) {
    t.Field("copAnimator", &CopPlayer::copAnimator)
        .Field("health", &CopPlayer::health)
        .Field("isAlive", &CopPlayer::isAlive)
        .Field("hitPosition", &CopPlayer::hitPosition)
        .Field("speed", &CopPlayer::speed)
        .Field("stopDistance", &CopPlayer::stopDistance)
        .Field("damage", &CopPlayer::damage)
        .Field("unitName", &CopPlayer::unitName)
        .Field("unitLvl", &CopPlayer::unitLvl)
        .Method("Init", &CopPlayer::Init)
        .Method("GiveDamge", &CopPlayer::GiveDamge)
        .Method("Die", &CopPlayer::Die);
}

void CopPlayer::Start() { _rb.Reset(GetComponent<engine::Rigidbody>()); }

void CopPlayer::Init() {
    DataManager* data = DATAMANAGER.Get();
    unitLvl = data ? data->GetUnitLvel(unitName) : 0;
    Game* g = GAME.Get();
    Map* map = g ? g->map() : nullptr;
    // The crowd is taken once per call and kept, so hits go to this crowd even if the map's
    // current one changes later.
    _crowd.Reset(map ? map->currentCrowd.Get() : nullptr);
    if (engine::Animator* a = copAnimator.Get()) a->SetBool("Attacking", true);
}

void CopPlayer::FixedUpdate() {
    Game* g = GAME.Get();
    Player* p = PLAYER.Get();
    if (!g || !p || g->state() != Game::States::Playing || !p->isOut) return;
    engine::VirtualJoystick* stick = p->joystick.Get();
    // A missing joystick counts as a stick at rest. Stick x becomes world x and stick y world z:
    // (0, 1) at speed 0.5 gives a velocity of (0, 0, 5).
    engine::Vector2 d = stick ? stick->Direction() : engine::Vector2(0.f);
    engine::Vector3 dir(d.x, 0.f, d.y);
    if (engine::Rigidbody* rb = _rb.Get()) rb->SetVelocity(dir * speed * kRunFactor);
    // At rest the look direction is zero and the facing stays.
    transform()->LookAt(transform()->position() + dir, engine::math::kUp);
}

// Hands control and camera back but leaves the cop's object active; both callers deactivate it
// themselves.
void CopPlayer::BackToVehicle() {
    Player* p = PLAYER.Get();
    if (p) p->isOut = false;
    if (Cam* cam = CAM.Get()) {
        // An unset vehicle falls through to the car camera, even when the helicopter reference is
        // unset too.
        if (p && p->currentVehicule.Get() && p->currentVehicule == p->helicopter) cam->SetHeliCamera();
        else cam->SetCarCamera();
    }
}

Protester* CopPlayer::GeClosestProtester() {
    Crowd* c = _crowd.Get();
    if (!c || c->allProtesters.empty()) {
        BackToVehicle();
        gameObject()->SetActive(false);
        return nullptr;
    }
    // Starting from the reach settles range and nearness in one pass. With a reach of 2 and
    // protesters at 1.5, 1.2 and 2, the one at 1.2 is answered; alone, the one at exactly 2 would
    // not be.
    float best = stopDistance;
    Protester* answer = nullptr;
    const engine::Vector3 here = transform()->position();
    for (auto& ref : c->allProtesters) {
        Protester* pr = ref.Get();
        if (!pr) continue;
        float dist = glm::length(pr->transform()->position() - here);
        if (dist < best) {
            best = dist;
            answer = pr;
        }
    }
    return answer;
}

void CopPlayer::GiveDamge() {
    Protester* pr = GeClosestProtester();
    if (!pr) return;
    std::string name = "Punch" + std::to_string(engine::Random::Range(1, 4));
    // Full volume unless there is a vehicle; then the distance between vehicle and cop sets it.
    float volume = 1.f;
    Player* p = PLAYER.Get();
    if (engine::GameObject* v = p ? p->currentVehicule.Get() : nullptr)
        volume = p->DistanceSound(v->transform()->position(), transform()->position());
    game::PlayEffect(name, volume);
    pr->TakeDamage(damage);
}

void CopPlayer::TakeDamage(float dmg) {
    game::ShowUnitHit(copAnimator.Get(), hitPosition.Get());
    health -= dmg;
    if (health <= 0) {
        Die();
        engine::Log::Info("Cop is dead ! :x");
    }
}

// Unlike Cop::Die, this takes nothing off the squad counts and does not check for a lost level.
void CopPlayer::Die() {
    BackToVehicle();
    isAlive = false;
    gameObject()->SetActive(false);
}

ENGINE_REGISTER_COMPONENT(CopPlayer, QXBehaviour)
