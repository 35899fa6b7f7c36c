/*
 * Runs one deployed unit until it dies or returns to the vehicle. Start takes the map's current
 * crowd and asks it for a target; Update decides between walking, striking and retargeting, and
 * FixedUpdate does the moving and turning, so canMove and target are the state they share. A dead
 * target is cleared, and a later Update replaces it, with the player's finalDestination once the
 * crowd is empty. Die and Board both deactivate the unit but change different spawner counts.
 * Separately, a static table counts units per object for MayBeOn.
 */
#include "game/cop.h"

#include <algorithm>
#include <unordered_map>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/codecs.h"
#include "engine/physics/physics.h"
#include "game/cop_spawner.h"
#include "game/crowd.h"
#include "game/data_manager.h"
#include "game/unit_hit.h"
#include "game/game.h"
#include "game/map.h"
#include "game/player.h"
#include "game/protester.h"
#include "game/squad_sound.h"
#include "game/vfx_manager.h"
#include "game/a_menu.h"

void Cop::Reflect(engine::TypeBuilder<Cop>& t) {
    t.Field("unitType", &Cop::unitType)
        .Field("unitSprite", &Cop::unitSprite)
        .Field("price", &Cop::price)
        .Field("copAnimator", &Cop::copAnimator)
        .Field("health", &Cop::health)
        .Field("isAlive", &Cop::isAlive)
        .Field("hitPosition", &Cop::hitPosition)
        .Field("target", &Cop::target)
        .Field("speed", &Cop::speed)
        .Field("stopDistance", &Cop::stopDistance)
        .Field("aiSteer", &Cop::aiSteer)
        .Field("lerpValue", &Cop::lerpValue)
        .Field("canMove", &Cop::canMove)
        .Field("damage", &Cop::damage)
        .Field("unitName", &Cop::unitName)
        .Field("unitLvl", &Cop::unitLvl)
        .Field("baseAbility", &Cop::baseAbility)
        .Field("upgrade_1", &Cop::upgrade_1)
        .Field("upgrade_2", &Cop::upgrade_2)
        .Field("additionalStat", &Cop::additionalStat)
        .Method("GiveDamge", &Cop::GiveDamge)
        .Method("Die", &Cop::Die);
}

namespace {
CopSpawner* Spawner() {
    Player* p = QXBehaviour::PLAYER.Get();
    return p ? p->copSpawner.Get() : nullptr;
}
void PulseCounter() {
    Game* g = QXBehaviour::GAME.Get();
    if (AMenuGame* m = g ? g->menuGame.Get() : nullptr) m->ValueCop();
}
} // namespace

namespace {
// Objects that carry units, with how many. A unit is listed from its creation
// step (which runs before any collider of its object is live) until it is
// destroyed.
std::unordered_map<const engine::GameObject*, int>& Listed() {
    // Local to the function, so the table is built on first use, whatever the order of static
    // initialisation.
    static std::unordered_map<const engine::GameObject*, int> m;
    return m;
}
} // namespace

bool Cop::MayBeOn(const engine::GameObject* go) {
    const auto& m = Listed();
    return !m.empty() && m.count(go) > 0;
}

void Cop::Awake() {
    QXBehaviour::Awake();
    // Guards against counting this unit twice, since Unlist takes it off only once.
    if (!_listedOn) {
        _listedOn = gameObject();
        ++Listed()[_listedOn];
    }
}

// Called from both OnDestroy and the destructor; clearing _listedOn makes the second call do
// nothing. The pointer is only a map key here and is not dereferenced. With two units on one
// object the count goes 2 to 1 and the entry stays, then 1 to 0 and it is erased.
void Cop::Unlist() {
    if (!_listedOn) return;
    auto& m = Listed();
    auto it = m.find(_listedOn);
    if (it != m.end() && --it->second <= 0) m.erase(it);
    _listedOn = nullptr;
}

void Cop::OnDestroy() {
    Unlist();
    QXBehaviour::OnDestroy();
}

Cop::~Cop() { Unlist(); }

namespace {
// The unit animator's parameters, by number: they are set every frame.
int MovingParam() {
    static const int id = engine::Animator::StringToHash("Moving");
    return id;
}
int AttackingParam() {
    static const int id = engine::Animator::StringToHash("Attacking");
    return id;
}
} // namespace

void Cop::SetAnim(int parameter, bool v) {
    if (engine::Animator* a = copAnimator.Get()) a->SetBool(parameter, v);
}

void Cop::Start() {
    // Alive from deployment on: protesters only hit living units.
    isAlive = true;
    unitLvl = DATAMANAGER ? DATAMANAGER->GetUnitLvel(unitName) : 0;
    SetUnitUpgrade(unitLvl);
    Player* p = PLAYER.Get();
    if (p && p->UnitMoreFaster) {
        // Walking doubles but the animation runs only 1.5 times as fast: a speed of 0.1 becomes
        // 0.2.
        speed *= 2;
        if (engine::Animator* a = copAnimator.Get()) a->speed *= 1.5f;
    }
    Map* map = GAME ? GAME->map() : nullptr;
    _crowd.Reset(map ? map->currentCrowd.Get() : nullptr);
    // GetProtester also counts this unit on the protester it answers, which steers later units
    // towards others.
    if (Crowd* c = _crowd.Get()) target.Reset(c->GetProtester());
    else engine::Log::Error("Cop " + gameObject()->name + ": deployed with no current crowd; it walks back");
    _rb.Reset(GetComponent<engine::Rigidbody>());
    // Holds the unit for its first 1.5 s. Update sets canMove itself when there is no target, so
    // the wait applies only to a unit that has one.
    canMove = false;
    InvokeCallback(1.5f, [this] { canMove = true; }, false);
}

// Level 2 keeps upgrade_1 and adds upgrade_2, while any level above 0 hides the base look. Levels
// outside 0 to 2 leave the objects as they are.
void Cop::SetUnitUpgrade(int level) {
    auto show = [](engine::Ref<engine::GameObject>& r, bool on) {
        if (engine::GameObject* g = r.Get()) g->SetActive(on);
    };
    switch (level) {
        case 0: show(baseAbility, true); break;
        case 1:
            show(baseAbility, false);
            show(upgrade_1, true);
            break;
        case 2:
            show(baseAbility, false);
            show(upgrade_1, true);
            show(upgrade_2, true);
            break;
        default: break;
    }
}

void Cop::Update() {
    // A unit deployed with no crowd has nothing to fight: it walks back.
    Crowd* crowd = _crowd.Get();
    if (!crowd || crowd->allProtesters.empty()) _backtoCar = true;
    if (canMove && target) {
        engine::Vector3 me = transform()->position();
        engine::Vector3 to = target->transform()->position();
        // Heights are levelled so that d is a ground distance: from (0, 0, 0) to (3, 5, 4) it is
        // 5, not about 7.07.
        to.y = me.y;
        float d = glm::length(to - me);
        if (d < stopDistance) {
            // This also keeps the block from running again: the unit stands and strikes until its
            // target is cleared, and the branch below then sets canMove once more.
            canMove = false;
            if (!_backtoCar) SetAnim(AttackingParam(), true);
            SetAnim(MovingParam(), false);
        } else {
            canMove = true;
            SetAnim(AttackingParam(), false);
            SetAnim(MovingParam(), true);
        }
    }
    if (!target) {
        canMove = true;
        SetAnim(AttackingParam(), false);
        SetAnim(MovingParam(), false);
        target.Reset(crowd ? crowd->GetProtester() : nullptr);
        if (_backtoCar) {
            // No distance is below 0, so a returning unit does not stop by itself; it walks on
            // until the return trigger boards it.
            stopDistance = 0;
            Player* p = PLAYER.Get();
            target.Reset(p ? p->finalDestination.Get() : nullptr);
        }
    }
}

void Cop::FixedUpdate() {
    Game* g = GAME.Get();
    engine::Rigidbody* rb = _rb.Get();
    if (canMove && g && g->state() == Game::States::Playing && target) {
        // speed is a distance per fixed step, not per second: 0.2 moves 0.2 units each step. The
        // unit goes where it faces, not straight at the target, so its path bends as the turn
        // below catches up.
        engine::Vector3 step = transform()->forward() * speed;
        if (rb) rb->MovePosition(rb->position() + step);
        else transform()->SetPosition(transform()->position() + step);
    }
    if (Protester* t = target.Get()) {
        // aiSteer is a pointer that snaps to the target's direction; the body then turns towards
        // it by a fraction each step.
        if (engine::GameObject* steer = aiSteer.Get()) {
            engine::Transform* st = steer->transform();
            engine::Vector3 look = t->transform()->position();
            look.y = st->position().y;
            // Standing on the target gives no direction: the pointer keeps its heading.
            if (!engine::math::IsZeroDirection(look - st->position())) st->LookAt(look);
            // With lerpValue 5 and a step of 0.02 s, f is 0.1, a tenth of the blend. The clamp
            // keeps a long step from overshooting the pointer.
            float f = std::clamp(lerpValue * engine::Time::deltaTime(), 0.f, 1.f);
            engine::Quaternion from = rb ? rb->rotation() : transform()->rotation();
            engine::Quaternion to = st->rotation();
            // Normalised lerp along the shorter arc.
            if (glm::dot(from, to) < 0) to = -to;
            // A weighted sum of two unit quaternions is shorter than 1, so it is normalised before
            // use as a rotation.
            engine::Quaternion q = glm::normalize(from * (1.f - f) + to * f);
            if (rb) rb->MoveRotation(q);
            else transform()->SetRotation(q);
        }
        // Catches a target killed by someone else, which GiveDamge would notice only at this
        // unit's next hit.
        if (!t->isAlive) {
            target.Reset();
            engine::Log::Info(" COP : killed protester !! ");
        }
    }
}

void Cop::GiveDamge() {
    Protester* t = target.Get();
    // The return point's protester belongs to no crowd: never a hit target.
    if (t && t->isAlive && t->crowd()) t->TakeDamage(damage);
    if (t && !t->isAlive) target.Reset();
}

void Cop::TakeDamage(float dmg) {
    engine::Log::Info("taking damage from a protestor : o !!!! ");
    game::ShowUnitHit(copAnimator.Get(), hitPosition.Get());
    // With health 3 and hits of 1, the third hit reaches exactly 0 and kills.
    health -= dmg;
    if (health <= 0) {
        Die();
        engine::Log::Info("Cop is dead ! :x");
    }
}

void Cop::Die() {
    if (_dead) return;
    // Set before any count changes, so a repeated call cannot take a second unit off the squad.
    _dead = true;
    isAlive = false;
    CopSpawner* s = Spawner();
    // The count must drop before CheckCopCount reads it: for the last unit, 1 becomes 0 and the
    // level is lost.
    if (s) s->totalCopNumber -= 1;
    PulseCounter();
    if (s) s->CheckCopCount();
    gameObject()->SetActive(false);
}

void Cop::OnTriggerEnter(engine::Collider* other) {
    if (!other->gameObject()->CompareTag("FinalTarget")) return;
    Board();
}

void Cop::Board() {
    // Two return colliders touching in one step must not count the unit twice.
    if (_boarded || _dead) return;
    _boarded = true;
    // Only the reserve grows, because a deployed unit never left the owned count. From 25 waiting
    // and 25 owned, deploying gives 24 and 25, boarding gives 25 and 25 again, and a death instead
    // gives 24 and 24.
    if (CopSpawner* s = Spawner()) s->copNumber += 1;
    game::PlayEffect("PickupCops", 1);
    gameObject()->SetActive(false);
}

ENGINE_REGISTER_COMPONENT(Cop, QXBehaviour)
