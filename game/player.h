#pragma once
// The player: vehicles, on-foot cop, joystick, squad spawner. For now only
// what the state machine, the level and the squad need; the vehicles'
// controllers, cameras and skins come with the player work.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/qx_behaviour.h"

namespace engine {
class GameObject;
}
class CopSpawner;
class CopPlayer;
class Protester;

// A vehicle's police lights and siren: on while `activeLight` is set.
class PoliceLight : public engine::Component {
public:
    bool activeLight = false;
    static void Reflect(engine::TypeBuilder<PoliceLight>& t);
};

class Player : public QXBehaviour {
public:
    engine::Ref<Protester> finalDestination;   // the units' return point
    engine::Ref<CopSpawner> copSpawner;
    int totalCopNumber = 0;   // squad size a level starts with
    engine::Ref<PoliceLight> policeLight;
    bool isOut = false;
    engine::Ref<engine::GameObject> currentVehicule;
    engine::Ref<engine::GameObject> car;
    engine::Ref<engine::GameObject> helicopter;
    engine::Ref<CopPlayer> cop;
    bool UnitMoreFaster = false;

    // Puts everything back in its starting state before a level.
    void Reset();
    int resetCount() const { return resetCount_; }
    // Sets Win 1.5 s of game time later, whatever the state is then.
    void Win();
    // Volume of fight sounds: 1 at distance 0, 0 at 50 and beyond.
    float DistanceSound(const engine::Vector3& pos1, const engine::Vector3& pos2) const;

    static void Reflect(engine::TypeBuilder<Player>& t);

private:
    int resetCount_ = 0;
};
