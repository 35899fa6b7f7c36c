#pragma once
// The player: the car and the helicopter with their controllers and police
// lights, the on-foot cop, the steering joystick and the squad spawner. It
// chooses the vehicle of a level, puts everything back before each level,
// switches between driving and walking, brakes the car whenever the game is
// not being played, and schedules the win once every crowd is cleared.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/fx/police_light.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/joystick.h"
#include "game/game.h"
#include "game/qx_behaviour.h"

namespace engine {
class Rigidbody;
}
class VehicleControl;
class Protester;
class CopSpawner;
class MvtController;
class HeliController;
class CopPlayer;

class Player : public QXBehaviour {
public:
    engine::Ref<engine::VirtualJoystick> joystick;
    engine::Ref<VehicleControl> carController;
    engine::Ref<Protester> finalDestination;
    engine::Ref<CopSpawner> copSpawner;
    int totalCopNumber = 0;   // squad size a level starts with
    engine::Ref<MvtController> mvtController;
    engine::Ref<engine::PoliceLight> policeLight;
    engine::Ref<HeliController> heliController;
    bool isOut = false;
    std::vector<engine::Ref<engine::GameObject>> carSkins;
    bool breakOnJoystickUp = false;
    engine::Ref<engine::GameObject> currentVehicule;
    engine::Ref<engine::GameObject> car;
    engine::Ref<engine::GameObject> helicopter;
    engine::Ref<CopPlayer> cop;
    engine::Ref<engine::PoliceLight> carPoliceLight;
    engine::Ref<engine::PoliceLight> heliPoliceLights;
    bool UnitMoreFaster = false;

    // Puts vehicles, lights, spawner flags, camera and on-foot cop back in
    // their starting state.
    void Reset();
    int resetCount() const { return resetCount_; }
    // Chooses the car (false) or the helicopter (true) for the level.
    void SetVehicule(bool isHeli);
    // Shows carSkins[index] only; an index outside the list changes nothing.
    void SetSkinCar(int index);
    void SetRandomSkin();
    // Leaves the vehicle on foot, or returns to it.
    void GoOut();
    // Sets Win 1.5 s of game time later, whatever the state is then.
    void Win();
    // Volume of fight sounds: 1 at distance 0, 0 at 50 and beyond.
    float DistanceSound(const engine::Vector3& pos1, const engine::Vector3& pos2) const;

    void Init();
    void Game_onStateChanged(Game::States state);
    // The joystick's touch listener: brake by finger contact.
    void Test(bool mode);

    static void Reflect(engine::TypeBuilder<Player>& t);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroyNotQuitting() override;

private:
    engine::Rigidbody* CarBody() const;

    int resetCount_ = 0;
    engine::EventToken stateToken_ = 0;
};
