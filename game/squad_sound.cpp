/*
 * Picks a random pitch for a sound effect and works out a volume from distance; both functions
 * look up their objects on each call and accept a missing one.
 */
#include "game/squad_sound.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "game/player.h"
#include "game/qx_behaviour.h"
#include "kit/qx_manager.h"
#include "kit/sound_manager.h"

namespace game {

void PlayEffect(const std::string& soundName, float volume) {
    float pitch = engine::Random::Range(0.8f, 1.2f);
    QXManager* hub = QXBehaviour::QXMANAGER.Get();
    SoundManager* sound = hub ? hub->soundManager.Get() : nullptr;
    // Without a sound manager the pitch is still drawn, but nothing plays.
    if (sound) sound->PlayEffect(soundName, volume, pitch, "", 0.03f);
}

float DistanceVolume(const engine::Vector3& pos) {
    Player* p = QXBehaviour::PLAYER.Get();
    engine::GameObject* vehicle = p ? p->currentVehicule.Get() : nullptr;
    if (!vehicle) return 1.f;
    return p->DistanceSound(vehicle->transform()->position(), pos);
}

} // namespace game
