#pragma once
// The brain sits on the real camera and shows the live virtual camera of
// highest priority (ties: the one that became live last). When that changes
// it blends position, rotation and field of view from what was shown to the
// new shot (default 2 s, ease in and out). It runs after the frame's updates,
// late updates and tweens, so it sees every target's final position.
//
// Template fields: "defaultBlend": {"style": "EaseInOut" | "Cut" | "Linear" |
// "EaseIn" | "EaseOut" | "HardIn" | "HardOut", "time": 2}, "ignoreTimeScale".
#include "engine/camera/virtual_camera.h"
#include "engine/core/event.h"

namespace engine {

enum class BlendStyle { Cut = 0, EaseInOut = 1, EaseIn = 2, EaseOut = 3, HardIn = 4, HardOut = 5, Linear = 6 };
ENGINE_NAMED_ENUM(BlendStyle, {"Cut", BlendStyle::Cut}, {"EaseInOut", BlendStyle::EaseInOut}, {"EaseIn", BlendStyle::EaseIn},
                  {"EaseOut", BlendStyle::EaseOut}, {"HardIn", BlendStyle::HardIn}, {"HardOut", BlendStyle::HardOut},
                  {"Linear", BlendStyle::Linear})

struct CameraBlendDefinition {
    BlendStyle style = BlendStyle::EaseInOut;
    float time = 2.f;
    // Eased fraction of the blend at linear progress t (0..1).
    float Evaluate(float t) const;
};
ENGINE_STRUCT_FIELDS(CameraBlendDefinition, c.Field("style", &CameraBlendDefinition::style).Field("time", &CameraBlendDefinition::time);)

class CameraBrain : public Component {
public:
    CameraBlendDefinition defaultBlend;
    bool ignoreTimeScale = false;

    static void Reflect(TypeBuilder<CameraBrain>& t);

    VirtualCamera* ActiveVirtualCamera() const { return active_.Get(); }
    bool IsBlending() const { return blending_; }
    // Linear progress of the running blend (0..1; 1 when none).
    float BlendProgress() const;
    const CameraState& CurrentState() const { return output_; }
    // Raised when the shown virtual camera changes: (new, previous or none).
    Event<VirtualCamera*, VirtualCamera*> cameraActivated;

    // Engine: runs once per frame after tweens.
    void ManualUpdate();

    void OnEnable() override;
    void OnDisable() override;
    ~CameraBrain() override;

private:
    VirtualCamera* Choose() const;
    void Apply(const CameraState& s);

    Ref<VirtualCamera> active_;
    Ref<VirtualCamera> blendFrom_;   // outgoing shot, while it is still live
    CameraState fromSnapshot_;
    CameraState output_;
    bool blending_ = false;
    float blendElapsed_ = 0, blendDuration_ = 0;
    BlendStyle blendStyle_ = BlendStyle::EaseInOut;
};

} // namespace engine
