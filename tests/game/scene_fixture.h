#pragma once
// A small playable scene for the squad, crowd, weapon and on-foot cop tests:
// the kit hub (sounds), Game with its trash, effects and in-game screen (with
// its joystick), the player with a car and a helicopter (each with its spawn
// point and its return collider holding a Protester of no crowd), the spawner,
// the on-foot cop from its shipped template and the camera rig. Levels,
// crowds, pickups and unit templates are built per test from JSON. The same
// fixture also launches the shipped game on Map0 for the end-to-end tests.
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/data/template.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/joystick.h"
#include "game/cam.h"
#include "game/cop.h"
#include "game/cop_player.h"
#include "game/cop_spawner.h"
#include "game/crowd.h"
#include "game/data_manager.h"
#include "game/game.h"
#include "game/grenade.h"
#include "game/heli_controller.h"
#include "game/map.h"
#include "game/mvt_controller.h"
#include "game/player.h"
#include "game/protester.h"
#include "game/rocket.h"
#include "game/weapon_blast.h"
#include "kit/boot.h"
#include "kit/qx_bootstrapper.h"
#include "screens/menu_game.h"
#include "squad_harness.h"

namespace game_test {

using nlohmann::json;
using engine::Vector3;

inline json V3(float x, float y, float z) { return json::array({x, y, z}); }

// A protester standing at `pos` (local to its parent), on the weapons' target
// layer 10 as the shipped ones are.
inline json ProtesterJson(const std::string& name, json pos, json fields = json::object()) {
    json p = {{"type", "Protester"}};
    p.update(fields);
    return {{"name", name},
            {"layer", 10},
            {"transform", {{"position", pos}}},
            {"components", json::array({{{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", V3(0, 0.9f, 0)}}, p})}};
}

// A crowd zone of `radius` at `pos` holding `protesters`, placed directly
// under the level's root (its references are paths from there).
inline json CrowdJson(const std::string& name, json pos, float radius, json protesters) {
    json children = json::array({{{"name", "Indicator"}}, {{"name", "Ring"}, {"transform", {{"scale", V3(1, 0.05f, 1)}}}}});
    for (auto& p : protesters) children.push_back(p);
    return {{"name", name},
            {"transform", {{"position", pos}}},
            {"components", json::array({{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", radius}},
                                        {{"type", "Crowd"}, {"indicator", name + "/Indicator"}, {"groundIndicator", name + "/Ring"}}})},
            {"children", children}};
}

// A road pickup trigger adding `count` units.
inline json PickupJson(const std::string& name, json pos, int count) {
    return {{"name", name},
            {"transform", {{"position", pos}}},
            {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", V3(3, 2, 3)}},
                                        {{"type", "BonusCop"}, {"additionalCop", count}, {"model", name + "/Model"}, {"rotateModel", true},
                                         {"textPos", name + "/Text"}}})},
            {"children", json::array({{{"name", "Model"}}, {{"name", "Text"}, {"transform", {{"position", V3(0, 2, 0)}}}}})}};
}

// A unit template: kinematic body, capsule, steering pointer.
inline json UnitJson(const std::string& name, json fields = json::object()) {
    json cop = {{"type", "Cop"}, {"speed", 0.1}, {"stopDistance", 1.5}, {"aiSteer", "Steer"}, {"lerpValue", 20}, {"unitName", name}};
    cop.update(fields);
    return {{"name", name},
            {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                        {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", V3(0, 0.9f, 0)}},
                                        cop})},
            {"children", json::array({{{"name", "Steer"}, {"transform", {{"position", V3(0, 1, 0)}}}}})}};
}

// A wide static floor at height 0.
inline json GroundJson() {
    return {{"name", "Ground"}, {"components", json::array({{{"type", "BoxCollider"}, {"size", V3(400, 1, 400)}, {"center", V3(0, -0.5f, 0)}}})}};
}

inline json LevelJson(json children, bool heli = false) {
    children.push_back({{"name", "Start"}});
    return {{"name", "TestLevel"},
            {"components", json::array({{{"type", "Map"}, {"playerStartPos", "Start"}, {"isHelicopterMap", heli}}})},
            {"children", children}};
}

// A vehicle's return collider: the units' boarding point, a Protester of no crowd.
inline json ReturnJson() {
    return {{"name", "Return"},
            {"tag", "FinalTarget"},
            {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", V3(2.5f, 2, 4.5f)}}, {{"type", "Protester"}}})}};
}

inline json SceneJson() {
    json car = {{"name", "Car"},
                {"tag", "Player"},
                {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                            {{"type", "BoxCollider"}, {"size", V3(2, 1.5f, 4)}, {"center", V3(0, 0.75f, 0)}},
                                            {{"type", "MvtController"}, {"Grenade", "Weapons/Grenade"}},
                                            {{"type", "PoliceLight"}}})},
                {"children", json::array({{{"name", "SpawnPoint"}, {"transform", {{"position", V3(-3, 0, 0)}}}}, ReturnJson()})}};
    json heli = {{"name", "Heli"},
                 {"tag", "Player"},
                 {"active", false},
                 {"transform", {{"position", V3(0, 12, 0)}}},
                 {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                             {{"type", "BoxCollider"}, {"size", V3(3, 2, 6)}},
                                             {{"type", "HeliController"}, {"Missile", "Weapons/Missile"}, {"MissileLauncher", "Player/Heli/Launcher"}},
                                             {{"type", "PoliceLight"}}})},
                 {"children", json::array({{{"name", "Body"}}, {{"name", "Launcher"}, {"transform", {{"position", V3(0, -1.2f, 1)}}}},
                                           {{"name", "SpawnPoint"}, {"transform", {{"position", V3(-3, -12, 0)}}}}, ReturnJson()})}};
    json cop = {{"template", "Player/CopPlayer"}, {"name", "CopPlayer"}, {"active", false}};
    json roots = json::array();
    roots.push_back(
        {{"name", "Game"},
         {"components", json::array({{{"type", "Game"}, {"trash", "Game/Trash"}, {"vfxManager", "Game/VfxManager"}, {"menuGame", "Game/MenuGame"}}})},
         {"children", json::array({{{"name", "Trash"}},
                                   {{"name", "VfxManager"}, {"components", json::array({{{"type", "VfxManager"}, {"effects", json::array()}}})}},
                                   {{"name", "MenuGame"},
                                    {"components", json::array({{{"type", "MenuGame"}, {"joystick", "Game/MenuGame/Joystick"}}})},
                                    {"children", json::array({{{"name", "Joystick"}, {"components", json::array({{{"type", "VirtualJoystick"}}})}}})}}})}});
    roots.push_back({{"name", "Managers"},
                     {"children", json::array({{{"name", "DataManager"}, {"components", json::array({{{"type", "DataManager"}}})}},
                                               {{"name", "ResourcesManager"}, {"components", json::array({{{"type", "ResourcesManager"}, {"numberMaps", 0}}})}}})}});
    roots.push_back(
        {{"name", "Player"},
         {"components", json::array({{{"type", "Player"}, {"joystick", "Game/MenuGame/Joystick"}, {"copSpawner", "Player/Spawner"},
                                      {"finalDestination", "Player/Car/Return"}, {"mvtController", "Player/Car"}, {"policeLight", "Player/Car"},
                                      {"heliController", "Player/Heli"}, {"currentVehicule", "Player/Car"}, {"car", "Player/Car"},
                                      {"helicopter", "Player/Heli"}, {"cop", "Player/CopPlayer"}, {"carPoliceLight", "Player/Car"},
                                      {"heliPoliceLights", "Player/Heli"}}})},
         {"children", json::array({{{"name", "Spawner"},
                                    {"components", json::array({{{"type", "CopSpawner"}, {"killCollider", "Player/Car/Return"},
                                                                 {"spwanPoint", "Player/Car/SpawnPoint"}, {"carSpawnPoint", "Player/Car/SpawnPoint"},
                                                                 {"helicopterSpawnPoint", "Player/Heli/SpawnPoint"},
                                                                 {"finalTargetCar", "Player/Car/Return"}, {"finalTargetHeli", "Player/Heli/Return"}}})}},
                                   car, heli, cop})}});
    json vcams = json::array();
    for (const char* n : {"Car", "Heli", "CarZoom", "HeliZoom", "OnFoot"}) vcams.push_back({{"name", n}, {"components", json::array({{{"type", "VirtualCamera"}}})}});
    roots.push_back({{"name", "Cam"},
                     {"components", json::array({{{"type", "Cam"}, {"vCamCar", "Cam/Car"}, {"vCamHelicopter", "Cam/Heli"}, {"vCamCarZoom", "Cam/CarZoom"},
                                                  {"vCamHeliZoom", "Cam/HeliZoom"}, {"vCamPlayer", "Cam/OnFoot"}}})},
                     {"children", vcams}});
    return {{"scene", "GameSceneTest"}, {"roots", roots}};
}

class GameSceneTest : public squad_test::EngineTest {
protected:
    // Hub, scene and first frame (Game enters Home; no level of its own). A
    // template that fails to build or any error logged on the way fails the test.
    void Boot() {
        Start(squad_test::SourceResources());
        QXBootstrapper::ExecuteQXManager();
        engine::LogCapture log;
        bool loaded = LoadSceneJson(SceneJson());
        for (auto& l : log.Lines())
            if (l.level == engine::LogLevel::Error || l.text.rfind("Template", 0) == 0) ADD_FAILURE() << l.text;
        ASSERT_TRUE(loaded);
        eng().Frame();
    }
    // Instantiates a level under Game and runs its first frame, which chooses
    // the vehicle and puts the player back in it.
    Map* Level(json children = json::array(), bool heli = false) {
        engine::LogCapture log;
        engine::GameObject* go = Spawn(LevelJson(std::move(children), heli), game()->transform());
        if (!go) {
            for (auto& l : log.Lines()) ADD_FAILURE() << l.text;
            return nullptr;
        }
        Map* m = go->GetComponent<Map>();
        game()->SetMap(m);
        eng().Frame();
        return m;
    }
    void Play() { game()->SetState(Game::States::Playing); }
    // Boot, the level, Playing, and the car driven to `at` (a crowd's zone).
    void PlayAt(json level, const Vector3& at) {
        Boot();
        if (HasFatalFailure()) return;
        Level(std::move(level));
        Play();
        DriveTo(at);
    }
    // The shipped game launched on saved level 1 (Map0), Home, then Playing
    // (the Play button's action). `render`: with the offscreen renderer.
    void LaunchShipped(bool render = false) {
        Start({}, false, render);
        ASSERT_TRUE(kit::Boot(eng()));
        eng().Frames(2);
        ASSERT_EQ(game()->state(), Game::States::Home);
        ASSERT_NE(game()->map(), nullptr);
        ASSERT_EQ(game()->map()->gameObject()->name, "Map0");
        Play();
        eng().Frame();
    }

    Game* game() { return QXBehaviour::GAME.Get(); }
    Player* player() { return QXBehaviour::PLAYER.Get(); }
    CopSpawner* spawner() { return player()->copSpawner.Get(); }
    engine::GameObject* car() { return player()->car.Get(); }
    engine::GameObject* heli() { return player()->helicopter.Get(); }
    CopPlayer* cop() { return player()->cop.Get(); }
    engine::VirtualJoystick* stick() { return player()->joystick.Get(); }
    MenuGame* menu() { return dynamic_cast<MenuGame*>(game()->menuGame.Get()); }
    // Objects by their path from the scene root ("Game/TestLevel/Crowd/P0").
    engine::GameObject* Find(const std::string& path) { return world().Find(path); }
    Crowd* CrowdAt(const std::string& path) { return Find(path)->GetComponent<Crowd>(); }
    Protester* ProtesterAt(const std::string& path) { return Find(path)->GetComponent<Protester>(); }
    // The car's zoomed camera is live.
    bool Zoomed() { return Find("Cam/CarZoom")->activeSelf(); }
    // The virtual camera that has the chosen priority: "car", "heli", "foot" or "".
    std::string Followed() {
        Cam* c = QXBehaviour::CAM.Get();
        if (c->vCamCar->priority == Cam::kChosenPriority) return "car";
        if (c->vCamHelicopter->priority == Cam::kChosenPriority) return "heli";
        if (c->vCamPlayer->priority == Cam::kChosenPriority) return "foot";
        return "";
    }

    // Teleports the car and lets a few physics steps report the contacts.
    void DriveTo(const Vector3& p) {
        car()->transform()->SetPosition(p);
        eng().Frames(3);
    }
    void Reserve(int n) {
        spawner()->copNumber = n;
        spawner()->totalCopNumber = n;
    }
    std::shared_ptr<engine::Template> UnitTemplate(const std::string& name, json fields = json::object()) {
        return engine::Template::FromJson(UnitJson(name, std::move(fields)), name);
    }
    // Deploys one unit and runs its first frame.
    Cop* Deploy(const std::shared_ptr<engine::Template>& tpl) {
        engine::GameObject* u = spawner()->SpawnCop(tpl);
        eng().Frame();
        return u ? u->GetComponent<Cop>() : nullptr;
    }

    // A projectile as the weapon button makes it, aimed at a chosen target.
    template <class P> P* Fire(const std::shared_ptr<engine::Template>& tpl, const Vector3& at, engine::Transform* target) {
        return game::LaunchProjectile<P>(tpl, at, target);
    }
    Grenade* ThrowGrenade(engine::Transform* target) {
        MvtController* m = player()->mvtController.Get();
        return Fire<Grenade>(m->Grenade, m->transform()->position(), target);
    }
    Rocket* FireMissile(engine::Transform* target) {
        HeliController* h = player()->heliController.Get();
        return Fire<Rocket>(h->Missile, h->MissileLauncher->transform()->position(), target);
    }
    // Explosion objects of the level.
    std::vector<engine::GameObject*> Explosions() {
        std::vector<engine::GameObject*> out;
        for (auto* go : world().AllObjects())
            if (go->CompareTag("Explosion") && !go->IsDestroyRequested()) out.push_back(go);
        return out;
    }
    // An empty marker object (no collider) at `pos` under the level.
    engine::GameObject* Marker(const std::string& name, const Vector3& pos) {
        engine::GameObject* go = world().CreateObject(name, game()->map()->gameObject()->transform());
        go->transform()->SetPosition(pos);
        return go;
    }
};

// The squad and crowd cases and the weapon cases keep their own suite names.
using SquadTest = GameSceneTest;
using WeaponsTest = GameSceneTest;

inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    if (glm::length(a - b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", " << b.y << ", "
                                         << b.z << ")";
}

} // namespace game_test
