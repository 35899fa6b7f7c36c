// Query records kept beside Bullet's broadphase (see physics_query_index.h).
#include "engine/physics/physics_query_index.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

// Keeps a query record for each collider beside Bullet's tree, filed under the grid cells its
// bounds cover. Creating a proxy or moving a non-body one runs Build, which describes the
// colliders and places them; Clear takes them out and frees their slots for reuse. Bodies are only
// marked as changed and rebuilt together by RefreshBodies. Cells, the large list and the proxies
// refer to records by index, and a record's stored cell range must stay untouched while it is
// placed, since removal follows it.
int32_t QueryBroadphase::CellOf(float v) {
    float c = std::floor(v / kCell);
    // The negated comparisons send NaN to -kFar and keep the cast in range. Rounding is downwards:
    // -1 / 4 gives cell -1, where truncation would give 0.
    if (!(c > -static_cast<float>(kFar))) return -kFar;
    if (!(c < static_cast<float>(kFar))) return kFar;
    return static_cast<int32_t>(c);
}

bool QueryBroadphase::Accept(const QueryRecord& q, const QueryFilterSpec& f) const {
    if (q.trigger && !f.triggers) return false;
    if (f.mask == ~0) return true;   // every layer: the object's layer need not be read
    int layer = q.collider->gameObject()->layer & 31;
    return (static_cast<uint32_t>(f.mask) >> layer) & 1u;
}

uint32_t QueryBroadphase::Allocate() {
    if (!free_.empty()) {
        uint32_t i = free_.back();
        free_.pop_back();
        return i;
    }
    // Growing may move every record, so references into records_ do not survive this call.
    records_.emplace_back();
    return static_cast<uint32_t>(records_.size() - 1);
}

void QueryBroadphase::Free(uint32_t index) {
    // Must come before the reset, which wipes the cell range and the live flag that Unplace reads.
    Unplace(index);
    records_[index] = QueryRecord{};
    free_.push_back(index);
}

void QueryBroadphase::Place(uint32_t index) {
    QueryRecord& q = records_[index];
    bool finite = true;
    for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(q.lo[k]) && std::isfinite(q.hi[k]);
    int32_t x0 = CellOf(q.lo[0]), x1 = CellOf(q.hi[0]), z0 = CellOf(q.lo[2]), z1 = CellOf(q.hi[2]);
    // Bounds from 0 to 63 cover cells 0 to 15 and stay in the grid; 0 to 64 reaches cell 16, a
    // difference of 16, and goes to the large list.
    if (!finite || x1 - x0 >= kMaxSpan || z1 - z0 >= kMaxSpan) {
        q.cell[0] = q.cell[1] = 0;
        // An x1 below x0 is the mark by which Unplace knows to look in large_.
        q.cell[2] = q.cell[3] = -1;
        large_.push_back(index);
        return;
    }
    q.cell[0] = x0;
    q.cell[1] = z0;
    q.cell[2] = x1;
    q.cell[3] = z1;
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t z = z0; z <= z1; ++z) cells_.Get(Key(x, z)).push_back(index);
}

std::vector<uint32_t>& QueryBroadphase::CellTable::Get(uint64_t key) {
    // The table stays at most half full, so probing always ends at a free slot. With 64 slots and
    // 32 cells in use, the next call doubles it to 128. Growth invalidates references returned
    // earlier.
    if ((count + 1) * 2 > slots.size()) {
        std::vector<Slot> old;
        old.swap(slots);
        slots.resize(std::max<size_t>(64, old.size() * 2));
        for (Slot& s : old) {
            if (!s.used) continue;
            // The slot depends on the table's length, so each used cell is hashed again after
            // growing.
            size_t i = SlotOf(s.key);
            while (slots[i].used) i = (i + 1) & (slots.size() - 1);
            slots[i] = std::move(s);
        }
    }
    size_t i = SlotOf(key);
    while (slots[i].used && slots[i].key != key) i = (i + 1) & (slots.size() - 1);
    Slot& s = slots[i];
    if (!s.used) {
        s.used = true;
        s.key = key;
        ++count;
    }
    return s.items;
}

void QueryBroadphase::Unplace(uint32_t index) {
    QueryRecord& q = records_[index];
    if (!q.live) return;
    // Fills the gap with the last entry, so removal shifts nothing but does not keep the order.
    auto drop = [index](std::vector<uint32_t>& v) {
        auto it = std::find(v.begin(), v.end(), index);
        if (it == v.end()) return;
        *it = v.back();
        v.pop_back();
    };
    if (q.cell[2] < q.cell[0]) {
        drop(large_);
        return;
    }
    for (int32_t x = q.cell[0]; x <= q.cell[2]; ++x)
        for (int32_t z = q.cell[1]; z <= q.cell[3]; ++z)
            if (std::vector<uint32_t>* cell = cells_.Find(Key(x, z))) drop(*cell);
}

namespace {

// Fills a record's shape, pose and bounds; false for a collider no query can find.
bool Describe(QueryRecord& q, ColliderRec* r, const btCollisionShape* shape, const btTransform& pose) {
    // Such a collider gets no record, so sphere overlaps cannot return it.
    if (!r || !shape) return false;
    switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        q.kind = QueryRecord::Box;
        q.dims[0] = h.x();
        q.dims[1] = h.y();
        q.dims[2] = h.z();
        break;
    }
    case SPHERE_SHAPE_PROXYTYPE:
        q.kind = QueryRecord::Sphere;
        q.dims[0] = static_cast<const btSphereShape*>(shape)->getRadius();
        break;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* cap = static_cast<const btCapsuleShape*>(shape);
        q.kind = QueryRecord::Capsule;
        q.axis = static_cast<uint8_t>(cap->getUpAxis());
        q.dims[0] = cap->getRadius();
        q.dims[1] = cap->getHalfHeight();
        break;
    }
    // Dimensions stay at zero here, because Bullet tests these shapes instead.
    default: q.kind = QueryRecord::Other; break;
    }
    const btMatrix3x3& b = pose.getBasis();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) q.basis[i][j] = b[i][j];
    for (int k = 0; k < 3; ++k) q.origin[k] = pose.getOrigin()[k];
    btVector3 lo, hi;
    // Bounds are taken from this one shape at its pose, so a compound's members each get their own
    // box.
    shape->getAabb(pose, lo, hi);
    for (int k = 0; k < 3; ++k) {
        q.lo[k] = lo[k];
        q.hi[k] = hi[k];
    }
    q.trigger = r->trigger;
    q.id = r->id;
    q.rec = r;
    q.collider = r->collider;
    return true;
}

} // namespace

void QueryBroadphase::Build(btBroadphaseProxy* proxy, ProxyRecords& pr) {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const Actor* a = ActorOf(obj);
    if (!a) return;
    // Set before any record is made; createProxy and setAabb rely on it to tell bodies apart.
    pr.body = a->kind == Actor::Kind::Body;
    ForEachCollider(*a, obj, [&](ColliderRec* r, const btCollisionShape* shape, const btTransform& pose) {
        QueryRecord q;
        if (!Describe(q, r, shape, pose)) return;
        q.object = obj;
        q.live = true;
        uint32_t i = Allocate();
        // The record is completed in a local and copied in after Allocate, which may move the
        // array. Place reads it from there, so it follows.
        records_[i] = q;
        Place(i);
        pr.records.push_back(i);
    });
}

void QueryBroadphase::Clear(ProxyRecords& pr) {
    for (uint32_t i : pr.records) Free(i);
    pr.records.clear();
}

btBroadphaseProxy* QueryBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                                int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) {
    // Bullet's proxy has to exist first: it is the key in proxies_ and carries the object Build
    // reads.
    btBroadphaseProxy* proxy =
        btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher);
    ProxyRecords& pr = proxies_[proxy];
    Build(proxy, pr);
    if (pr.body) bodies_.push_back(proxy);
    return proxy;
}

void QueryBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto it = proxies_.find(proxy);
    if (it != proxies_.end()) {
        // Records, body list and map entry go while the proxy is still valid; the base class
        // releases it last.
        Clear(it->second);
        if (it->second.body) bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), proxy), bodies_.end());
        proxies_.erase(it);
    }
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void QueryBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* dispatcher) {
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    auto it = proxies_.find(proxy);
    if (it == proxies_.end()) return;
    if (it->second.body) {
        // Bounds of a body are set before it moves in a step: taken again at the next query.
        bodiesDirty_ = true;
        return;
    }
    Clear(it->second);
    Build(proxy, it->second);
}

void QueryBroadphase::RefreshBodies(int64_t steps) {
    // Rebuilds after a changed bound or a new step count, so repeated queries between steps reuse
    // the records. The initial -1 makes a first query at step 0 refresh too.
    if (!bodiesDirty_ && steps == bodiesSteps_) return;
    bodiesDirty_ = false;
    bodiesSteps_ = steps;
    for (const btBroadphaseProxy* proxy : bodies_) {
        auto it = proxies_.find(proxy);
        if (it == proxies_.end()) continue;
        Clear(it->second);
        Build(const_cast<btBroadphaseProxy*>(proxy), it->second);
    }
}

} // namespace engine::physics_detail
