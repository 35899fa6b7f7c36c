/*
 * Fires the current vehicle's weapon, creates explosions that remove themselves, and tells which
 * objects weapons must spare. FireVehicleWeapon() picks the helicopter or the car, creates the
 * projectile through SpawnProjectile() and hands it the vehicle's closest target. Game and Player
 * are reached through the references in QXBehaviour, and each use allows for their being empty.
 */
#include "game/weapon_blast.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/crowd.h"
#include "game/game.h"
#include "game/grenade.h"
#include "game/heli_controller.h"
#include "game/map.h"
#include "game/mvt_controller.h"
#include "game/player.h"
#include "game/protester.h"
#include "game/qx_behaviour.h"
#include "game/rocket.h"

namespace game {

namespace {
// Projectiles are children of the level instance.
engine::Transform* LevelTransform() {
    Game* g = QXBehaviour::GAME.Get();
    Map* m = g ? g->map() : nullptr;
    return m ? m->transform() : nullptr;
}
bool IsCurrent(const Player* p, const engine::Ref<engine::GameObject>& vehicle) {
    // The first test matters: without it an empty vehicle reference would equal an empty current
    // vehicle, and a player on foot would seem to be driving.
    return vehicle && p->currentVehicule.Get() == vehicle.Get();
}
} // namespace

engine::GameObject* SpawnProjectile(const std::shared_ptr<engine::Template>& tpl, const engine::Vector3& at) {
    engine::Transform* level = LevelTransform();
    if (!tpl || !level) return nullptr;
    return engine::Instantiate(tpl, at, engine::math::Identity(), level);
}

// True does not mean that a shot was fired: a missing player, vehicle, weapon or launcher also
// returns true. Only the missing level instance gives false.
bool FireVehicleWeapon() {
    Player* p = QXBehaviour::PLAYER.Get();
    if (!p) return true;
    bool heli = IsCurrent(p, p->helicopter);
    if (!heli && !IsCurrent(p, p->car)) return true;
    // Checked ahead of SpawnProjectile(), whose null result would not tell a missing level from a
    // missing template.
    if (!LevelTransform()) {
        engine::Log::Warning("MenuGame: no level instance to fire into");
        return false;
    }
    if (heli) {
        HeliController* h = p->heliController.Get();
        engine::GameObject* launcher = h ? h->MissileLauncher.Get() : nullptr;
        if (!h || !h->Missile || !launcher) return true;
        engine::GameObject* go = SpawnProjectile(h->Missile, launcher->transform()->position());
        // Aimed before its first frame; no target in range leaves it none.
        if (Rocket* r = go ? go->GetComponent<Rocket>() : nullptr) r->SetTarget(h->ClosestTarget());
    } else {
        MvtController* car = p->mvtController.Get();
        if (!car || !car->Grenade) return true;
        engine::GameObject* go = SpawnProjectile(car->Grenade, car->transform()->position());
        if (Grenade* g = go ? go->GetComponent<Grenade>() : nullptr) g->SetTarget(car->ClosestTarget());
    }
    return true;
}

engine::GameObject* SpawnExplosion(const std::shared_ptr<engine::Template>& explosion, const engine::Vector3& position,
                                   const char* owner) {
    if (!explosion) {
        engine::Log::Error(std::string(owner) + ": no Explosion template set, nothing explodes");
        return nullptr;
    }
    Game* game = QXBehaviour::GAME.Get();
    Map* map = game ? game->map() : nullptr;
    // Unlike a projectile, an explosion does not need the level: without a map it is created with
    // no parent.
    engine::GameObject* go =
        engine::Instantiate(explosion, position, engine::math::Identity(), map ? map->gameObject()->transform() : nullptr);
    if (!go) return nullptr;
    // The explosion keeps its own clock: the projectile that made it is gone
    // by the end of this frame. Its first component carries the call; one
    // without components falls back to the level instance.
    engine::Ref<engine::GameObject> self(go);
    // Holds a Ref instead of the raw pointer, so if the explosion has already gone, for example
    // with its level, the callback does nothing.
    auto destroy = [self] {
        if (engine::GameObject* g = self.Get()) engine::Destroy(g);
    };
    // The delay runs on the explosion's first component if it has one, then on the map, and on
    // Game only when there is neither.
    if (!go->Components().empty()) go->Components().front()->InvokeDelayed(kExplosionLife, destroy, false);
    else if (map) map->InvokeCallback(static_cast<float>(kExplosionLife), destroy, false);
    else if (game) game->InvokeCallback(static_cast<float>(kExplosionLife), destroy, false);
    return go;
}

bool IsPlayersOwn(const engine::GameObject* go) {
    if (!go) return false;
    if (Player* p = QXBehaviour::PLAYER.Get()) {
        // Parts below a vehicle count as well, whichever of the two the player is using. Without a
        // player this test is skipped and the protester test still applies.
        for (engine::GameObject* v : {p->car.Get(), p->helicopter.Get()})
            if (v && go->transform()->IsChildOf(v->transform())) return true;
    }
    if (const Protester* pr = go->GetComponent<Protester>()) return pr->crowd() == nullptr;
    return false;
}

} // namespace game
