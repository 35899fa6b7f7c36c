#pragma once
// The shipped game scene booted headless: the player rig, the camera rig and
// level Map0 (or another saved level), with helpers to play, steer and step
// physics one 0.02 s step per frame.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/camera/camera_brain.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/joystick.h"
#include "game/cam.h"
#include "game/cop_player.h"
#include "game/cop_spawner.h"
#include "game/game.h"
#include "game/heli_controller.h"
#include "game/map.h"
#include "game/mvt_controller.h"
#include "game/player.h"
#include "game/protester.h"
#include "game/vehicle_control.h"
#include "kit/boot.h"
#include "screens/menu_game.h"
#include "squad_harness.h"

namespace rig_test {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using States = Game::States;

// Yaw of a rotation in degrees, -180..180, from its forward direction.
inline float Yaw(const Quaternion& q) {
    Vector3 f = q * engine::math::kForward;
    return std::atan2(f.x, f.z) * engine::math::kRad2Deg;
}

class RigTest : public squad_test::EngineTest {
public:
    // Launches the game on a saved level; after this the level instance has
    // run its first frame and the game is in Home.
    void Boot(int level = 1) {
        Start();
        engine::Prefs::SetInt("LEVEL1", level);
        ASSERT_TRUE(kit::Boot(eng()));
        eng().Frame();   // Game's first frame: Home, the level is instantiated
        eng().Frame();   // the level's first frame
        ASSERT_NE(game(), nullptr);
        ASSERT_NE(player(), nullptr);
        ASSERT_NE(cam(), nullptr);
        ASSERT_NE(map(), nullptr);
    }

    // The shipped game on saved level 1 with the offscreen renderer, through
    // the level's first frame.
    void BootRendered() {
        Start({}, false, /*render=*/true);
        ASSERT_TRUE(kit::Boot(eng()));
        eng().Frames(2);
        ASSERT_EQ(map()->gameObject()->name, "Map0");
    }
    // Saves the frame as <file>.png in $SQUAD_DRIVE_PNG_DIR, else the build folder.
    std::string Shot(const std::string& file) {
        const char* dir = std::getenv("SQUAD_DRIVE_PNG_DIR");
        std::string path = std::string(dir ? dir : SQUAD_BINARY_DIR) + "/" + file + ".png";
        EXPECT_TRUE(engine::RenderSystem::Get()->SaveScreenshot(path)) << path;
        return path;
    }

    Game* game() { return QXBehaviour::GAME.Get(); }
    Player* player() { return QXBehaviour::PLAYER.Get(); }
    Cam* cam() { return QXBehaviour::CAM.Get(); }
    Map* map() { return game() ? game()->map() : nullptr; }
    MvtController* mover() { return player()->mvtController.Get(); }
    HeliController* heli() { return player()->heliController.Get(); }
    VehicleControl* carControl() { return player()->carController.Get(); }
    engine::Rigidbody* carBody() { return carControl()->GetComponent<engine::Rigidbody>(); }
    engine::VirtualJoystick* stick() { return player()->joystick.Get(); }
    engine::GameObject* Find(const std::string& path) { return world().Find(path); }

    void Play() { game()->SetState(States::Playing); }
    // The car as its mover alone drives it: the wheel-collider controller off
    // and its wheels taken away, so the body slides on its box.
    void MoverAlone() {
        carControl()->SetEnabled(false);
        for (auto* w : carControl()->gameObject()->GetComponentsInChildren<engine::WheelCollider>(true)) w->gameObject()->SetActive(false);
    }
    // One physics step per frame.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) eng().Frame(0.02);
    }
    // The brain off and the real camera put where a test wants it.
    void FixCamera(const Vector3& position, const Vector3& euler) {
        engine::Camera* c = cam()->qxCamera.Get();
        if (auto* brain = c->GetComponent<engine::CameraBrain>()) brain->SetEnabled(false);
        c->transform()->SetPosition(position);
        c->transform()->SetRotation(engine::math::Euler(euler));
    }
    // A static box collider on a layer, as protesters and buildings are.
    engine::GameObject* Box(const std::string& name, const Vector3& at, const Vector3& size, int layer = 0,
                            const std::string& tag = "Untagged") {
        engine::GameObject* go = world().CreateObject(name);
        go->layer = layer;
        go->tag = tag;
        go->transform()->SetPosition(at);
        go->AddComponent<engine::BoxCollider>()->size = size;
        return go;
    }
};

} // namespace rig_test
