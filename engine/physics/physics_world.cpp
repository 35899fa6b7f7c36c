// The Bullet world behind the scene: which Bullet object each collider lives
// in, keeping them in step with transforms, stepping, and contact reports.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_query_index.h"

namespace engine {
namespace physics_detail {

// Mirrors the scene's colliders and rigidbodies into a Bullet world through records that outlive
// the Bullet objects made from them. Registration queues a collider record; EnsureStructure later
// assigns it to its nearest body or gives it an object of its own, then rebuilds the bodies marked
// dirty. Step syncs transforms in, applies moves and wheels, steps Bullet, writes poses back, then
// gathers contacts into `now` and merges them with last step's `pairs` to choose enter, stay or
// exit. Transform version numbers tell this code's own writes from foreign ones. Callbacks may
// remove objects in mid-dispatch, so dead records and leaving contact points are kept until it
// ends.
Impl* Impl::active = nullptr;
Impl* ActiveImpl() { return Impl::active; }

// Turns the child index of a contact point into a collider record. An actor with one shape ignores
// the index; a compound looks it up in its members, and an index outside that list gives null,
// which CollectContacts skips.
ColliderRec* Actor::At(int index) const {
    if (single) return single;
    if (children && index >= 0 && index < static_cast<int>(children->size())) return (*children)[static_cast<size_t>(index)];
    return nullptr;
}

namespace {

// Masking keeps the layer in 0..31, so that it can pick a bit in a 32-bit mask; layer 33 would
// read as 1.
int LayerOf(const ColliderRec* r) { return r->object->layer & 31; }

// Bullet places a body by its centre of mass, the scene by the object's origin. The offset is
// rotated but not scaled: an unrotated object at (0,2,0) with its centre at (0,0.5,0) gives a body
// at (0,2.5,0). ObjectPoseFromBody undoes this.
btTransform BodyWorld(const Pose& object, const Vector3& com) {
    return btTransform(ToBt(object.q), ToBt(object.p + object.q * com));
}

// Child shapes of compounds are filtered per collider (layers, ignored pairs).
bool CompoundChildFilter(const btCollisionShape* s0, const btCollisionShape* s1) {
    // Bullet calls this through a bare global function pointer without user data, so the rules are
    // reached through Impl::active. A shape without a record cannot be judged here and is let
    // through.
    Impl* impl = Impl::active;
    ColliderRec* a = RecOfShape(s0);
    ColliderRec* b = RecOfShape(s1);
    if (!impl || !a || !b) return true;
    return impl->CollidersMayTouch(a, b);
}

// Converts drag into Bullet's damping so that one step gives the linear falloff. With dt 0.02 and
// drag 5, keep is 0.9 and d is 1 - 0.9^50, about 0.995; Bullet then scales by (1 - d)^0.02, which
// is 0.9 again. From drag 50 up, keep is 0 and the velocity is gone after one step. Negative and
// non-finite drag count as none.
float DampingFor(float perSecond, float dt) {
    if (!std::isfinite(perSecond) || perSecond <= 0.f) return 0.f;
    // Bullet scales velocity by (1 - d)^dt; match v *= max(0, 1 - dt * drag) per step.
    float keep = std::max(0.f, 1.f - dt * perSecond);
    float d = 1.f - std::pow(keep, 1.f / dt);
    return std::clamp(d, 0.f, 1.f);
}

// Active in the hierarchy and not waiting for destruction.
bool Receives(const GameObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent()) {
        const GameObject* g = t->gameObject();
        if (!g->activeSelf() || g->IsDestroyRequested()) return false;
    }
    return true;
}

} // namespace

// Collision pairs pass here every step: the collision matrix and the other
// rules can change at any time.
class Dispatcher : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, Impl* impl) : btCollisionDispatcher(config), impl_(impl) {}
    // Replaces Bullet's own test without calling it, so its rule that two inactive objects need no
    // collision does not apply here, nor do its per-object ignore lists.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        Actor* x = ActorOf(a);
        Actor* y = ActorOf(b);
        // Query probes are not in the world and have no actor: they touch anything.
        if (!x || !y) return true;
        return impl_->ActorsMayTouch(x, y);
    }

private:
    Impl* impl_;
};

// Pairs that can never touch are not even kept by the broadphase. Everything
// this looks at is fixed while the Bullet object stays in the world.
class BroadphaseFilter : public btOverlapFilterCallback {
public:
    // Once set, this callback takes the place of Bullet's group and mask test in the pair cache.
    // It leaves out layers and ignored pairs because those may change while a pair is cached; the
    // dispatcher asks about them later. A static floor and a trigger without a body both lack an
    // owner, so their pair is dropped here.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        Actor* a = ActorOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        Actor* b = ActorOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        if (!a->owner && !b->owner) return false;
        if (a->owner && a->owner == b->owner) return false;
        // A Body actor has its owner set in RegisterBody, so the dereference holds. A body without
        // member colliders carries the empty shape and has nothing to touch with.
        if (a->kind == Actor::Kind::Body && a->owner->members.empty()) return false;
        if (b->kind == Actor::Kind::Body && b->owner->members.empty()) return false;
        return true;
    }
};

// ------------------------------------------------------------------ world

Impl::Impl() { layerCollides.fill(0xFFFFFFFFu); }

// The world goes first, while the records that own its objects still exist. Colliders are reached
// through their reference, which may have lapsed, whereas bodies are dereferenced directly and so
// must still be alive here. A null rec_ reads as not registered.
Impl::~Impl() {
    DestroyWorld();
    for (auto& r : colliders)
        if (Collider* c = r->ref.Get()) c->rec_ = nullptr;
    for (auto& b : bodies) b->rb->rec_ = nullptr;
    if (active == this) active = nullptr;
}

void Impl::CreateWorld() {
    // Bullet's default pools hold 4,096 manifolds and algorithms up front
    // (about 4 MB); a level needs a few hundred, and the pools fall back to
    // the heap when they run out.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher = std::make_unique<Dispatcher>(config.get(), this);
    // Keeps compact query records beside Bullet's tree (physics_query_index.h).
    broadphase = std::make_unique<QueryBroadphase>();
    filter = std::make_unique<BroadphaseFilter>();
    // The pair cache keeps a raw pointer to the filter, so the filter has to outlive the
    // broadphase; DestroyWorld frees them in that order.
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    // Bodies opt out of the world's gravity in RebuildBody and get their own through
    // ApplySettings, so this value does not drive them.
    world->setGravity(ToBt(gravity));
    // Static and trigger objects have their bounds refreshed when they move.
    world->setForceUpdateAllAabbs(false);
    // These pointers are global to Bullet, not part of this world, which is why the callback has
    // to look up the active Impl.
    gCompoundChildShapePairCallback = &CompoundChildFilter;
    gCompoundCompoundChildShapePairCallback = &CompoundChildFilter;
}

// Takes the objects out before the world is freed, then frees the parts in reverse order of
// creation, since the later ones hold raw pointers to the earlier. The records keep their Bullet
// objects and are only marked as outside the world. A second call returns at once.
void Impl::DestroyWorld() {
    if (!world) return;
    KeepLeftPoints();
    for (auto& r : colliders) {
        if (r->own && r->ownInWorld) world->removeCollisionObject(r->own.get());
        r->ownInWorld = false;
    }
    for (auto& b : bodies) RemoveBodyFromWorld(b.get());
    world.reset();
    solver.reset();
    broadphase.reset();
    filter.reset();
    dispatcher.reset();
    config.reset();
}

// Rebuilds from the surviving records. Velocities are saved to startLinear and startAngular
// because RebuildBody will find no body to read them from; poses then come from the transforms.
// `pairs` is left alone, so a contact that persists through the rebuild is reported as stay rather
// than enter.
void Impl::ResetWorld() {
    resetPending = false;
    for (auto& b : bodies) {
        if (b->body) {
            b->startLinear = FromBt(b->body->getLinearVelocity());
            b->startAngular = FromBt(b->body->getAngularVelocity());
        }
    }
    // Queues each collider again, which EnsureStructure relies on: it works through the queue
    // right after this returns.
    for (auto& r : colliders) Unassign(r.get());
    DestroyWorld();
    CreateWorld();
    for (auto& b : bodies) {
        // The body goes before its compound because it holds a raw pointer to that shape.
        b->body.reset();
        b->compound.reset();
        b->dirty = true;
    }
    anyBodyDirty = true;
}

// ------------------------------------------------------------------ registration

void Impl::RegisterCollider(Collider* c) {
    // A repeated registration is ignored. Nothing is built yet: the record waits in `unassigned`
    // until EnsureStructure, so this also works while no world exists. Records are held by
    // unique_ptr, so raw pointers to them stay valid when the list is reordered or grows.
    if (shutdown || c->rec_) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = c;
    rec->object = c->gameObject();
    rec->ref.Reset(c);
    rec->id = c->InstanceId();
    rec->serial = ++nextSerial;
    rec->layer = LayerOf(rec.get());
    c->rec_ = rec.get();
    unassigned.push_back(rec.get());
    colliders.push_back(std::move(rec));
}

// Cuts the ties that other lists have to the record before the record itself goes: its Bullet
// object or body membership, the waiting list, the remembered pairs and the component's pointer.
void Impl::UnregisterCollider(Collider* c) {
    ColliderRec* r = c->rec_;
    if (!r) return;
    Detach(r);
    unassigned.erase(std::remove(unassigned.begin(), unassigned.end(), r), unassigned.end());
    PurgePairs(r);
    c->rec_ = nullptr;
    auto it = std::find_if(colliders.begin(), colliders.end(), [r](const auto& p) { return p.get() == r; });
    if (it != colliders.end()) {
        // Swapping with the last entry saves shifting the rest, so the order of `colliders`
        // carries no meaning.
        std::swap(*it, colliders.back());
        if (dispatching) {
            // Reports still queued in this dispatch point at it.
            colliders.back()->dead = true;
            // Ownership moves to the graveyard, which Dispatch empties once `now` and `pairs` no
            // longer need the record. Until then the dead flag keeps reports from using it.
            graveyard.push_back(std::move(colliders.back()));
        }
        colliders.pop_back();
    }
}

void Impl::RegisterBody(Rigidbody* rb) {
    if (shutdown || rb->rec_) return;
    auto b = std::make_unique<BodyRec>();
    b->rb = rb;
    b->object = rb->gameObject();
    b->id = rb->InstanceId();
    b->actor.kind = Actor::Kind::Body;
    b->actor.owner = b.get();
    rb->rec_ = b.get();
    bodies.push_back(std::move(b));
    bodiesOrderDirty = true;
    anyBodyDirty = true;
    // Colliders below may have belonged to a body higher up or to none, so they are queued to look
    // for their nearest body again. Those under a nested body simply find that one again.
    MarkSubtreeUnassigned(rb->gameObject());
}

void Impl::UnregisterBody(Rigidbody* rb) {
    BodyRec* b = rb->rec_;
    if (!b) return;
    RemoveBodyFromWorld(b);
    // A copy is needed because Unassign edits the members and followers lists. The scan below also
    // catches colliders in neither list, such as a left-out concave mesh. Duplicates do no harm: a
    // second Detach finds nothing to undo, and Unassign queues a record once.
    std::vector<ColliderRec*> riders = b->members;
    riders.insert(riders.end(), b->followers.begin(), b->followers.end());
    for (auto& r : colliders)
        if (r->body == b) riders.push_back(r.get());
    for (ColliderRec* r : riders) Unassign(r);
    // Cleared before the queue is next worked through, so that FindBody passes this body over and
    // the riders attach to one higher up or stand alone.
    rb->rec_ = nullptr;
    auto it = std::find_if(bodies.begin(), bodies.end(), [b](const auto& p) { return p.get() == b; });
    if (it != bodies.end()) bodies.erase(it);
}

void Impl::RegisterWheel(WheelCollider* w) {
    if (shutdown) return;
    if (std::find(wheels.begin(), wheels.end(), w) != wheels.end()) return;
    // Keeps the wheels sorted by instance id, so the order of their impulses does not depend on
    // the order in which they were registered.
    auto pos = std::upper_bound(wheels.begin(), wheels.end(), w,
                                [](const WheelCollider* a, const WheelCollider* b) { return a->InstanceId() < b->InstanceId(); });
    wheels.insert(pos, w);
}

void Impl::UnregisterWheel(WheelCollider* w) { wheels.erase(std::remove(wheels.begin(), wheels.end(), w), wheels.end()); }

// Queues the registered colliders on this object and, recursively, below it. A child that is
// switched off is skipped together with everything under it.
void Impl::MarkSubtreeUnassigned(GameObject* go) {
    for (auto& comp : go->Components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->rec_) Unassign(c->rec_);
    for (Transform* ch : go->transform()->children())
        if (ch->gameObject()->activeSelf()) MarkSubtreeUnassigned(ch->gameObject());
}

// Gives the nearest registered body, starting at the component's own object and walking up. A
// Rigidbody without a record is passed over and the search goes on to the parents.
BodyRec* Impl::FindBody(const Component* c) const {
    for (const Transform* t = c->transform(); t; t = t->parent()) {
        for (auto& comp : t->gameObject()->Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->rec_) return rb->rec_;
    }
    return nullptr;
}

void Impl::PurgePairs(const ColliderRec* r) {
    // Dispatch walks `pairs` by index, so erasing here would shift the entries under it.
    if (dispatching) return;   // the dispatch drops them when it ends
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [r](const PairState& p) { return p.a == r || p.b == r; }), pairs.end());
}

// ------------------------------------------------------------------ structure

void Impl::RemoveBodyFromWorld(BodyRec* b) {
    // Bullet frees an object's manifolds when it leaves the world, so points still to be reported
    // are copied out first. The btRigidBody itself is kept: RebuildBody reads its pose and
    // velocities.
    if (b->inWorld && world && b->body) {
        KeepLeftPoints();
        world->removeRigidBody(b->body.get());
    }
    b->inWorld = false;
}

// Undoes what Assign set up but leaves the shape and its description, so that Assign can use them
// again if neither shape nor scale has changed.
void Impl::Detach(ColliderRec* r) {
    if (r->own) {
        if (r->ownInWorld && world) {
            KeepLeftPoints();
            world->removeCollisionObject(r->own.get());
        }
        r->own.reset();
        r->ownInWorld = false;
    }
    if (BodyRec* b = r->body) {
        if (r->member) {
            b->members.erase(std::remove(b->members.begin(), b->members.end(), r), b->members.end());
            // Its shape may go away: the body stays out of the world until rebuilt.
            RemoveBodyFromWorld(b);
            b->dirty = true;
            anyBodyDirty = true;
        } else {
            b->followers.erase(std::remove(b->followers.begin(), b->followers.end(), r), b->followers.end());
        }
    }
    r->body = nullptr;
    r->bodyObject = nullptr;
    r->member = false;
    r->excluded = false;
    r->childIndex = -1;
}

void Impl::Unassign(ColliderRec* r) {
    Detach(r);
    // The check keeps the queue free of duplicates; a record assigned twice would be listed twice
    // among its body's members.
    if (std::find(unassigned.begin(), unassigned.end(), r) == unassigned.end()) unassigned.push_back(r);
}

// The order matters. A reset queues all colliders, assigning them marks bodies dirty, and
// rebuilding a body can change its depth, which calls for the sort. With nothing pending, this
// comes down to a few flag tests.
void Impl::EnsureStructure() {
    if (!world) return;
    if (resetPending) ResetWorld();
    if (!unassigned.empty()) {
        std::vector<ColliderRec*> list;
        // The queue is emptied before the work starts, and sorting by id makes objects enter the
        // world in the same order however they were queued.
        list.swap(unassigned);
        std::sort(list.begin(), list.end(), [](const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; });
        for (ColliderRec* r : list) Assign(r);
    }
    if (anyBodyDirty) {
        anyBodyDirty = false;
        for (auto& b : bodies)
            if (b->dirty) RebuildBody(b.get());
    }
    if (bodiesOrderDirty) {
        bodiesOrderDirty = false;
        // Parents come before children, as WriteBack needs; ties go by id to keep the order fixed.
        std::stable_sort(bodies.begin(), bodies.end(), [](const auto& a, const auto& b) {
            return a->depth != b->depth ? a->depth < b->depth : a->id < b->id;
        });
    }
}

// Gives a detached collider one of four places: a trigger gets its own object, even under a body;
// a concave mesh under a body is left out; any other collider under a body becomes a member of
// that body's shape; the rest become static objects.
void Impl::Assign(ColliderRec* r) {
    Collider* c = r->collider;
    Transform* t = c->transform();
    ColliderShape d = c->Shape();
    Vector3 scale = t->lossyScale();
    if (!r->shape || !d.SameAs(r->desc) || scale != r->scale) {
        r->desc = d;
        r->scale = scale;
        BuildShape(r);
    }
    r->trigger = c->isTrigger;
    r->layer = LayerOf(r);
    r->syncedVersion = t->Version();
    BodyRec* b = FindBody(c);
    r->body = b;
    // Set only when the body sits on another object. Deliver notifies both objects, and without
    // this test a collider on the body's own object would get the same report twice.
    r->bodyObject = b && b->object != r->object ? b->object : nullptr;
    if (!r->shape) return;   // nothing to collide with (empty mesh)
    if (r->trigger) {
        // A follower is not part of the body's shape; WriteBack moves its object along after each
        // step.
        if (b) b->followers.push_back(r);
        MakeOwnObject(r, true);
        return;
    }
    if (b) {
        if (d.kind == ColliderShape::Kind::Mesh) {
            r->excluded = true;
            if (!r->warnedConcave) {
                r->warnedConcave = true;
                Log::Warning("MeshCollider on a Rigidbody must be convex; left out: " + t->Path());
            }
            return;
        }
        r->member = true;
        b->members.push_back(r);
        // The body stays out of the world until RebuildBody has put the new member into its shape
        // and mass.
        RemoveBodyFromWorld(b);
        b->dirty = true;
        anyBodyDirty = true;
        return;
    }
    MakeOwnObject(r, false);
}

// Builds the shape from desc and scale, which Assign must have set. The old shape is dropped first
// because a mesh shape points into the arrays cleared after it. No shape results for the None
// kind, a mesh without vertices or a concave mesh without usable triangles.
void Impl::BuildShape(ColliderRec* r) {
    r->shape.reset();
    r->meshArray.reset();
    r->meshVerts.clear();
    r->meshIdx.clear();
    r->hullPlanes.clear();
    r->volume = 0.f;
    const ColliderShape& d = r->desc;
    // Boxes, spheres and capsules use the size of the scale without its sign. Mesh vertices below
    // use the signed scale, so a mirrored mesh stays mirrored.
    Vector3 s = glm::abs(r->scale);
    auto sane = [](float v, float fallback) { return std::isfinite(v) ? std::fabs(v) : fallback; };
    constexpr float kMin = 1e-4f;
    switch (d.kind) {
    case ColliderShape::Kind::None: return;
    case ColliderShape::Kind::Box: {
        // Bullet takes half extents: size 2 at scale 3 gives 3. A zero size is raised to the
        // minimum and a non-finite one falls back to 1 before scaling.
        Vector3 half(std::max(kMin, sane(d.size.x, 1.f) * s.x * 0.5f), std::max(kMin, sane(d.size.y, 1.f) * s.y * 0.5f),
                     std::max(kMin, sane(d.size.z, 1.f) * s.z * 0.5f));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        // The margin shrinks with thin boxes: a half extent of 0.5 gives the full 0.04, one of
        // 0.05 gives 0.01. Bullet counts a box's margin inside its extents, so the outer size does
        // not change.
        box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        r->volume = 8.f * half.x * half.y * half.z;
        r->shape = std::move(box);
        break;
    }
    case ColliderShape::Kind::Sphere: {
        // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1,2,1) gives
        // 1.
        float rad = std::max(kMin, sane(d.radius, 0.5f) * std::max({s.x, s.y, s.z}));
        r->shape = std::make_unique<btSphereShape>(rad);
        r->volume = 4.f / 3.f * SIMD_PI * rad * rad * rad;
        break;
    }
    case ColliderShape::Kind::Capsule: {
        int axis = std::clamp(d.direction, 0, 2);
        float axisScale = s[axis];
        // The axis scale stretches the height, the larger of the other two the radius. The height
        // includes both caps, while Bullet wants the part between them: height 2 and radius 0.5
        // give 1. A height of 0.8 would give a negative length and is held at 0, leaving a sphere.
        float other = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        float rad = std::max(kMin, sane(d.radius, 0.5f) * other);
        float cyl = std::max(0.f, sane(d.height, 2.f) * axisScale - 2.f * rad);
        if (axis == 0) r->shape = std::make_unique<btCapsuleShapeX>(rad, cyl);
        else if (axis == 1) r->shape = std::make_unique<btCapsuleShape>(rad, cyl);
        else r->shape = std::make_unique<btCapsuleShapeZ>(rad, cyl);
        r->volume = SIMD_PI * rad * rad * cyl + 4.f / 3.f * SIMD_PI * rad * rad * rad;
        break;
    }
    case ColliderShape::Kind::Mesh:
    case ColliderShape::Kind::ConvexMesh: {
        const auto* verts = d.vertices;
        const auto* tris = d.triangles;
        if (!verts || verts->empty()) break;
        for (const Vector3& v : *verts) {
            // A non-finite vertex becomes the origin instead of being skipped, so the triangle
            // indices after it still point at the right vertices. Scale is baked in here, which is
            // why a change of scale needs a new shape.
            Vector3 p = Finite(v) ? v * r->scale : Vector3(0.f);
            r->meshVerts.insert(r->meshVerts.end(), {p.x, p.y, p.z});
        }
        const int nv = static_cast<int>(verts->size());
        bool dropped = false;
        if (tris) {
            // A triangle with an index outside the vertex list is left out, since Bullet would
            // read past the array. Leftover indices that make no whole triangle are ignored too: 7
            // indices give two triangles and the warning.
            for (size_t i = 0; i + 2 < tris->size(); i += 3) {
                int a = (*tris)[i], b = (*tris)[i + 1], c = (*tris)[i + 2];
                if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) { dropped = true; continue; }
                r->meshIdx.insert(r->meshIdx.end(), {a, b, c});
            }
            if (tris->size() % 3 != 0) dropped = true;
        }
        if (dropped) Log::Warning("MeshCollider: triangles with bad indices left out: " + r->collider->transform()->Path());
        // The bounding box stands in for a mesh's volume, which serves as its weight when mass is
        // shared. A flat mesh comes out as 0, and RebuildBody handles a total of 0.
        btVector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        for (size_t i = 0; i < r->meshVerts.size(); i += 3) {
            btVector3 p(r->meshVerts[i], r->meshVerts[i + 1], r->meshVerts[i + 2]);
            lo.setMin(p);
            hi.setMax(p);
        }
        btVector3 ext = hi - lo;
        r->volume = std::max(0.f, ext.x() * ext.y() * ext.z());
        if (d.kind == ColliderShape::Kind::ConvexMesh) {
            auto hull = std::make_unique<btConvexHullShape>(r->meshVerts.data(), nv, static_cast<int>(3 * sizeof(btScalar)));
            hull->setMargin(0.01f);
            r->shape = std::move(hull);
            r->hullPlanes = HullPlanes(r->meshVerts);
        } else {
            if (r->meshIdx.empty()) {
                Log::Warning("MeshCollider has no triangles: " + r->collider->transform()->Path());
                break;
            }
            // Bullet does not copy these arrays. They live in the record and must not be changed
            // while the shape exists.
            r->meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(r->meshIdx.size() / 3), r->meshIdx.data(), static_cast<int>(3 * sizeof(int)), nv,
                r->meshVerts.data(), static_cast<int>(3 * sizeof(btScalar)));
            r->shape = std::make_unique<btBvhTriangleMeshShape>(r->meshArray.get(), true);
        }
        break;
    }
    }
    // Lets CompoundChildFilter get from a child shape back to its collider.
    if (r->shape) r->shape->setUserPointer(r);
}

// The pose of the collider's shape in the world. The centre is scaled and then rotated with the
// object: a centre of (0,1,0) at scale 2 lies two units along the object's up axis.
Pose Impl::ShapePose(const ColliderRec* r) const {
    const Transform* t = r->object->transform();
    Pose p{t->position(), t->rotation()};
    p.p += p.q * (r->desc.center * r->scale);
    return p;
}

void Impl::MakeOwnObject(ColliderRec* r, bool trigger) {
    r->own = std::make_unique<btCollisionObject>();
    r->own->setCollisionShape(r->shape.get());
    r->ownActor = Actor{};
    r->ownActor.kind = trigger ? Actor::Kind::Trigger : Actor::Kind::Static;
    r->ownActor.object = r->own.get();
    // A trigger carries its body as owner, which keeps it from reporting the body it is attached
    // to. A static object has none, and two ownerless objects are not tested against each other.
    r->ownActor.owner = trigger ? r->body : nullptr;
    r->ownActor.single = r;
    r->own->setUserPointer(&r->ownActor);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // Bullet still finds contacts for a trigger, but the solver does not push on them.
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    r->own->setCollisionFlags(flags);
    r->own->setFriction(0.6f);
    r->own->setRestitution(0.f);
    r->own->setWorldTransform(ShapePose(r).Bt());
    // Asleep, the object is skipped by Bullet's bounds update in each step, so whoever moves it
    // has to refresh the bounds, as PlaceOwn does.
    r->own->forceActivationState(ISLAND_SLEEPING);
    world->addCollisionObject(r->own.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
    r->ownInWorld = true;
}

void Impl::PlaceOwn(ColliderRec* r) {
    if (!r->own || !r->ownInWorld) return;
    Pose p = ShapePose(r);
    // A non-finite pose is dropped and the object stays where it last was, since bad bounds would
    // spoil the broadphase tree.
    if (!Finite(p.p) || !Finite(p.q)) return;
    r->own->setWorldTransform(p.Bt());
    world->updateSingleAabb(r->own.get());
}

Pose Impl::ObjectPoseFromTransform(const BodyRec* b) const {
    const Transform* t = b->object->transform();
    return {t->position(), t->rotation()};
}

Pose Impl::ObjectPoseFromBody(const BodyRec* b) const {
    const btTransform& w = b->body->getWorldTransform();
    Pose p = Pose::From(w);
    p.p -= p.q * b->com;
    return p;
}

// Rebuilds shape, mass and settings after members or the centre of mass have changed, and keeps
// pose and velocity. The steps depend on each other: the centre of mass fixes the local poses,
// these the inertia and compound, and the body's new pose needs the new centre.
void Impl::RebuildBody(BodyRec* b) {
    Rigidbody* rb = b->rb;
    Transform* t = rb->transform();
    // If nobody has written the transform since the last sync, the body's own pose counts;
    // otherwise the transform wins, as in a teleport.
    Pose objectPose = (b->body && b->syncedVersion == t->Version()) ? ObjectPoseFromBody(b) : ObjectPoseFromTransform(b);
    if (!Finite(objectPose.p) || !Finite(objectPose.q)) objectPose = Pose{};
    Vector3 lin = b->body ? FromBt(b->body->getLinearVelocity()) : b->startLinear;
    Vector3 ang = b->body ? FromBt(b->body->getAngularVelocity()) : b->startAngular;
    RemoveBodyFromWorld(b);

    std::sort(b->members.begin(), b->members.end(), [](const ColliderRec* x, const ColliderRec* y) { return x->id < y->id; });
    // Member poses relative to the object, all from transforms.
    Pose objT = ObjectPoseFromTransform(b);
    Quaternion inv = glm::inverse(objT.q);
    std::vector<Pose> rel;
    rel.reserve(b->members.size());
    float totalVolume = 0.f;
    for (ColliderRec* r : b->members) {
        Pose sp = ShapePose(r);
        rel.push_back({inv * (sp.p - objT.p), glm::normalize(inv * sp.q)});
        totalVolume += r->volume;
    }
    Vector3 com(0.f);
    if (!rb->automaticCenterOfMass) {
        com = Finite(rb->customCenterOfMass_) ? rb->customCenterOfMass_ : Vector3(0.f);
    } else if (!rel.empty()) {
        for (size_t i = 0; i < rel.size(); ++i) {
            // Members weigh by volume: volumes 1 and 3 at x = 0 and x = 4 put the centre at x = 3.
            // When no member has volume, they count equally.
            float w = totalVolume > 0.f ? b->members[i]->volume / totalVolume : 1.f / static_cast<float>(rel.size());
            com += rel[i].p * w;
        }
    }
    b->com = com;

    // Inertia per kilogram about the centre of mass (mass shared by volume).
    Vector3 inertia(0.f);
    for (size_t i = 0; i < b->members.size(); ++i) {
        ColliderRec* r = b->members[i];
        // Matches the order of addChildShape below and of `members`, so the child index Bullet
        // reports for a contact leads Actor::At to the right record. Adding or removing a member
        // marks the body for another rebuild.
        r->childIndex = static_cast<int>(i);
        Vector3 d = rel[i].p - com;
        r->local = btTransform(ToBt(rel[i].q), ToBt(d));
        float share = totalVolume > 0.f ? r->volume / totalVolume : 1.f / static_cast<float>(b->members.size());
        btVector3 li(0, 0, 0);
        // The member's share stands in for its mass. Shares add up to 1, so the sum is the inertia
        // of one kilogram and ApplyMassProps can scale it without a rebuild.
        r->shape->calculateLocalInertia(share, li);
        glm::mat3 R = glm::mat3_cast(rel[i].q);
        for (int k = 0; k < 3; ++k) {
            float sum = 0.f;
            // Turns the member's inertia into the object's axes and keeps only the diagonal, which
            // is what Bullet takes.
            for (int j = 0; j < 3; ++j) sum += R[j][k] * R[j][k] * li[j];
            // The second term is the parallel axis rule. A share of 0.5 at offset (2,0,0) adds 0
            // about x and 2 about y and z.
            inertia[k] += sum + share * (glm::dot(d, d) - d[k] * d[k]);
        }
    }
    if (b->members.empty()) inertia = Vector3(0.1f);
    // The negated test also catches NaN. Bullet divides by the inertia and treats 0 as an axis
    // that cannot turn.
    for (int k = 0; k < 3; ++k)
        if (!(inertia[k] > 1e-6f)) inertia[k] = 1e-6f;
    b->inertiaPerKg = inertia;

    btCollisionShape* shape = &b->empty;
    b->actor.single = nullptr;
    b->actor.children = nullptr;
    // A lone collider centred on the centre of mass and not rotated is used directly, which saves
    // the compound. Its local pose is then set to exactly identity, so the tiny difference is gone
    // from later comparisons too.
    if (b->members.size() == 1 && glm::length(rel[0].p - com) < 1e-6f && math::Angle(rel[0].q, math::Identity()) < 1e-3f) {
        shape = b->members[0]->shape.get();
        b->actor.single = b->members[0];
        b->members[0]->local = btTransform::getIdentity();
    } else if (!b->members.empty()) {
        b->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b->members.size()));
        for (ColliderRec* r : b->members) b->compound->addChildShape(r->local, r->shape.get());
        shape = b->compound.get();
        b->actor.children = &b->members;
    }
    if (!b->body) {
        // The mass of 1 is a placeholder until ApplyMassProps below. No motion state is given,
        // because poses are copied by hand in Teleport and WriteBack.
        btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, shape, btVector3(1, 1, 1));
        b->body = std::make_unique<btRigidBody>(info);
        b->body->setUserPointer(&b->actor);
        b->actor.object = b->body.get();
    } else {
        b->body->setCollisionShape(shape);
    }
    // An unused compound is freed only after setCollisionShape has moved the body off it.
    if (shape != b->compound.get()) b->compound.reset();

    int depth = 0;
    for (const Transform* p = t->parent(); p; p = p->parent()) ++depth;
    if (depth != b->depth) bodiesOrderDirty = true;
    b->depth = depth;

    btRigidBody* body = b->body.get();
    // Without this flag, addRigidBody would overwrite the body's gravity with the world's, and
    // turning useGravity off would have no effect.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setFriction(0.6f);
    body->setRestitution(0.f);
    b->applied = BodySettings{};
    // Set in advance so that ApplySettings sees no switch between kinematic and dynamic, which
    // could clear the velocities. The mass is therefore applied by an explicit call below, also
    // because the inertia may have changed while the mass has not.
    b->applied.isKinematic = rb->isKinematic;
    b->kinematic = rb->isKinematic;
    ApplySettings(b);   // mass, damping, factors, gravity
    ApplyMassProps(b);
    btTransform w = BodyWorld(objectPose, com);
    body->setCenterOfMassTransform(w);
    // Bullet works out a kinematic body's speed from the gap between this pose and the current
    // one; equal poses mean the rebuild adds no speed.
    body->setInterpolationWorldTransform(w);
    if (b->kinematic || !Finite(lin) || !Finite(ang)) {
        lin = Vector3(0.f);
        ang = Vector3(0.f);
    }
    // The factors are 0 on frozen axes, so a saved velocity cannot bring back motion along them.
    body->setLinearVelocity(ToBt(lin) * body->getLinearFactor());
    body->setAngularVelocity(ToBt(ang) * body->getAngularFactor());
    // Bodies are kept from falling asleep, so they need no waking when something around them
    // changes.
    body->forceActivationState(DISABLE_DEACTIVATION);
    world->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b->inWorld = true;
    b->dirty = false;
    b->written = false;
    // Marks the transforms as seen. Otherwise the next sync would take their older writes for a
    // teleport.
    b->syncedVersion = t->Version();
    for (ColliderRec* r : b->members) r->syncedVersion = r->collider->transform()->Version();
}

void Impl::ApplyMassProps(BodyRec* b) {
    btRigidBody* body = b->body.get();
    if (!body) return;
    int flags;
    if (b->kinematic) {
        body->setMassProps(0.f, btVector3(0, 0, 0));
        // Setting a mass of 0 makes Bullet flag the body as static, so that flag is taken off
        // again and replaced by the kinematic one.
        flags = (body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        float m = SaneMass(b->rb->mass);
        body->setMassProps(m, ToBt(b->inertiaPerKg * m));
        flags = body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    body->setCollisionFlags(flags);
    body->updateInertiaTensor();
}

// Compares the component's fields with the values last applied and passes on the differences,
// which is how plain field writes by users reach Bullet. It runs on each full sync and from
// RebuildBody. The angular speed limit is merely stored; WriteBack enforces it.
void Impl::ApplySettings(BodyRec* b) {
    Rigidbody* rb = b->rb;
    BodySettings& s = b->applied;
    // Settings mostly stay as they were: one pass of compares, nothing to apply.
    const bool same = b->body && rb->automaticCenterOfMass == s.automaticCom &&
                      (rb->automaticCenterOfMass || rb->customCenterOfMass_ == s.customCom) && rb->isKinematic == s.isKinematic &&
                      SaneMass(rb->mass) == s.mass && rb->drag == s.drag && rb->angularDrag == s.angularDrag &&
                      rb->constraints == s.constraints && rb->useGravity == s.useGravity && gravity == s.gravity;
    if (same) {
        s.maxAngularVelocity = rb->maxAngularVelocity;
        return;
    }
    if (rb->automaticCenterOfMass != s.automaticCom || (!rb->automaticCenterOfMass && rb->customCenterOfMass_ != s.customCom)) {
        s.automaticCom = rb->automaticCenterOfMass;
        s.customCom = rb->customCenterOfMass_;
        // While a rebuild is running, dirty is still set, so this branch does not ask for another.
        // Otherwise the remaining settings wait for RebuildBody, which calls this method again.
        if (b->body && !b->dirty) {
            // The shape offsets change: rebuild (keeps pose and velocities).
            RemoveBodyFromWorld(b);
            b->dirty = true;
            anyBodyDirty = true;
            return;
        }
    }
    btRigidBody* body = b->body.get();
    if (!body) return;
    const float mass = SaneMass(rb->mass);
    if (rb->isKinematic != s.isKinematic) {
        b->kinematic = rb->isKinematic;
        if (b->kinematic) {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->clearForces();
            body->setInterpolationWorldTransform(body->getWorldTransform());
        }
        ApplyMassProps(b);
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else if (mass != s.mass && !b->kinematic) {
        ApplyMassProps(b);
    }
    if (rb->drag != s.drag || rb->angularDrag != s.angularDrag)
        body->setDamping(DampingFor(rb->drag, dt), DampingFor(rb->angularDrag, dt));
    if (rb->constraints != s.constraints) {
        // A frozen axis gets factor 0, so Bullet applies no impulse or force along it: freezing Y
        // gives the linear factor (1,0,1).
        auto on = [&](RigidbodyConstraints f) { return HasFlag(rb->constraints, f) ? 0.f : 1.f; };
        body->setLinearFactor(btVector3(on(RigidbodyConstraints::FreezePositionX), on(RigidbodyConstraints::FreezePositionY),
                                        on(RigidbodyConstraints::FreezePositionZ)));
        body->setAngularFactor(btVector3(on(RigidbodyConstraints::FreezeRotationX), on(RigidbodyConstraints::FreezeRotationY),
                                         on(RigidbodyConstraints::FreezeRotationZ)));
    }
    if (rb->useGravity != s.useGravity || gravity != s.gravity || rb->isKinematic != s.isKinematic)
        body->setGravity(rb->useGravity && !b->kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    // Stored last, because the comparisons above need the old values.
    s.mass = mass;
    s.drag = rb->drag;
    s.angularDrag = rb->angularDrag;
    s.useGravity = rb->useGravity;
    s.isKinematic = rb->isKinematic;
    s.constraints = rb->constraints;
    s.gravity = gravity;
    s.maxAngularVelocity = rb->maxAngularVelocity;
}

// ------------------------------------------------------------------ sync

uint64_t Impl::BumpStamp() {
    // Writes to a transform of its own and returns the version that gives. This works because
    // transforms draw versions from one shared counter: if the last sync left 100, a result of 101
    // means nothing was written in between, while 104 means three other writes.
    probe.SetLocalPosition(Vector3(0.f));
    return probe.Version();
}

void Impl::Teleport(BodyRec* b, const Pose& objectPose) {
    btTransform w = BodyWorld(objectPose, b->com);
    // For a kinematic body Bullet keeps the old pose as the interpolation pose in this call, so
    // the next line has to overwrite it. Velocities are left as they are, and a dynamic body
    // carries on moving from its new place.
    b->body->setCenterOfMassTransform(w);
    b->body->setInterpolationWorldTransform(w);   // kinematic bodies: no speed from a teleport
    // Queries made before the next step would otherwise look for the body at its old bounds.
    if (b->inWorld) world->updateSingleAabb(b->body.get());
    b->written = false;
}

// Brings Bullet up to date with the transforms. The full form also compares body settings, trigger
// flags and shapes; the quick form looks at transforms alone and returns early when none was
// written.
void Impl::SyncTransforms(bool full) {
    if (!world) return;
    EnsureStructure();
    if (!full) {
        // Nothing written to any transform since the last sync: nothing to do.
        uint64_t stamp = BumpStamp();
        bool unchanged = stamp == syncStamp + 1;
        syncStamp = stamp;
        if (unchanged) return;
    }
    for (auto& bp : bodies) {
        BodyRec* b = bp.get();
        if (full) ApplySettings(b);
        if (!b->inWorld) continue;
        uint64_t v = b->object->transform()->Version();
        if (v == b->syncedVersion) continue;
        // Recorded before the check, so a bad pose is warned about once per write and not on every
        // sync.
        b->syncedVersion = v;
        Pose p = ObjectPoseFromTransform(b);
        if (!Finite(p.p) || !Finite(p.q)) {
            Log::Warning("Rigidbody: non-finite transform ignored: " + b->rb->transform()->Path());
            continue;
        }
        Teleport(b, p);
    }
    for (size_t i = 0; i < colliders.size(); ++i) {
        ColliderRec* r = colliders[i].get();
        Collider* c = r->collider;
        r->layer = LayerOf(r);
        if (full && (c->isTrigger != r->trigger || !c->ShapeIs(r->desc))) {
            Unassign(r);
            continue;
        }
        Transform* t = r->object->transform();
        uint64_t v = t->Version();
        if (v == r->syncedVersion) continue;
        r->syncedVersion = v;
        if (std::find(unassigned.begin(), unassigned.end(), r) != unassigned.end()) continue;
        // A new parent may mean another body, and a new scale needs a new shape, so the collider
        // goes through Assign again.
        if (FindBody(c) != r->body || t->lossyScale() != r->scale) {
            Unassign(r);
            continue;
        }
        if (r->own) {
            PlaceOwn(r);
        } else if (r->member && t != r->body->object->transform()) {
            BodyRec* b = r->body;
            // The member sits on a child object, whose version may also change because the body
            // moved. Comparing its pose relative to the body tells the two apart: riding along
            // gives the same local pose and no rebuild, while a real shift makes the shape, centre
            // of mass and inertia out of date.
            Pose objT = ObjectPoseFromTransform(b);
            Pose sp = ShapePose(r);
            Quaternion inv = glm::inverse(objT.q);
            Vector3 p = inv * (sp.p - objT.p) - b->com;
            Quaternion q = glm::normalize(inv * sp.q);
            const btTransform& cur = r->local;
            if (glm::length(p - FromBt(cur.getOrigin())) > 1e-5f || math::Angle(q, FromBt(cur.getRotation())) > 1e-3f) {
                RemoveBodyFromWorld(b);
                b->dirty = true;
                anyBodyDirty = true;
            }
        }
    }
    EnsureStructure();
    // Taken last, so that the next quick sync compares with the state after all of this work.
    syncStamp = BumpStamp();
}

void Impl::ApplyMoves() {
    for (auto& bp : bodies) {
        BodyRec* b = bp.get();
        if (!b->inWorld) continue;
        if (b->hasMovePos || b->hasMoveRot) {
            // Starting from the current pose, a move of position alone keeps the rotation and the
            // other way round.
            Pose cur = ObjectPoseFromBody(b);
            if (b->hasMovePos) cur.p = b->movePos;
            if (b->hasMoveRot) cur.q = b->moveRot;
            b->hasMovePos = b->hasMoveRot = false;
            btTransform w = BodyWorld(cur, b->com);
            if (b->kinematic) {
                // The interpolation pose keeps the start: Bullet gives the body the
                // speed that takes it to the target within the step.
                b->body->setWorldTransform(w);
            } else {
                b->body->setCenterOfMassTransform(w);
            }
            // WriteBack passes over kinematic bodies unless this is set, since their transforms do
            // not change by simulation.
            b->writeBack = true;
        }
        // Taken before the wheels and the solver change it: contact reports give the speed of
        // approach, which is mostly gone after the step.
        b->preStepVelocity = FromBt(b->body->getLinearVelocity());
    }
}

void Impl::WriteBack() {
    // Versions are taken once the body is written, and for a body under
    // another transform once every body is: a child body carried by its
    // parent's write must not be mistaken for a teleport. Parents come first,
    // so nothing written later moves a body at the root or what rides on it.
    auto stamp = [this](BodyRec* b) {
        b->syncedVersion = b->object->transform()->Version();
        for (ColliderRec* r : b->members) r->syncedVersion = r->object->transform()->Version();
        for (ColliderRec* r : b->followers) {
            PlaceOwn(r);
            r->syncedVersion = r->object->transform()->Version();
        }
    };
    carried.clear();
    for (auto& bp : bodies) {
        BodyRec* b = bp.get();
        if (!b->inWorld) continue;
        if (!b->kinematic) {
            // Scales the spin down and keeps its axis: 10 rad/s with a limit of 7 is multiplied by
            // 0.7. A negative or non-finite limit means no cap.
            const float maxW = b->applied.maxAngularVelocity;
            btVector3 w = b->body->getAngularVelocity();
            if (std::isfinite(maxW) && maxW >= 0.f && w.length2() > maxW * maxW) b->body->setAngularVelocity(w * (maxW / w.length()));
        }
        const bool write = !b->kinematic || b->writeBack;
        b->writeBack = false;
        if (!write) continue;
        Transform* t = b->object->transform();
        Pose p = ObjectPoseFromBody(b);
        // A body at rest is not written again, so its transform's version stays put and quick
        // syncs can return early. Teleport and RebuildBody clear `written`, which forces a fresh
        // write.
        if (Finite(p.p) && Finite(p.q) && !(b->written && p == b->lastWritten)) {
            t->SetPosition(p.p);
            t->SetRotation(p.q);
            b->lastWritten = p;
            b->written = true;
        }
        if (t->parent()) carried.push_back(b);
        else stamp(b);
    }
    for (BodyRec* b : carried) stamp(b);
}

// ------------------------------------------------------------------ step

void Impl::Step() {
    // Syncing comes before the moves, so a requested target is applied on top of a teleport rather
    // than overwritten by it. Wheels run after both, because they cast rays against the updated
    // world and their impulses must go into this step.
    if (!world || shutdown) return;
    dt = Time::fixedDeltaTime();
    SyncTransforms(true);
    ApplyMoves();
    SimulateWheels();
    // With 0 substeps Bullet takes dt as one variable step and keeps no leftover time between
    // calls.
    world->stepSimulation(dt, 0, dt);
    ++steps;
    // Angular speeds are capped as the poses are written back.
    WriteBack();
    // Covers the writes just made, and comes before the callbacks, so what those write still shows
    // up as a change in the next sync.
    syncStamp = BumpStamp();
    CollectContacts();
    Dispatch();
}

// ------------------------------------------------------------------ pair rules

bool Impl::CollidersMayTouch(const ColliderRec* a, const ColliderRec* b) const {
    // The rules for a pair of colliders: at least one has a body, they do not share one, their
    // layers collide and the pair is not ignored. Bullet's filters and CollectContacts both use
    // it, so a pair that is filtered out is not reported either.
    if (a == b) return false;
    if (!a->body && !b->body) return false;
    if (a->body && a->body == b->body) return false;
    if (!LayersCollide(a->layer, b->layer)) return false;
    if (!ignoredPairs.empty()) {
        // Ignored pairs are stored with the lower id first, so the order of the arguments does not
        // matter.
        auto key = a->id < b->id ? std::make_pair(a->id, b->id) : std::make_pair(b->id, a->id);
        if (ignoredPairs.count(key)) return false;
    }
    return true;
}

bool Impl::ActorsMayTouch(const Actor* a, const Actor* b) const {
    if (!a->owner && !b->owner) return false;
    if (a->owner && a->owner == b->owner) return false;
    if (a->single && b->single) return CollidersMayTouch(a->single, b->single);
    // With a compound involved the answer depends on the child, so the pair passes here and is
    // judged per child by CompoundChildFilter and again in CollectContacts.
    return true;
}

// ------------------------------------------------------------------ reports

void Impl::CollectContacts() {
    // Turns Bullet's manifolds into `now`: one entry per touching pair, lower id first, sorted by
    // ids as the merge in Dispatch requires. Points are first collected in runs, stretches in a
    // row that belong to one pair; a compound can spread a pair over several runs, which are
    // joined at the end.
    contacts.clear();
    now.clear();
    runs.clear();
    runs.reserve(static_cast<size_t>(dispatcher->getNumManifolds()));
    // Starts a run for the pair unless the last point was of the same pair.
    bool wide = false;   // ids beyond 32 bits: compare them whole
    auto keyOf = [&wide](const ColliderRec* lo, const ColliderRec* hi) {
        wide = wide || (lo->id >> 32) || (hi->id >> 32);
        // Ids 5 and 9 become 5 * 2^32 + 9, so comparing keys compares the first id and then the
        // second. Larger ids would overlap in the key, hence the `wide` path that compares them
        // whole.
        return (lo->id << 32) | (hi->id & 0xFFFFFFFFu);
    };
    auto runFor = [this, &keyOf](ColliderRec* lo, ColliderRec* hi, bool trigger) {
        if (runs.empty() || runs.back().a != lo || runs.back().b != hi) {
            const uint32_t at = static_cast<uint32_t>(contacts.size());
            runs.push_back({lo, hi, at, at, trigger, nullptr, false, keyOf(lo, hi)});
        }
    };
    auto point = [this](const btManifoldPoint& pt, bool flip) {
        contacts.push_back(ContactRaw::From(pt, flip));
        ++runs.back().end;
    };
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        Actor* a = ActorOf(m->getBody0());
        Actor* b = ActorOf(m->getBody1());
        if (!a || !b || !ActorsMayTouch(a, b)) continue;
        if (a->single && b->single) {
            // Two single colliders are one pair for every point of the manifold.
            ColliderRec* ra = a->single;
            ColliderRec* rb = b->single;
            if (!CollidersMayTouch(ra, rb)) continue;
            // Bullet's order of the two bodies is arbitrary. For ids 12 and 7 the pair is stored
            // as 7, 12, and flip records the swap for when its points are read.
            const bool flip = ra->id > rb->id;
            ColliderRec* lo = flip ? rb : ra;
            ColliderRec* hi = flip ? ra : rb;
            if (ra->trigger || rb->trigger) {
                // Triggers touch when any point does; they carry no points.
                for (int j = 0; j < np; ++j)
                    if (m->getContactPoint(j).getDistance() <= 0.f) {
                        runFor(lo, hi, true);
                        break;
                    }
                continue;
            }
            // The manifold holds exactly this pair's points: they are read
            // from there when the pair is reported (and copied out first if
            // an object leaves the world during the dispatch).
            const uint32_t at = static_cast<uint32_t>(contacts.size());
            // The empty range begin == end goes with a set manifold pointer; Deliver then reads
            // the points from the manifold.
            runs.push_back({lo, hi, at, at, false, m, flip, keyOf(lo, hi)});
            continue;
        }
        for (int j = 0; j < np; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderRec* ra = a->At(pt.m_index0);
            ColliderRec* rb = b->At(pt.m_index1);
            if (!ra || !rb || !CollidersMayTouch(ra, rb)) continue;
            const bool trig = ra->trigger || rb->trigger;
            if (trig && pt.getDistance() > 0.f) continue;
            const bool flip = ra->id > rb->id;
            runFor(flip ? rb : ra, flip ? ra : rb, trig);
            if (!trig) point(pt, flip);
        }
    }
    // `now` is empty here, so Dispatch reports an exit for the live pairs left from last step.
    if (runs.empty()) return;
    // Pairs in id order, each pair's points in the order Bullet gave them: the
    // runs are sorted by their keys, ties by their place (so the sort is
    // stable), and the points are not moved unless a pair came in pieces.
    const size_t nr = runs.size();
    runKeys.resize(nr);
    // Touching pairs mostly stay from step to step, and Bullet keeps their
    // manifolds in place: the same keys in the same order sort the same way.
    bool asBefore = nr == lastRunKeys.size();
    for (size_t k = 0; k < nr; ++k) {
        const uint64_t key = runs[k].key;
        runKeys[k] = key;
        // Equal keys in equal order make the sort's result the same, so lastRunOrder and
        // lastRunSplit can be used again. These two and lastRunKeys must change together, as they
        // do below.
        asBefore = asBefore && key == lastRunKeys[k];
    }
    const std::vector<uint32_t>* order = &lastRunOrder;
    bool split = lastRunSplit;   // a pair whose points came in more than one run
    if (wide) {
        wideOrder.resize(nr);
        for (uint32_t k = 0; k < nr; ++k) wideOrder[k] = k;
        std::sort(wideOrder.begin(), wideOrder.end(), [this](uint32_t x, uint32_t y) {
            const ContactRun& p = runs[x];
            const ContactRun& q = runs[y];
            if (p.a->id != q.a->id) return p.a->id < q.a->id;
            if (p.b->id != q.b->id) return p.b->id < q.b->id;
            return x < y;
        });
        split = false;
        for (size_t k = 1; k < nr && !split; ++k) split = runs[wideOrder[k]].a == runs[wideOrder[k - 1]].a && runs[wideOrder[k]].b == runs[wideOrder[k - 1]].b;
        order = &wideOrder;
    } else if (!asBefore) {
        runOrder.resize(nr);
        // Sorting pairs of key and place: keys B, A, B give the order 1, 0, 2, and the two
        // neighbouring B entries set split.
        for (uint32_t k = 0; k < nr; ++k) runOrder[k] = {runKeys[k], k};
        std::sort(runOrder.begin(), runOrder.end());
        lastRunOrder.resize(nr);
        split = false;
        for (size_t k = 0; k < nr; ++k) {
            lastRunOrder[k] = runOrder[k].second;
            // Equal keys are the same pair: ids are unique among live colliders.
            split = split || (k > 0 && runOrder[k].first == runOrder[k - 1].first);
        }
        lastRunSplit = split;
        lastRunKeys.swap(runKeys);
    }
    if (!split) {
        now.resize(nr);
        for (size_t k = 0; k < nr; ++k) {
            const ContactRun& r = runs[(*order)[k]];
            now[k] = PairNow{r.a, r.b, r.trigger, r.begin, r.end, r.manifold, r.flip};
        }
        return;
    }
    // Gather each pair's points into one block, one entry per pair.
    sortedContacts.clear();
    // Copies the points in sorted order and updates the ranges, so runs of one pair end up next to
    // each other in the new array.
    for (uint32_t idx : *order) {
        ContactRun& r = runs[idx];
        const uint32_t begin = static_cast<uint32_t>(sortedContacts.size());
        sortedContacts.insert(sortedContacts.end(), contacts.begin() + r.begin, contacts.begin() + r.end);
        r.begin = begin;
        r.end = static_cast<uint32_t>(sortedContacts.size());
    }
    contacts.swap(sortedContacts);
    for (size_t k = 0; k < nr;) {
        const ContactRun& r = runs[(*order)[k]];
        uint32_t end = r.end;
        // Joins neighbouring runs of one pair by taking the last one's end. Runs that were [0,2)
        // and [5,6) now lie at [0,2) and [2,3) and become the entry [0,3).
        size_t next = k + 1;
        while (next < nr && runs[(*order)[next]].a == r.a && runs[(*order)[next]].b == r.b) end = runs[(*order)[next++]].end;
        now.push_back(PairNow{r.a, r.b, r.trigger, r.begin, end, r.manifold, r.flip});
        k = next;
    }
}

// Walks `now` and `pairs`, both in id order, like a merge. With 1-2 and 1-5 now and 1-2 and 1-3
// before, it reports stay for 1-2, exit for 1-3 and enter for 1-5. While `dispatching` is set,
// callbacks that remove colliders leave both lists unchanged in length and order.
void Impl::Dispatch() {
    dispatching = true;
    size_t i = 0, j = 0;
    while (i < now.size() || j < pairs.size()) {
        int order;   // <0: new pair, >0: gone pair, 0: both
        if (j == pairs.size()) order = -1;
        else if (i == now.size()) order = 1;
        else {
            auto kn = std::make_pair(now[i].a->id, now[i].b->id);
            auto ko = std::make_pair(pairs[j].a->id, pairs[j].b->id);
            order = kn < ko ? -1 : (ko < kn ? 1 : 0);
        }
        if (order < 0) {
            Deliver(kEnter, now[i].a, now[i].b, now[i].trigger, &now[i]);
            ++i;
        } else if (order > 0) {
            Deliver(kExit, pairs[j].a, pairs[j].b, pairs[j].trigger, nullptr);
            ++j;
        } else {
            // Same ids but another registration (switched off and on): a new pair.
            bool same = now[i].a == pairs[j].a && now[i].b == pairs[j].b && now[i].trigger == pairs[j].trigger;
            Deliver(same ? kStay : kEnter, now[i].a, now[i].b, now[i].trigger, &now[i]);
            ++i;
            ++j;
        }
    }
    dispatching = false;
    // Built from `now`, the new list is sorted as well. Dropping pairs with a dead collider also
    // removes the last pointers to graveyard records, so the graveyard can be emptied only after
    // the swap.
    nextPairs.clear();
    for (auto& p : now)
        if (Live(p.a) && Live(p.b)) nextPairs.push_back(PairState{p.a, p.b, p.trigger});
    pairs.swap(nextPairs);
    graveyard.clear();
}

void Impl::Listeners(ListenerCache& cache, const GameObject* go) {
    // The cache holds until the object's component list changes. It lists the components that take
    // some report; when there are more than fit, count becomes kMany and Takers goes through the
    // whole list, while `wants` still covers them all.
    if (cache.version == go->ComponentsVersion()) return;
    cache = ListenerCache{};
    cache.version = go->ComponentsVersion();
    const auto& list = go->Components();
    for (size_t k = 0; k < list.size(); ++k) {
        const uint8_t takes = list[k]->WantedContacts();
        if (!takes) continue;
        cache.wants |= takes;
        if (cache.count == ListenerCache::kMany) continue;
        if (cache.count < cache.index.size() && k < ListenerCache::kMany) {
            cache.index[cache.count] = static_cast<uint8_t>(k);
            cache.component[cache.count] = list[k].get();
            cache.takes[cache.count++] = takes;
        } else {
            cache.count = ListenerCache::kMany;
        }
    }
}

void Impl::KeepLeftPoints() {
    // Copies the points of pairs still read from their manifolds, because the manifolds are about
    // to be freed. Copies go at the end of `contacts`, so existing ranges stay valid, and the
    // cleared pointer sends Deliver to the copy. Outside a dispatch no one needs them.
    if (!dispatching) return;
    for (PairNow& p : now) {
        if (!p.manifold) continue;
        p.contactBegin = static_cast<uint32_t>(contacts.size());
        for (int j = 0; j < p.manifold->getNumContacts(); ++j) contacts.push_back(ContactRaw::From(p.manifold->getContactPoint(j), p.flip));
        p.contactEnd = static_cast<uint32_t>(contacts.size());
        p.manifold = nullptr;
    }
}

// Returns which of the given reports some component on the object takes, and lists those
// components in `out` if one is passed. The cache is narrowed on the way, so objects with no
// interest left drop out at the first test.
uint8_t Impl::Takers(ListenerCache& cache, const GameObject* go, uint8_t reports, std::vector<Listening>* out) {
    if (out) out->clear();
    Listeners(cache, go);
    const uint8_t asked = cache.wants & reports;
    if (!asked) return 0;
    const auto& list = go->Components();
    uint8_t wanted = 0, all = 0;
    if (cache.count == ListenerCache::kMany) {
        for (size_t k = 0; k < list.size(); ++k) {
            const uint8_t takes = list[k]->WantedContacts();
            all |= takes;
            if (!(takes & asked)) continue;
            wanted |= takes & asked;
            if (out) out->push_back({list[k].get(), k});
        }
    } else {
        // Only components that took one of these reports last time are asked again.
        for (uint8_t i = 0; i < cache.count; ++i) {
            uint8_t& takes = cache.takes[i];
            if (takes & asked) {
                Component* c = cache.component[i];
                // Bits are only taken away here: a component that stops wanting a report is not
                // asked about it again until the object's component list changes.
                takes &= c->WantedContacts();
                if (takes & asked) {
                    wanted |= takes & asked;
                    if (out) out->push_back({c, cache.index[i]});
                }
            }
            all |= takes;
        }
    }
    cache.wants = all;
    return wanted;
}

bool Impl::MayListen(ColliderRec* r, uint8_t reports) {
    const uint64_t changes = GameObject::ComponentListChanges();
    // The answer is a hint kept until a component list somewhere changes. It may be too wide, in
    // which case Deliver finds no taker, but a false result skips the side without looking at its
    // objects.
    if (r->mayTakeAt != changes) {
        constexpr uint8_t kAll = 63;
        uint8_t takes = Takers(r->ownListeners, r->object, kAll, nullptr);
        if (r->bodyObject) takes |= Takers(r->bodyListeners, r->bodyObject, kAll, nullptr);
        r->mayTake = takes;
        r->mayTakeAt = changes;
    }
    return (r->mayTake & reports) != 0;
}

// Reports one pair to both sides, each time with self as the receiver. `pair` is null for an exit,
// which therefore has no contact points.
void Impl::Deliver(int kind, ColliderRec* ra, ColliderRec* rb, bool trigger, const PairNow* pair) {
    static constexpr Component::ContactReport kReports[2][3] = {
        {Component::CollisionEnterReport, Component::CollisionStayReport, Component::CollisionExitReport},
        {Component::TriggerEnterReport, Component::TriggerStayReport, Component::TriggerExitReport}};
    const Component::ContactReport report = kReports[trigger ? 1 : 0][kind];
    for (int side = 0; side < 2; ++side) {
        ColliderRec* self = side ? rb : ra;
        ColliderRec* other = side ? ra : rb;
        // Checked again for the second side, because callbacks on the first may have removed
        // either collider.
        if (!Live(self) || !Live(other)) return;
        // Neither object has a component that takes the report: nothing to read there.
        if (!MayListen(self, report)) continue;
        Collider* sc = self->collider;
        Collider* oc = other->collider;
        BodyRec* sb = self->body;
        BodyRec* ob = other->body;
        // The collider's object, then the body's object when it is another one.
        // Both outlive this loop while the collider is live: destroying either
        // switches the collider off. Sides where no component takes this
        // report are skipped whole.
        GameObject* first = self->object;
        GameObject* second = self->bodyObject;
        const uint64_t changes = GameObject::ComponentListChanges();
        // Fills scratchListeners for the first object. The call for the second passes null so as
        // not to overwrite that list; it is filled for the second object just before use.
        const bool firstListens = Takers(self->ownListeners, first, report, &scratchListeners) != 0;
        const bool secondListens = second && Takers(self->bodyListeners, second, report, nullptr) != 0;
        if (self->mayTakeAt == changes)   // what was just learned narrows the hint
            self->mayTake &= static_cast<uint8_t>(self->ownListeners.wants | (second ? self->bodyListeners.wants : 0));
        if (!firstListens && !secondListens) continue;
        if (!trigger) {
            Collision& col = scratchCollision;
            col.collider = oc;
            col.rigidbody = ob ? ob->rb : nullptr;
            col.gameObject = other->object;
            col.transform = ob ? ob->object->transform() : other->object->transform();
            Vector3 vs = sb ? sb->preStepVelocity : Vector3(0.f);
            Vector3 vo = ob ? ob->preStepVelocity : Vector3(0.f);
            // The other's speed as seen from self: self moving at +5 towards something at rest
            // gets -5. A collider without a body counts as standing still.
            col.relativeVelocity = vo - vs;
            Vector3 impulse(0.f);
            auto fill = [&](size_t k, const ContactRaw& c) {
                ContactPoint& cp = col.contacts[k];
                // Stored normals are relative to the pair's fixed order, so the second side sees
                // them reversed. The impulse sum follows the same sign.
                cp.normal = side ? -c.normal : c.normal;
                cp.point = c.point;
                cp.separation = c.distance;
                cp.thisCollider = sc;
                cp.otherCollider = oc;
                impulse += cp.normal * c.impulse;
            };
            if (!pair) col.contacts.clear();
            if (pair && pair->manifold) {
                // Left in the manifold: a listener came after they were collected.
                const btPersistentManifold* m = pair->manifold;
                col.contacts.resize(static_cast<size_t>(m->getNumContacts()));
                for (int j = 0; j < m->getNumContacts(); ++j)
                    fill(static_cast<size_t>(j), ContactRaw::From(m->getContactPoint(j), pair->flip));
            } else if (pair) {
                col.contacts.resize(pair->contactEnd - pair->contactBegin);
                for (uint32_t k = pair->contactBegin; k < pair->contactEnd; ++k) fill(k - pair->contactBegin, contacts[k]);
            }
            col.impulse = impulse;
        }
        for (GameObject* target : {first, second}) {
            // Without a separate body object, `second` is null and secondListens false, and the
            // loop ends here.
            if (target == second) {
                if (!secondListens || !Takers(self->bodyListeners, second, report, &scratchListeners)) break;
            } else if (!firstListens) {
                continue;
            }
            // While the list stays as it was, every component found is still there.
            const uint64_t listed = target->ComponentsVersion();
            for (const Listening& l : scratchListeners) {
                Component* comp = l.component;
                if (!Live(self) || !Live(other)) return;
                // A component destroyed at once by an earlier callback has left
                // the list and is freed: look it up before touching it.
                const auto& list = target->Components();
                if (target->ComponentsVersion() != listed && !(l.index < list.size() && list[l.index].get() == comp) &&
                    std::none_of(list.begin(), list.end(), [comp](const auto& p) { return p.get() == comp; }))
                    continue;
                // Asked once more, because an earlier callback in this loop may have changed what
                // the component wants.
                if (!comp->WantsContact(report)) continue;
                // A callback can switch the object off or ask for its destruction; the rest of its
                // components then get nothing.
                if (!Receives(target)) break;
                if (trigger) {
                    if (kind == kEnter) comp->OnTriggerEnter(oc);
                    else if (kind == kStay) comp->OnTriggerStay(oc);
                    else comp->OnTriggerExit(oc);
                } else {
                    if (kind == kEnter) comp->OnCollisionEnter(scratchCollision);
                    else if (kind == kStay) comp->OnCollisionStay(scratchCollision);
                    else comp->OnCollisionExit(scratchCollision);
                }
            }
        }
    }
}

} // namespace physics_detail

// ------------------------------------------------------------------ system

PhysicsSystem::PhysicsSystem() : impl_(std::make_unique<physics_detail::Impl>()) {
    // Bullet's static callbacks and ActiveImpl reach the simulation through this pointer, so it is
    // set before any world exists.
    instance_ = this;
    physics_detail::Impl::active = impl_.get();
}

PhysicsSystem::~PhysicsSystem() {
    // ~Impl removes the world and clears the active pointer, all while the instance pointer is
    // still set.
    impl_.reset();
    if (instance_ == this) instance_ = nullptr;
}

void PhysicsSystem::OnInit(const EngineOptions&) {
    Physics::queriesHitTriggers = true;
    impl_->CreateWorld();
}

void PhysicsSystem::OnPhysicsStep() { impl_->Step(); }

// Only a flag: the rebuild waits for the next EnsureStructure, so it works with the colliders that
// are still registered by then.
void PhysicsSystem::OnSceneUnload() { impl_->resetPending = true; }

void PhysicsSystem::OnShutdown() {
    // Set before the world goes, so that later registrations and steps return at once. The records
    // stay, and components can still unregister afterwards.
    impl_->shutdown = true;
    impl_->DestroyWorld();
}

btDiscreteDynamicsWorld* PhysicsSystem::bulletWorld() { return impl_->world.get(); }

// The full form, so changed settings, shapes and trigger flags are taken over as well as
// transforms.
void PhysicsSystem::Sync() { impl_->SyncTransforms(true); }

int64_t PhysicsSystem::stepCount() const { return impl_->steps; }

ENGINE_REGISTER_SYSTEM(PhysicsSystem, 100)

} // namespace engine
