/*
 * Ties collider components to the physics system and describes their shapes to it. Enabling a
 * collider registers it with the active physics implementation, and disabling or destroying it
 * unregisters it. Each concrete type copies its fields into a ColliderShape, which ShapeIs
 * compares with the one last built to detect edits. Bounds go the other way, read from the built
 * Bullet shape.
 */
#include "engine/physics/colliders.h"

#include "engine/data/codecs.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using physics_detail::ActiveImpl;

Collider::~Collider() {
    if (rec_)
        if (auto* impl = ActiveImpl()) impl->UnregisterCollider(this);
}

void Collider::OnEnable() {
    if (auto* impl = ActiveImpl()) impl->RegisterCollider(this);
}

void Collider::OnDisable() {
    if (auto* impl = ActiveImpl()) impl->UnregisterCollider(this);
}

// Walks from the collider's own object up to the root. A disabled or inactive Rigidbody is passed
// over, so the search can end at one higher up.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = transform(); t; t = t->parent())
        for (auto& comp : t->gameObject()->Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    Bounds b;
    auto* impl = ActiveImpl();
    if (impl) impl->EnsureStructure();
    const physics_detail::ColliderRec* r = rec_;
    // With no active world, record or built shape, the result is a default-sized Bounds at the
    // object's position.
    if (!impl || !r || !r->shape) {
        b.center = transform()->position();
        return b;
    }
    btTransform pose = impl->ShapePose(r).Bt();
    // A member's pose is its body's Bullet transform times its local offset: an unrotated body at
    // (5,0,0) with offset (0,1,0) gives (5,1,0).
    if (r->member && r->body && r->body->body) pose = r->body->body->getWorldTransform() * r->local;
    btVector3 lo, hi;
    r->shape->getAabb(pose, lo, hi);
    b.SetMinMax(physics_detail::FromBt(lo), physics_detail::FromBt(hi));
    return b;
}

void Collider::Reflect(TypeBuilder<Collider>& t) { t.Field("isTrigger", &Collider::isTrigger); }

// Fields left unset keep their defaults, and ShapeIs tests for exactly those, so the two must
// change together.
ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
}
void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) { t.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size); }

ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}
void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
}

ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}
void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

void MeshCollider::SetMesh(std::vector<Vector3> verts, std::vector<int> tris) {
    vertices = std::move(verts);
    triangles = std::move(tris);
    ++meshVersion_;
}

ColliderShape MeshCollider::Shape() const {
    ColliderShape s;
    s.kind = convex ? ColliderShape::Kind::ConvexMesh : ColliderShape::Kind::Mesh;
    // Borrowed pointers into this collider's arrays, valid only while it lives; SameAs compares
    // meshVersion instead of contents.
    s.vertices = &vertices;
    s.triangles = &triangles;
    // Sizes catch direct edits of the arrays; SetMesh catches the rest.
    s.meshVersion = meshVersion_ * 1000003u + vertices.size() * 31u + triangles.size();
    // With 4 vertices and 6 indices, version 1 gives 1000133; a same-sized SetMesh then gives
    // 2000136, which still reads as a change.
    return s;
}
void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
    t.Field("convex", &MeshCollider::convex).Field("vertices", &MeshCollider::vertices).Field("triangles", &MeshCollider::triangles);
}

ENGINE_REGISTER_COMPONENT(Collider, Component)
ENGINE_REGISTER_COMPONENT(BoxCollider, Collider)
ENGINE_REGISTER_COMPONENT(SphereCollider, Collider)
ENGINE_REGISTER_COMPONENT(CapsuleCollider, Collider)
ENGINE_REGISTER_COMPONENT(MeshCollider, Collider)

} // namespace engine
