// Scene queries, layers and the collision matrix.
#include <algorithm>
#include <array>
#include <memory>
#include <set>

#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_query_index.h"

namespace engine {

// Answers scene queries (rays, box and sphere overlaps) and keeps the layer names, the layer
// collision bits and the ignored collider pairs. A query first turns away unusable input, then
// goes through ReadyImpl, which syncs transforms before the world is read. It hands a filter made
// of layer mask and trigger choice to the ray caster, to Bullet's contact test or to the query
// broadphase. Lists of results are sorted and stripped of repeats before they are returned, so
// their order does not depend on how Bullet walked the scene.
bool Physics::queriesHitTriggers = true;

namespace {

using namespace physics_detail;

// The static is built on the first call, so the names are ready whenever they are asked for, even
// during static initialisation. The reference lets SetLayerName write into the same table the
// look-ups read.
std::array<std::string, 32>& LayerNames() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

// The global flag is read when the query runs, so changing it affects the next UseGlobal query. A
// value other than Collide or UseGlobal leaves triggers out.
bool HitsTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

bool InMask(const ColliderRec* r, int mask) {
    // Masking with 31 keeps the shift below the width of the mask. Layer 5 with mask 48 gives 48
    // >> 5 = 1, so it passes; layer 3 gives 6, whose low bit is 0, so it does not.
    int layer = r->collider->gameObject()->layer & 31;
    return (static_cast<uint32_t>(mask) >> layer) & 1u;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < Physics::kLayerCount; }

struct QueryFilter {
    int mask = Physics::DefaultRaycastLayers;
    bool triggers = true;
    // A null record is refused here, so a failed look-up can be passed in unchecked. The trigger
    // test comes first and spares non-matching triggers the walk to their game object.
    bool Accept(const ColliderRec* r) const { return r && (!r->trigger || triggers) && InMask(r, mask); }
    // A compound's members are judged one by one.
    bool AcceptActor(const Actor& a) const { return a.single ? Accept(a.single) : true; }
    // Objects that lead to no Actor are refused, since no collider could be reported for them.
    bool AcceptObject(const btCollisionObject* o) const {
        const Actor* a = ActorOf(o);
        return a && AcceptActor(*a);
    }
};

// Lets the ray caster apply the same rules through its own interface: AcceptActor once per object,
// then Accept for each shape of it.
struct QueryRayFilter : RayFilter {
    QueryFilter filter;
    bool AcceptActor(const Actor& a) const override { return filter.AcceptActor(a); }
    bool Accept(const ColliderRec& r) const override { return filter.Accept(&r); }
};

// Gathers colliders from Bullet's contact points. Two shapes can touch at several points, so found
// may hold the same record more than once and callers must remove repeats.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    QueryFilter filter;
    std::vector<ColliderRec*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // A positive distance is a gap that Bullet still reports as a near contact. Exactly 0,
        // mere touching, counts as an overlap.
        if (cp.getDistance() > 0.f) return 0;
        // The probe may come as either wrapper, so the other side's wrapper and child index must
        // be picked together.
        bool firstIsSelf = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* other = firstIsSelf ? w1 : w0;
        int index = firstIsSelf ? index1 : index0;
        Actor* a = ActorOf(other->getCollisionObject());
        if (!a) return 0;
        ColliderRec* r = RecOfShape(other->getCollisionShape());
        // The child index is only used when the shape itself leads to no record.
        if (!r) r = a->At(index);
        // Compounds pass needsCollision whole, so this is where their members meet the mask and
        // trigger rules.
        if (filter.Accept(r)) found.push_back(r);
        return 0;
    }
};

bool RayInput(const Vector3& origin, const Vector3& direction, float maxDistance, Vector3& dir, float& length) {
    // Writing the test as !(maxDistance > 0) also refuses NaN. An infinite distance passes and is
    // cut to 1e6 on the next line, which keeps later arithmetic finite.
    if (!Finite(origin) || !Finite(direction) || math::IsZeroDirection(direction) || !(maxDistance > 0.f)) return false;
    length = std::min(maxDistance, 1e6f);
    dir = glm::normalize(direction);
    // The squared length of a very short direction can underflow to zero, and normalising then
    // yields infinities or NaN.
    return Finite(dir);
}

RaycastHit ToHit(const RayHitRec& h, const Vector3& origin, const Vector3& dir) {
    RaycastHit r;
    r.collider = h.rec->collider;
    // The sum is done in double and narrowed once at the end, so a distant hit is not rounded at
    // each step.
    r.point = Vector3(glm::dvec3(origin) + glm::dvec3(dir) * h.distance);
    r.normal = FromBt(h.normal);
    r.distance = static_cast<float>(h.distance);
    r.triangleIndex = h.triangle;
    return r;
}

// Every query here that touches the world gets its Impl from this function; skipping it would test
// colliders at poses from before the latest transform changes. Null means there is nothing to
// query, and callers then report no hits.
Impl* ReadyImpl() {
    Impl* impl = ActiveImpl();
    if (!impl || !impl->world) return nullptr;
    impl->PrepareQuery();
    return impl;
}

void SortUnique(std::vector<ColliderRec*>& found, std::vector<Collider*>& out) {
    std::sort(found.begin(), found.end(), [](const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; });
    // unique only drops neighbours. Sorting by id has already put repeats of one record side by
    // side.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    out.reserve(found.size());
    for (ColliderRec* r : found) out.push_back(r->collider);
}

// Runs Bullet's contact test with a temporary object that is never added to the world. The
// rotation is normalised here, so it must not have zero length; OverlapBox sees to that.
std::vector<Collider*> Overlap(btCollisionShape& shape, const Vector3& center, const Quaternion& rotation, int mask,
                               QueryTriggerInteraction q) {
    std::vector<Collider*> out;
    Impl* impl = ReadyImpl();
    if (!impl) return out;
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(ToBt(glm::normalize(rotation)), ToBt(center)));
    OverlapCallback cb;
    cb.self = &probe;
    cb.filter.mask = mask;
    cb.filter.triggers = HitsTriggers(q);
    impl->world->contactTest(&probe, cb);
    SortUnique(cb.found, out);
    return out;
}

// Bullet's own test of one whole object against a probe sphere, for the
// shapes the query records do not test themselves (meshes).
class SphereFallback {
public:
    // Keeps references to the world, the filter and the output list, so all three must outlive
    // this object.
    SphereFallback(btCollisionWorld& world, const Vector3& center, float radius, const QueryFilter& filter, std::vector<ColliderRec*>& found)
        : world_(world), c_(center), r_(radius), filter_(filter), found_(found) {}

    void operator()(const btCollisionObject* obj) {
        // The probe is made for the first object handed over and reused afterwards, so a query
        // that meets no such shape allocates nothing here.
        if (!probe_) {
            probeShape_ = std::make_unique<btSphereShape>(r_);
            probe_ = std::make_unique<btCollisionObject>();
            probe_->setCollisionShape(probeShape_.get());
            probe_->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(c_)));
        }
        OverlapCallback cb;
        cb.self = probe_.get();
        // The pair test covers the whole object, so the filter has to judge each collider it
        // reports, not just the one that led here.
        cb.filter = filter_;
        world_.contactPairTest(probe_.get(), const_cast<btCollisionObject*>(obj), cb);
        found_.insert(found_.end(), cb.found.begin(), cb.found.end());
    }

private:
    btCollisionWorld& world_;
    Vector3 c_;
    float r_;
    const QueryFilter& filter_;
    std::vector<ColliderRec*>& found_;
    // Declared before probe_ and so destroyed after it, because the probe holds a plain pointer to
    // this shape.
    std::unique_ptr<btSphereShape> probeShape_;
    std::unique_ptr<btCollisionObject> probe_;
};

} // namespace

namespace physics_detail {
void Impl::PrepareQuery() { SyncTransforms(false); }
}

// ------------------------------------------------------------------ hits

GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
// A collider attached to a body yields the body's transform, which can belong to another object
// than gameObject() returns.
Transform* RaycastHit::transform() const {
    if (!collider) return nullptr;
    Rigidbody* rb = collider->attachedRigidbody();
    return rb ? rb->transform() : collider->transform();
}

// ------------------------------------------------------------------ layers

int LayerMask::NameToLayer(const std::string& name) {
    // Unnamed slots hold empty strings, so without this test an empty name would match the first
    // unnamed layer.
    if (name.empty()) return -1;
    auto& names = LayerNames();
    // If two layers share a name, the lower index wins.
    for (int i = 0; i < 32; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) { return ValidLayer(layer) ? LayerNames()[static_cast<size_t>(layer)] : std::string(); }

void LayerMask::SetLayerName(int layer, const std::string& name) {
    if (!ValidLayer(layer)) {
        Log::Error("LayerMask: no layer " + std::to_string(layer));
        return;
    }
    LayerNames()[static_cast<size_t>(layer)] = name;
}

int LayerMask::GetMask(std::initializer_list<std::string> layerNames) {
    int mask = 0;
    for (const auto& n : layerNames) {
        int l = NameToLayer(n);
        // Unknown names add no bit. "Water" and "UI" give 1 << 4 | 1 << 5 = 48.
        if (l >= 0) mask |= 1 << l;
    }
    return mask;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        // When both layers are bad, only layer1 is reported.
        Log::Error("Physics: no layer " + std::to_string(ValidLayer(layer1) ? layer2 : layer1));
        return;
    }
    Impl* impl = ActiveImpl();
    if (!impl) return;
    // Each layer has a row of 32 bits. Both rows are written to keep the matrix symmetric:
    // ignoring 4 and 5 clears bit 5 of row 4 and bit 4 of row 5.
    auto set = [&](int a, int b) {
        if (ignore) impl->layerCollides[static_cast<size_t>(a)] &= ~(1u << b);
        else impl->layerCollides[static_cast<size_t>(a)] |= 1u << b;
    };
    set(layer1, layer2);
    set(layer2, layer1);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    Impl* impl = ActiveImpl();
    // With no active Impl or a bad layer the answer is false, meaning "not ignored".
    if (!impl || !ValidLayer(layer1) || !ValidLayer(layer2)) return false;
    return !impl->LayersCollide(layer1, layer2);
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    Impl* impl = ActiveImpl();
    if (!impl || !a || !b || a == b) return;
    uint64_t x = a->InstanceId(), y = b->InstanceId();
    // Ordering the ids makes (a, b) and (b, a) one key: ids 9 and 4 are stored as (4, 9).
    // GetIgnoreCollision must build its key the same way.
    auto key = std::make_pair(std::min(x, y), std::max(x, y));
    if (ignore) impl->ignoredPairs.insert(key);
    else impl->ignoredPairs.erase(key);
}

bool Physics::GetIgnoreCollision(Collider* a, Collider* b) {
    Impl* impl = ActiveImpl();
    if (!impl || !a || !b) return false;
    uint64_t x = a->InstanceId(), y = b->InstanceId();
    return impl->ignoredPairs.count(std::make_pair(std::min(x, y), std::max(x, y))) > 0;
}

Vector3 Physics::gravity() {
    Impl* impl = ActiveImpl();
    return impl ? impl->gravity : Vector3(0.f, -9.81f, 0.f);
}

void Physics::SetGravity(const Vector3& g) {
    Impl* impl = ActiveImpl();
    if (!impl || !Finite(g)) return;
    // Stored even when no world exists yet, so gravity() returns it either way.
    impl->gravity = g;
    if (impl->world) impl->world->setGravity(ToBt(g));
}

void Physics::SyncTransforms() {
    if (Impl* impl = ActiveImpl()) impl->SyncTransforms(true);
}

// ------------------------------------------------------------------ rays

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    // Cleared first, so a miss or a refused ray leaves no old hit with the caller.
    hit = RaycastHit{};
    Vector3 dir;
    float length;
    if (!RayInput(origin, direction, maxDistance, dir, length)) return false;
    Impl* impl = ReadyImpl();
    if (!impl) return false;
    QueryRayFilter f;
    f.filter.mask = layerMask;
    f.filter.triggers = HitsTriggers(q);
    std::vector<RayHitRec> hits;
    // Passing false asks for the nearest hit only, so hits holds at most one entry.
    impl->CastRay(origin, dir, length, f, false, hits);
    if (hits.empty()) return false;
    hit = ToHit(hits.front(), origin, dir);
    return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit, int layerMask,
                      QueryTriggerInteraction q) {
    return Raycast(origin, direction, hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction q) {
    std::vector<RaycastHit> out;
    Vector3 dir;
    float length;
    if (!RayInput(origin, direction, maxDistance, dir, length)) return out;
    Impl* impl = ReadyImpl();
    if (!impl) return out;
    QueryRayFilter f;
    f.filter.mask = layerMask;
    f.filter.triggers = HitsTriggers(q);
    std::vector<RayHitRec> hits;
    impl->CastRay(origin, dir, length, f, true, hits);
    // One hit per collider, its nearest; then nearest first, ties by collider id.
    std::sort(hits.begin(), hits.end(), [](const RayHitRec& a, const RayHitRec& b) {
        // Groups the hits by collider with the nearest first in each group, which is the one
        // unique keeps.
        return a.rec->id != b.rec->id ? a.rec->id < b.rec->id : a.distance < b.distance;
    });
    hits.erase(std::unique(hits.begin(), hits.end(), [](const RayHitRec& a, const RayHitRec& b) { return a.rec == b.rec; }), hits.end());
    // Must be stable to keep the id order among equal distances. Hits (7, 2.0), (3, 5.0), (3, 2.0)
    // as id and distance shrink to (3, 2.0), (7, 2.0) and stay in that order.
    std::stable_sort(hits.begin(), hits.end(), [](const RayHitRec& a, const RayHitRec& b) { return a.distance < b.distance; });
    out.reserve(hits.size());
    for (const auto& h : hits) out.push_back(ToHit(h, origin, dir));
    return out;
}

// ------------------------------------------------------------------ overlaps

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                                           int layerMask, QueryTriggerInteraction q) {
    if (!Finite(center) || !Finite(halfExtents) || !Finite(orientation)) return {};
    // Negative extents count by size, and a zero extent becomes a thin box rather than a
    // degenerate one.
    Vector3 half = glm::max(glm::abs(halfExtents), Vector3(1e-4f));
    btBoxShape box(ToBt(half));
    // The margin is a fifth of the smallest half extent, at most 0.04: a half extent of 0.1 gives
    // 0.02, while 1.0 is capped at 0.04.
    box.setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
    // A zero quaternion cannot be normalised, so it is taken as no rotation.
    Quaternion rot = glm::length(orientation) > 0.f ? orientation : math::Identity();
    return Overlap(box, center, rot, layerMask, q);
}

// Sphere overlaps read the broadphase's query records: bounds, then exact
// distance tests for boxes, spheres and capsules in each shape's own frame;
// other shapes (meshes) go through Bullet's pair test against a probe sphere.
// Results come in collider id order.
std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction q) {
    if (!Finite(center) || !std::isfinite(radius)) return {};
    std::vector<Collider*> out;
    Impl* impl = ReadyImpl();
    if (!impl || !impl->broadphase) return out;
    const float r = std::max(std::fabs(radius), 1e-4f);
    QueryFilter filter;
    filter.mask = layerMask;
    filter.triggers = HitsTriggers(q);
    // Every world this layer makes uses the query broadphase.
    auto* index = static_cast<QueryBroadphase*>(impl->broadphase.get());
    // Kept across queries (main thread only; a query starts no other).
    static std::vector<QueryRecord*> found;
    static std::vector<ColliderRec*> meshes;
    static std::vector<std::pair<uint64_t, Collider*>> hits;
    // The static vectors keep their capacity but also the last query's pointers, which must go
    // before new results are added.
    found.clear();
    meshes.clear();
    hits.clear();
    SphereFallback fallback(*impl->world, center, r, filter, meshes);
    index->OverlapSphere(center, r, QueryFilterSpec{filter.mask, filter.triggers}, impl->steps, found, fallback);
    // found points into the index's own records, which a later rebuild may move or reuse, so id
    // and collider are copied out at once.
    for (const QueryRecord* f : found) hits.emplace_back(f->id, f->collider);
    for (const ColliderRec* m : meshes) hits.emplace_back(m->id, m->collider);
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Repeats come from several contacts on one mesh, and from a compound whose box was found by
    // its record and again by the pair test of the whole object.
    hits.erase(std::unique(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first == b.first; }), hits.end());
    out.reserve(hits.size());
    for (const auto& h : hits) {
        // Callers read each collider's object next (gameObject(), enabled):
        // ask for the component's first lines of all of them at once.
        const char* c = reinterpret_cast<const char*>(h.second);
        __builtin_prefetch(c);
        // The second prefetch reaches the next 64-byte line when the object does not start on a
        // line boundary.
        __builtin_prefetch(c + 63);
        out.push_back(h.second);
    }
    return out;
}

bool Physics::CheckSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction q) {
    // Runs the full overlap, so it costs as much as OverlapSphere even when the first collider
    // would settle it.
    return !OverlapSphere(center, radius, layerMask, q).empty();
}

} // namespace engine
