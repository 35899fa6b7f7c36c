/*
 * Covers a wheel's settings and reported state: JSON reading and writing, the slip-to-grip curve,
 * the last ground contact and the wheel's pose. Contact, suspension extension and spin are kept in
 * members that the getters here only read, while enabling and disabling register the wheel with
 * the active physics implementation. The FieldCodec specializations must stay above Reflect(),
 * which uses those field types.
 */
#include "engine/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/data/codecs.h"
#include "engine/physics/physics_internal.h"

namespace engine {

namespace {

// NaN has to be caught first because std::clamp would pass it through. Infinities end at the
// bounds: with a range of 0 to 1e6, +inf gives 1e6 and -inf gives 0.
float Clean(float v, float lo, float hi, float fallback) {
    if (std::isnan(v)) return fallback;
    return std::clamp(v, lo, hi);
}

// Expects t from 0 to 1 and has zero slope at both ends, so joined curve pieces meet without a
// kink. Smooth(0.25) is 0.15625.
float Smooth(float t) { return t * t * (3.f - 2.f * t); }

// Fields of a nested record: a JSON object whose keys name the fields.
template <class R> using FieldList = std::vector<std::pair<const char*, float R::*>>;

template <class R>
struct RecordCodec {
    // Keys that are absent, or whose value is not a number, leave their member unchanged, so
    // defaults set beforehand survive a partial object.
    static void Read(R& o, const Json& v, LoadContext& ctx, const FieldList<R>& fields) {
        if (!v.is_object()) {
            ctx.Fail("expected an object");
            return;
        }
        for (auto it = v.begin(); it != v.end(); ++it) {
            bool known = false;
            for (auto& [name, member] : fields) {
                if (it.key() != name) continue;
                known = true;
                if (it.value().is_number()) o.*member = it.value().get<float>();
                else ctx.Fail(std::string("expected a number for ") + name);
            }
            if (!known) ctx.Fail("unknown field '" + it.key() + "'");
        }
    }
    static Json Write(const R& o, const FieldList<R>& fields) {
        Json j = Json::object();
        for (auto& [name, member] : fields) j[name] = codec::Float(o.*member);
        return j;
    }
};

} // namespace

template <> struct FieldCodec<JointSpring> {
    static constexpr const char* kName = "spring";
    // Built once on first use and shared by Read() and Write(), so both agree on the key names.
    static const FieldList<JointSpring>& Fields() {
        static const FieldList<JointSpring> f{
            {"spring", &JointSpring::spring}, {"damper", &JointSpring::damper}, {"targetPosition", &JointSpring::targetPosition}};
        return f;
    }
    static void Read(JointSpring& o, const Json& v, LoadContext& ctx) { RecordCodec<JointSpring>::Read(o, v, ctx, Fields()); }
    static Json Write(const JointSpring& o) { return RecordCodec<JointSpring>::Write(o, Fields()); }
};

template <> struct FieldCodec<WheelFrictionCurve> {
    static constexpr const char* kName = "frictionCurve";
    // A curve member without an entry here is neither loaded nor saved.
    static const FieldList<WheelFrictionCurve>& Fields() {
        static const FieldList<WheelFrictionCurve> f{{"extremumSlip", &WheelFrictionCurve::extremumSlip},
                                                     {"extremumValue", &WheelFrictionCurve::extremumValue},
                                                     {"asymptoteSlip", &WheelFrictionCurve::asymptoteSlip},
                                                     {"asymptoteValue", &WheelFrictionCurve::asymptoteValue},
                                                     {"stiffness", &WheelFrictionCurve::stiffness}};
        return f;
    }
    static void Read(WheelFrictionCurve& o, const Json& v, LoadContext& ctx) { RecordCodec<WheelFrictionCurve>::Read(o, v, ctx, Fields()); }
    static Json Write(const WheelFrictionCurve& o) { return RecordCodec<WheelFrictionCurve>::Write(o, Fields()); }
};

// The sign of slip is ignored. With extremum (0.4, 1), asymptote (0.8, 0.5) and stiffness 2, slip
// -0.2 gives t = 0.5, v = 0.75 and a result of 1.5; slip 1 lies past the asymptote and gives 1.
float WheelFrictionCurve::Evaluate(float slip) const {
    constexpr float kMax = 1e6f;
    float s = std::fabs(slip);
    // NaN or infinite slip counts as full sliding and so yields the asymptote value.
    if (!std::isfinite(s)) s = kMax;
    float es = Clean(extremumSlip, 0.f, kMax, 0.f);
    float ev = Clean(extremumValue, 0.f, kMax, 0.f);
    float as = Clean(asymptoteSlip, 0.f, kMax, 0.f);
    float av = Clean(asymptoteValue, 0.f, kMax, 0.f);
    float k = Clean(stiffness, 0.f, kMax, 0.f);
    float v;
    // The order of these tests guards the divisions: s < es implies es > 0, and reaching s < as
    // implies as > es. An asymptote slip at or below the extremum slip simply skips the blend.
    if (s <= 0.f) v = 0.f;
    else if (s < es) {
        float t = s / es;
        v = ev * t * (2.f - t);   // rises steeply, flat at the extremum
    } else if (s < as) {
        v = ev + (av - ev) * Smooth((s - es) / (as - es));
    } else {
        v = av;
    }
    float out = v * k;
    return std::isfinite(out) ? std::max(0.f, out) : 0.f;
}

// Overwrites hit in both cases, so no contact from an earlier call lingers. The collider is looked
// up through hitCollider_ at the time of the call.
bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) {
        hit = WheelHit{};
        return false;
    }
    hit = hit_;
    hit.collider = hitCollider_.Get();
    return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const Transform* t = transform();
    Vector3 up = t->up();
    float susp = std::isfinite(suspensionDistance) ? std::max(0.f, suspensionDistance) : 0.f;
    // A negative extension_ selects the spring's target instead. With suspensionDistance 0.3 and
    // target 0.5 the wheel hangs 0.15 below center; target 1 puts it at center, target 0 at full
    // droop.
    float ext = extension_ >= 0.f ? extension_ : susp * (1.f - Clean(suspensionSpring.targetPosition, 0.f, 1.f, 0.5f));
    position = t->TransformPoint(center) - up * ext;
    float steer = std::isfinite(steerAngle) ? steerAngle : 0.f;
    // The rightmost factor acts first: the wheel spins about its own axle, then steers about the
    // object's up axis. Swapping them would tilt the steering axis as the wheel rolls.
    rotation = glm::normalize(t->rotation() * math::AngleAxis(steer, math::kUp) * math::AngleAxis(spinDegrees_, math::kRight));
}

// Returns the implementation's own list by reference, so it may change while a loop enables or
// disables wheels. The static empty list gives callers a valid reference when no physics is
// active.
const std::vector<WheelCollider*>& WheelCollider::All() {
    static const std::vector<WheelCollider*> none;
    auto* impl = physics_detail::ActiveImpl();
    return impl ? impl->wheels : none;
}

// Runs even if OnDisable() already unregistered the wheel, so UnregisterWheel() has to accept a
// repeated call.
WheelCollider::~WheelCollider() {
    if (auto* impl = physics_detail::ActiveImpl()) impl->UnregisterWheel(this);
}

void WheelCollider::OnEnable() {
    if (auto* impl = physics_detail::ActiveImpl()) impl->RegisterWheel(this);
}

void WheelCollider::OnDisable() {
    // Cleared even without active physics, so GetGroundHit() reports no contact after the wheel is
    // switched off.
    grounded_ = false;
    if (auto* impl = physics_detail::ActiveImpl()) impl->UnregisterWheel(this);
}

void WheelCollider::Reflect(TypeBuilder<WheelCollider>& t) {
    // Settings only: contact, extension and spin are run-time state and stay out of saved data.
    t.Field("center", &WheelCollider::center)
        .Field("radius", &WheelCollider::radius)
        .Field("suspensionDistance", &WheelCollider::suspensionDistance)
        .Field("suspensionSpring", &WheelCollider::suspensionSpring)
        .Field("mass", &WheelCollider::mass)
        .Field("wheelDampingRate", &WheelCollider::wheelDampingRate)
        .Field("forwardFriction", &WheelCollider::forwardFriction)
        .Field("sidewaysFriction", &WheelCollider::sidewaysFriction)
        .Field("motorTorque", &WheelCollider::motorTorque)
        .Field("brakeTorque", &WheelCollider::brakeTorque)
        .Field("steerAngle", &WheelCollider::steerAngle);
}

ENGINE_REGISTER_COMPONENT(WheelCollider, Collider)

} // namespace engine
