/*
 * Picks a shot each frame and writes it to the real camera. After tweens the system runs each live
 * brain, which first moves the live virtual cameras on, then chooses one, starts a blend or cut if
 * the choice changed, and applies the resulting pose and lens. Apply also keeps that picture in
 * output_, where the next blend starts. The live lists that drive all this are kept by OnEnable,
 * OnDisable and the destructors.
 */
#include <algorithm>
#include <cmath>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/codecs.h"
#include "engine/render/camera.h"
#include "engine/core/live_list.h"

namespace engine {

namespace {
uint64_t g_activation = 0;
}

// ---------------------------------------------------------------- state

CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float t) {
    CameraState s;
    s.position = a.position + (b.position - a.position) * t;
    s.rotation = glm::slerp(a.rotation, b.rotation, t);
    s.lens.fieldOfView = math::LerpUnclamped(a.lens.fieldOfView, b.lens.fieldOfView, t);
    s.lens.nearClipPlane = math::LerpUnclamped(a.lens.nearClipPlane, b.lens.nearClipPlane, t);
    s.lens.farClipPlane = math::LerpUnclamped(a.lens.farClipPlane, b.lens.farClipPlane, t);
    return s;
}

// ---------------------------------------------------------------- VirtualCamera

void VirtualCamera::Reflect(TypeBuilder<VirtualCamera>& t) {
    t.Field("priority", &VirtualCamera::priority)
        .Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("lens", &VirtualCamera::lens)
        .Field("body", &VirtualCamera::body);
}

// Returns the part of amount to cover in this step. With amount 10, dampTime 1 and dt 0.5 the
// factor is 1 - exp(-2.303) = 0.9, giving 9; a second such step covers 0.9 of the remaining 1 and
// leaves 0.1, just as one step of a full second would.
float VirtualCamera::Damp(float amount, float dampTime, float dt) {
    // Exponential decay that leaves 1 % of the distance after dampTime,
    // whatever the frame rate.
    if (dampTime <= 0 || !std::isfinite(dampTime)) return amount;
    if (dt <= 0) return 0;
    constexpr float kLn100 = 4.605170186f;
    return amount * (1.f - std::exp(-kLn100 * dt / dampTime));
}

void VirtualCamera::UpdateState(float dt) {
    // With several brains, the first to run decides the dt for the frame. A camera just enabled or
    // snapped has no history and passes, so it can still be placed this frame.
    if (updatedFrame_ == Time::frameCount() && hasPrevious_) return;
    updatedFrame_ = Time::frameCount();
    Transform* self = transform();
    Vector3 pos = self->position();
    if (GameObject* f = follow.Get()) {
        Transform* ft = f->transform();
        Quaternion frame = math::Identity();
        if (body.bindingMode == BindingMode::LockToTarget) frame = ft->rotation();
        else if (body.bindingMode == BindingMode::LockToTargetWithWorldUp) {
            Vector3 fwd = ft->forward();
            fwd.y = 0;
            // A target facing straight up or down has no heading; the frame then stays the
            // identity and the offset follows world axes.
            if (!math::IsZeroDirection(fwd)) frame = math::LookRotation(fwd);
        }
        Vector3 desired = ft->position() + frame * body.followOffset;
        if (!hasPrevious_) {
            pos = desired;
        } else {
            // The remaining distance is turned into the binding frame so that each damping acts
            // along the target's own axes, then turned back. It starts from state_, so outside
            // moves of a following camera's transform are overwritten.
            Vector3 local = glm::inverse(frame) * (desired - state_.position);
            local.x = Damp(local.x, body.xDamping, dt);
            local.y = Damp(local.y, body.yDamping, dt);
            local.z = Damp(local.z, body.zDamping, dt);
            pos = state_.position + frame * local;
        }
    }
    Quaternion rot = self->rotation();
    if (GameObject* l = lookAt.Get()) {
        // Aims from the damped position, so the target stays centred while the camera lags behind;
        // the rotation itself is not damped.
        Vector3 d = l->transform()->position() - pos;
        if (!math::IsZeroDirection(d)) rot = math::LookRotation(d);
    }
    if (follow.Get() || lookAt.Get()) self->SetPositionAndRotation(pos, rot);
    state_.position = pos;
    state_.rotation = rot;
    state_.lens = lens;
    hasPrevious_ = true;
}

void VirtualCamera::OnEnable() {
    // Each enabling takes a new, higher number, so no two live cameras tie in Choose and enabling
    // again wins among equal priorities.
    activationOrder_ = ++g_activation;
    hasPrevious_ = false;
    LiveList<VirtualCamera>::Add(this);
}

void VirtualCamera::OnDisable() { LiveList<VirtualCamera>::Remove(this); }
VirtualCamera::~VirtualCamera() { LiveList<VirtualCamera>::Remove(this); }

// ---------------------------------------------------------------- brain

float CameraBlendDefinition::Evaluate(float t) const {
    // At t = 0.5 EaseIn gives 0.25 * 1.5 = 0.375 and EaseOut 0.5 * 1.25 = 0.625, milder than
    // HardIn's 0.125 and HardOut's 0.875.
    t = std::clamp(t, 0.f, 1.f);
    switch (style) {
        case BlendStyle::Cut: return 1.f;
        case BlendStyle::EaseInOut: return t * t * (3.f - 2.f * t);
        case BlendStyle::EaseIn: return t * t * (2.f - t);
        case BlendStyle::EaseOut: return t * (1.f + t - t * t);
        case BlendStyle::HardIn: return t * t * t;
        case BlendStyle::HardOut: return 1.f - (1.f - t) * (1.f - t) * (1.f - t);
        case BlendStyle::Linear: return t;
    }
    return t;
}

void CameraBrain::Reflect(TypeBuilder<CameraBrain>& t) {
    t.Field("defaultBlend", &CameraBrain::defaultBlend).Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}

void CameraBrain::OnEnable() { LiveList<CameraBrain>::Add(this); }
void CameraBrain::OnDisable() { LiveList<CameraBrain>::Remove(this); }
CameraBrain::~CameraBrain() { LiveList<CameraBrain>::Remove(this); }

float CameraBrain::BlendProgress() const {
    if (!blending_ || blendDuration_ <= 0) return 1.f;
    return std::clamp(blendElapsed_ / blendDuration_, 0.f, 1.f);
}

VirtualCamera* CameraBrain::Choose() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : LiveList<VirtualCamera>::Items()) {
        if (!best || v->priority > best->priority || (v->priority == best->priority && v->activationOrder() > best->activationOrder()))
            best = v;
    }
    return best;
}

void CameraBrain::Apply(const CameraState& s) {
    output_ = s;
    transform()->SetPositionAndRotation(s.position, s.rotation);
    if (auto* cam = GetComponent<Camera>()) {
        cam->fieldOfView = s.lens.fieldOfView;
        cam->nearClipPlane = s.lens.nearClipPlane;
        cam->farClipPlane = s.lens.farClipPlane;
    }
}

void CameraBrain::ManualUpdate() {
    const float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    auto vcams = LiveList<VirtualCamera>::Items();
    for (VirtualCamera* v : vcams) v->UpdateState(dt);

    VirtualCamera* best = Choose();
    VirtualCamera* previous = active_.Get();
    if (best != previous) {
        // The first shot cuts, since output_ holds only defaults until Apply has run.
        bool cut = !previous && !blending_;
        if (!previous && active_.WasSet()) cut = false;   // the shown camera died: blend from its last picture
        if (defaultBlend.style == BlendStyle::Cut || defaultBlend.time <= 0 || !best) cut = true;
        if (cut) {
            blending_ = false;
            blendFrom_.Reset();
        } else {
            // From whatever is on screen now: a running blend is frozen into
            // a picture; an outgoing live shot keeps moving while it fades.
            fromSnapshot_ = output_;
            // Reads blending_ before it is set below; swapping the two would always drop the
            // outgoing camera.
            blendFrom_.Reset(blending_ ? nullptr : previous);
            blending_ = true;
            blendElapsed_ = 0;
            blendDuration_ = defaultBlend.time;
            blendStyle_ = defaultBlend.style;
        }
        active_.Reset(best);
        // Handlers run with active_ already changed but the new shot not yet applied, so
        // CurrentState() still gives the last picture. The new camera is null when none is live.
        cameraActivated.Raise(best, previous);
    }
    VirtualCamera* now = active_.Get();
    if (!now) return;   // nothing live: the camera stays where it is

    if (blending_) {
        // A blend advances in the frame it starts: with time 2 and dt 0.5 its first picture is at
        // t = 0.25, which EaseInOut turns into 0.0625 * 2.5 = 0.156.
        blendElapsed_ += dt;
        float t = blendDuration_ > 0 ? blendElapsed_ / blendDuration_ : 1.f;
        if (t >= 1.f) {
            blending_ = false;
            blendFrom_.Reset();
            Apply(now->State());
            return;
        }
        VirtualCamera* from = blendFrom_.Get();
        if (from && from->isActiveAndEnabled()) fromSnapshot_ = from->State();
        // Uses the style and time stored at the start, so editing defaultBlend midway affects only
        // later blends.
        CameraBlendDefinition def{blendStyle_, blendDuration_};
        Apply(CameraState::Lerp(fromSnapshot_, now->State(), def.Evaluate(t)));
    } else {
        Apply(now->State());
    }
}

ENGINE_REGISTER_COMPONENT(VirtualCamera, Component)
ENGINE_REGISTER_COMPONENT(CameraBrain, Component)

// Moves the real cameras after the frame's updates and tweens, before drawing.
class CameraRigSystem : public EngineSystem {
public:
    void OnTweens() override {
        auto brains = LiveList<CameraBrain>::Items();
        for (CameraBrain* b : brains) b->ManualUpdate();
    }
};

ENGINE_REGISTER_SYSTEM(CameraRigSystem, 900)

} // namespace engine
