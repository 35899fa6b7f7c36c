#pragma once
// Virtual cameras: each describes a shot (follow a target at an offset with
// per-axis damping, look at a target or keep its own rotation, a lens). The
// CameraBrain on the real camera shows the live one of highest priority.
// A virtual camera is live while its object is active and it is enabled.
//
// Template fields: "priority", "follow", "lookAt" (object paths),
// "lens": {"fieldOfView", "nearClipPlane", "farClipPlane"},
// "body": {"followOffset": [x,y,z], "xDamping", "yDamping", "zDamping",
//          "bindingMode": "WorldSpace" | "LockToTargetWithWorldUp" | "LockToTarget"}.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/field_codecs.h"

namespace engine {

struct LensSettings {
    float fieldOfView = 60.f;   // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
};
ENGINE_STRUCT_FIELDS(LensSettings, c.Field("fieldOfView", &LensSettings::fieldOfView)
                                       .Field("nearClipPlane", &LensSettings::nearClipPlane)
                                       .Field("farClipPlane", &LensSettings::farClipPlane);)

// How the follow offset is turned: world axes, the target's heading (yaw
// only), or the target's full rotation.
enum class BindingMode { WorldSpace = 0, LockToTargetWithWorldUp = 1, LockToTarget = 2 };
ENGINE_NAMED_ENUM(BindingMode, {"WorldSpace", BindingMode::WorldSpace}, {"LockToTargetWithWorldUp", BindingMode::LockToTargetWithWorldUp},
                  {"LockToTarget", BindingMode::LockToTarget})

struct FollowSettings {
    Vector3 followOffset{0.f, 0.f, -10.f};
    // Seconds to cover most (99 %) of the way to the target on each axis of
    // the binding frame; 0 follows at once. Independent of the frame rate.
    float xDamping = 1.f, yDamping = 1.f, zDamping = 1.f;
    BindingMode bindingMode = BindingMode::LockToTargetWithWorldUp;
};
ENGINE_STRUCT_FIELDS(FollowSettings, c.Field("followOffset", &FollowSettings::followOffset)
                                         .Field("xDamping", &FollowSettings::xDamping)
                                         .Field("yDamping", &FollowSettings::yDamping)
                                         .Field("zDamping", &FollowSettings::zDamping)
                                         .Field("bindingMode", &FollowSettings::bindingMode);)

// What a camera shows: pose and lens.
struct CameraState {
    Vector3 position{0.f};
    Quaternion rotation{1, 0, 0, 0};
    LensSettings lens;
    static CameraState Lerp(const CameraState& a, const CameraState& b, float t);
};

class VirtualCamera : public Component {
public:
    int priority = 10;
    Ref<GameObject> follow;
    Ref<GameObject> lookAt;
    LensSettings lens;
    FollowSettings body;

    static void Reflect(TypeBuilder<VirtualCamera>& t);

    void SetDamping(float x, float y, float z) {
        body.xDamping = x;
        body.yDamping = y;
        body.zDamping = z;
    }
    // The shot as of the last update.
    const CameraState& State() const { return state_; }
    // Moves the shot on by dt (once per frame; later calls that frame do nothing).
    void UpdateState(float dt);
    // Forget the damped history: the next update jumps to the target.
    void Snap() { hasPrevious_ = false; }
    // Order of becoming live, for priority ties (the latest wins).
    uint64_t activationOrder() const { return activationOrder_; }

    static float Damp(float amount, float dampTime, float dt);

    void OnEnable() override;
    void OnDisable() override;
    ~VirtualCamera() override;

private:
    CameraState state_;
    bool hasPrevious_ = false;
    int64_t updatedFrame_ = -1;
    uint64_t activationOrder_ = 0;
};

} // namespace engine
