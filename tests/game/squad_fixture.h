/*
 * Builds a scene, levels, crowds, pickups and units as JSON and gives tests a fixture that turns
 * them into live objects and drives them. A test on this small scene calls Boot first, then Level,
 * then Play; the accessors go through the QXBehaviour pointers and need a loaded scene behind
 * them. Objects refer to each other by path strings, so the names in the builders, the component
 * fields and the lookups have to change together. DriveTo, Reserve and Deploy then act on the car
 * and the spawner, and the sound helpers read back what was played.
 */
#pragma once
// A small playable scene for the squad and crowd tests: the kit hub (sounds),
// Game with its trash and effects, the player with a car (spawn point, return
// collider with its Protester), the spawner and the camera rig. Levels,
// crowds and unit templates are built per test from JSON.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/cam.h"
#include "game/cop.h"
#include "game/cop_spawner.h"
#include "game/crowd.h"
#include "game/data_manager.h"
#include "game/game.h"
#include "game/map.h"
#include "game/player.h"
#include "game/protester.h"
#include "kit/qx_bootstrapper.h"
#include "screens/menu_game.h"
#include "squad_harness.h"

namespace squad_test {

using nlohmann::json;

inline json V3(float x, float y, float z) { return json::array({x, y, z}); }

// A protester standing at `pos` (local to its crowd).
inline json ProtesterJson(const std::string& name, json pos, json fields = json::object()) {
    // Keys in fields replace the defaults or are added to them, so a test names just the values it
    // cares about.
    json p = {{"type", "Protester"}};
    p.update(fields);
    // The capsule is 1.8 high with its centre at 0.9, so it spans y 0 to 1.8 and the object's
    // origin is at the feet.
    return {{"name", name},
            {"transform", {{"position", pos}}},
            {"components", json::array({{{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", V3(0, 0.9f, 0)}}, p})}};
}

// Paths inside a level are relative to the level root, where these sit.
// A crowd zone of `radius` at `pos` holding `protesters`.
inline json CrowdJson(const std::string& name, json pos, float radius, json protesters) {
    // Indicator and Ring must keep these names, because the Crowd component below finds them by
    // path. The protesters are appended after them as further children of the crowd.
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
    // The box is centred on pos and reaches 1.5 to each side in x and z. Model and Text are the
    // children that the BonusCop paths point at, so they are needed even though they are empty.
    return {{"name", name},
            {"transform", {{"position", pos}}},
            {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", V3(3, 2, 3)}},
                                        {{"type", "BonusCop"}, {"additionalCop", count}, {"model", name + "/Model"}, {"rotateModel", true},
                                         {"textPos", name + "/Text"}}})},
            {"children", json::array({{{"name", "Model"}}, {{"name", "Text"}, {"transform", {{"position", V3(0, 2, 0)}}}}})}};
}

// A unit template: kinematic body, capsule, steering pointer.
inline json UnitJson(const std::string& name, json fields = json::object()) {
    // The steering path is just "Steer", without the unit's name in front, as it starts at the
    // template's own root. Fields override single values: passing a speed of 0.3 replaces 0.1 and
    // leaves stopDistance at 1.5.
    json cop = {{"type", "Cop"}, {"speed", 0.1}, {"stopDistance", 1.5}, {"aiSteer", "Steer"}, {"lerpValue", 20}, {"unitName", name}};
    cop.update(fields);
    return {{"name", name},
            {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                        {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", V3(0, 0.9f, 0)}},
                                        cop})},
            {"children", json::array({{{"name", "Steer"}, {"transform", {{"position", V3(0, 1, 0)}}}}})}};
}

// The array is taken by value, so adding Start does not alter the caller's copy. Map needs Start
// for playerStartPos, and the name TestLevel is part of the paths that tests look up.
inline json LevelJson(json children) {
    children.push_back({{"name", "Start"}});
    // json::array keeps a single component a list; plain braces around one value may collapse to
    // that value.
    return {{"name", "TestLevel"}, {"components", json::array({{{"type", "Map"}, {"playerStartPos", "Start"}}})}, {"children", children}};
}

// References in this scene are full paths from a root object, such as "Player/Car/Return", unlike
// the level builders, whose paths begin below the level.
inline json SceneJson() {
    // The body is 2 wide, so a spawn point at x -3 puts units 2 clear of its side. The Return
    // trigger is 2.5 by 4.5 around a body of 2 by 4 and sticks out 0.25 on each side, which lets a
    // returning unit touch the trigger before the body.
    json car = {{"name", "Car"},
                {"tag", "Player"},
                {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                            {{"type", "BoxCollider"}, {"size", V3(2, 1.5f, 4)}, {"center", V3(0, 0.75f, 0)}},
                                            {{"type", "PoliceLight"}}})},
                {"children", json::array({{{"name", "SpawnPoint"}, {"transform", {{"position", V3(-3, 0, 0)}}}},
                                          {{"name", "Return"},
                                           {"tag", "FinalTarget"},
                                           {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", V3(2.5f, 2, 4.5f)}},
                                                                       {{"type", "Protester"}}})}}})}};
    // The helicopter starts inactive but has to exist, since Player refers to it and to its light.
    json heli = {{"name", "Heli"}, {"active", false}, {"components", json::array({{{"type", "PoliceLight"}}})}};
    json roots = json::array();
    roots.push_back({{"name", "Game"},
                     {"components", json::array({{{"type", "Game"}, {"trash", "Game/Trash"}, {"vfxManager", "Game/VfxManager"}, {"menuGame", "Game/MenuGame"}}})},
                     {"children", json::array({{{"name", "Trash"}},
                                               {{"name", "VfxManager"}, {"components", json::array({{{"type", "VfxManager"}, {"effects", json::array()}}})}},
                                               {{"name", "MenuGame"}, {"components", json::array({{{"type", "MenuGame"}}})}}})}});
    // With numberMaps at 0 the scene brings no level, so the one a test passes to Level is the
    // only one.
    roots.push_back({{"name", "Managers"},
                     {"children", json::array({{{"name", "DataManager"}, {"components", json::array({{{"type", "DataManager"}}})}},
                                               {{"name", "ResourcesManager"}, {"components", json::array({{{"type", "ResourcesManager"}, {"numberMaps", 0}}})}}})}});
    // Several fields share one object: both spawn points are SpawnPoint, and killCollider,
    // finalTargetCar and the player's finalDestination are all Return. A test on this scene cannot
    // tell which of them was used.
    roots.push_back({{"name", "Player"},
                     {"components", json::array({{{"type", "Player"}, {"copSpawner", "Player/Spawner"}, {"finalDestination", "Player/Car/Return"},
                                                  {"policeLight", "Player/Car"}, {"currentVehicule", "Player/Car"}, {"car", "Player/Car"},
                                                  {"helicopter", "Player/Heli"}, {"carPoliceLight", "Player/Car"},
                                                  {"heliPoliceLights", "Player/Heli"}}})},
                     {"children", json::array({{{"name", "Spawner"},
                                                {"components", json::array({{{"type", "CopSpawner"}, {"killCollider", "Player/Car/Return"},
                                                                             {"spwanPoint", "Player/Car/SpawnPoint"}, {"carSpawnPoint", "Player/Car/SpawnPoint"},
                                                                             {"finalTargetCar", "Player/Car/Return"}}})}},
                                               car, heli})}});
    json vcams = json::array();
    // These names are the ones the Cam fields below refer to, and Zoomed looks up CarZoom by the
    // same path.
    for (const char* n : {"Car", "Heli", "CarZoom", "HeliZoom", "OnFoot"}) vcams.push_back({{"name", n}, {"components", json::array({{{"type", "VirtualCamera"}}})}});
    roots.push_back({{"name", "Cam"},
                     {"components", json::array({{{"type", "Cam"}, {"vCamCar", "Cam/Car"}, {"vCamHelicopter", "Cam/Heli"}, {"vCamCarZoom", "Cam/CarZoom"},
                                                  {"vCamHeliZoom", "Cam/HeliZoom"}, {"vCamPlayer", "Cam/OnFoot"}}})},
                     {"children", vcams}});
    return {{"scene", "SquadTest"}, {"roots", roots}};
}

// Holds no state of its own: the helpers read the live scene each time, so nothing goes stale when
// a level or unit is replaced.
class SquadTest : public EngineTest {
protected:
    // Hub, scene and first frame (Game enters Home; no level of its own).
    void Boot() {
        // The hub has to run before the scene is loaded.
        Start();
        QXBootstrapper::ExecuteQXManager();
        // Log lines that begin with "Template" become failures even when the load itself reports
        // success, so a mistake in the JSON shows up here and not as an odd result later.
        engine::LogCapture log;
        bool loaded = LoadSceneJson(SceneJson());
        for (auto& l : log.Lines())
            if (l.text.rfind("Template", 0) == 0) ADD_FAILURE() << l.text;
        // A fatal assertion returns from the function it stands in, which is why Boot has to
        // return void.
        ASSERT_TRUE(loaded);
        eng().Frame();
    }
    // Instantiates a level under Game and runs its first frame.
    Map* Level(json children) {
        // The captured lines are reported only if the level could not be built; the caller then
        // gets null.
        engine::LogCapture log;
        engine::GameObject* go = Spawn(LevelJson(std::move(children)), game()->transform());
        if (!go) {
            for (auto& l : log.Lines()) ADD_FAILURE() << l.text;
            return nullptr;
        }
        Map* m = go->GetComponent<Map>();
        // The map is handed to the game before the frame runs, so it is already the current one
        // during its first update.
        game()->SetMap(m);
        eng().Frame();
        return m;
    }
    void Play() { game()->SetState(Game::States::Playing); }

    Game* game() { return QXBehaviour::GAME.Get(); }
    Player* player() { return QXBehaviour::PLAYER.Get(); }
    CopSpawner* spawner() { return player()->copSpawner.Get(); }
    engine::GameObject* car() { return player()->car.Get(); }
    // The game holds its menu under a more general type, so the cast gives null if the menu is of
    // another kind.
    MenuGame* menu() { return dynamic_cast<MenuGame*>(game()->menuGame.Get()); }
    // Paths below Game, where levels sit ("TestLevel/Crowd/A").
    engine::GameObject* Find(const std::string& path) { return world().Find("Game/" + path); }
    // The car's zoomed camera is live.
    bool Zoomed() { return world().Find("Cam/CarZoom")->activeSelf(); }
    // The path has to exist, because the found object is used without a check; a missing component
    // gives null.
    Crowd* CrowdAt(const std::string& path) { return Find(path)->GetComponent<Crowd>(); }
    Protester* ProtesterAt(const std::string& path) { return Find(path)->GetComponent<Protester>(); }

    // Teleports the car and lets a few physics steps report the contacts.
    void DriveTo(const engine::Vector3& p) {
        // The car jumps, so triggers between the old and the new position are not touched. To
        // collect a pickup on the way, a test has to stop at it.
        car()->transform()->SetPosition(p);
        eng().Frames(3);
    }
    // The total also covers units that are out of the car, so setting both counters to n is right
    // only while none are deployed.
    void Reserve(int n) {
        spawner()->copNumber = n;
        spawner()->totalCopNumber = n;
    }
    std::shared_ptr<engine::Template> UnitTemplate(const std::string& name, json fields = json::object()) {
        return engine::Template::FromJson(UnitJson(name, std::move(fields)), name);
    }
    // Deploys one unit and runs its first frame.
    Cop* Deploy(const std::shared_ptr<engine::Template>& tpl) {
        // SpawnCop may return null. The frame runs all the same and the caller gets null.
        engine::GameObject* u = spawner()->SpawnCop(tpl);
        eng().Frame();
        return u ? u->GetComponent<Cop>() : nullptr;
    }
    int PlaysOf(const std::string& prefix) {
        int n = 0;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix: "Punch" counts "Punch2" but not "BigPunch". Each match adds one.
        for (auto& p : Plays()) n += p.clip.rfind(prefix, 0) == 0;
        return n;
    }
    // Returns copies in the order of Plays, so the result stays valid when more sounds are played.
    std::vector<engine::AudioPlay> PlaysWith(const std::string& prefix) {
        std::vector<engine::AudioPlay> out;
        for (auto& p : Plays())
            if (p.clip.rfind(prefix, 0) == 0) out.push_back(p);
        return out;
    }
};

} // namespace squad_test
