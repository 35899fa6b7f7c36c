/*
 * Ties together what the player controls: car, helicopter, cop on foot, stick, cameras and cop
 * spawner. It listens to the game's state to free or brake the car, and to the stick for optional
 * braking. For a new level, Reset brings everything to rest, then SetVehicule points the shared
 * references (currentVehicule, policeLight, finalDestination and the spawner's targets) at the car
 * or the helicopter, and the skin is chosen last.
 */
#include "game/player.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/codecs.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "game/cam.h"
#include "game/cop_player.h"
#include "game/cop_spawner.h"
#include "game/heli_controller.h"
#include "game/mvt_controller.h"
#include "game/protester.h"
#include "game/vehicle_control.h"

using engine::Log;

void Player::Reflect(engine::TypeBuilder<Player>& t) {
    t.Field("joystick", &Player::joystick)
        .Field("carController", &Player::carController)
        .Field("finalDestination", &Player::finalDestination)
        .Field("copSpawner", &Player::copSpawner)
        .Field("totalCopNumber", &Player::totalCopNumber)
        .Field("mvtController", &Player::mvtController)
        .Field("policeLight", &Player::policeLight)
        .Field("heliController", &Player::heliController)
        .Field("isOut", &Player::isOut)
        .Field("carSkins", &Player::carSkins)
        .Field("breakOnJoystickUp", &Player::breakOnJoystickUp)
        .Field("currentVehicule", &Player::currentVehicule)
        .Field("car", &Player::car)
        .Field("helicopter", &Player::helicopter)
        .Field("cop", &Player::cop)
        .Field("carPoliceLight", &Player::carPoliceLight)
        .Field("heliPoliceLights", &Player::heliPoliceLights)
        .Field("UnitMoreFaster", &Player::UnitMoreFaster);
}

void Player::Awake() {
    QXBehaviour::Awake();
    Init();
    // The movers listen right after the player, whether their objects are active or not.
    if (MvtController* m = mvtController.Get()) m->Init();
    else Missing(true, "mvtController");
    if (HeliController* h = heliController.Get()) h->Init();
    else Missing(true, "heliController");
}

void Player::Init() {
    Game* g = GAME.Get();
    if (Missing(!g, "Game")) return;
    // The token is what OnDestroyNotQuitting needs to unsubscribe; it stays unset if there was no
    // Game to listen to.
    stateToken_ = g->onStateChanged.Add(this, [this](Game::States s) { Game_onStateChanged(s); });
}

void Player::OnDestroyNotQuitting() {
    // Game may already be gone at this point, hence the check. Clearing the token afterwards makes
    // a repeated call harmless.
    if (Game* g = GAME.Get(); g && stateToken_) g->onStateChanged.Remove(stateToken_);
    stateToken_ = 0;
}

void Player::Start() {
    if (engine::VirtualJoystick* j = joystick.Get()) j->touchEvent.Add(this, [this](bool mode) { Test(mode); });
    else Missing(true, "joystick");
    // The car body is held still from the first frame; the switch to Playing in
    // Game_onStateChanged releases it.
    if (engine::Rigidbody* rb = CarBody()) rb->isKinematic = true;
}

// Prefers the body wired into VehicleControl and falls back to one on the same object. Returns
// null without a car controller, so callers test the result.
engine::Rigidbody* Player::CarBody() const {
    VehicleControl* c = carController.Get();
    if (!c) return nullptr;
    if (engine::Rigidbody* rb = c->myRigidbody.Get()) return rb;
    return c->GetComponent<engine::Rigidbody>();
}

// Runs twice for a new level, from Game::Reset and again from Map::Start, so it must stay
// repeatable. It resets the vehicles' rotation but not their position, which Map::Start sets from
// the level's start point.
void Player::Reset() {
    ++resetCount_;
    CopSpawner* spawner = copSpawner.Get();
    if (!Missing(!spawner, "copSpawner")) spawner->Reset();
    if (VehicleControl* c = carController.Get()) c->transform()->SetRotation(engine::math::Euler(0, 0, 0));
    else Missing(true, "carController");
    if (HeliController* h = heliController.Get()) h->transform()->SetRotation(engine::math::Euler(0, 0, 0));
    if (engine::Rigidbody* rb = CarBody()) rb->isKinematic = true;
    if (engine::PoliceLight* l = policeLight.Get()) l->activeLight = false;
    if (spawner) spawner->inZone = false;
    isOut = false;
    if (spawner) spawner->canSpawn = false;
    // An unset currentVehicule counts as the car, even if helicopter is unset too.
    if (Cam* cam = CAM.Get()) cam->SetCamera(currentVehicule && currentVehicule == helicopter);
    else Missing(true, "Cam");
    if (CopPlayer* c = cop.Get()) c->gameObject()->SetActive(false);
    else Missing(true, "cop");
}

// Switches everything that depends on the vehicle in one go. A new per-vehicle reference belongs
// in both branches, or it would keep pointing at the vehicle of an earlier level.
void Player::SetVehicule(bool isHeli) {
    if (engine::GameObject* c = car.Get()) c->SetActive(!isHeli);
    if (engine::GameObject* h = helicopter.Get()) h->SetActive(isHeli);
    if (Cam* cam = CAM.Get()) cam->SetCamera(isHeli);
    CopSpawner* spawner = copSpawner.Get();
    if (isHeli) {
        if (spawner) {
            spawner->spwanPoint = spawner->helicopterSpawnPoint;
            spawner->killCollider = spawner->finalTargetHeli;
        }
        policeLight = heliPoliceLights;
        currentVehicule = helicopter;
    } else {
        if (spawner) {
            spawner->spwanPoint = spawner->carSpawnPoint;
            spawner->killCollider = spawner->finalTargetCar;
        }
        policeLight = carPoliceLight;
        currentVehicule = car;
    }
    // Has to follow the branches above, which choose killCollider. finalDestination becomes null
    // if there is no spawner, no collider, or no Protester on the collider's object.
    engine::Collider* kill = spawner ? spawner->killCollider.Get() : nullptr;
    finalDestination.Reset(kill ? kill->GetComponent<Protester>() : nullptr);
    if (engine::PoliceLight* l = policeLight.Get()) l->activeLight = false;
}

void Player::SetSkinCar(int index) {
    int n = static_cast<int>(carSkins.size());
    // Checked before anything is hidden, so a refused index leaves the current skin showing. With
    // 4 skins, 0 to 3 pass while -1 and 4 are refused.
    if (index < 0 || index >= n) {
        Log::Error("Player: car skin " + std::to_string(index) + " is outside carSkins (" + std::to_string(n) +
                   " skins); the skin is left as it is");
        return;
    }
    for (auto& s : carSkins)
        if (engine::GameObject* go = s.Get()) go->SetActive(false);
    if (engine::GameObject* go = carSkins[static_cast<size_t>(index)].Get()) go->SetActive(true);
}

void Player::SetRandomSkin() {
    if (carSkins.empty()) {
        Log::Error("Player: no carSkins to draw from; the skin is left as it is");
        return;
    }
    for (auto& s : carSkins)
        if (engine::GameObject* go = s.Get()) go->SetActive(false);
    // The result indexes carSkins directly, so the draw has to stay below the size: 0 to 3 for 4
    // skins. The empty case has already returned above.
    int i = engine::Random::Range(0, static_cast<int>(carSkins.size()));
    if (engine::GameObject* go = carSkins[static_cast<size_t>(i)].Get()) go->SetActive(true);
}

// Toggles between vehicle and foot. While out, a call hides the cop and gives the camera back to
// the current vehicle; otherwise it puts the cop beside the vehicle and moves the camera to him.
void Player::GoOut() {
    Cam* cam = CAM.Get();
    CopPlayer* c = cop.Get();
    if (isOut) {
        isOut = false;
        if (cam) cam->SetCamera(currentVehicule && currentVehicule == helicopter);
        if (c) c->gameObject()->SetActive(false);
        return;
    }
    engine::GameObject* vehicle = currentVehicule.Get();
    // Both are checked before any change, so a failed exit leaves isOut and the camera as they
    // were.
    if (Missing(!c, "cop") || Missing(!vehicle, "currentVehicule")) return;
    engine::Transform* vt = vehicle->transform();
    // Three units to the vehicle's left: at (10, 0, 0) with right (1, 0, 0), the cop stands at (7,
    // 0, 0).
    c->transform()->SetPosition(vt->position() - vt->right() * 3.f);
    isOut = true;
    if (cam) cam->SetPlayerCamera();
    c->gameObject()->SetActive(true);
    // Comes last, when the cop is already placed and active.
    c->Init();
}

// Delays the win by 1.5 through InvokeCallback. Game is looked up when the callback fires rather
// than captured now, so a Game that has gone by then is simply skipped.
void Player::Win() {
    InvokeCallback(
        1.5f,
        [] {
            if (Game* g = GAME.Get()) g->SetState(Game::States::Win);
        },
        false);
}

float Player::DistanceSound(const engine::Vector3& pos1, const engine::Vector3& pos2) const {
    // Linear falloff with distance: 1 at the same point, 0.5 at 25 units, 0 from 50 on. The clamp
    // stops it going negative farther out.
    return std::clamp(1.f - engine::math::Distance(pos1, pos2) / 50.f, 0.f, 1.f);
}

void Player::Game_onStateChanged(Game::States state) {
    VehicleControl* c = carController.Get();
    if (state == Game::States::Playing) {
        Log::Info("Game Started , canMove set to True");
        if (engine::Rigidbody* rb = CarBody()) rb->isKinematic = false;
        if (c) c->pleaseBreak = false;
        return;
    }
    // Reached in every state but Playing. The stick is let go and the car told to brake, but the
    // body is not made kinematic here; Reset does that on the way back to Home.
    if (engine::VirtualJoystick* j = joystick.Get()) j->Release();
    if (c) c->pleaseBreak = true;
}

void Player::Test(bool mode) {
    Log::Info(mode ? " DOWWWW N TEST" : " UPPPP TEST !!! ");
    if (!breakOnJoystickUp) return;
    // True means the stick is held, so the brake is the opposite: on when the finger lifts, off
    // when it touches. Without breakOnJoystickUp the stick leaves the brake alone.
    if (VehicleControl* c = carController.Get()) c->pleaseBreak = !mode;
}

ENGINE_REGISTER_COMPONENT(Player, QXBehaviour)
