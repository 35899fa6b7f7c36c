/*
 * Describes a small scene as JSON, loads it through the engine's own scene loader, and gives tests
 * short calls to act on it and to read what happened. The free functions build nested JSON pieces,
 * while the fixture class boots the scene, spawns a level under Game and fires projectiles.
 * References between components are written as object paths, so an object's name and its place in
 * the tree are part of the wiring. A test calls Boot first, then Level with its crowds, then Play
 * if it needs the Playing state. Results are read back from the live objects, the camera
 * priorities and the recorded sound plays.
 */
#pragma once
// A small playable scene for the grenade, missile and on-foot cop tests: the
// kit hub (sounds), Game with its trash and effects, the player with a car and
// a helicopter (each with its return collider and Protester), the joystick,
// the on-foot cop from its shipped template, and the camera rig. Levels with
// their crowds are built per test from JSON.
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/data/template.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/joystick.h"
#include "engine/camera/virtual_camera.h"
#include "game/cam.h"
#include "game/cop_player.h"
#include "game/crowd.h"
#include "game/game.h"
#include "game/grenade.h"
#include "game/heli_controller.h"
#include "game/map.h"
#include "game/mvt_controller.h"
#include "game/player.h"
#include "game/protester.h"
#include "game/rocket.h"
#include "game/weapon_blast.h"
#include "kit/qx_bootstrapper.h"
#include "squad_harness.h"

namespace weapons_test {

using nlohmann::json;
using engine::Vector3;

inline json V3(float x, float y, float z) { return json::array({x, y, z}); }

// A protester standing at `pos` (local to its parent), on the weapons' target
// layer 10.
inline json ProtesterJson(const std::string& name, json pos, json fields = json::object()) {
    // `fields` is merged over the default component, so a test can add settings or replace one
    // under the same key.
    json p = {{"type", "Protester"}};
    p.update(fields);
    // The capsule is 1.8 high and centred at 0.9, so it spans 0 to 1.8 and `pos` is where the feet
    // stand. The component lists use json::array explicitly because nlohmann turns a braced list
    // of string-keyed pairs into an object.
    return {{"name", name},
            {"layer", 10},
            {"transform", {{"position", pos}}},
            {"components", json::array({{{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", V3(0, 0.9f, 0)}}, p})}};
}

// A crowd zone of `radius` at `pos` holding `protesters`, placed directly
// under the level's root (its references are paths from there).
inline json CrowdJson(const std::string& name, json pos, float radius, json protesters) {
    // The two marker objects come first and the protesters follow as their siblings. Their names
    // are fixed because the Crowd component below refers to them by path: a crowd named "A" looks
    // for "A/Indicator" and "A/Ring". Crowds in one level therefore need different names.
    json children = json::array({{{"name", "Indicator"}}, {{"name", "Ring"}, {"transform", {{"scale", V3(1, 0.05f, 1)}}}}});
    for (auto& p : protesters) children.push_back(p);
    return {{"name", name},
            {"transform", {{"position", pos}}},
            {"components", json::array({{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", radius}},
                                        {{"type", "Crowd"}, {"indicator", name + "/Indicator"}, {"groundIndicator", name + "/Ring"}}})},
            {"children", children}};
}

// A wide static floor at height 0.
inline json GroundJson() {
    // One unit thick and centred at -0.5, the box spans -1 to 0 in height, and it reaches 200
    // units from the origin each way.
    return {{"name", "Ground"}, {"components", json::array({{{"type", "BoxCollider"}, {"size", V3(400, 1, 400)}, {"center", V3(0, -0.5f, 0)}}})}};
}

inline json LevelJson(json children, bool heli = false) {
    // Appended for the Map's playerStartPos, which names it by path, so a test's own children
    // should not use the name "Start". It has no transform and so sits at the level's origin.
    // `children` must be an array or null; push_back turns null into an array.
    children.push_back({{"name", "Start"}});
    return {{"name", "TestLevel"},
            {"components", json::array({{{"type", "Map"}, {"playerStartPos", "Start"}, {"isHelicopterMap", heli}}})},
            {"children", children}};
}

// A vehicle's return collider: the units' boarding point, a Protester of no crowd.
inline json ReturnJson() {
    // Both vehicles hold one under this same name, and the Player and CopSpawner reach it as
    // "Player/Car/Return" and "Player/Heli/Return".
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
    // Starts inactive, with the car as the current vehicle. It hovers at 12 and its SpawnPoint is
    // 12 below it, so units appear at ground height: 12 - 12 = 0.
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
    // Built from the template but named here, since the Player's `cop` reference is the path
    // "Player/CopPlayer".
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
    // numberMaps is 0 because levels here come from Level().
    roots.push_back({{"name", "Managers"},
                     {"children", json::array({{{"name", "DataManager"}, {"components", json::array({{{"type", "DataManager"}}})}},
                                               {{"name", "ResourcesManager"}, {"components", json::array({{{"type", "ResourcesManager"}, {"numberMaps", 0}}})}}})}});
    // Several references lead to the same car, because that one object carries both the
    // MvtController and the PoliceLight. Likewise its Return serves as the finalDestination, the
    // killCollider and the finalTargetCar. Moving or renaming a vehicle means changing each of
    // these paths.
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
    // These names are the last part of the paths given to Cam just below, so both lists must
    // change together.
    for (const char* n : {"Car", "Heli", "CarZoom", "HeliZoom", "OnFoot"}) vcams.push_back({{"name", n}, {"components", json::array({{{"type", "VirtualCamera"}}})}});
    roots.push_back({{"name", "Cam"},
                     {"components", json::array({{{"type", "Cam"}, {"vCamCar", "Cam/Car"}, {"vCamHelicopter", "Cam/Heli"}, {"vCamCarZoom", "Cam/CarZoom"},
                                                  {"vCamHeliZoom", "Cam/HeliZoom"}, {"vCamPlayer", "Cam/OnFoot"}}})},
                     {"children", vcams}});
    return {{"scene", "WeaponsTest"}, {"roots", roots}};
}

// The accessors read the QXBehaviour statics and follow the scene's references, so they are usable
// only once Boot has succeeded. They return plain pointers that the test does not own.
class WeaponsTest : public squad_test::EngineTest {
protected:
    // Hub, scene and first frame (Game enters Home; no level of its own).
    void Boot() {
        Start(squad_test::SourceResources());
        QXBootstrapper::ExecuteQXManager();
        // Capturing starts before the load so that its messages are caught. Errors are reported
        // before the assertion, so a failed load shows its reasons first, and an error fails the
        // test even when the scene loads. The lines are read before the first frame, so this check
        // covers loading only.
        engine::LogCapture log;
        bool loaded = LoadSceneJson(SceneJson());
        for (auto& l : log.Lines())
            if (l.level == engine::LogLevel::Error) ADD_FAILURE() << l.text;
        ASSERT_TRUE(loaded);
        eng().Frame();
    }
    // Instantiates a level under Game and runs its first frame.
    // The level's first frame chooses the vehicle and puts the player back in it.
    Map* Level(json children = json::array(), bool heli = false) {
        engine::LogCapture log;
        // On failure each captured line becomes a test failure, whatever its level, and the result
        // is null, which callers must check before using the map.
        engine::GameObject* go = Spawn(LevelJson(std::move(children), heli), game()->gameObject()->transform());
        if (!go) {
            for (auto& l : log.Lines()) ADD_FAILURE() << l.text;
            return nullptr;
        }
        Map* m = go->GetComponent<Map>();
        // The map is set before the frame runs, because that frame is the one that picks the
        // vehicle from it.
        game()->SetMap(m);
        eng().Frame();
        return m;
    }
    void Play() { game()->SetState(Game::States::Playing); }

    Game* game() { return QXBehaviour::GAME.Get(); }
    Player* player() { return QXBehaviour::PLAYER.Get(); }
    engine::GameObject* car() { return player()->car.Get(); }
    engine::GameObject* heli() { return player()->helicopter.Get(); }
    CopPlayer* cop() { return player()->cop.Get(); }
    engine::VirtualJoystick* stick() { return player()->joystick.Get(); }
    engine::GameObject* Find(const std::string& path) { return world().Find(path); }
    // The path must name an existing object, as the result is used at once; the same holds for
    // ProtesterAt.
    Crowd* CrowdAt(const std::string& path) { return Find(path)->GetComponent<Crowd>(); }
    Protester* ProtesterAt(const std::string& path) { return Find(path)->GetComponent<Protester>(); }

    // A projectile as the weapon button makes it, aimed at a chosen target.
    template <class P> P* Fire(const std::shared_ptr<engine::Template>& tpl, const Vector3& at, engine::Transform* target) {
        return game::LaunchProjectile<P>(tpl, at, target);
    }
    // Starts at the car's own position. It goes straight to the launch, so no button press or
    // button cooldown is involved, and any transform can be the target, including a Marker.
    Grenade* ThrowGrenade(engine::Transform* target) {
        MvtController* m = player()->mvtController.Get();
        return Fire<Grenade>(m->Grenade, m->transform()->position(), target);
    }
    // Starts at the launcher rather than the helicopter's centre: 1.2 lower and 1 ahead, so at
    // height 10.8 while the helicopter is at 12.
    Rocket* FireMissile(engine::Transform* target) {
        HeliController* h = player()->heliController.Get();
        return Fire<Rocket>(h->Missile, h->MissileLauncher->transform()->position(), target);
    }
    // The virtual camera that has the chosen priority: "car", "heli", "foot" or "".
    std::string Followed() {
        // The first match wins, in the order car, helicopter, on foot. The zoom cameras are not
        // looked at, so "" can also mean that one of them is chosen.
        Cam* c = QXBehaviour::CAM.Get();
        if (c->vCamCar->priority == Cam::kChosenPriority) return "car";
        if (c->vCamHelicopter->priority == Cam::kChosenPriority) return "heli";
        if (c->vCamPlayer->priority == Cam::kChosenPriority) return "foot";
        return "";
    }

    // Explosion objects of the level.
    std::vector<engine::GameObject*> Explosions() {
        std::vector<engine::GameObject*> out;
        // Objects already asked to be destroyed can still be listed, so they are left out of the
        // result.
        for (auto* go : world().AllObjects())
            if (go->CompareTag("Explosion") && !go->IsDestroyRequested()) out.push_back(go);
        return out;
    }
    // An empty marker object (no collider) at `pos` under the level.
    engine::GameObject* Marker(const std::string& name, const Vector3& pos) {
        // Needs a level in place, since the marker is parented to the current map.
        engine::GameObject* go = world().CreateObject(name, game()->map()->gameObject()->transform());
        go->transform()->SetPosition(pos);
        return go;
    }

    // Plays of exactly this clip.
    int PlaysNamed(const std::string& clip) {
        int n = 0;
        for (auto& p : Plays()) n += p.clip == clip;
        return n;
    }
    // Counts clips that start with `prefix`: rfind with position 0 can match only at the very
    // beginning. "Launch" therefore also counts "LaunchMissile", and a test wanting only the
    // former must subtract the latter.
    int PlaysOf(const std::string& prefix) {
        int n = 0;
        for (auto& p : Plays()) n += p.clip.rfind(prefix, 0) == 0;
        return n;
    }
    // Same matching as PlaysOf, but returns copies of the plays in recorded order, for checks on
    // more than their number.
    std::vector<engine::AudioPlay> PlaysWith(const std::string& prefix) {
        std::vector<engine::AudioPlay> out;
        for (auto& p : Plays())
            if (p.clip.rfind(prefix, 0) == 0) out.push_back(p);
        return out;
    }
    // Repeated clips stay repeated and in order, so the list can show a sequence of sounds.
    std::vector<std::string> ClipNames() {
        std::vector<std::string> out;
        for (auto& p : Plays()) out.push_back(p.clip);
        return out;
    }
};

// Compares the straight-line distance, not each axis: being off by 0.0008 on both x and y gives
// about 0.00113, which fails the default 0.001. A NaN coordinate fails too, because the comparison
// is then false.
inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    if (glm::length(a - b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", " << b.y << ", "
                                         << b.z << ")";
}

} // namespace weapons_test
