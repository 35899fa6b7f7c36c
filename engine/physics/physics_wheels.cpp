// Wheel colliders: a raycast suspension per wheel acting on its car body,
// tyre friction from slip curves, and the wheel's own spin.
//
// All wheels cast first; then suspension impulses go in wheel order, then
// tyre impulses. Each impulse is limited so that it cannot reverse the
// velocity it works against within the step (the tyre's slip, the lateral
// speed, the suspension's approach), which keeps stiff settings stable and
// every value finite.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace engine::physics_detail {

namespace {

float Fin(float v, float fallback = 0.f) { return std::isfinite(v) ? v : fallback; }

// What a suspension ray stands on: solid colliders of other bodies and the
// scene, on layers that collide with the wheel's.
struct WheelRayFilter : RayFilter {
    WheelRayFilter(const Impl* impl, const BodyRec* car, int layer) : impl_(impl), car_(car), layer_(layer) {}
    bool AcceptActor(const Actor& a) const override {
        if (a.kind == Actor::Kind::Trigger || (a.owner && a.owner == car_)) return false;
        return a.single ? Accept(*a.single) : true;
    }
    bool Accept(const ColliderRec& r) const override {
        return !r.trigger && impl_->LayersCollide(layer_, r.collider->gameObject()->layer & 31);
    }

private:
    const Impl* impl_;
    const BodyRec* car_;
    int layer_;
};

// Impulse per unit velocity change along `dir` at `point`; 0 for bodies that
// do not move under impulses.
float InvMass(const btRigidBody* body, bool movable, const btVector3& point, const btVector3& dir) {
    if (!body || !movable) return 0.f;
    float d = body->computeImpulseDenominator(point, dir);
    return std::isfinite(d) && d > 0.f ? d : 0.f;
}

btVector3 PointVelocity(const btRigidBody* body, const btVector3& point) {
    if (!body) return btVector3(0, 0, 0);
    return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
}

void Push(btRigidBody* body, bool movable, const btVector3& impulse, const btVector3& point) {
    if (!body || !movable || !Finite(impulse)) return;
    body->applyImpulse(impulse, point - body->getCenterOfMassPosition());
}

} // namespace

// The wheel simulation's phases, in the order SimulateWheels runs them.
struct WheelSteps {
    struct WheelWork {
        WheelCollider* w;
        BodyRec* car;
        bool grounded;
        btVector3 top, up, point, normal;
        float radius, travel, compression, inertia;
        btRigidBody* ground;
        bool groundMovable;
        ColliderRec* groundRec;
        float load;

        // The contact of a grounded wheel: the car's body against what it stands on.
        btVector3 RelativeVelocity() const { return PointVelocity(car->body.get(), point) - PointVelocity(ground, point); }
        float InvMassAlong(const btVector3& dir) const {
            return InvMass(car->body.get(), !car->kinematic, point, dir) + InvMass(ground, groundMovable, point, dir);
        }
        // `impulse` on the car at the contact, its opposite on the ground.
        void PushPair(const btVector3& impulse) const {
            Push(car->body.get(), !car->kinematic, impulse, point);
            Push(ground, groundMovable, -impulse, point);
        }
    };

    // A wheel's shape and its suspension ray: where it stands, on what, and how
    // far its spring is compressed.
    static WheelWork Probe(Impl& impl, WheelCollider* w, std::vector<RayHitRec>& rayHits) {
        WheelWork x{};
        x.w = w;
        x.car = impl.FindBody(w);
        if (x.car && !x.car->inWorld) x.car = nullptr;
        x.radius = std::max(1e-3f, std::fabs(Fin(w->radius, 0.5f)));
        x.travel = std::max(0.f, Fin(w->suspensionDistance, 0.f));
        float wheelMass = std::max(1e-3f, std::fabs(Fin(w->mass, 20.f)));
        x.inertia = 0.5f * wheelMass * x.radius * x.radius;
        const Transform* t = w->transform();
        Vector3 up = t->up();
        Vector3 top = t->TransformPoint(Finite(w->center) ? w->center : Vector3(0.f));
        x.up = ToBt(Finite(up) ? up : math::kUp);
        x.top = ToBt(Finite(top) ? top : Vector3(0.f));
        float extension = x.travel;
        if (x.car) {
            WheelRayFilter filter(&impl, x.car, w->gameObject()->layer & 31);
            rayHits.clear();
            impl.CastRay(FromBt(x.top), FromBt(-x.up), x.travel + x.radius, filter, false, rayHits);
            if (!rayHits.empty()) {
                const RayHitRec& h = rayHits.front();
                x.grounded = true;
                float dist = static_cast<float>(h.distance);
                extension = std::clamp(dist - x.radius, 0.f, x.travel);
                x.point = x.top - x.up * dist;
                x.normal = h.normal;
                if (x.normal.length2() > 0) x.normal.normalize();
                else x.normal = x.up;
                if (x.normal.dot(x.up) < 0) x.normal = -x.normal;
                x.groundRec = h.rec;
                Actor* ga = ActorOf(h.object);
                if (ga && ga->kind == Actor::Kind::Body && ga->owner) {
                    x.ground = ga->owner->body.get();
                    x.groundMovable = !ga->owner->kinematic;
                }
            }
        }
        x.compression = x.travel - extension;
        w->extension_ = extension;
        return x;
    }

    // Sprung mass: the body's mass shared by its wheels.
    static void ShareSprungMass(std::vector<WheelWork>& work) {
        for (WheelWork& x : work) {
            if (!x.car) continue;
            int n = 0;
            for (const WheelWork& y : work) n += y.car == x.car ? 1 : 0;
            x.w->sprungMass_ = SaneMass(x.car->rb->mass) / static_cast<float>(std::max(1, n));
        }
    }

    // The spring and damper push a grounded wheel's car up off the ground; the
    // impulse given is the load its tyre grips with.
    static void Suspend(WheelWork& x, const btVector3& gravity, float step) {
        WheelCollider* w = x.w;
        float spring = std::max(0.f, Fin(w->suspensionSpring.spring));
        float damper = std::max(0.f, Fin(w->suspensionSpring.damper));
        float target = std::clamp(Fin(w->suspensionSpring.targetPosition, 0.5f), 0.f, 1.f) * x.travel;
        btVector3 rel = x.RelativeVelocity();
        float approach = -rel.dot(x.up);
        float gUp = x.car->rb->useGravity ? std::max(0.f, -gravity.dot(x.up)) : 0.f;
        float force = w->sprungMass_ * gUp + spring * (x.compression - target) + damper * approach;
        if (!std::isfinite(force) || force < 0.f) force = 0.f;
        float impulse = force * step;
        float inv = x.InvMassAlong(x.up);
        if (inv > 1e-12f) {
            float cap = (std::max(0.f, approach) + x.compression / step) / inv;
            impulse = std::min(impulse, std::max(0.f, cap));
            x.PushPair(x.up * impulse);
        }
        x.load = Fin(impulse / step);
    }

    // The brake, when the wheel spins freely or its tyre could not take it.
    static void BrakeSpin(float& omega, float brakeImpulse, float inertia) {
        if (brakeImpulse <= 0.f) return;
        float d = std::min(std::fabs(omega), brakeImpulse / inertia);
        omega -= std::copysign(d, omega);
    }

    // Along the tyre: the contact patch against the rim, with the brake either
    // holding the wheel still or slipping. Changes the spin; returns the slip.
    static float DriveAlong(WheelWork& x, const btVector3& fwd, float& omega, float brakeImpulse, float step) {
        const WheelCollider* w = x.w;
        btVector3 rel = x.RelativeVelocity();
        float vLong = rel.dot(fwd);
        float invCar = x.InvMassAlong(fwd);
        float slipSpeed = vLong - omega * x.radius;
        float longSlip = Fin(slipSpeed / std::max(std::fabs(vLong), 1.f));
        bool locked = false;
        float impulse = 0.f;
        if (brakeImpulse > 0.f) {
            // Can the brake hold the wheel still against the tyre's pull?
            float lockSlip = Fin(vLong / std::max(std::fabs(vLong), 1.f));
            float lockMax = Fin(w->forwardFriction.Evaluate(lockSlip) * x.load * step);
            float j = -std::copysign(lockMax, vLong);
            if (invCar > 1e-12f) j = std::clamp(j, -std::fabs(vLong) / invCar, std::fabs(vLong) / invCar);
            else j = 0.f;
            if (std::fabs(j * x.radius - x.inertia * omega) <= brakeImpulse) {
                locked = true;
                impulse = j;
                omega = 0.f;
                longSlip = lockSlip;
            }
        }
        if (!locked) {
            // The brake slips: it slows the spin as far as it can, then the tyre couples rim and road.
            BrakeSpin(omega, brakeImpulse, x.inertia);
            slipSpeed = vLong - omega * x.radius;
            longSlip = Fin(slipSpeed / std::max(std::fabs(vLong), 1.f));
            float maxForce = w->forwardFriction.Evaluate(longSlip) * x.load;
            impulse = -std::copysign(Fin(maxForce * step), slipSpeed);
            float invWheel = x.radius * x.radius / x.inertia;
            float limit = std::fabs(slipSpeed) / (invCar + invWheel);
            impulse = std::clamp(Fin(impulse), -limit, limit);
            omega -= impulse * x.radius / x.inertia;
        }
        x.PushPair(fwd * impulse);
        return longSlip;
    }

    // Across the tyre: the sideways grip against the contact's lateral speed.
    // Returns the slip.
    static float GripAcross(WheelWork& x, const btVector3& fwd, const btVector3& side, float step) {
        btVector3 rel = x.RelativeVelocity();
        float vLat = rel.dot(side);
        float vLong = rel.dot(fwd);
        float sideSlip = Fin(vLat / std::max(std::fabs(vLong), 1.f));
        float latForce = x.w->sidewaysFriction.Evaluate(sideSlip) * x.load;
        float latImpulse = -std::copysign(Fin(latForce * step), vLat);
        float invSide = x.InvMassAlong(side);
        if (invSide > 1e-12f) {
            float latLimit = std::fabs(vLat) / invSide;
            latImpulse = std::clamp(Fin(latImpulse), -latLimit, latLimit);
            x.PushPair(side * latImpulse);
        }
        return sideSlip;
    }

    // A grounded wheel's tyre on the road: the hit it reports, with its slips.
    // False when the wheel's heading lies along the ground's normal (no tyre
    // direction), so the brake acts on the spin alone.
    static bool RollOnGround(WheelWork& x, float& omega, float brakeImpulse, float step, WheelHit& hit) {
        WheelCollider* w = x.w;
        float steer = Fin(w->steerAngle) * math::kDeg2Rad;
        Quaternion rot = w->transform()->rotation();
        btVector3 heading = ToBt(rot * Vector3(std::sin(steer), 0.f, std::cos(steer)));
        btVector3 fwd = heading - x.normal * heading.dot(x.normal);
        float longSlip = 0.f, sideSlip = 0.f;
        const bool onTyre = fwd.length2() > 1e-8f;
        if (onTyre) {
            fwd.normalize();
            btVector3 side = x.normal.cross(fwd);
            side.normalize();
            hit.forwardDir = FromBt(fwd);
            hit.sidewaysDir = FromBt(side);
            longSlip = DriveAlong(x, fwd, omega, brakeImpulse, step);
            sideSlip = GripAcross(x, fwd, side, step);
        }
        hit.point = FromBt(x.point);
        hit.normal = FromBt(x.normal);
        hit.force = x.load;
        hit.forwardSlip = longSlip;
        hit.sidewaysSlip = sideSlip;
        w->hitCollider_.Reset(x.groundRec ? x.groundRec->collider : nullptr);
        return onTyre;
    }

    // Motor, damping, tyre and brake on a wheel's spin; then what the wheel reports.
    static void TurnWheel(WheelWork& x, float step) {
        WheelCollider* w = x.w;
        float motor = Fin(w->motorTorque);
        float brake = std::fabs(Fin(w->brakeTorque));
        float damping = std::max(0.f, Fin(w->wheelDampingRate));
        float omega = Fin(w->omega_);
        omega += motor / x.inertia * step;
        omega -= omega * std::min(1.f, damping * step / x.inertia);
        const float brakeImpulse = brake * step;   // angular impulse the brake can give this step

        WheelHit hit;
        bool tyreBraked = false;   // the tyre solve applied the brake
        if (x.grounded) tyreBraked = RollOnGround(x, omega, brakeImpulse, step, hit);
        else w->hitCollider_.Reset();
        if (!tyreBraked) BrakeSpin(omega, brakeImpulse, x.inertia);
        omega = Fin(omega);
        w->omega_ = omega;
        w->grounded_ = x.grounded;
        w->hit_ = hit;
        w->rpm_ = Fin(omega * 60.f / (2.f * SIMD_PI));
        float spin = w->spinDegrees_ + omega * step * math::kRad2Deg;
        w->spinDegrees_ = std::isfinite(spin) ? math::Repeat360(spin) : 0.f;
    }
};

void Impl::SimulateWheels() {
    if (wheels.empty()) return;
    using WheelWork = WheelSteps::WheelWork;
    std::vector<WheelWork> work;
    work.reserve(wheels.size());
    std::vector<RayHitRec> rayHits;
    for (WheelCollider* w : wheels) work.push_back(WheelSteps::Probe(*this, w, rayHits));
    WheelSteps::ShareSprungMass(work);
    for (WheelWork& x : work)
        if (x.grounded) WheelSteps::Suspend(x, ToBt(gravity), dt);
    for (WheelWork& x : work) WheelSteps::TurnWheel(x, dt);
}

} // namespace engine::physics_detail
