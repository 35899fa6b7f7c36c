#pragma once
// Rigid bodies. The body owns every collider on its object and on child
// objects that have no body of their own.
//
// Fields (mass, drag, isKinematic, ...) may be written at any time; the
// physics system applies them at the next step, or at once when any method
// of the body is called. Writing the object's transform (or an ancestor's)
// teleports the body: a dynamic body keeps its velocity, a kinematic one gets
// no speed from it. Bodies never sleep. A body switched off and on again
// starts at rest.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

namespace physics_detail {
struct BodyRec;
struct Impl;
}

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

class Rigidbody : public Component {
public:
    Rigidbody() = default;
    ~Rigidbody() override;

    float mass = 1.f;
    float drag = 0.f;            // linear damping, per second
    float angularDrag = 0.05f;   // angular damping, per second
    bool useGravity = true;
    // Kinematic bodies move only by MovePosition/MoveRotation or transform
    // writes and push dynamic bodies. Switching keeps the body in the world;
    // switching on zeroes its velocities.
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    float maxAngularVelocity = 7.f;   // rad/s
    float sleepThreshold = 0.005f;    // kept for templates; bodies never sleep
    // While true the centre of mass follows the colliders; SetCenterOfMass clears it.
    bool automaticCenterOfMass = true;

    // For a kinematic body: the speed of its last MovePosition.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);   // ignored on kinematic bodies
    Vector3 angularVelocity() const;   // rad/s, world space
    void SetAngularVelocity(const Vector3& w);

    // Pose of the object (not of the centre of mass).
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);

    // Targets for the next physics step. A kinematic body travels there during
    // the step, so what it meets is pushed with its speed; a dynamic body is
    // placed there and keeps its velocity.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // Centre of mass in the object's local frame.
    Vector3 centerOfMass() const;
    void SetCenterOfMass(const Vector3& local);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    bool IsSleeping() const { return false; }
    void WakeUp() {}
    void Sleep() {}

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Rigidbody>& t);

private:
    friend struct physics_detail::Impl;
    // The body, built and with current settings; none while not in the world.
    physics_detail::BodyRec* Ready() const;
    physics_detail::BodyRec* rec_ = nullptr;
    Vector3 customCenterOfMass_{0.f};
};

} // namespace engine
