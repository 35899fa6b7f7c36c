#pragma once
// Animator: one per model. Holds the parameters, plays the state chosen by
// the controller's transitions, fires the clips' timed events and poses the
// model's bones procedurally.
//
// Template:
//   {"type": "Animator", "controller": "Animators/Unit", "speed": 1,
//    "bones": {"body": "Cop/Body"}, "applyPose": true, "unscaledTime": false}
//   or with "controllerData": { ...same as a controller file... } inline.
//
// Each animation phase (after Update, before LateUpdate) every live animator:
//   1. takes the first transition whose conditions hold and that needs no exit
//      time (transitions from "Any" first, then the current state's);
//   2. advances the state's time by delta x speed x the state's speed and fires
//      every clip event whose time it passes: once per clip cycle, so at double
//      speed twice as often per second; an event calls the named method on
//      the first component of the animator's object that has it
//      (Component::CallMethod), as an animation-event relay expects;
//   3. takes an exit-time transition when the normalized time passes its exit
//      time (every cycle for exit times below 1 on looping clips);
//   4. poses the bones, blending from the previous state's pose over the
//      transition's duration.
// Triggers stay set until a transition uses them (or ResetTrigger).
// Deactivating the object puts the bones back at rest; reactivating it starts
// again from the default state with the parameters at their defaults.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0.f;   // cycles played (1.5 = one and a half)
    float length = 0.f;           // seconds of one cycle at speed 1
    float speed = 1.f;
    bool loop = true;
    bool IsName(const std::string& n) const { return name == n; }
};

class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> controller;
    Json controllerData;     // inline controller, used when `controller` is none
    float speed = 1.f;
    Json bones;              // role -> path, overriding the clips' bone paths
    bool applyPose = true;
    bool unscaledTime = false;

    static void Reflect(TypeBuilder<Animator>& t);

    void SetBool(const std::string& name, bool v);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float v);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int v);
    int GetInteger(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool HasParameter(const std::string& name) const;

    // Switches to a state at once (normalizedTime into it), or blending over `duration`.
    void Play(const std::string& state, float normalizedTime = 0.f);
    void CrossFade(const std::string& state, float duration);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    std::string currentStateName() const;
    // Back to the default state with default parameters.
    void Rebind();

    const AnimatorController* Controller() const;

    // Runs one animation step (the engine calls it; tests may too).
    void Tick(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct BoneOffset {
        Vector3 pos{0.f};
        Vector3 euler{0.f};
        Vector3 scale{1.f};
    };
    struct Bone {
        std::string path;
        Ref<GameObject> go;
        Vector3 restPos{0.f};
        Quaternion restRot{1, 0, 0, 0};
        Vector3 restScale{1.f};
        bool touched = false;
    };
    enum class PoseKind { None, Idle, Walk, Run, Attack, Hit, Death, Open, Tap, Spin };
    static constexpr int kRoles = 7;   // body, head, armL, armR, legL, legR, lid
    // A clip's pose with its names resolved for this animator: the roles'
    // bones as slots in bones_, the kind's numbers read once.
    struct ClipPose {
        bool resolved = false;
        PoseKind kind = PoseKind::None;
        float amplitude = 1.f;
        float swing = 35.f, bob = 0.06f, lunge = 0.15f, drop = 0.3f, angle = 110.f, turns = 1.f;
        int axis = 1;
        int bone[kRoles] = {-1, -1, -1, -1, -1, -1, -1};
    };
    // A transition condition with its parameter as an index.
    struct Condition {
        int param = -1;   // into values_; -1: not a parameter of the controller
        const AnimCondition* condition = nullptr;
        bool trigger = false;
    };
    struct Pose {
        std::vector<BoneOffset> offsets;   // by bone slot
        std::vector<uint8_t> used;
        void Reset(size_t n) {
            offsets.assign(n, BoneOffset{});
            used.assign(n, 0);
        }
    };

    void Enter(int state, float duration, float normalizedTime);
    bool TryTransitions(bool exitTimePass, double prevTime);
    bool ConditionsHold(size_t transition) const;
    void ConsumeTriggers(size_t transition);
    void FireEvents(double from, double to, bool first);
    void ComputePose(int state, double time, Pose& out);
    void ApplyPose();
    void RestorePose();
    int BoneSlot(const std::string& path);
    std::string BonePath(const AnimClip& clip, const std::string& role) const;
    const ClipPose& ResolvedPose(int clip);
    void ResetParameters();
    // Builds the name-free tables for the current controller when it changed.
    void Prepare();
    int ParamIndex(const std::string& name) const;
    float Value(int index, const std::string& name) const;

    std::shared_ptr<AnimatorController> inline_;
    const AnimatorController* prepared_ = nullptr;
    std::vector<float> values_;                 // by parameter index
    std::map<std::string, float> otherValues_;  // names the controller does not have
    std::vector<Condition> conditions_;         // every transition's, in order
    std::vector<std::pair<uint32_t, uint32_t>> transitionConditions_;   // [begin, end) into conditions_
    std::vector<ClipPose> clipPoses_;
    std::map<std::string, bool> warned_;
    std::vector<Bone> bones_;
    std::map<std::string, int> boneSlots_;      // path -> slot, used while resolving only
    Pose cur_, prev_;
    int state_ = -1;
    double time_ = 0;
    bool first_ = true;
    int prevState_ = -1;
    double prevStateTime_ = 0;
    float blendDuration_ = 0;
    float blendElapsed_ = 0;
    bool wasEnabled_ = false;
};

} // namespace engine
