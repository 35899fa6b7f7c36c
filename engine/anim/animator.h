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
#include <map>
#include <memory>
#include <string>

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
        Ref<GameObject> go;
        Vector3 restPos{0.f};
        Quaternion restRot{1, 0, 0, 0};
        Vector3 restScale{1.f};
        bool touched = false;
    };
    using Pose = std::map<std::string, BoneOffset>;   // path -> offset

    void Enter(int state, float duration, float normalizedTime);
    bool TryTransitions(bool exitTimePass, double prevTime);
    bool ConditionsHold(const AnimTransition& t) const;
    void ConsumeTriggers(const AnimTransition& t);
    void FireEvents(double from, double to, bool first);
    void ComputePose(int state, double time, Pose& out);
    void ApplyPose();
    void RestorePose();
    Bone* FindBone(const std::string& path);
    std::string BonePath(const AnimClip& clip, const std::string& role) const;
    void ResetParameters();

    std::shared_ptr<AnimatorController> inline_;
    std::map<std::string, float> values_;
    std::map<std::string, bool> warned_;
    std::map<std::string, Bone> bones_;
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
