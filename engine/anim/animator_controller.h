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
#include <cstdint>
#include <functional>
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

class Component;
struct ComponentType;

// What animators run on, with every name resolved: built once per controller
// when an animator first uses it (a controller does not change once in use),
// and shared by all its animators, so that a frame reads no names and little
// memory per animator.
struct AnimRuntime {
    struct Condition {
        int param = -1;   // into the parameters; -1: not a parameter of the controller
        const AnimCondition* condition = nullptr;
        bool trigger = false;
    };
    enum class PoseKind : uint8_t { None, Idle, Walk, Run, Attack, Hit, Death, Open, Tap, Spin };
    // A clip's pose kind and numbers; the bones are each animator's own.
    struct ClipPose {
        PoseKind kind = PoseKind::None;
        float amplitude = 1.f;
        float swing = 35.f, bob = 0.06f, lunge = 0.15f, drop = 0.3f, angle = 110.f, turns = 1.f;
        int axis = 1;
    };
    using Method = const std::function<void(Component*)>*;
    // A clip event's receiving method per component class (none: the class has no such method).
    struct EventReceivers {
        std::vector<std::pair<const ComponentType*, Method>> known;
    };

    std::vector<Condition> conditions;                                 // every transition's, in order
    std::vector<std::pair<uint32_t, uint32_t>> transitionConditions;   // [begin, end) into conditions
    std::vector<ClipPose> clipPoses;                                   // by clip
    std::vector<std::vector<EventReceivers>> events;                   // by clip, then event
    std::vector<int> paramOfName;   // by name number (Animator::StringToHash): parameter index, -1 none, -2 not looked up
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
    // The resolved tables (built on the first call).
    AnimRuntime& Runtime() const;

    // Parses a controller; none, with `error` set, when the data is wrong.
    static std::shared_ptr<AnimatorController> FromJson(const Json& j, const std::string& name, std::string& error);

private:
    mutable std::unique_ptr<AnimRuntime> runtime_;
};

} // namespace engine
