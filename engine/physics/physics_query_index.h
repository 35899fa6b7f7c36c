#pragma once
// The query side of the broadphase: Bullet's tree keeps finding pairs for the
// simulation, and beside it every collider in the world has one compact query
// record (bounds, shape, pose, trigger flag, collider) in a flat grid over x
// and z. Sphere overlaps read only these records, which stay in cache even
// for thousands of colliders, instead of walking from each candidate through
// proxy, Bullet object, actor, collider record and shape.
//
// Records follow Bullet's own bookkeeping: a proxy made, moved or destroyed
// refreshes its records. Static and trigger objects only move through a new
// bound (their pose is set first), so their records are exact at once; bodies
// also move inside a step, so their records are taken again from Bullet when
// a query comes after a step.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/physics/physics_internal.h"

namespace engine::physics_detail {

struct QueryRecord {
    enum Kind : uint8_t { Box, Sphere, Capsule, Other };
    float lo[3], hi[3];   // bounds of the collider's shape where it is now
    Kind kind = Other;
    uint8_t axis = 1;     // capsule axis
    bool trigger = false;
    bool live = false;
    float dims[3] = {0, 0, 0};   // box: half extents with margin; sphere: radius; capsule: radius, half height
    float basis[3][3];           // rows of the shape's world rotation
    float origin[3];
    uint64_t id = 0;             // collider instance id: the order of results
    ColliderRec* rec = nullptr;
    Collider* collider = nullptr;
    const btCollisionObject* object = nullptr;
    int32_t cell[4] = {0, 0, -1, -1};   // grid cells covered (x0, z0, x1, z1); x1 < x0 in the large list
};

struct QueryFilterSpec {
    int mask = ~0;
    bool triggers = true;
};

class QueryBroadphase : public btDbvtBroadphase {
public:
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* dispatcher) override;

    // Colliders whose shapes meet the sphere and pass the filter, unsorted and
    // possibly repeated. Boxes, spheres and capsules are tested exactly here;
    // an object with other shapes is handed to `fallback` once per query.
    // `steps` is the world's step count: body records are refreshed when it moved.
    template <class Fallback>
    void OverlapSphere(const Vector3& center, float radius, const QueryFilterSpec& filter, int64_t steps,
                       std::vector<QueryRecord*>& found, Fallback&& fallback);

private:
    static constexpr float kCell = 4.f;     // metres; about the size of a crowd member's search
    static constexpr int kMaxSpan = 16;     // cells per axis before a record goes to the large list
    static constexpr int32_t kFar = 1 << 28;
    static constexpr int64_t kMaxQueryCells = 256;

    struct ProxyRecords {
        std::vector<uint32_t> records;
        bool body = false;
    };

    // Records of every collider the proxy's object carries, from its pose now.
    void Build(btBroadphaseProxy* proxy, ProxyRecords& pr);
    void Clear(ProxyRecords& pr);
    void Place(uint32_t index);
    void Unplace(uint32_t index);
    void Free(uint32_t index);
    uint32_t Allocate();
    void RefreshBodies(int64_t steps);
    static int32_t CellOf(float v);
    static uint64_t Key(int32_t x, int32_t z) { return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z); }
    bool Accept(const QueryRecord& q, const QueryFilterSpec& f) const;

    std::vector<QueryRecord> records_;
    std::vector<uint32_t> free_;
    std::unordered_map<const btBroadphaseProxy*, ProxyRecords> proxies_;
    std::vector<const btBroadphaseProxy*> bodies_;
    // Grid cells by key, open addressed: a look-up reads one slot. Cells that
    // empty stay (a level covers a bounded area).
    struct CellTable {
        struct Slot {
            uint64_t key = 0;
            bool used = false;
            std::vector<uint32_t> items;
        };
        std::vector<Slot> slots;   // a power of two long
        size_t count = 0;
        size_t SlotOf(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots.size() - 1); }
        std::vector<uint32_t>* Find(uint64_t key) {
            if (slots.empty()) return nullptr;
            for (size_t i = SlotOf(key);; i = (i + 1) & (slots.size() - 1)) {
                Slot& s = slots[i];
                if (!s.used) return nullptr;
                if (s.key == key) return &s.items;
            }
        }
        std::vector<uint32_t>& Get(uint64_t key);
    };
    CellTable cells_;
    std::vector<uint32_t> large_;
    bool bodiesDirty_ = false;
    int64_t bodiesSteps_ = -1;
    std::vector<const btCollisionObject*> fallbackSeen_;
};

// Exact distance tests in the shape's own frame, in double precision.
inline bool SphereMeetsRecord(const QueryRecord& q, const Vector3& c, float radius) {
    glm::dvec3 rel = glm::dvec3(c) - glm::dvec3(q.origin[0], q.origin[1], q.origin[2]);
    glm::dvec3 p;
    for (int j = 0; j < 3; ++j) p[j] = q.basis[0][j] * rel.x + q.basis[1][j] * rel.y + q.basis[2][j] * rel.z;
    const double r2 = static_cast<double>(radius) * radius;
    switch (q.kind) {
    case QueryRecord::Box: {
        glm::dvec3 half(q.dims[0], q.dims[1], q.dims[2]);
        glm::dvec3 d = glm::max(glm::abs(p) - half, glm::dvec3(0.0));
        return glm::dot(d, d) <= r2;
    }
    case QueryRecord::Sphere: {
        double reach = radius + q.dims[0];
        return glm::dot(p, p) <= reach * reach;
    }
    case QueryRecord::Capsule: {
        double hh = q.dims[1];
        glm::dvec3 s = p;
        s[q.axis] -= std::clamp(p[q.axis], -hh, hh);
        double reach = radius + q.dims[0];
        return glm::dot(s, s) <= reach * reach;
    }
    case QueryRecord::Other: break;
    }
    return false;
}

template <class Fallback>
void QueryBroadphase::OverlapSphere(const Vector3& center, float radius, const QueryFilterSpec& filter, int64_t steps,
                                    std::vector<QueryRecord*>& found, Fallback&& fallback) {
    RefreshBodies(steps);
    const float lo[3] = {center.x - radius, center.y - radius, center.z - radius};
    const float hi[3] = {center.x + radius, center.y + radius, center.z + radius};
    fallbackSeen_.clear();
    auto visit = [&](QueryRecord& q) {
        if (q.lo[0] > hi[0] || q.hi[0] < lo[0] || q.lo[1] > hi[1] || q.hi[1] < lo[1] || q.lo[2] > hi[2] || q.hi[2] < lo[2]) return;
        if (q.kind == QueryRecord::Other) {
            if (!Accept(q, filter)) return;
            if (std::find(fallbackSeen_.begin(), fallbackSeen_.end(), q.object) != fallbackSeen_.end()) return;
            fallbackSeen_.push_back(q.object);
            fallback(q.object);
            return;
        }
        if (SphereMeetsRecord(q, center, radius) && Accept(q, filter)) found.push_back(&q);
    };
    const int32_t x0 = CellOf(lo[0]), x1 = CellOf(hi[0]), z0 = CellOf(lo[2]), z1 = CellOf(hi[2]);
    if (!std::isfinite(radius) || static_cast<int64_t>(x1 - x0 + 1) * (z1 - z0 + 1) > kMaxQueryCells) {
        // A query wider than the grid is worth: every record once.
        for (QueryRecord& q : records_)
            if (q.live) visit(q);
        return;
    }
    for (uint32_t i : large_) visit(records_[i]);
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t z = z0; z <= z1; ++z) {
            const std::vector<uint32_t>* cell = cells_.Find(Key(x, z));
            if (!cell) continue;
            for (uint32_t i : *cell) {
                QueryRecord& q = records_[i];
                // A record spread over several cells is taken in the first of them the query covers.
                if (std::max(q.cell[0], x0) != x || std::max(q.cell[1], z0) != z) continue;
                visit(q);
            }
        }
}

} // namespace engine::physics_detail
