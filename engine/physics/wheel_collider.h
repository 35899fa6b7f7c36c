#pragma once
// A wheel: a raycast suspension on its own child object of a car body, with
// tyre friction curves and an integrated wheel spin. Every physics step, before
// the world steps, each wheel casts down along its object's -up, pushes the
// body up with its spring and damper and applies tyre friction at the contact.
//
// The suspension hangs from the wheel's position (plus `center`): fully
// compressed the wheel centre is there, fully extended it is
// `suspensionDistance` lower. Forces act on the nearest live Rigidbody above.
// Angles are degrees; positive steer turns right (toward +x of the wheel).
#include <vector>

#include "engine/core/ref.h"
#include "engine/physics/colliders.h"

namespace engine {

namespace physics_detail {
struct WheelSteps;
}

struct JointSpring {
    float spring = 35000.f;
    float damper = 4500.f;
    float targetPosition = 0.5f;   // rest point: 0 fully extended, 1 fully compressed
};

// Grip against slip: rises to (extremumSlip, extremumValue), then moves to
// (asymptoteSlip, asymptoteValue) and stays there. The value times stiffness
// times the wheel's load is the tyre force.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.f;

    // Always finite and non-negative, whatever the fields hold.
    float Evaluate(float slip) const;
};

struct WheelHit {
    Collider* collider = nullptr;
    Vector3 point{0.f};
    Vector3 normal{0.f};
    Vector3 forwardDir{0.f};
    Vector3 sidewaysDir{0.f};
    float force = 0.f;          // suspension force, newtons
    float forwardSlip = 0.f;    // (ground speed - rim speed) / max(|ground speed|, 1 m/s): braking > 0
    float sidewaysSlip = 0.f;   // lateral speed / max(|longitudinal speed|, 1 m/s)
};

class WheelCollider : public Collider {
public:
    WheelCollider() = default;
    ~WheelCollider() override;

    Vector3 center{0.f};
    float radius = 0.5f;
    float suspensionDistance = 0.3f;
    JointSpring suspensionSpring;
    float mass = 20.f;               // wheel mass: its spin inertia is mass * radius^2 / 2
    float wheelDampingRate = 0.25f;  // spin damping, N*m per rad/s
    WheelFrictionCurve forwardFriction{0.4f, 1.f, 0.8f, 0.5f, 1.f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.f, 0.5f, 0.75f, 1.f};

    // Inputs; they keep their values between steps.
    float motorTorque = 0.f;
    float brakeTorque = 0.f;
    float steerAngle = 0.f;

    bool isGrounded() const { return grounded_; }
    float rpm() const { return rpm_; }
    float sprungMass() const { return sprungMass_; }
    // False (and an empty hit) while the wheel is in the air.
    bool GetGroundHit(WheelHit& hit) const;
    // Centre and rotation of the wheel (suspension, steer and spin applied).
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;

    // Active wheels of the scene, in creation order.
    static const std::vector<WheelCollider*>& All();

    ColliderShape Shape() const override { return {}; }
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<WheelCollider>& t);

private:
    friend struct physics_detail::Impl;
    friend struct physics_detail::WheelSteps;
    bool grounded_ = false;
    WheelHit hit_;
    Ref<Collider> hitCollider_;
    float rpm_ = 0.f;
    float omega_ = 0.f;        // rad/s, positive rolling forward
    float spinDegrees_ = 0.f;
    float extension_ = -1.f;   // suspension extension from the top; < 0 until simulated
    float sprungMass_ = 0.f;
};

} // namespace engine
