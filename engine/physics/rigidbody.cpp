/*
 * Forwards calls on a rigid body component to its Bullet body, reached through the record in rec_.
 * Calls that need the simulated body go through Ready(), which brings structure and settings up to
 * date and returns a usable record or null. With null, pose getters and setters fall back to the
 * transform, velocity getters return zero, and velocity and force calls do nothing. Poses here are
 * those of the object while Bullet works at the centre of mass, so they pass through
 * ObjectPoseFromBody() and Teleport().
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using namespace physics_detail;

namespace {
// Returns true so that a caller can warn and leave within one condition: !Finite(v) &&
// Reject(...). Finite input short-circuits before the log call.
bool Reject(const char* what, const Rigidbody* rb) {
    Log::Warning(std::string("Rigidbody.") + what + ": non-finite value ignored on " + rb->transform()->Path());
    return true;
}
}

// Unregisters only while a record is still held; ActiveImpl() may be null, so that is checked as
// well.
Rigidbody::~Rigidbody() {
    if (rec_)
        if (auto* impl = ActiveImpl()) impl->UnregisterBody(this);
}

void Rigidbody::OnEnable() {
    if (auto* impl = ActiveImpl()) impl->RegisterBody(this);
}

void Rigidbody::OnDisable() {
    if (auto* impl = ActiveImpl()) impl->UnregisterBody(this);
}

// rec_ is tested again after each EnsureStructure(), because that call may change it. Fetch the
// record anew in each method instead of keeping the pointer, since a later Ready() runs the same
// updates.
BodyRec* Rigidbody::Ready() const {
    Impl* impl = ActiveImpl();
    if (!impl || !rec_) return nullptr;
    impl->EnsureStructure();
    if (!rec_) return nullptr;
    impl->ApplySettings(rec_);
    // Picks up structural changes that applying the settings may have asked for, before the record
    // is handed out.
    impl->EnsureStructure();
    return rec_ && rec_->body && rec_->inWorld ? rec_ : nullptr;
}

Vector3 Rigidbody::velocity() const {
    BodyRec* b = Ready();
    return b ? FromBt(b->body->getLinearVelocity()) : Vector3(0.f);
}

void Rigidbody::SetVelocity(const Vector3& v) {
    if (!Finite(v) && Reject("velocity", this)) return;
    BodyRec* b = Ready();
    if (!b || b->kinematic) return;
    // Bullet's setter does not apply the linear factor, so it is multiplied in here: with factor
    // (1,0,1), a request of (3,4,5) becomes (3,0,5).
    b->body->setLinearVelocity(ToBt(v) * b->body->getLinearFactor());
    b->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    BodyRec* b = Ready();
    return b ? FromBt(b->body->getAngularVelocity()) : Vector3(0.f);
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (!Finite(w) && Reject("angularVelocity", this)) return;
    BodyRec* b = Ready();
    if (!b || b->kinematic) return;
    btVector3 v = ToBt(w) * b->body->getAngularFactor();
    // A negative or non-finite limit turns the clamp off. Comparing squares also ensures a
    // non-zero length before the division. With a limit of 7, (0,14,0) gives 196 > 49, is scaled
    // by 0.5 and becomes (0,7,0).
    if (std::isfinite(maxAngularVelocity) && maxAngularVelocity >= 0.f && v.length2() > maxAngularVelocity * maxAngularVelocity)
        v *= maxAngularVelocity / v.length();
    b->body->setAngularVelocity(v);
    b->body->activate(true);
}

Vector3 Rigidbody::position() const {
    BodyRec* b = Ready();
    return b ? ActiveImpl()->ObjectPoseFromBody(b).p : transform()->position();
}

Quaternion Rigidbody::rotation() const {
    BodyRec* b = Ready();
    return b ? ActiveImpl()->ObjectPoseFromBody(b).q : transform()->rotation();
}

void Rigidbody::SetPosition(const Vector3& p) {
    if (!Finite(p) && Reject("position", this)) return;
    BodyRec* b = Ready();
    if (!b) {
        transform()->SetPosition(p);
        return;
    }
    Impl* impl = ActiveImpl();
    // Reads the full pose first so that replacing the position keeps the current rotation.
    Pose pose = impl->ObjectPoseFromBody(b);
    pose.p = p;
    impl->Teleport(b, pose);
    b->writeBack = true;
}

void Rigidbody::SetRotation(const Quaternion& q) {
    if (!Finite(q) && Reject("rotation", this)) return;
    BodyRec* b = Ready();
    if (!b) {
        transform()->SetRotation(q);
        return;
    }
    Impl* impl = ActiveImpl();
    Pose pose = impl->ObjectPoseFromBody(b);
    // Normalizing keeps scale out of the pose: (2,0,0,0) becomes (1,0,0,0), and glm turns a zero
    // quaternion into identity.
    pose.q = glm::normalize(q);
    impl->Teleport(b, pose);
    b->writeBack = true;
}

// With a body this only stores a target, so a second call before it is consumed replaces the
// first. Without one the transform moves at once.
void Rigidbody::MovePosition(const Vector3& p) {
    if (!Finite(p) && Reject("MovePosition", this)) return;
    BodyRec* b = Ready();
    if (!b) {
        transform()->SetPosition(p);
        return;
    }
    b->hasMovePos = true;
    b->movePos = p;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!Finite(q) && Reject("MoveRotation", this)) return;
    BodyRec* b = Ready();
    if (!b) {
        transform()->SetRotation(q);
        return;
    }
    // Has its own flag, so a rotation target can be set with or without a position target.
    b->hasMoveRot = true;
    b->moveRot = glm::normalize(q);
}

// Bullet gathers forces until the step, while impulses change the velocity immediately. Both are
// divided by mass there, so the two mass-independent modes multiply by mass first.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!Finite(force) && Reject("AddForce", this)) return;
    BodyRec* b = Ready();
    if (!b || b->kinematic) return;
    btRigidBody* body = b->body.get();
    // Zero inverse mass yields m = 0 instead of a division by zero. With inverse mass 0.5, m is 2,
    // so an acceleration of (0,3,0) is applied as force (0,6,0).
    float m = body->getInvMass() > 0.f ? 1.f / body->getInvMass() : 0.f;
    btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Force: body->applyCentralForce(f); break;
    case ForceMode::Acceleration: body->applyCentralForce(f * m); break;
    case ForceMode::Impulse: body->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: body->applyCentralImpulse(f * m); break;
    }
    body->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if ((!Finite(force) || !Finite(worldPoint)) && Reject("AddForceAtPosition", this)) return;
    BodyRec* b = Ready();
    if (!b || b->kinematic) return;
    btRigidBody* body = b->body.get();
    float m = body->getInvMass() > 0.f ? 1.f / body->getInvMass() : 0.f;
    btVector3 f = ToBt(force);
    // Bullet expects the offset from the centre of mass in world axes. With the centre at (1,0,0)
    // and the point at (1,0,2), rel is (0,0,2), and force (0,5,0) adds torque (-10,0,0). The
    // mass-independent modes cancel only the mass; the turning part still depends on inertia.
    btVector3 rel = ToBt(worldPoint) - body->getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force: body->applyForce(f, rel); break;
    case ForceMode::Acceleration: body->applyForce(f * m, rel); break;
    case ForceMode::Impulse: body->applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: body->applyImpulse(f * m, rel); break;
    }
    body->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!Finite(torque) && Reject("AddTorque", this)) return;
    BodyRec* b = Ready();
    if (!b || b->kinematic) return;
    btRigidBody* body = b->body.get();
    btVector3 t = ToBt(torque);
    switch (mode) {
    case ForceMode::Force: body->applyTorque(t); break;
    case ForceMode::Impulse: body->applyTorqueImpulse(t); break;
    // Angular acceleration and velocity change ignore the inertia.
    case ForceMode::Acceleration:
        // Changes the velocity now instead of gathering torque, with the angular factor applied by
        // hand. With dt = 0.02, (0,10,0) adds 0.2 rad/s about a free Y axis.
        body->setAngularVelocity(body->getAngularVelocity() + t * body->getAngularFactor() * ActiveImpl()->dt);
        break;
    case ForceMode::VelocityChange: body->setAngularVelocity(body->getAngularVelocity() + t * body->getAngularFactor()); break;
    }
    body->activate(true);
}

// Uses the object's rotation, which comes from the transform when there is no body; AddTorque()
// does the finite check on the rotated vector.
void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

// Adds the spin's share to the linear velocity: angular velocity (0,2,0) at offset (1,0,0)
// contributes (0,0,-2). A non-finite point gives zero without a warning.
Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    BodyRec* b = Ready();
    if (!b || !Finite(worldPoint)) return Vector3(0.f);
    return FromBt(b->body->getVelocityInLocalPoint(ToBt(worldPoint) - b->body->getCenterOfMassPosition()));
}

Vector3 Rigidbody::centerOfMass() const {
    BodyRec* b = Ready();
    if (b) return b->com;
    // An automatic centre is known only once there is a body, so zero stands in for it until then.
    return automaticCenterOfMass ? Vector3(0.f) : customCenterOfMass_;
}

// Touches fields only; the next Ready() passes them on through ApplySettings().
void Rigidbody::SetCenterOfMass(const Vector3& local) {
    if (!Finite(local) && Reject("centerOfMass", this)) return;
    automaticCenterOfMass = false;
    customCenterOfMass_ = local;
}

void Rigidbody::ResetCenterOfMass() { automaticCenterOfMass = true; }

Vector3 Rigidbody::worldCenterOfMass() const {
    BodyRec* b = Ready();
    return b ? FromBt(b->body->getCenterOfMassPosition()) : transform()->TransformPoint(centerOfMass());
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    // The "centerOfMass" entry binds the stored custom value, not the computed centre. Loading it
    // bypasses SetCenterOfMass() and so leaves automaticCenterOfMass as it is.
    t.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints)
        .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
        .Field("sleepThreshold", &Rigidbody::sleepThreshold)
        .Field("automaticCenterOfMass", &Rigidbody::automaticCenterOfMass)
        .Field("centerOfMass", &Rigidbody::customCenterOfMass_);
}

ENGINE_REGISTER_COMPONENT(Rigidbody, Component)

} // namespace engine
