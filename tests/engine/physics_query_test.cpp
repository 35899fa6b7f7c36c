// Raycasts and overlap queries: hits, order, layer masks, triggers, bad input.
#include <cmath>
#include <functional>

#include "physics_fixture.h"

using namespace physics_test;

namespace {

// Turns query results into object names, so that a test can compare a whole list, order included,
// in one expectation. Both overloads keep the order they are given, and an empty result gives an
// empty list.
class QueryTest : public PhysicsTest {
protected:
    std::vector<std::string> Names(const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject()->name);
        return out;
    }
    // Takes the name from the collider's own object rather than from the hit's transform, because
    // a hit on a body's child reports the body's transform.
    std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (auto& h : hits) out.push_back(h.collider->gameObject()->name);
        return out;
    }
};

// The far box is created first, so creation order cannot pass for nearness. The near box is 1 deep
// around z = 5, so its front face is at 4.5. The direction has length 2, yet the distance must
// come out as 4.5 and not 2.25: it is measured in world units, not in multiples of the direction.
TEST_F(QueryTest, RaycastGivesTheNearestHit) {
    StaticBox("Far", {0, 0, 10}, {2, 2, 2});
    GameObject* nearBox = StaticBox("Near", {0, 0, 5}, {2, 2, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit));
    EXPECT_EQ(hit.collider, nearBox->GetComponent<Collider>());
    EXPECT_EQ(hit.gameObject(), nearBox);
    EXPECT_EQ(hit.transform(), nearBox->transform());
    EXPECT_EQ(hit.rigidbody(), nullptr);
    EXPECT_TRUE(Near(hit.point, {0, 0, 4.5f}, 1e-3f));
    EXPECT_TRUE(Near(hit.normal, {0, 0, -1}, 1e-3f));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

    // A reach of 4 ends before the face at 4.5. The hit still holds the result of the earlier ray,
    // so the null collider below shows that a miss clears it.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.f));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 5.f));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 5.f, hit));   // distance-first form
    EXPECT_TRUE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, hit));
    // Past the sides, and backwards: nothing.
    EXPECT_FALSE(Physics::Raycast({5, 0, 0}, {0, 0, 1}, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, hit));
}

TEST_F(QueryTest, EndlessRaysStayPrecise) {
    Ground(400);
    StaticBox("Post", {37.3f, 2, -12.1f}, {1, 4, 1});
    RaycastHit hit;
    // No maximum distance is given, so the default reach must not cost precision. The ray drops 25
    // to the ground's top at y = 0 along a direction about 1.0062 long, so it travels about 25.16
    // and lands near x 6.2, well away from the post.
    ASSERT_TRUE(Physics::Raycast({3.7f, 25.f, -1.3f}, {0.1f, -1, 0.05f}, hit));
    EXPECT_NEAR(hit.point.y, 0.f, 1e-3f);
    EXPECT_NEAR(hit.distance, glm::length(hit.point - Vector3(3.7f, 25.f, -1.3f)), 1e-3f);
    // The post's far side in z is at -12.1 + 0.5 = -11.6, so from z = 500 the distance is 511.6.
    // The distance gets a wider tolerance than the point because a float of that size has fewer
    // digits left after the decimal point.
    ASSERT_TRUE(Physics::Raycast({37.3f, 2, 500.f}, {0, 0, -1}, hit));
    EXPECT_NEAR(hit.point.z, -11.6f, 1e-3f);
    EXPECT_NEAR(hit.distance, 511.6f, 1e-2f);
}

// The ray starts at the centre of a box that reaches 2 each way. Neither its start nor its exit
// face at z = 2 counts as a hit, so the first result is the next box, whose front is at z = 5.
TEST_F(QueryTest, RayStartingInsideAColliderDoesNotHitIt) {
    StaticBox("Around", {0, 0, 0}, {4, 4, 4});
    GameObject* beyond = StaticBox("Beyond", {0, 0, 6}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject(), beyond);
}

TEST_F(QueryTest, TriggersAreHitUnlessAsked) {
    StaticBox("Zone", {0, 0, 3}, {2, 2, 1}, true);
    StaticBox("Wall", {0, 0, 6}, {2, 2, 1});
    // A query's own Ignore or Collide wins over the global flag, and UseGlobal follows it. The
    // zone stands in front of the wall, so the name of the first hit tells whether triggers were
    // counted.
    struct Case {
        QueryTriggerInteraction q;
        bool globalHits;
        const char* expected;
    } cases[] = {
        {QueryTriggerInteraction::UseGlobal, true, "Zone"},
        {QueryTriggerInteraction::Ignore, true, "Wall"},
        {QueryTriggerInteraction::UseGlobal, false, "Wall"},
        {QueryTriggerInteraction::Collide, false, "Zone"},
    };
    for (auto& c : cases) {
        // The flag belongs to no engine object but is global, so the loop sets it for each case
        // and the test puts it back to true at the end.
        Physics::queriesHitTriggers = c.globalHits;
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, Physics::DefaultRaycastLayers, c.q));
        EXPECT_EQ(hit.gameObject()->name, c.expected);
        // The sphere covers z 2.5 to 6.5. The zone ends at 3.5 and the wall begins at 5.5, so both
        // are inside its reach: two colliders when triggers count, one when they don't.
        auto found = Physics::OverlapSphere({0, 0, 4.5f}, 2.f, Physics::AllLayers, c.q);
        EXPECT_EQ(found.size(), std::string(c.expected) == "Zone" ? 2u : 1u);
    }
    Physics::queriesHitTriggers = true;
}

TEST_F(QueryTest, LayerMasksSelectColliders) {
    LayerMask::SetLayerName(10, "Protester");
    GameObject* a = StaticBox("OnDefault", {0, 0, 2}, {2, 2, 1});
    GameObject* b = StaticBox("OnIgnoreRaycast", {0, 0, 4}, {2, 2, 1});
    GameObject* c = StaticBox("OnProtester", {0, 0, 6}, {2, 2, 1});
    a->layer = 0;
    b->layer = 2;
    c->layer = 10;
    EXPECT_EQ(LayerMask::NameToLayer("Protester"), 10);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::LayerToName(0), "Default");
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    // Names that are not known add no bit, so "Nope" leaves the mask at 1 + 1024 = 1025. Looked up
    // alone the same name gives -1, which must not be used as a shift count.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Protester", "Nope"}), (1 << 0) | (1 << 10));

    // Masks are written as shifts, as the hex value 0x400, which is 1 << 10, and through GetMask,
    // and all must select alike. The default raycast mask leaves out layer 2, which AllLayers
    // includes, and a mask of 0 finds nothing.
    struct Case {
        int mask;
        std::vector<std::string> expected;
    } cases[] = {
        {Physics::DefaultRaycastLayers, {"OnDefault", "OnProtester"}},
        {Physics::AllLayers, {"OnDefault", "OnIgnoreRaycast", "OnProtester"}},
        {1 << 10, {"OnProtester"}},
        {0x400 | (1 << 2), {"OnIgnoreRaycast", "OnProtester"}},
        {LayerMask::GetMask({"Default"}), {"OnDefault"}},
        {0, {}},
    };
    for (auto& cs : cases) {
        SCOPED_TRACE(cs.mask);
        // RaycastAll sorts by distance and OverlapBox by creation. The three boxes were created
        // from near to far, so one expected list serves both queries.
        EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.f, cs.mask)), cs.expected);
        // The second argument holds half sizes: 3 around z = 4 covers 1 to 7, which takes in all
        // three boxes, from 1.5 to 6.5. Only the mask can then leave one out.
        EXPECT_EQ(Names(Physics::OverlapBox({0, 0, 4}, {1, 1, 3}, math::Identity(), cs.mask)), cs.expected);
    }
    // A layer changed at run time is seen by the next query.
    c->layer = 0;
    EXPECT_TRUE(Physics::OverlapBox({0, 0, 4}, {1, 1, 3}, math::Identity(), 1 << 10).empty());
}

TEST_F(QueryTest, RaycastAllIsSortedAndHasOneHitPerCollider) {
    // Created in the order C, A, B but expected as A, B, C, so the list has to be sorted by
    // distance. B is a trigger and is listed too, since the query leaves trigger handling at its
    // default.
    StaticBox("C", {0, 0, 9}, {1, 1, 1});
    StaticBox("A", {0, 0, 3}, {1, 1, 1});
    StaticBox("B", {0, 0, 6}, {1, 1, 1}, true);
    GameObject* shell = Make("Shell", {0, 0, 12});
    // Two parallel faces: the ray crosses both, the hit is the nearer one.
    shell->AddComponent<MeshCollider>()->SetMesh({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {-1, -1, 1}, {1, -1, 1}, {0, 1, 1}},
                                                 {0, 1, 2, 3, 4, 5});
    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 50.f);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"A", "B", "C", "Shell"}));
    ASSERT_EQ(hits.size(), 4u);
    // The front of A is at 3 - 0.5 = 2.5. The shell's two triangles lie at z 12 and 13, and its
    // single entry has to carry the 12.
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hits[3].distance, 12.f, 1e-3f);
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
    // At y = 5 the ray passes over everything, as the boxes end at y = 0.5 and the shell at y = 1.
    // No hit gives an empty list.
    EXPECT_TRUE(Physics::RaycastAll({0, 5, 0}, {0, 0, 1}).empty());
}

TEST_F(QueryTest, OverlapsListCollidersInCreationOrder) {
    // Created far-to-near, so creation order differs from distance order.
    StaticBox("First", {4, 0, 0}, {1, 1, 1});
    StaticBox("Second", {-3, 0, 0}, {1, 1, 1});
    Sphere("Third", {0, 1, 0}, 0.5f, true, false);
    StaticBox("Outside", {20, 0, 0}, {1, 1, 1});
    GameObject* car = BodyBox("Fourth", {0, -2, 0}, Vector3(1.f), 1.f, true);
    // Make places the wing in world space, so it sits at (2, -2, 0) although its parent is at (0,
    // -2, 0). It has no body of its own and is part of the car's, but is still listed as a
    // collider of its own.
    GameObject* wing = Make("Fifth", {2, -2, 0}, car->transform());
    wing->AddComponent<BoxCollider>();
    std::vector<std::string> expected{"First", "Second", "Third", "Fourth", "Fifth"};
    // Touching is enough, a collider need not lie inside. First spans x 3.5 to 4.5 and is found by
    // a sphere that ends at 4.
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 4.f)), expected);
    EXPECT_EQ(Names(Physics::OverlapBox({0, 0, 0}, {4, 3, 1})), expected);
    EXPECT_TRUE(Physics::CheckSphere({20, 0, 0}, 0.1f));
    EXPECT_FALSE(Physics::CheckSphere({30, 0, 0}, 1.f));

    // Orientation counts: a long thin box turned onto the y axis.
    Quaternion upright = math::Euler(0, 0, 90);
    // Half size 10 around x = 4 covers -6 to 14, so First and Second are met and Outside, which
    // starts at 19.5, is not. The sphere Third ends at y = 0.5, above the box's thin 0.1.
    EXPECT_EQ(Names(Physics::OverlapBox({4, 0, 0}, {10, 0.1f, 0.1f})), (std::vector<std::string>{"First", "Second"}));
    // Turned by 90 degrees about z, the long side runs from y -5 to 15 at x = 20 and meets Outside
    // at y = 0. Unturned, the same box stays between y 4.9 and 5.1 and finds nothing.
    EXPECT_EQ(Names(Physics::OverlapBox({20, 5, 0}, {10, 0.1f, 0.1f}, upright)), (std::vector<std::string>{"Outside"}));
    EXPECT_TRUE(Physics::OverlapBox({20, 5, 0}, {10, 0.1f, 0.1f}).empty());

    // Switched-off colliders are not found.
    world().Find("Second")->SetActive(false);
    // Two ways of leaving the queries are covered: the object above is made inactive as a whole,
    // here just the collider is disabled while its object stays active. Both must show without a
    // step in between.
    wing->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 4.f)), (std::vector<std::string>{"First", "Third", "Fourth"}));
}

TEST_F(QueryTest, WeaponTargetBoxFindsLayerTenColliders) {
    // The box a vehicle uses to pick a weapon target: 25 x 5 x 50, world aligned.
    for (int i = 0; i < 4; ++i) {
        // The spheres stand at z 0, 10, 20 and 30. The box below reaches 25 and the last sphere
        // begins at 29.5, so P3 is the one left out.
        GameObject* p = Sphere("P" + std::to_string(i), {0, 0, 10.f * static_cast<float>(i)}, 0.5f, false, true);
        p->layer = 10;
    }
    StaticBox("Road", {0, -0.5f, 0}, {100, 1, 100});
    // The sizes passed are halves of 25 x 5 x 50. The road overlaps the box as well but is on the
    // default layer, which the mask 0x400 excludes.
    auto found = Physics::OverlapBox({0, 0, 0}, {12.5f, 2.5f, 25}, math::Identity(), 0x400);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"P0", "P1", "P2"}));
}

// The box sits where each query would find it if the input were good, so an empty answer comes
// from the input being turned down. NaN needs its own cases because every ordered comparison with
// it is false, so a plain range check can let it through.
TEST_F(QueryTest, BadInputFindsNothing) {
    StaticBox("Box", {0, 0, 0}, {1, 1, 1});
    float nan = std::nanf("");
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 0}, hit));
    EXPECT_FALSE(Physics::Raycast({nan, 0, -5}, {0, 0, 1}, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, -1.f));
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, nan));
    EXPECT_TRUE(Physics::RaycastAll({0, 0, -5}, {nan, 0, 1}).empty());
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, nan).empty());
    EXPECT_TRUE(Physics::OverlapBox({0, 0, 0}, {1, nan, 1}).empty());
    // Taken as radius 0.5, the sphere lies at the centre of the box and finds it. This is the one
    // odd value here that still gives a result.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, -0.5f).size(), 1u);   // the size of a negative radius
    // Layers are bits of an int mask, so 40 is out of range. The call must change nothing, and
    // asking about the same pair must answer false rather than read past the table.
    Physics::IgnoreLayerCollision(40, 1);   // logged, ignored
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(40, 1));
}

} // namespace

namespace {
// A thin slab (a street) above the ground: rays down through its centre plane hit it.
TEST_F(QueryTest, RaysThroughAThinSlabsCentrePlaneHitIt) {
    StaticBox("Ground", {0, -0.7f, 0}, {400, 1, 400});
    // The street is 0.1 thick with its top at -0.05 + 0.05 = 0, and the ground's top lies at -0.7
    // + 0.5 = -0.2. A ray that slips through the street therefore shows up as a hit 0.2 lower, far
    // outside the tolerance of 1e-3.
    GameObject* street = StaticBox("Street", {0, -0.05f, 58}, {14, 0.1f, 285});
    struct Case { Vector3 from; };
    // The starts cover the world origin, points near and at the slab's own centre z = 58, and x =
    // -6.9, just inside its edge at -7.
    for (const Case& c : {Case{{0, 40, 0}}, Case{{0, 40, 56}}, Case{{3, 40, 0}}, Case{{0, 40, 58}}, Case{{-6.9f, 40, 100}}}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.from, {0, -1, 0}, hit)) << c.from.x << "," << c.from.z;
        EXPECT_EQ(hit.gameObject(), street) << c.from.x << "," << c.from.z;
        EXPECT_NEAR(hit.point.y, 0.f, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
    }
}
} // namespace

namespace {

// Exact shapes: turned and tilted boxes, compound children with centres and a
// scaled parent, grazing spheres and capsules, convex meshes, rays that start
// inside. Each case builds its own scene at the origin.
TEST_F(QueryTest, RaysMeetEachShapeExactly) {
    auto box = [&](const std::string& name, const Vector3& pos, const Vector3& size, const Vector3& euler = Vector3(0.f)) {
        GameObject* go = StaticBox(name, pos, size);
        go->transform()->SetRotation(math::Euler(euler.x, euler.y, euler.z));
        return go;
    };
    // The height includes the round ends: 3 in all means the tips are 1.5 from the centre, with a
    // straight part of 2 and caps of radius 0.5. Direction picks the long axis, 0 for x, 1 for y
    // and 2 for z.
    auto capsule = [&](const Vector3& pos, int direction) {
        auto* c = Make("Capsule", pos)->AddComponent<CapsuleCollider>();
        c->radius = 0.5f;
        c->height = 3.f;
        c->direction = direction;
    };
    // A body with two boxes: its own and a turned child's with an offset centre, all scaled by two.
    auto car = [&] {
        // The wing's place follows from the parent: local x 3 is scaled to 6, and the turn of 90
        // degrees sends +x to -z, so it stands at z = 20 - 6 = 14. Its unit box becomes 2 wide and
        // the centre offset 0.5 becomes 1, giving y 0 to 2. The turns add up to 135 degrees, so an
        // edge faces the ray at 14 - sqrt(2), and at x = 0.5 the face lies 0.5 further on.
        GameObject* root = Make("CarBody", Vector3(0, 0, 20));
        root->transform()->SetRotation(math::Euler(0, 90, 0));
        root->transform()->SetLocalScale(Vector3(2.f));
        root->AddComponent<BoxCollider>();
        root->AddComponent<Rigidbody>()->isKinematic = true;
        GameObject* wing = Make("Wing", Vector3(0.f), root->transform());
        wing->transform()->SetLocalPosition({3, 0, 0});
        wing->transform()->SetLocalRotation(math::Euler(0, 45, 0));
        wing->AddComponent<BoxCollider>()->center = {0, 0.5f, 0};
    };
    auto pyramid = [&] {
        auto* m = Make("Pyramid", Vector3(0.f))->AddComponent<MeshCollider>();
        m->convex = true;
        // Four side triangles meet at the apex (0, 2, 0) and two close the base. The side toward
        // +z falls 2 over a run of 1, so at z = 0.5 its height is 1 and its normal is (0, 1, 2) /
        // sqrt(5), about (0, 0.447, 0.894).
        m->SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 2, 0}}, {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4, 0, 2, 1, 0, 3, 2});
    };
    // Its front face is at z = 4.5. The cases that start inside a shape expect this hit, which
    // proves that the enclosing shape was passed over and the ray went on.
    auto beyond = [&] { box("Beyond", Vector3(0, 0, 5), {4, 4, 1}); };
    const Vector3 up(0, 1, 0), down(0, -1, 0), ahead(0, 0, 1);
    // With these numbers g is about 0.0995. The normal points from the centre to the entry point,
    // (0.49, 0, -g) / 0.5, which is where (0.98, 0, -2g) in the table comes from.
    const float g = std::sqrt(0.25f - 0.49f * 0.49f);   // how far short of the centre a ray 0.49 off a 0.5 radius enters
    // The plate's normal after its tilt of 30 degrees. A vertical ray through its middle crosses
    // the half thickness 0.1 at a slant, so it enters at 0.1 / cos(30°), about 0.1155.
    const Vector3 tilt = math::Euler(30, 0, 0) * up;
    struct Case {
        const char* label;
        std::function<void()> build;
        Vector3 from, dir;
        const char* expected;   // nullptr: nothing is hit
        // The normal gives a direction and may have any length, since it is normalized before the
        // comparison. Both values are left empty in the cases that expect no hit.
        Vector3 point, normal;
    } cases[] = {
        {"turned box", [&] { box("Box", Vector3(0, 0, 10), {2, 2, 2}, {0, 45, 0}); },
         {0.5f, 0, 0}, ahead, "Box", {0.5f, 0, 10.f - std::sqrt(2.f) + 0.5f}, {0.7071068f, 0, -0.7071068f}},
        {"tilted thin plate", [&] { box("Plate", Vector3(0.f), {4, 0.2f, 10}, {30, 0, 0}); },
         {0, 10, 0}, down, "Plate", {0, 0.1f / std::cos(30.f * math::kDeg2Rad), 0}, tilt},
        {"long slab turned onto z", [&] { box("Street", Vector3(0, -0.05f, 58), {285, 0.1f, 14}, {0, 90, 0}); },
         {1, 40, 56}, down, "Street", {1, 0, 56}, up},
        {"compound child face", car, {0.5f, 1, 0}, ahead, "Wing", {0.5f, 1, 14.f - std::sqrt(2.f) + 0.5f}, {0.7071068f, 0, -0.7071068f}},
        {"compound child top", car, {0, 10, 14}, down, "Wing", {0, 2, 14}, up},
        {"compound root top", car, {0, 10, 20}, down, "CarBody", {0, 1, 20}, up},
        {"sphere grazed", [&] { Sphere("Ball", Vector3(0, 0, 10), 1.f, false, false); },
         {0.999f, 0, 0}, ahead, "Ball", {0.999f, 0, 10.f - std::sqrt(1.f - 0.999f * 0.999f)}, {0.999f, 0, -std::sqrt(1.f - 0.999f * 0.999f)}},
        {"sphere passed by", [&] { Sphere("Ball", Vector3(0, 0, 10), 1.f, false, false); },
         {1.001f, 0, 0}, ahead, nullptr, {}, {}},
        {"far sphere grazed", [&] { Sphere("Ball", Vector3(0, 0, 500), 0.5f, false, false); },
         {0.49f, 0, 0}, ahead, "Ball", {0.49f, 0, 500.f - g}, {0.98f, 0, -2.f * g}},
        {"capsule side grazed", [&] { capsule(Vector3(0, 0, 10), 1); },
         {0.49f, 0, 0}, ahead, "Capsule", {0.49f, 0, 10.f - g}, {0.98f, 0, -2.f * g}},
        {"capsule cap grazed", [&] { capsule(Vector3(0, 0, 10), 1); },
         {0, 1.49f, 0}, ahead, "Capsule", {0, 1.49f, 10.f - g}, {0, 0.98f, -2.f * g}},
        {"capsule cap passed over", [&] { capsule(Vector3(0, 0, 10), 1); },
         {0, 1.51f, 0}, ahead, nullptr, {}, {}},
        {"capsule end on", [&] { capsule(Vector3(0, 0, 10), 2); }, {0, 0, 0}, ahead, "Capsule", {0, 0, 8.5f}, {0, 0, -1}},
        {"capsule from above", [&] { capsule(Vector3(0, 0, 10), 1); }, {0, 10, 10}, down, "Capsule", {0, 1.5f, 10}, up},
        {"convex mesh face", pyramid, {0, 10, 0.5f}, down, "Pyramid", {0, 1, 0.5f}, {0, 0.4472136f, 0.8944272f}},
        {"inside a turned box", [&] { box("Box", Vector3(0.f), {2, 2, 2}, {0, 45, 0}); beyond(); },
         {0, 0, 0}, ahead, "Beyond", {0, 0, 4.5f}, {0, 0, -1}},
        {"inside a sphere", [&] { Sphere("Ball", Vector3(0.f), 1.f, false, false); beyond(); },
         {0.2f, 0, 0}, ahead, "Beyond", {0.2f, 0, 4.5f}, {0, 0, -1}},
        {"inside a capsule's cap", [&] { capsule(Vector3(0.f), 1); beyond(); },
         {0, 1.2f, 0}, ahead, "Beyond", {0, 1.2f, 4.5f}, {0, 0, -1}},
        {"inside a compound child", car, {0, 1, 14}, up, nullptr, {}, {}},
        {"inside a convex mesh", [&] { pyramid(); box("Below", Vector3(0, -3, 0), {4, 4, 4}); },
         {0, 0.5f, 0}, down, "Below", {0, -1, 0}, up},
        {"inside a thin slab", [&] {
             // The ray starts on the street's centre plane, with the slab just 0.05 away above and
             // below. It has to leave without hitting it and meet the ground's top at y = -0.2.
             box("Street", Vector3(0, -0.05f, 58), {14, 0.1f, 285});
             box("Ground", Vector3(0, -0.7f, 0), {400, 1, 400});
         }, {0, -0.05f, 58}, down, "Ground", {0, -0.2f, 58}, up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The shapes of the last case must be gone at once, as most cases build at the same few
        // places and no step runs before the rays are cast.
        for (GameObject* go : world().Roots()) DestroyImmediate(go);
        c.build();
        RaycastHit hit;
        bool any = Physics::Raycast(c.from, c.dir, hit, 1000.f);
        auto all = Physics::RaycastAll(c.from, c.dir, 1000.f);
        if (!c.expected) {
            // GoogleTest evaluates the streamed name when the expectation fails, so it is read if
            // there was a hit and not on the expected miss, where the hit has no object.
            EXPECT_FALSE(any) << hit.gameObject()->name;
            EXPECT_TRUE(all.empty());
            continue;
        }
        ASSERT_TRUE(any);
        EXPECT_EQ(hit.gameObject()->name, c.expected);
        EXPECT_TRUE(Near(hit.point, c.point, 1e-4f)) << hit.point.x << " " << hit.point.y << " " << hit.point.z;
        EXPECT_TRUE(Near(hit.normal, glm::normalize(c.normal), 1e-4f)) << hit.normal.x << " " << hit.normal.y << " " << hit.normal.z;
        EXPECT_NEAR(hit.distance, glm::length(hit.point - c.from), 1e-4f);
        ASSERT_FALSE(all.empty());
        // The two queries must agree: the first entry of the sorted list is the same collider at
        // the same distance as the single nearest hit.
        EXPECT_EQ(all.front().collider, hit.collider);
        EXPECT_NEAR(all.front().distance, hit.distance, 1e-6f);
    }
}

// A convex mesh with no thickness has no inside: rays still meet its face.
TEST_F(QueryTest, AFlatConvexMeshIsStillHit) {
    auto* sheet = Make("Sheet", {0, 0, 0})->AddComponent<MeshCollider>();
    sheet->convex = true;
    // Four corners in one plane, so the convex shape has no volume. A rule that ignores rays
    // starting inside must not mistake this for a shape that every ray starts inside.
    sheet->SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 1, 2, 0, 2, 3});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.3f, 5, 0.2f}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, sheet);
    EXPECT_NEAR(hit.point.y, 0.f, 0.02f);   // within its contact margin
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
    // The sheet ends at x = 1. The miss at 1.5 shows that the contact margin does not widen it by
    // as much as 0.5.
    EXPECT_FALSE(Physics::Raycast({1.5f, 5, 0}, {0, -1, 0}, hit));
}

// Colliders hit at the same distance come in creation order, whichever way
// the broadphase met them; a compound's members are hit one by one.
TEST_F(QueryTest, TiesGoToTheFirstCreatedCollider) {
    // All three boxes fill the same space, so their front faces tie at 4.5. The last one belongs
    // to a kinematic body, which must not change its place in the order.
    GameObject* first = StaticBox("First", {0, 0, 5}, {2, 2, 1});
    StaticBox("Second", {0, 0, 5}, {2, 2, 1});
    GameObject* body = BodyBox("Body", {0, 0, 5}, {2, 2, 1}, 1.f, true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject(), first);
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1})), (std::vector<std::string>{"First", "Second", "Body"}));

    // A body's own box and its child's box along one ray: one hit each, nearest first.
    GameObject* tail = Make("Tail", {0, 0, 8}, body->transform());
    tail->AddComponent<BoxCollider>();
    Physics::SyncTransforms();
    // Cast from the other side: the tail's face is at z = 8.5, which is 11.5 away, and the three
    // boxes end at 5.5, which is 14.5 away. The tail was created last but comes first, because
    // creation order settles ties and nothing else.
    auto hits = Physics::RaycastAll({0.3f, 0, 20}, {0, 0, -1}, 100.f);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"Tail", "First", "Second", "Body"}));
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_NEAR(hits[0].distance, 11.5f, 1e-4f);
    EXPECT_EQ(hits[0].rigidbody(), body->GetComponent<Rigidbody>());
    // For a child collider the hit's transform is that of the body, while the collider, and so the
    // name checked above, is the child's own.
    EXPECT_EQ(hits[0].transform(), body->transform());
    EXPECT_NEAR(hits[3].distance, 14.5f, 1e-4f);
}

} // namespace


namespace {

// Sphere overlaps keep up with every way a collider moves or leaves: a static
// collider whose transform is written, bodies moved by steps, a teleport, a
// collider switched off and on, long colliders and queries wider than a level.
TEST_F(QueryTest, SphereOverlapsFollowCollidersWhereverTheyMove) {
    using V = std::vector<std::string>;
    GameObject* crate = StaticBox("Crate", {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.f)), V{"Crate"});
    crate->transform()->SetPosition({30, 0, 0});   // no step in between
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1.f).empty());
    EXPECT_EQ(Names(Physics::OverlapSphere({30, 0, 0}, 1.f)), V{"Crate"});

    // A falling body and a kinematic one driven across many cells.
    GameObject* ball = Sphere("Ball", {-20, 10, 0}, 0.5f, false, true, false);
    // The builder turns gravity off for spheres with a body, so it has to be turned on again for
    // this one to fall.
    ball->GetComponent<Rigidbody>()->useGravity = true;
    GameObject* cart = BodyBox("Cart", {0, 0, -40}, Vector3(1.f), 1.f, true);
    auto* cartBody = cart->GetComponent<Rigidbody>();
    for (int i = 0; i < 40; ++i) {
        // The target is set before the step that carries it out. Forty moves of 2 take the cart
        // from z -40 to 40, which is checked after the loop.
        cartBody->MovePosition(cartBody->position() + Vector3(0, 0, 2));
        Steps(1);
        Vector3 b = ball->transform()->position();
        Vector3 c = cart->transform()->position();
        EXPECT_EQ(Names(Physics::OverlapSphere(b, 0.2f)), V{"Ball"}) << "step " << i;
        EXPECT_EQ(Names(Physics::OverlapSphere(c, 0.2f)), V{"Cart"}) << "step " << i;
        // The probe ends 2.8 behind the cart's centre and the cart ends 0.5 behind it, so a result
        // here would mean that the cart is still listed somewhere along its path.
        EXPECT_TRUE(Physics::OverlapSphere(c - Vector3(0, 0, 3), 0.2f).empty()) << "step " << i;
    }
    // Forty steps are 0.8 s, in which the ball falls a little over 3 from y = 10. The bound of 8
    // makes sure the queries above really followed a moving body.
    ASSERT_LT(ball->transform()->position().y, 8.f);
    EXPECT_NEAR(cart->transform()->position().z, 40.f, 1e-3f);
    cart->transform()->SetPosition({5, 0, 5});   // a teleport between steps
    EXPECT_EQ(Names(Physics::OverlapSphere({5, 0, 5}, 0.2f)), V{"Cart"});

    // Switched off, back on, destroyed.
    auto* box = crate->GetComponent<BoxCollider>();
    box->SetEnabled(false);
    EXPECT_TRUE(Physics::OverlapSphere({30, 0, 0}, 1.f).empty());
    box->SetEnabled(true);
    EXPECT_EQ(Names(Physics::OverlapSphere({30, 0, 0}, 1.f)), V{"Crate"});
    world().Destroy(crate);
    // Destroy is given a frame to take effect before the query, unlike DestroyImmediate, which
    // other tests here query after directly.
    Steps(1);
    EXPECT_TRUE(Physics::OverlapSphere({30, 0, 0}, 1.f).empty());

    // A long road is found anywhere along it; a query wider than the level finds everything.
    StaticBox("Road", {0, -0.5f, 0}, {400, 1, 6});
    EXPECT_EQ(Names(Physics::OverlapSphere({190, 0, 0}, 0.1f)), V{"Road"});
    // The extra parentheses are needed because the preprocessor would split the macro's arguments
    // at the commas inside the braces. The lists with a single name have no such comma.
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1e4f)), (V{"Ball", "Cart", "Road"}));
}

// Shape fields may be edited at any time: the next step builds the shape
// again, for each kind of shape and for a collider that is part of a body.
TEST_F(QueryTest, ShapeEditsBetweenStepsTakeEffectAtTheNextStep) {
    // Distances follow from the top of the shape, 10 minus its height at x. The unedited shapes
    // are a unit box and a sphere of radius 0.5, both with the top at 0.5 and distance 9.5, and a
    // capsule of height 2 with distance 9. Making the box 4 high moves its top to 2, so the
    // distance becomes 8.
    struct Case {
        const char* label;
        std::function<Collider*(GameObject*)> build;
        std::function<void(Collider*)> edit;
        float x;                   // where the ray comes down from y = 10
        // In the capsule radius case the ray at x = 0.8 misses radius 0.5. With radius 1 and
        // height 2 the capsule is a ball, whose surface there is at sqrt(1 - 0.64) = 0.6, so the
        // distance is 9.4.
        float before, after;       // distance to the hit, or < 0 for none
        bool body = false;
    } cases[] = {
        {"box size", [](GameObject* go) { return go->AddComponent<BoxCollider>(); },
         [](Collider* c) { static_cast<BoxCollider*>(c)->size = {1, 4, 1}; }, 0, 9.5f, 8.f},
        {"box center", [](GameObject* go) { return go->AddComponent<BoxCollider>(); },
         [](Collider* c) { static_cast<BoxCollider*>(c)->center = {0, 2, 0}; }, 0, 9.5f, 7.5f},
        {"box size on a body", [](GameObject* go) { return go->AddComponent<BoxCollider>(); },
         [](Collider* c) { static_cast<BoxCollider*>(c)->size = {1, 4, 1}; }, 0, 9.5f, 8.f, true},
        {"sphere radius", [](GameObject* go) { return go->AddComponent<SphereCollider>(); },
         [](Collider* c) { static_cast<SphereCollider*>(c)->radius = 2.f; }, 0, 9.5f, 8.f},
        {"sphere center", [](GameObject* go) { return go->AddComponent<SphereCollider>(); },
         [](Collider* c) { static_cast<SphereCollider*>(c)->center = {0, 1, 0}; }, 0, 9.5f, 8.5f},
        {"capsule height", [](GameObject* go) { return go->AddComponent<CapsuleCollider>(); },
         [](Collider* c) { static_cast<CapsuleCollider*>(c)->height = 6.f; }, 0, 9.f, 7.f},
        {"capsule direction", [](GameObject* go) { return go->AddComponent<CapsuleCollider>(); },
         [](Collider* c) { static_cast<CapsuleCollider*>(c)->direction = 0; }, 0, 9.f, 9.5f},
        {"capsule radius", [](GameObject* go) { return go->AddComponent<CapsuleCollider>(); },
         [](Collider* c) { static_cast<CapsuleCollider*>(c)->radius = 1.f; }, 0.8f, -1.f, 10.f - 0.6f},
        {"capsule center", [](GameObject* go) { return go->AddComponent<CapsuleCollider>(); },
         [](Collider* c) { static_cast<CapsuleCollider*>(c)->center = {0, -1, 0}; }, 0, 9.f, 10.f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        GameObject* go = Make("Shape", Vector3(0.f));
        Collider* c = k.build(go);
        // Kinematic, so that the steps do not let the shape fall and change the distance by
        // themselves.
        if (k.body) go->AddComponent<Rigidbody>()->isKinematic = true;
        Steps(1);
        auto distance = [&] {
            RaycastHit hit;
            // A miss is returned as -1, the value the table uses for it, so one comparison covers
            // hits and misses.
            return Physics::Raycast({k.x, 10, 0}, {0, -1, 0}, hit, 100.f) ? hit.distance : -1.f;
        };
        EXPECT_NEAR(distance(), k.before, 1e-3f);
        k.edit(c);
        // An edited field is not promised to show before this step. That differs from transforms,
        // layers and the enabled state, which the tests above expect the very next query to see.
        Steps(1);
        EXPECT_NEAR(distance(), k.after, 1e-3f);
        world().DestroyImmediate(go);
    }
}

} // namespace
