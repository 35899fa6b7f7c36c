/*
 * Keeps the squad's two counts and creates units from templates. SpawnCop takes a unit out of
 * copNumber, Cop::Board puts it back, and Cop::Die lowers totalCopNumber and then calls
 * CheckCopCount, which ends the level at zero. Deploying therefore leaves the owned count alone.
 * The animal units also get one delayed cry, timed by the spawner rather than by the unit.
 */
#include "game/cop_spawner.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/codecs.h"
#include "engine/physics/physics.h"
#include "game/game.h"
#include "game/player.h"
#include "game/squad_sound.h"
#include "game/a_menu.h"

void CopSpawner::Reflect(engine::TypeBuilder<CopSpawner>& t) {
    t.Field("CopTemplate", &CopSpawner::CopTemplate)
        .Field("DogTemplate", &CopSpawner::DogTemplate)
        .Field("GiantTemplate", &CopSpawner::GiantTemplate)
        .Field("BearTemplate", &CopSpawner::BearTemplate)
        .Field("ShieldTemplate", &CopSpawner::ShieldTemplate)
        .Field("GooseTemplate", &CopSpawner::GooseTemplate)
        .Field("counter", &CopSpawner::counter)
        .Field("copNumber", &CopSpawner::copNumber)
        .Field("totalCopNumber", &CopSpawner::totalCopNumber)
        .Field("killCollider", &CopSpawner::killCollider)
        .Field("spwanPoint", &CopSpawner::spwanPoint)
        .Field("carSpawnPoint", &CopSpawner::carSpawnPoint)
        .Field("helicopterSpawnPoint", &CopSpawner::helicopterSpawnPoint)
        .Field("finalTargetCar", &CopSpawner::finalTargetCar)
        .Field("finalTargetHeli", &CopSpawner::finalTargetHeli)
        .Field("canSpawn", &CopSpawner::canSpawn)
        .Field("inZone", &CopSpawner::inZone)
        .Field("cd", &CopSpawner::cd)
        .Field("spwanRate", &CopSpawner::spwanRate)
        .Method("CheckCopCount", &CopSpawner::CheckCopCount)
        .Method("Reset", &CopSpawner::Reset);
}

// Without a player both counts become 0; the level is not lost here, since only CheckCopCount acts
// on that.
void CopSpawner::Reset() {
    int n = PLAYER ? PLAYER->totalCopNumber : 0;
    copNumber = n;
    totalCopNumber = n;
}

engine::GameObject* CopSpawner::SpawnCop(const std::shared_ptr<engine::Template>& tpl) {
    if (copNumber <= 0) return nullptr;
    // Checked before the reserve is touched, so a missing template costs no unit.
    if (!tpl) {
        engine::Log::Error("CopSpawner: no unit template for this button");
        return nullptr;
    }
    Game* g = GAME.Get();
    if (AMenuGame* m = g ? g->menuGame.Get() : nullptr) m->ValueCop();
    copNumber -= 1;
    // Units are parented under the game's trash object when there is one, otherwise they have no
    // parent.
    engine::GameObject* trash = g ? g->trash.Get() : nullptr;
    engine::Vector3 at = spwanPoint ? spwanPoint->transform()->position() : transform()->position();
    engine::GameObject* unit = engine::Instantiate(tpl, at, engine::math::Identity(), trash ? trash->transform() : nullptr);
    engine::Ref<engine::GameObject> weak(unit);
    // Templates are compared by identity, and tpl is not null here, so an unset template field
    // cannot match.
    if (tpl == DogTemplate) Cry(weak, "Wolf", 3);
    else if (tpl == BearTemplate) Cry(weak, "Bear", 3);
    else if (tpl == GooseTemplate) Cry(weak, "Duck", 4);
    return unit;
}

// The delay is drawn between 1 and 4 seconds. The callback holds its own copy of the name and a
// reference to the unit, not a raw pointer, because the unit may be gone by then.
void CopSpawner::Cry(const engine::Ref<engine::GameObject>& unit, const char* name, int variants) {
    float delay = engine::Random::Range(1.f, 4.f);
    std::string base = name;
    InvokeCallback(delay, [unit, base, variants] {
        // The unit is read when the cry plays: gone (level left) means silence,
        // dead or boarded (only deactivated) cries where it stands.
        engine::GameObject* u = unit.Get();
        if (!u) return;
        std::string clip = base + std::to_string(engine::Random::Range(1, variants + 1));
        game::PlayEffect(clip, game::DistanceVolume(u->transform()->position()));
    }, false);
}

// Units still waiting in the vehicle count as owned, so an empty street does not lose the level:
// with 3 in reserve and the last deployed unit dead, the total is 3.
void CopSpawner::CheckCopCount() {
    if (totalCopNumber > 0) return;
    engine::Log::Info(" LOOOOSEEEE !! ");
    if (Game* g = GAME.Get()) g->SetState(Game::States::Lose);
}

void CopSpawner::AddUnit(Cop::UnitType unitType, int add) {
    // A negative type turns into a huge unsigned index, so the one comparison below rejects both
    // ends of the range.
    auto i = static_cast<size_t>(unitType);
    if (i >= counter.size()) {
        engine::Log::Error("CopSpawner: counter has no entry for unit type " + std::to_string(static_cast<int>(unitType)));
        return;
    }
    // add may be negative. This tally per type is separate from copNumber and totalCopNumber,
    // which stay as they are.
    counter[i] += add;
}

void CopSpawner::ActivateKillCollider(bool state) {
    if (engine::Collider* c = killCollider.Get()) c->SetEnabled(state);
}

ENGINE_REGISTER_COMPONENT(CopSpawner, QXBehaviour)
