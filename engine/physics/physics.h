#pragma once
// The physics layer: colliders, rigid bodies, wheels, layers and queries.
//
// Contact reports, after every physics step (one Bullet step of 0.02 s):
// - OnTriggerEnter/Stay/Exit(Collider* other) when a trigger overlaps another
//   collider, OnCollisionEnter/Stay/Exit(const Collision&) when two solid
//   colliders touch. At least one of the two must move with a Rigidbody
//   (kinematic is enough); two static colliders never report.
// - Each report goes to every component of the collider's object and, when the
//   collider belongs to a body on another object, to every component of the
//   body's object too (components that are disabled included, objects that are
//   inactive or being destroyed excluded).
// - Pairs are reported in the order of the colliders' instance ids (lower id
//   first, then its partner); for each pair the lower-id side hears first.
// - A collider that is disabled, deactivated or destroyed sends no exit. A
//   collider enabled or created inside another reports enter at the next step.
//   A report whose collider or receiver was switched off earlier in the same
//   dispatch is dropped. A pair that stops being allowed while both colliders
//   stay on (a layer now ignored, a body removed so both are static) exits.
// - Collisions carry the other collider, its body and object, the relative
//   velocity before the step and the contact points; two kinematic bodies, or a
//   kinematic body and a static collider, report collisions too (nothing pushes).
// Queries see transforms as they are when called; changed collider fields
// (size, radius, isTrigger, mesh) count from the next step or SyncTransforms().
// Raycasts hit triggers unless told otherwise and never hit a collider they
// start inside; boxes, spheres, capsules and convex meshes are met exactly
// (thin or huge ones alike), and of colliders hit at the same distance the
// one created first counts as nearer. Overlaps list colliders in creation
// (instance id) order.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct Ray {
    Vector3 origin{0.f};
    Vector3 direction{0.f, 0.f, 1.f};
    Vector3 GetPoint(float distance) const { return origin + math::Normalized(direction) * distance; }
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{0.f};
    Vector3 normal{0.f};
    float distance = 0.f;
    int triangleIndex = -1;   // mesh colliders only

    GameObject* gameObject() const;      // the collider's object
    Rigidbody* rigidbody() const;        // the collider's body, if any
    Transform* transform() const;        // the body's transform, else the collider's
};

// Layer masks: bit n selects layer n. Names of layers 0, 1, 2, 4 and 5 are built in.
struct LayerMask {
    int value = 0;
    LayerMask() = default;
    LayerMask(int v) : value(v) {}
    operator int() const { return value; }

    static int GetMask(std::initializer_list<std::string> layerNames);
    static int NameToLayer(const std::string& name);   // -1 when unknown
    static std::string LayerToName(int layer);         // "" when unnamed
    static void SetLayerName(int layer, const std::string& name);
};

class Physics {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static bool queriesHitTriggers;

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);

    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool GetIgnoreCollision(Collider* a, Collider* b);

    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit,
                        int layerMask = DefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Every collider along the ray (its nearest hit each), nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    // Colliders touching or inside the volume, in instance id order.
    static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                             const Quaternion& orientation = math::Identity(), int layerMask = AllLayers,
                                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = AllLayers,
                                                QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& center, float radius, int layerMask = AllLayers,
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    // Pushes transform changes made since the last step into the physics world
    // (queries do this for transforms by themselves).
    static void SyncTransforms();
};

} // namespace engine

#include "engine/physics/physics_system.h"
