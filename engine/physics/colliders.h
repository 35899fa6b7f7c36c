#pragma once
// Colliders: the shapes of objects, and the contact reports they produce.
//
// A collider on an object (or under it) that carries a Rigidbody moves with
// that body; colliders of child objects join the body's compound shape, posed
// relative to it. A collider with no body above it is static: it follows its
// object's transform every physics step (tweens and scripts may move it).
// Triggers never push anything; they report overlaps instead.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/core/bounds.h"   // engine::Bounds, shared with meshes and renderers

namespace engine {

class Rigidbody;
class PhysicsSystem;
namespace physics_detail {
struct ColliderRec;
struct Impl;
}

// What a collider asks the physics system to build (in the object's own,
// unscaled frame; the object's lossy scale is applied on top).
struct ColliderShape {
    enum class Kind { None, Box, Sphere, Capsule, Mesh, ConvexMesh };
    Kind kind = Kind::None;
    Vector3 center{0.f};
    Vector3 size{0.f};       // box
    float radius = 0.f;      // sphere, capsule
    float height = 0.f;      // capsule, end to end
    int direction = 1;       // capsule axis: 0 x, 1 y, 2 z
    const std::vector<Vector3>* vertices = nullptr;
    const std::vector<int>* triangles = nullptr;
    uint64_t meshVersion = 0;

    bool SameAs(const ColliderShape& o) const {
        return kind == o.kind && center == o.center && size == o.size && radius == o.radius && height == o.height &&
               direction == o.direction && meshVersion == o.meshVersion;
    }
};

class Collider : public Component {
public:
    Collider() = default;
    ~Collider() override;

    bool isTrigger = false;

    // The live Rigidbody this collider moves with (on its object or the nearest
    // ancestor), or none for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space axis-aligned box of the collider as the physics world has it.
    Bounds bounds() const;

    virtual ColliderShape Shape() const = 0;
    // Whether Shape() would give `d` now. The physics system asks every step;
    // the common shapes answer from their fields without building one.
    virtual bool ShapeIs(const ColliderShape& d) const { return Shape().SameAs(d); }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Collider>& t);

private:
    friend struct physics_detail::Impl;
    physics_detail::ColliderRec* rec_ = nullptr;
};

class BoxCollider : public Collider {
public:
    Vector3 center{0.f};
    Vector3 size{1.f};
    ColliderShape Shape() const final;
    bool ShapeIs(const ColliderShape& d) const final {
        return d.kind == ColliderShape::Kind::Box && d.center == center && d.size == size && d.radius == 0.f && d.height == 0.f &&
               d.direction == 1 && d.meshVersion == 0;
    }
    static void Reflect(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
public:
    Vector3 center{0.f};
    float radius = 0.5f;
    ColliderShape Shape() const final;
    bool ShapeIs(const ColliderShape& d) const final {
        return d.kind == ColliderShape::Kind::Sphere && d.center == center && d.size == Vector3(0.f) && d.radius == radius &&
               d.height == 0.f && d.direction == 1 && d.meshVersion == 0;
    }
    static void Reflect(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider : public Collider {
public:
    Vector3 center{0.f};
    float radius = 0.5f;
    float height = 2.f;   // end to end, caps included
    int direction = 1;    // 0 x, 1 y, 2 z
    ColliderShape Shape() const final;
    bool ShapeIs(const ColliderShape& d) const final {
        return d.kind == ColliderShape::Kind::Capsule && d.center == center && d.size == Vector3(0.f) && d.radius == radius &&
               d.height == height && d.direction == direction && d.meshVersion == 0;
    }
    static void Reflect(TypeBuilder<CapsuleCollider>& t);
};

// Triangle mesh. Static unless `convex`: a non-convex mesh under a Rigidbody
// is left out of the body (logged), as moving concave meshes are not supported.
class MeshCollider : public Collider {
public:
    bool convex = false;
    std::vector<Vector3> vertices;   // in the object's local space
    std::vector<int> triangles;      // three indices per triangle

    // Replaces the triangles; the physics shape is rebuilt at the next step.
    // A renderer mesh feeds this with its vertex and triangle arrays.
    void SetMesh(std::vector<Vector3> verts, std::vector<int> tris);
    ColliderShape Shape() const override;
    static void Reflect(TypeBuilder<MeshCollider>& t);

private:
    uint64_t meshVersion_ = 1;
};

// One point of a contact, seen from the object receiving the report: the
// normal points from the other collider toward this one.
struct ContactPoint {
    Vector3 point{0.f};
    Vector3 normal{0.f};
    float separation = 0.f;   // negative when penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A collision report. Pointers are valid during the callback only.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the other collider's body, if any
    GameObject* gameObject = nullptr;  // the other collider's object
    Transform* transform = nullptr;    // the other body's transform, else the other collider's
    Vector3 relativeVelocity{0.f};     // other body's velocity minus this body's, before the step
    Vector3 impulse{0.f};              // total impulse of the step, along the contact normals
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

} // namespace engine
