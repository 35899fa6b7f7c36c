#pragma once
// Internals of the physics system shared by its source files. Not for game code.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"

namespace engine::physics_detail {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

inline bool Finite(float f) { return std::isfinite(f); }
inline bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

inline float SaneMass(float m) { return std::isfinite(m) ? std::max(m, 1e-6f) : 1.f; }

struct Pose {
    Vector3 p{0.f};
    Quaternion q{1, 0, 0, 0};
    bool operator==(const Pose& o) const { return p == o.p && q == o.q; }
    btTransform Bt() const { return btTransform(ToBt(q), ToBt(p)); }
    static Pose From(const btTransform& t) { return {FromBt(t.getOrigin()), glm::normalize(FromBt(t.getRotation()))}; }
};

struct BodyRec;
struct ColliderRec;

// One Bullet collision object.
struct Actor {
    enum class Kind { Body, Static, Trigger };
    Kind kind = Kind::Static;
    btCollisionObject* object = nullptr;
    BodyRec* owner = nullptr;       // the body it is (Body) or follows (Trigger)
    ColliderRec* single = nullptr;  // set when the object's shape is this collider's own shape
    const std::vector<ColliderRec*>* children = nullptr;   // compound members by child index
    ColliderRec* At(int index) const;
};

// Which components of one object may take contact reports, as of a version
// of its component list. A component that stops taking a report never takes
// it again, so what this says is never too little.
struct ListenerCache {
    static constexpr uint8_t kMany = 255;
    uint64_t version = 0;   // of the list it was taken from; lists with components start at 1
    uint8_t wants = 0;      // reports some component may take
    uint8_t count = 0;      // entries below, or kMany: look at every component
    std::array<uint8_t, 6> index{};   // places in the list
    std::array<uint8_t, 6> takes{};   // reports each may take
    // The components at those places: the same while the version holds.
    std::array<Component*, 6> component{};
};

struct ColliderRec {
    // What each step reads for every touching pair and every sync comes
    // first, in as few cache lines as it takes.
    Collider* collider = nullptr;
    GameObject* object = nullptr;     // the collider's
    uint64_t id = 0;
    BodyRec* body = nullptr;   // body it moves with (member, or follower when a trigger)
    GameObject* bodyObject = nullptr;   // the body's object when it is another one
    int layer = 0;             // the object's layer as of the last sync: steps filter pairs by it
    bool trigger = false;
    bool dead = false;   // unregistered during a dispatch; freed when it ends
    bool member = false;       // part of the body's own shape
    bool ownInWorld = false;
    // Reports some component of either object may take, as of a count of
    // GameObject::ComponentListChanges: a hint for which points to collect.
    uint8_t mayTake = 0;
    uint64_t mayTakeAt = ~uint64_t{0};
    uint64_t syncedVersion = 0;
    ColliderShape desc;    // what the shape was built from
    Actor ownActor;        // of `own`, which pairs point at
    ListenerCache ownListeners;     // of the collider's object
    ListenerCache bodyListeners;    // of the body's object, when it is another one

    Ref<Collider> ref;
    uint64_t serial = 0;   // registration number: a re-enabled collider is a new partner
    Vector3 scale{1.f};
    bool excluded = false;  // concave mesh under a body: no shape in the world
    float volume = 0.f;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<btScalar> meshVerts;
    std::vector<int> meshIdx;
    std::vector<glm::dvec4> hullPlanes;   // convex mesh faces (outward normal, offset) for exact rays; empty when flat

    std::unique_ptr<btCollisionObject> own;   // static or trigger object
    btTransform local = btTransform::getIdentity();   // member pose in the body frame
    int childIndex = -1;
    bool warnedConcave = false;
};

struct BodySettings {
    float mass = -1, drag = -1, angularDrag = -1;
    bool useGravity = false, isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    bool automaticCom = true;
    Vector3 customCom{0.f};
    Vector3 gravity{0.f};
    float maxAngularVelocity = std::numeric_limits<float>::infinity();   // capped after Bullet's step
};

struct BodyRec {
    // What every step reads for every body comes first.
    Rigidbody* rb = nullptr;
    GameObject* object = nullptr;     // the body's
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool dirty = true;
    bool kinematic = false;
    bool hasMovePos = false, hasMoveRot = false, writeBack = false;
    bool written = false;
    uint64_t syncedVersion = 0;
    Vector3 com{0.f};   // centre of mass in the object's frame (unscaled)
    Vector3 preStepVelocity{0.f};
    Pose lastWritten;
    std::vector<ColliderRec*> members;    // by child index
    std::vector<ColliderRec*> followers;  // trigger colliders riding on the body
    Actor actor;
    BodySettings applied;

    uint64_t id = 0;
    int depth = 0;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    Vector3 movePos{0.f};
    Quaternion moveRot{1, 0, 0, 0};
    Vector3 startLinear{0.f}, startAngular{0.f};   // applied when the body is first built
    Vector3 inertiaPerKg{0.1f};
};

// One touching pair this step, lower instance id first.
struct PairNow {
    ColliderRec* a = nullptr;
    ColliderRec* b = nullptr;
    bool trigger = false;
    uint32_t contactBegin = 0, contactEnd = 0;
    // Set when no component wanted the points as they were collected: they
    // stay in Bullet's manifold (body 1 is `a` when `flip`).
    const btPersistentManifold* manifold = nullptr;
    bool flip = false;
};

// Consecutive points of one pair in `contacts` (none for a trigger pair).
struct ContactRun {
    ColliderRec* a;
    ColliderRec* b;
    uint32_t begin, end;
    bool trigger;
    const btPersistentManifold* manifold;   // points left there, as in PairNow
    bool flip;
    uint64_t key;   // both ids, low 32 bits each: the sort key when ids are that small
};

// One point of a touching pair, as the lower-id collider `a` sees it.
struct ContactRaw {
    Vector3 point;    // midway between the two surfaces
    Vector3 normal;   // from b toward a
    float distance;
    float impulse;

    // `flip` when body 1 of the manifold is `a`.
    static ContactRaw From(const btManifoldPoint& pt, bool flip) {
        const btVector3 mid = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
        const btVector3 nrm = flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
        return {FromBt(mid), FromBt(nrm), pt.getDistance(), pt.getAppliedImpulse()};
    }
};

// A pair remembered from the last step. Records of colliders switched off
// between steps are purged from this list at once, so the pointers hold.
struct PairState {
    ColliderRec* a;
    ColliderRec* b;
    bool trigger;
};

// One ray hit: the collider, the Bullet object it lives in, the distance along
// the ray and the world normal facing the ray.
struct RayHitRec {
    ColliderRec* rec = nullptr;
    const btCollisionObject* object = nullptr;
    double distance = 0.0;
    btVector3 normal{0, 0, 0};
    int triangle = -1;   // concave meshes only
};

// Which colliders a ray sees: whole Bullet objects first (a static or trigger
// object, or a body with all its members), then each collider in them.
struct RayFilter {
    virtual ~RayFilter() = default;
    virtual bool AcceptActor(const Actor& a) const = 0;
    virtual bool Accept(const ColliderRec& r) const = 0;
};

class Dispatcher;
class BroadphaseFilter;

struct Impl {
    Impl();
    ~Impl();

    // World.
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<BroadphaseFilter> filter;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    bool shutdown = false;
    bool resetPending = false;
    int64_t steps = 0;
    float dt = 0.02f;
    Vector3 gravity{0.f, -9.81f, 0.f};

    // Scene records.
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<BodyRec>> bodies;   // parents before children once sorted
    bool bodiesOrderDirty = false;
    bool anyBodyDirty = false;
    std::vector<ColliderRec*> unassigned;
    std::vector<WheelCollider*> wheels;   // by instance id
    uint64_t nextSerial = 0;

    // Layers.
    std::array<uint32_t, 32> layerCollides{};   // bit b of entry a: layers a and b collide
    std::set<std::pair<uint64_t, uint64_t>> ignoredPairs;

    // Reports.
    std::vector<PairState> pairs;
    std::vector<PairState> nextPairs;
    std::vector<ContactRaw> contacts;
    std::vector<ContactRaw> sortedContacts;
    std::vector<ContactRun> runs;
    std::vector<uint64_t> runKeys;                         // this step's pair keys, as they came
    std::vector<std::pair<uint64_t, uint32_t>> runOrder;   // (pair key, run) to sort
    std::vector<uint64_t> lastRunKeys;                     // the last sort's keys, as they came
    std::vector<uint32_t> lastRunOrder;                    // and the runs in the order it gave
    bool lastRunSplit = false;                             // whether a pair came in pieces then
    std::vector<uint32_t> wideOrder;                       // runs sorted by whole ids
    std::vector<PairNow> now;
    struct Listening {
        Component* component;
        size_t index;   // its place in the object's list when the report began
    };
    std::vector<Listening> scratchListeners;
    std::vector<BodyRec*> carried;   // bodies under another transform, written this step
    std::vector<std::unique_ptr<ColliderRec>> graveyard;
    Collision scratchCollision;
    bool dispatching = false;
    static constexpr int kEnter = 0, kStay = 1, kExit = 2;

    // Transform change stamp for queries.
    Transform probe{nullptr};
    uint64_t syncStamp = 0;

    void CreateWorld();
    void DestroyWorld();
    void ResetWorld();

    void RegisterCollider(Collider* c);
    void UnregisterCollider(Collider* c);
    void RegisterBody(Rigidbody* rb);
    void UnregisterBody(Rigidbody* rb);
    void RegisterWheel(WheelCollider* w);
    void UnregisterWheel(WheelCollider* w);

    void EnsureStructure();
    void MarkSubtreeUnassigned(GameObject* go);
    void Detach(ColliderRec* r);
    void Unassign(ColliderRec* r);
    void Assign(ColliderRec* r);
    void BuildShape(ColliderRec* r);
    void MakeOwnObject(ColliderRec* r, bool trigger);
    void RebuildBody(BodyRec* b);
    void RemoveBodyFromWorld(BodyRec* b);
    void ApplySettings(BodyRec* b);
    void ApplyMassProps(BodyRec* b);
    BodyRec* FindBody(const Component* c) const;
    void PurgePairs(const ColliderRec* r);

    Pose ObjectPoseFromTransform(const BodyRec* b) const;
    Pose ObjectPoseFromBody(const BodyRec* b) const;
    Pose ShapePose(const ColliderRec* r) const;
    void Teleport(BodyRec* b, const Pose& objectPose);
    void PlaceOwn(ColliderRec* r);

    uint64_t BumpStamp();
    void SyncTransforms(bool full);
    void ApplyMoves();   // and notes each body's velocity before the step
    void Step();
    void WriteBack();    // caps angular speeds first
    void CollectContacts();
    void Dispatch();
    void Deliver(int kind, ColliderRec* a, ColliderRec* b, bool trigger, const PairNow* pair);
    static void Listeners(ListenerCache& cache, const GameObject* go);
    // Which of `reports` some component of `go` takes now; with `out`, also
    // which components (in list order).
    static uint8_t Takers(ListenerCache& cache, const GameObject* go, uint8_t reports, std::vector<Listening>* out);
    // Whether a component of the collider's object or body object may take one
    // of `reports`. May say yes for nothing; says no only when nobody does.
    static bool MayListen(ColliderRec* r, uint8_t reports);
    // Copies the points of this step's pairs that were left in manifolds:
    // taking an object out of the world frees its manifolds.
    void KeepLeftPoints();

    void SimulateWheels();

    bool LayersCollide(int a, int b) const { return (layerCollides[a & 31] >> (b & 31)) & 1u; }
    bool CollidersMayTouch(const ColliderRec* a, const ColliderRec* b) const;
    bool ActorsMayTouch(const Actor* a, const Actor* b) const;
    static bool Live(const ColliderRec* r) { return !r->dead; }

    // Queries (physics_queries.cpp).
    void PrepareQuery();
    // Casts a ray of `length` along the unit `direction` (physics_raycast.cpp).
    // Bullet's broadphase finds the objects; boxes, spheres, capsules and
    // convex meshes are then tested exactly, concave meshes by Bullet. Rays
    // that start inside a solid shape do not hit it. Closest mode leaves at
    // most one hit (the nearest, the lower collider id on a tie); `all` leaves
    // the nearest hit of every collider, unordered.
    void CastRay(const Vector3& origin, const Vector3& direction, float length, const RayFilter& filter, bool all,
                 std::vector<RayHitRec>& hits) const;

    static Impl* active;
};

Impl* ActiveImpl();
// Face planes of the convex hull of packed xyz points; empty when the hull is flat.
std::vector<glm::dvec4> HullPlanes(const std::vector<btScalar>& xyz);
inline Actor* ActorOf(const btCollisionObject* o) { return o ? static_cast<Actor*>(o->getUserPointer()) : nullptr; }
inline ColliderRec* RecOfShape(const btCollisionShape* s) { return s ? static_cast<ColliderRec*>(s->getUserPointer()) : nullptr; }

// Calls leaf(rec, shape, pose) for each collider an object carries: the
// object's own shape, or each member of its compound with the member's pose.
template <class Leaf> void ForEachCollider(const Actor& a, const btCollisionObject* obj, Leaf&& leaf) {
    const btCollisionShape* shape = obj->getCollisionShape();
    const btTransform& pose = obj->getWorldTransform();
    if (a.single) {
        leaf(a.single, shape, pose);
    } else if (a.children && shape && shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            if (ColliderRec* r = a.At(i)) leaf(r, compound->getChildShape(i), pose * compound->getChildTransform(i));
    }
}

} // namespace engine::physics_detail
