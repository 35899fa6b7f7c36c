#include "game/weapon_blast.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/crowd.h"
#include "game/game.h"
#include "game/map.h"
#include "game/player.h"
#include "game/protester.h"
#include "game/qx_behaviour.h"
#include "kit/qx_manager.h"
#include "kit/sound_manager.h"

namespace weapons {

void PlayEffect(const std::string& soundName, float volume) {
    float pitch = engine::Random::Range(0.8f, 1.2f);
    QXManager* hub = QXBehaviour::QXMANAGER.Get();
    SoundManager* sound = hub ? hub->soundManager.Get() : nullptr;
    if (sound) sound->PlayEffect(soundName, volume, pitch, "", 0.03f);
}

engine::GameObject* SpawnExplosion(const std::shared_ptr<engine::Template>& explosion, const engine::Vector3& position,
                                   const char* owner) {
    if (!explosion) {
        engine::Log::Error(std::string(owner) + ": no Explosion template set, nothing explodes");
        return nullptr;
    }
    Game* game = QXBehaviour::GAME.Get();
    Map* map = game ? game->map() : nullptr;
    engine::GameObject* go =
        engine::Instantiate(explosion, position, engine::math::Identity(), map ? map->gameObject()->transform() : nullptr);
    if (!go) return nullptr;
    // The explosion keeps its own clock: the projectile that made it is gone
    // by the end of this frame. Its first component carries the call; one
    // without components falls back to the level instance.
    engine::Ref<engine::GameObject> self(go);
    auto destroy = [self] {
        if (engine::GameObject* g = self.Get()) engine::Destroy(g);
    };
    if (!go->Components().empty()) go->Components().front()->InvokeDelayed(kExplosionLife, destroy, false);
    else if (map) map->InvokeCallback(static_cast<float>(kExplosionLife), destroy, false);
    else if (game) game->InvokeCallback(static_cast<float>(kExplosionLife), destroy, false);
    return go;
}

bool IsPlayersOwn(const engine::GameObject* go) {
    if (!go) return false;
    if (Player* p = QXBehaviour::PLAYER.Get()) {
        for (engine::GameObject* v : {p->car.Get(), p->helicopter.Get()})
            if (v && go->transform()->IsChildOf(v->transform())) return true;
    }
    if (const Protester* pr = go->GetComponent<Protester>()) return pr->crowd() == nullptr;
    return false;
}

} // namespace weapons
