#pragma once
// Animator controllers: parameters, clips, states and the transition rules
// between them, as data. A controller is a resource ("Animators/Unit" ->
// resources/Animators/Unit.json) or inline in an Animator's "controllerData".
//
// {
//   "type": "AnimatorController",
//   "parameters": [ {"name": "Moving", "type": "Bool", "default": false},
//                   {"name": "Idle", "type": "Float"}, {"name": "Level", "type": "Int"},
//                   {"name": "GetHit", "type": "Trigger"} ],
//   "clips": [ {"name": "Walk", "length": 0.8, "loop": true,
//               "events": [ {"time": 0.4, "function": "GiveDamage"} ],
//               "pose": {"kind": "walk", "amplitude": 1,
//                        "bones": {"body": "Model/Body", "armL": "Model/Body/ArmL", ...}} } ],
//   "states": [ {"name": "Walk", "clip": "Walk", "speed": 1, "loop": true} ],
//   "transitions": [ {"from": "Any", "to": "Hit", "conditions": [ {"param": "GetHit", "op": "If"} ],
//                     "duration": 0.05, "canTransitionToSelf": false},
//                    {"from": "Hit", "to": "Idle", "hasExitTime": true, "exitTime": 1} ],
//   "defaultState": "Idle"
// }
// A state's "clip" may also be a clip object, or be left out (the clip of the
// state's name). Condition ops: If, IfNot (bools and triggers), Greater,
// Less, Equals, NotEqual (floats and ints, against "value").
// Pose kinds: none, idle, walk, run, attack, hit, death, open, tap, spin;
// bone roles: body, head, armL, armR, legL, legR, lid (and any name for spin/tap).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/data/resources.h"

namespace engine {

struct AnimParam {
    enum Type { Bool, Float, Int, Trigger } type = Bool;
    std::string name;
    float defaultValue = 0.f;
};

struct AnimEventSpec {
    float time = 0.f;   // seconds into the clip
    std::string function;
};

struct PoseSpec {
    std::string kind = "none";
    std::map<std::string, std::string> bones;   // role -> path below the animator's object
    float amplitude = 1.f;
    Json params = Json::object();               // kind-specific ("drop", "angle", "turns", "axis", ...)
};

struct AnimClip {
    std::string name;
    float length = 1.f;
    bool loop = true;
    std::vector<AnimEventSpec> events;
    PoseSpec pose;
};

struct AnimCondition {
    enum Op { If, IfNot, Greater, Less, Equals, NotEqual } op = If;
    std::string param;
    float value = 0.f;
};

struct AnimTransition {
    int from = -1;   // -1: any state
    int to = 0;
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.f;   // normalized
    float duration = 0.1f;  // seconds of pose blending
    bool canTransitionToSelf = false;
};

struct AnimState {
    std::string name;
    int clip = -1;
    float speed = 1.f;
    bool loop = true;
};

class AnimatorController : public Asset {
public:
    std::vector<AnimParam> parameters;
    std::vector<AnimClip> clips;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    int defaultState = 0;

    int FindState(const std::string& name) const;
    const AnimParam* FindParam(const std::string& name) const;
    const AnimClip* ClipOf(int state) const;

    // Parses a controller; none, with `error` set, when the data is wrong.
    static std::shared_ptr<AnimatorController> FromJson(const Json& j, const std::string& name, std::string& error);
};

} // namespace engine
