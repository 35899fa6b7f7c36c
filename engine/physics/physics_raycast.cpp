// Ray casts: Bullet's broadphase picks the objects whose bounds the ray
// crosses; the shapes are then tested here, exactly and in double precision,
// in each shape's own frame. Bullet's convex casts (GJK or subsimplex) miss
// long thin boxes such as street slabs and lose precision on large shapes, so
// they are only used for concave meshes (exact triangle tests) and for convex
// meshes too flat to have a volume.
#include <cmath>
#include <limits>

#include <LinearMath/btConvexHullComputer.h>

#include "engine/physics/physics_internal.h"

namespace engine::physics_detail {

namespace {

using D3 = glm::dvec3;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kParallel = 1e-12;   // direction components below this count as zero

D3 Dv(const btVector3& v) { return D3(v.x(), v.y(), v.z()); }
btVector3 Bv(const D3& v) { return btVector3(static_cast<btScalar>(v.x), static_cast<btScalar>(v.y), static_cast<btScalar>(v.z)); }

// A ray in a shape's frame: unit direction, hits accepted up to `limit`.
struct LocalRay {
    D3 o, d;
    double limit;
};

// Entry into the interval [t0, t1] of a convex piece: a hit when it lies
// ahead within the limit; a ray whose start is already inside finds nothing.
bool Enters(double t0, double t1, double limit) { return t0 <= t1 && t0 >= 0.0 && t0 <= limit; }

bool RayBox(const LocalRay& r, const D3& half, double& t, D3& n) {
    double tNear = -kInf, tFar = kInf;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(r.d[i]) < kParallel) {
            if (r.o[i] < -half[i] || r.o[i] > half[i]) return false;
            continue;
        }
        double t1 = (-half[i] - r.o[i]) / r.d[i];
        double t2 = (half[i] - r.o[i]) / r.d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
        }
        tFar = std::min(tFar, t2);
    }
    if (axis < 0 || !Enters(tNear, tFar, r.limit)) return false;
    t = tNear;
    n = D3(0.0);
    n[axis] = r.d[axis] > 0.0 ? -1.0 : 1.0;
    return true;
}

// Where the ray is within `radius` of the point `c`. Measured from the
// closest approach, which keeps far rays precise.
bool SphereSpan(const LocalRay& r, const D3& c, double radius, double& t0, double& t1) {
    D3 oc = r.o - c;
    double tc = -glm::dot(oc, r.d);
    D3 q = oc + r.d * tc;
    double disc = radius * radius - glm::dot(q, q);
    if (disc < 0.0) return false;
    double s = std::sqrt(disc);
    t0 = tc - s;
    t1 = tc + s;
    return true;
}

bool RaySphere(const LocalRay& r, double radius, double& t, D3& n) {
    double t0, t1;
    if (!SphereSpan(r, D3(0.0), radius, t0, t1) || !Enters(t0, t1, r.limit)) return false;
    t = t0;
    n = glm::normalize(r.o + r.d * t);
    return true;
}

// A capsule is the union of its two end spheres and the cylinder between
// them; the ray's span through it runs from the earliest entry into any
// piece to the latest exit.
bool RayCapsule(const LocalRay& r, int axis, double radius, double halfHeight, double& t, D3& n) {
    double in = kInf, out = -kInf;
    auto add = [&](double a, double b) {
        in = std::min(in, a);
        out = std::max(out, b);
    };
    D3 top(0.0), bottom(0.0);
    top[axis] = halfHeight;
    bottom[axis] = -halfHeight;
    double a0, a1;
    if (SphereSpan(r, top, radius, a0, a1)) add(a0, a1);
    if (SphereSpan(r, bottom, radius, a0, a1)) add(a0, a1);
    // Cylinder side: the infinite cylinder's span clipped to the slab of the segment.
    D3 o = r.o, d = r.d;
    o[axis] = 0.0;
    d[axis] = 0.0;
    double dd = glm::dot(d, d);
    double c0 = -kInf, c1 = kInf;
    bool cyl = true;
    if (dd < kParallel * kParallel) {
        cyl = glm::dot(o, o) <= radius * radius;
    } else {
        double tc = -glm::dot(o, d) / dd;
        D3 q = o + d * tc;
        double disc = radius * radius - glm::dot(q, q);
        if (disc < 0.0) cyl = false;
        else {
            double s = std::sqrt(disc / dd);
            c0 = tc - s;
            c1 = tc + s;
        }
    }
    if (cyl) {
        if (std::fabs(r.d[axis]) < kParallel) {
            cyl = std::fabs(r.o[axis]) <= halfHeight;
        } else {
            double s0 = (-halfHeight - r.o[axis]) / r.d[axis];
            double s1 = (halfHeight - r.o[axis]) / r.d[axis];
            if (s0 > s1) std::swap(s0, s1);
            c0 = std::max(c0, s0);
            c1 = std::min(c1, s1);
            cyl = c0 <= c1;
        }
    }
    if (cyl) add(c0, c1);
    if (!Enters(in, out, r.limit)) return false;
    t = in;
    D3 p = r.o + r.d * t;
    D3 axisPoint(0.0);
    axisPoint[axis] = std::clamp(p[axis], -halfHeight, halfHeight);
    n = p - axisPoint;
    double len = glm::length(n);
    if (len > 0.0) n /= len;
    else n = -r.d;
    return true;
}

// Convex polytope given by its face planes (n . x <= w inside).
bool RayHull(const LocalRay& r, const std::vector<glm::dvec4>& planes, double& t, D3& n) {
    double tNear = -kInf, tFar = kInf;
    int face = -1;
    for (size_t i = 0; i < planes.size(); ++i) {
        D3 pn(planes[i]);
        double denom = glm::dot(pn, r.d);
        double dist = planes[i].w - glm::dot(pn, r.o);   // >= 0 on the inner side
        if (std::fabs(denom) < kParallel) {
            if (dist < 0.0) return false;
            continue;
        }
        double ti = dist / denom;
        if (denom < 0.0) {
            if (ti > tNear) {
                tNear = ti;
                face = static_cast<int>(i);
            }
        } else {
            tFar = std::min(tFar, ti);
        }
    }
    if (face < 0 || !Enters(tNear, tFar, r.limit)) return false;
    t = tNear;
    n = D3(planes[static_cast<size_t>(face)]);
    return true;
}

// Bullet's own test of one shape, keeping its nearest hit.
struct NearestResult : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    int triangle = -1;
    bool hit = false;
    const btMatrix3x3* basis = nullptr;

    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& rr, bool normalInWorldSpace) override {
        hit = true;
        m_closestHitFraction = rr.m_hitFraction;
        normal = normalInWorldSpace ? rr.m_hitNormalLocal : *basis * rr.m_hitNormalLocal;
        triangle = rr.m_localShapeInfo ? rr.m_localShapeInfo->m_triangleIndex : -1;
        return rr.m_hitFraction;
    }
};

class RayCaster : public btBroadphaseRayCallback {
public:
    RayCaster(const Vector3& origin, const Vector3& direction, float length, const RayFilter& filter, bool all,
              std::vector<RayHitRec>& hits)
        : filter_(filter), all_(all), hits_(hits), length_(length) {
        o_ = D3(origin);
        d_ = glm::normalize(D3(direction));
        from_ = ToBt(origin);
        dir_ = Bv(d_);
        to_ = from_ + dir_ * length;
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = std::fabs(dir_[i]) < 1e-20f ? btScalar(BT_LARGE_FLOAT) : 1.f / dir_[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.f;
        }
        m_lambda_max = length;
    }

    const btVector3& from() const { return from_; }
    const btVector3& to() const { return to_; }
    void Finish() {
        if (!all_ && found_) hits_.push_back(best_);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Actor* a = ActorOf(obj);
        if (!a || !filter_.AcceptActor(*a)) return true;
        ForEachCollider(*a, obj, [&](ColliderRec* r, const btCollisionShape* shape, const btTransform& pose) { Leaf(r, shape, pose, obj); });
        return true;
    }

private:
    void Leaf(ColliderRec* r, const btCollisionShape* shape, const btTransform& pose, const btCollisionObject* obj) {
        if (!shape || !filter_.Accept(*r)) return;
        const double limit = !all_ && found_ ? best_.distance : length_;
        const btMatrix3x3& b = pose.getBasis();
        // Into the shape's frame: the transpose of the basis undoes the rotation.
        D3 rel = o_ - Dv(pose.getOrigin());
        LocalRay ray;
        for (int j = 0; j < 3; ++j) {
            ray.o[j] = b[0][j] * rel.x + b[1][j] * rel.y + b[2][j] * rel.z;
            ray.d[j] = b[0][j] * d_.x + b[1][j] * d_.y + b[2][j] * d_.z;
        }
        ray.limit = limit;
        double t = 0.0;
        D3 n(0.0);
        bool hit = false;
        switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            hit = RayBox(ray, Dv(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin()), t, n);
            break;
        case SPHERE_SHAPE_PROXYTYPE: hit = RaySphere(ray, static_cast<const btSphereShape*>(shape)->getRadius(), t, n); break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* c = static_cast<const btCapsuleShape*>(shape);
            hit = RayCapsule(ray, c->getUpAxis(), c->getRadius(), c->getHalfHeight(), t, n);
            break;
        }
        case CONVEX_HULL_SHAPE_PROXYTYPE:
            if (!r->hullPlanes.empty()) {
                hit = RayHull(ray, r->hullPlanes, t, n);
                break;
            }
            [[fallthrough]];
        default: Fallback(r, shape, pose, obj, limit); return;
        }
        if (!hit) return;
        D3 wn(glm::dot(D3(b[0][0], b[0][1], b[0][2]), n), glm::dot(D3(b[1][0], b[1][1], b[1][2]), n),
              glm::dot(D3(b[2][0], b[2][1], b[2][2]), n));
        Record(r, obj, t, Bv(wn), -1);
    }

    void Fallback(ColliderRec* r, const btCollisionShape* shape, const btTransform& pose, const btCollisionObject* obj, double limit) {
        NearestResult cb;
        cb.basis = &pose.getBasis();
        // The convex cast is only reached by flat convex meshes; concave meshes use exact triangle tests.
        cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        // A little past the best so far, so that a tie still reaches the id rule.
        cb.m_closestHitFraction = static_cast<btScalar>(std::min(1.0, limit / length_ * (1.0 + 1e-6) + 1e-9));
        btTransform from(btMatrix3x3::getIdentity(), from_), to(btMatrix3x3::getIdentity(), to_);
        btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(obj), shape, pose, cb);
        if (!cb.hit) return;
        double t = static_cast<double>(cb.m_closestHitFraction) * length_;
        if (t > limit) return;
        btVector3 n = cb.normal;
        if (n.length2() > 0) n.normalize();
        Record(r, obj, t, n, r->desc.kind == ColliderShape::Kind::Mesh ? cb.triangle : -1);
    }

    void Record(ColliderRec* r, const btCollisionObject* obj, double t, const btVector3& n, int triangle) {
        RayHitRec h{r, obj, t, n, triangle};
        if (all_) {
            hits_.push_back(h);
            return;
        }
        if (!found_ || t < best_.distance || (t == best_.distance && r->id < best_.rec->id)) {
            best_ = h;
            found_ = true;
        }
    }

    const RayFilter& filter_;
    const bool all_;
    std::vector<RayHitRec>& hits_;
    const double length_;
    D3 o_, d_;
    btVector3 from_, dir_, to_;
    RayHitRec best_;
    bool found_ = false;
};

} // namespace

std::vector<glm::dvec4> HullPlanes(const std::vector<btScalar>& xyz) {
    std::vector<glm::dvec4> planes;
    const int count = static_cast<int>(xyz.size() / 3);
    if (count < 4) return planes;
    btConvexHullComputer hull;
    hull.compute(xyz.data(), static_cast<int>(3 * sizeof(btScalar)), count, 0.f, 0.f);
    const int nv = hull.vertices.size();
    if (nv < 4 || hull.faces.size() < 4) return planes;
    D3 centre(0.0);
    for (int i = 0; i < nv; ++i) centre += Dv(hull.vertices[i]);
    centre /= static_cast<double>(nv);
    double extent = 0.0;
    for (int i = 0; i < nv; ++i) extent = std::max(extent, glm::length(Dv(hull.vertices[i]) - centre));
    for (int f = 0; f < hull.faces.size(); ++f) {
        // Newell's normal of the face polygon.
        const btConvexHullComputer::Edge* start = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* e = start;
        D3 n(0.0);
        D3 anyPoint = Dv(hull.vertices[e->getSourceVertex()]);
        int guard = 0;
        do {
            D3 a = Dv(hull.vertices[e->getSourceVertex()]);
            D3 b = Dv(hull.vertices[e->getTargetVertex()]);
            n += D3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
            e = e->getNextEdgeOfFace();
        } while (e != start && ++guard < 4 * nv);
        double len = glm::length(n);
        if (!(len > 1e-12 * std::max(1.0, extent * extent))) continue;
        n /= len;
        if (glm::dot(n, anyPoint - centre) < 0.0) n = -n;
        // The plane through the outermost hull point along the normal keeps every point inside.
        double w = -kInf;
        for (int i = 0; i < nv; ++i) w = std::max(w, glm::dot(n, Dv(hull.vertices[i])));
        planes.emplace_back(n, w);
    }
    // A hull with no thickness is left to Bullet.
    double thinnest = kInf;
    for (const auto& p : planes) {
        D3 n(p);
        double lo = kInf;
        for (int i = 0; i < nv; ++i) lo = std::min(lo, glm::dot(n, Dv(hull.vertices[i])));
        thinnest = std::min(thinnest, p.w - lo);
    }
    if (planes.size() < 4 || !(thinnest > 1e-6 * std::max(1.0, extent))) planes.clear();
    return planes;
}

void Impl::CastRay(const Vector3& origin, const Vector3& direction, float length, const RayFilter& filter, bool all,
                   std::vector<RayHitRec>& hits) const {
    hits.clear();
    if (!broadphase || !(length > 0.f) || !Finite(origin) || !Finite(direction) || math::IsZeroDirection(direction)) return;
    RayCaster caster(origin, direction, length, filter, all, hits);
    broadphase->rayTest(caster.from(), caster.to(), caster);
    caster.Finish();
}

} // namespace engine::physics_detail
