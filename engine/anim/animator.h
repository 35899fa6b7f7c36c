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

    // A number for a parameter name, the same in every animator and for the
    // whole run: code that sets a parameter every frame keeps the number and
    // uses the forms below, which read no names.
    static int StringToHash(const std::string& name);
    void SetBool(int id, bool v);
    bool GetBool(int id) const;
    void SetFloat(int id, float v);
    float GetFloat(int id) const;
    void SetTrigger(int id);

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
    // Asks the memory for what Tick reads, a few animators ahead of it:
    // its own tables first, then (once those are near) the bones it writes.
    void PrefetchTables() const;
    void PrefetchBones() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct BoneOffset {
        Vector3 pos{0.f};
        Vector3 euler{0.f};
        Vector3 scale{1.f};
    };
    // One posed transform, in slot order; clips refer to bones by slot. A
    // bone below the animator's object is written through `t` while the
    // hierarchy below it stands still; one moved elsewhere goes through its
    // weak reference (in boneRefs_, by slot).
    struct Bone {
        Transform* t = nullptr;
        Vector3 restPos{0.f};
        Quaternion restRot{1, 0, 0, 0};
        Vector3 restScale{1.f};
        bool touched = false;
        bool below = false;
    };
    using PoseKind = AnimRuntime::PoseKind;
    static constexpr int kRoles = 7;   // body, head, armL, armR, legL, legR, lid
    // A clip's roles as slots in bones_, looked up when the clip is first posed.
    struct ClipBones {
        bool resolved = false;
        int16_t bone[kRoles] = {-1, -1, -1, -1, -1, -1, -1};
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
    bool SendEvent(int clip, size_t event);
    void ComputePose(int state, double time, Pose& out);
    void ApplyPose();
    void RestorePose();
    int BoneSlot(const std::string& path);
    std::string BonePath(const AnimClip& clip, const std::string& role) const;
    const ClipBones& ResolvedBones(int clip);
    // The slots of the last two clips posed, kept in the animator itself.
    const ClipBones& SlotsOf(int clip);
    void ResetParameters();
    // Takes the controller's resolved tables when the controller changed.
    void Prepare();
    int ParamIndex(const std::string& name) const;
    int ParamIndex(int nameId) const;
    float Value(int index, const std::string& name) const;
    void SetValue(int nameId, float v);

    Transform* BoneTransform(Bone& b, size_t slot);
    void CheckBones();

    // What every frame reads, together (an animator is one of thousands).
    const AnimatorController* prepared_ = nullptr;
    AnimRuntime* runtime_ = nullptr;            // prepared_'s tables
    int state_ = -1;
    bool first_ = true;
    double time_ = 0;
    int prevState_ = -1;
    float blendDuration_ = 0;
    double prevStateTime_ = 0;
    float blendElapsed_ = 0;
    std::vector<float> values_;                 // by parameter index
    std::vector<Bone> bones_;
    uint64_t bonesHierarchy_ = ~uint64_t{0};   // HierarchyVersion when `below` and `t` were last checked
    uint64_t bonesWatch_ = ~uint64_t{0};       // Transform::WatchedHierarchyChanges then
    struct SlotCache {
        int clip = -1;
        ClipBones bones;
    };
    SlotCache slotCache_[2];

    // The rest.
    std::shared_ptr<AnimatorController> inline_;
    std::map<std::string, float> otherValues_;  // names the controller does not have
    std::vector<ClipBones> clipBones_;          // by clip
    std::map<std::string, bool> warned_;
    std::vector<Ref<GameObject>> boneRefs_;
    std::map<std::string, int> boneSlots_;      // path -> slot, used while resolving only
    bool wasEnabled_ = false;
};

} // namespace engine
