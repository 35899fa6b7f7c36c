// Rigid bodies: falling and resting, kinematic switching, moves, teleports,
// compounds, centre of mass, constraints, forces, templates, scene reloads.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "physics_fixture.h"

#include "engine/core/time.h"
#include "engine/render/mesh.h"

using namespace physics_test;

namespace {

// Steps(n) runs n physics steps of 0.02 s, so the times below are step counts times 0.02.
class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, BoxFallsThenRestsOnBox) {
    Ground();
    GameObject* box = BodyBox("Box", {0, 5, 0});
    auto* rb = box->GetComponent<Rigidbody>();

    // Free fall for 0.5 s (semi-implicit steps of 0.02 s: y = 5 - g dt^2 n(n+1)/2).
    Steps(25);
    // The sum 25 * 26 / 2 is 325, so the fall is 9.81 * 0.0004 * 325, about 1.275, and y is near
    // 3.725.
    float expected = 5.f - 9.81f * 0.02f * 0.02f * 25 * 26 / 2;
    EXPECT_NEAR(box->transform()->position().y, expected, 0.02f);
    // Speed after 0.5 s is about 4.9 m/s downwards.
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.5f, 0.05f);

    Steps(150);
    // The ground's top lies at y 0, so a unit box rests with its centre at 0.5.
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(box->transform()->position().x, 0.f, 1e-3f);
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);
    EXPECT_LT(math::Angle(box->transform()->rotation(), math::Identity()), 0.5f);
    // 25 and 150 steps were asked for, and not one more or fewer may have run.
    EXPECT_EQ(physics()->stepCount(), 175);
}

TEST_F(BodyTest, BodiesNeverSleepSoAMovedGroundLetsThemFall) {
    GameObject* ground = Ground(10);
    GameObject* box = BodyBox("Box", {0, 0.5f, 0});
    // 250 steps are 5 s.
    Steps(250);   // well past Bullet's own 2 s sleeping delay
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
    // The ground is 10 wide, so moving it by 100 takes it fully out from under the box. A sleeping
    // body would be left hanging in the air.
    ground->transform()->SetPosition({100, -0.5f, 0});
    Steps(25);
    // Free fall over 25 steps is about 1.275, which takes the box from 0.5 to about -0.78.
    EXPECT_LT(box->transform()->position().y, -0.5f);
}

TEST_F(BodyTest, KinematicSwitchKeepsTheBodyAndRestoresMass) {
    Ground();
    GameObject* box = BodyBox("Box", {0, 10, 0}, Vector3(1.f), 2.f);
    auto* rb = box->GetComponent<Rigidbody>();
    Steps(20);
    // 20 steps give about -3.9 m/s, so there is real speed for the switch to remove.
    ASSERT_LT(rb->velocity().y, -3.f);

    rb->isKinematic = true;
    EXPECT_EQ(rb->velocity(), Vector3(0.f));   // applied at once on access
    float y = box->transform()->position().y;
    Steps(20);
    EXPECT_FLOAT_EQ(box->transform()->position().y, y);
    // Still in the world: rays hit it and a dropped box lands on it.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 30, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, box->GetComponent<Collider>());
    GameObject* top = BodyBox("Top", {0, y + 3, 0});
    Steps(100);
    // Two unit boxes stacked have their centres 1 apart.
    EXPECT_NEAR(top->transform()->position().y, y + 1.f, 0.05f);

    rb->isKinematic = false;
    rb->AddForce({0, 0, 10}, ForceMode::Impulse);   // mass 2: 5 m/s
    // This also shows that the mass came back after the switch: with a mass of 1 the speed would
    // be 10 m/s.
    EXPECT_NEAR(rb->velocity().z, 5.f, 1e-4f);
    Steps(10);
    // Ten steps of free fall cover about 0.22, comfortably more than the 0.1 asked for.
    EXPECT_LT(box->transform()->position().y, y - 0.1f);   // falls again
}

TEST_F(BodyTest, MovePositionOfKinematicBodyPushesDynamicBody) {
    Ground();
    GameObject* pusher = BodyBox("Pusher", {-2, 0.5f, 0}, Vector3(1.f), 1.f, true);
    GameObject* crate = BodyBox("Crate", {0, 0.5f, 0});
    auto* prb = pusher->GetComponent<Rigidbody>();
    Steps(5);
    Vector3 p = pusher->transform()->position();
    for (int i = 0; i < 60; ++i) {
        p.x += 0.05f;   // 2.5 m/s
        // The new target is given before each step, so the body travels there during the step and
        // has a speed that can push others. 0.05 in 0.02 s is 2.5 m/s.
        prb->MovePosition(p);
        Steps(1);
        // Read in mid-motion, because this speed exists through the moves alone.
        if (i == 30) {
            EXPECT_NEAR(prb->velocity().x, 2.5f, 0.01f);
        }
    }
    EXPECT_NEAR(pusher->transform()->position().x, p.x, 1e-5f);
    // The pusher ends at x = -2 + 60 * 0.05 = 1. Touching unit boxes have centres 1 apart, and 0.9
    // leaves a little room for overlap.
    EXPECT_GT(crate->transform()->position().x, p.x + 0.9f);   // ahead of the pusher
    EXPECT_GT(crate->transform()->position().x, 0.8f);
}

TEST_F(BodyTest, MoveRotationTurnsKinematicAndDynamicBodies) {
    for (bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
        // The two bodies stand 5 apart so that turning one cannot touch the other.
        GameObject* go = BodyBox(kinematic ? "K" : "D", {kinematic ? 0.f : 5.f, 3, 0}, Vector3(1.f), 1.f, kinematic);
        auto* rb = go->GetComponent<Rigidbody>();
        rb->useGravity = false;
        Quaternion target = math::Euler(0, 90, 0);
        rb->MoveRotation(target);
        Steps(1);
        // The full 90 degrees are reached in a single step, for both kinds of body.
        EXPECT_LT(math::Angle(go->transform()->rotation(), target), 0.1f);
        EXPECT_NEAR(go->transform()->position().y, 3.f, 1e-4f);
    }
}

TEST_F(BodyTest, TransformWriteTeleportsAndKeepsVelocity) {
    GameObject* box = BodyBox("Box", {0, 50, 0});
    auto* rb = box->GetComponent<Rigidbody>();
    Steps(10);
    Vector3 v = rb->velocity();
    box->transform()->SetPosition({10, 20, 3});
    // The body still reports its old place: writing to the transform does not reach it until a
    // step or a query.
    EXPECT_NEAR(rb->position().x, 0.f, 1e-4f);   // applied at the next step
    Steps(1);
    Vector3 p = box->transform()->position();
    EXPECT_NEAR(p.x, 10.f, 1e-4f);
    EXPECT_NEAR(p.z, 3.f, 1e-4f);
    // Gravity changes the velocity first and the new velocity then moves the body. Ten steps gave
    // -1.962 m/s, the next makes it -2.158, so y is about 20 - 0.043.
    EXPECT_NEAR(p.y, 20.f + (v.y - 9.81f * 0.02f) * 0.02f, 1e-3f);
    EXPECT_NEAR(rb->velocity().y, v.y - 9.81f * 0.02f, 1e-3f);

    // A query right after a write already sees the new place.
    box->transform()->SetPosition({-30, 5, 0});
    RaycastHit hit;
    // No step runs between the write and this ray, so the query itself must bring the moved body
    // up to date.
    ASSERT_TRUE(Physics::Raycast({-30, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject(), box);
}

TEST_F(BodyTest, StaticAndKinematicCollidersFollowTheirObjects) {
    GameObject* wall = StaticBox("Wall", {0, 0, 0}, {1, 1, 1});
    GameObject* kin = BodyBox("Kin", {5, 0, 0}, Vector3(1.f), 1.f, true);
    for (int i = 1; i <= 10; ++i) {
        // As a tween would: one write per frame.
        wall->transform()->SetPosition({0, 0, static_cast<float>(i)});
        kin->transform()->SetPosition({5, 0, static_cast<float>(i)});
        Steps(1);
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 10}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    ASSERT_TRUE(Physics::Raycast({5, 10, 10}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject(), kin);
    EXPECT_NEAR(kin->GetComponent<Rigidbody>()->position().z, 10.f, 1e-5f);
    // The wall now spans z 9.5 to 10.5, so a hit at z 0 would mean a copy was left at the old
    // place.
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
}

TEST_F(BodyTest, ChildCollidersFormOneCompoundBody) {
    Ground();
    GameObject* root = Make("Dumbbell", {0, 3, 0});
    for (float x : {-1.f, 1.f}) {
        // The position is in world space. At y 3 the ends are level with the root, which is why
        // the centre of mass below comes out at 0.
        GameObject* end = Make(x < 0 ? "Left" : "Right", {x, 3, 0}, root->transform());
        end->AddComponent<BoxCollider>()->size = Vector3(0.5f);
    }
    auto* rb = root->AddComponent<Rigidbody>();
    EXPECT_TRUE(Near(rb->centerOfMass(), Vector3(0.f), 1e-5f));
    Steps(150);
    // The end boxes are 0.5 high, so the root rests half of that above the ground.
    EXPECT_NEAR(root->transform()->position().y, 0.25f, 0.03f);
    EXPECT_LT(math::Angle(root->transform()->rotation(), math::Identity()), 1.f);
    // The children ride along and are the body's colliders.
    EXPECT_NEAR(root->transform()->Find("Left")->position().x, -1.f, 0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Right");
    EXPECT_EQ(hit.rigidbody(), rb);
    // For a compound the hit's transform is that of the body's object, while hit.collider still
    // names the child that was struck.
    EXPECT_EQ(hit.transform(), root->transform());
    EXPECT_EQ(hit.collider->attachedRigidbody(), rb);

    // A collider added later joins the body.
    GameObject* mid = Make("Mid", {0, 2, 0}, root->transform());
    mid->AddComponent<SphereCollider>()->radius = 0.3f;
    // There is no step after adding the sphere; the query has to pick the new collider up.
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject(), mid);
    EXPECT_EQ(hit.rigidbody(), rb);
}

TEST_F(BodyTest, CenterOfMassFollowsCollidersUntilSet) {
    GameObject* go = Make("Car", {0, 5, 0});
    auto* box = go->AddComponent<BoxCollider>();
    box->center = {0, 1, 0};
    auto* rb = go->AddComponent<Rigidbody>();
    rb->useGravity = false;
    // The box is centred 1 above the object's origin, and the centre of mass follows it: 1
    // locally, 5 + 1 = 6 in the world.
    EXPECT_TRUE(Near(rb->centerOfMass(), {0, 1, 0}, 1e-5f));
    EXPECT_TRUE(Near(rb->worldCenterOfMass(), {0, 6, 0}, 1e-4f));

    rb->SetCenterOfMass({0, -0.8f, 0});
    // Setting a centre by hand turns the automatic one off, so later collider changes do not
    // overwrite it.
    EXPECT_FALSE(rb->automaticCenterOfMass);
    EXPECT_TRUE(Near(rb->centerOfMass(), {0, -0.8f, 0}, 1e-5f));
    // 5 - 0.8 = 4.2.
    EXPECT_TRUE(Near(rb->worldCenterOfMass(), {0, 4.2f, 0}, 1e-4f));
    EXPECT_TRUE(Near(rb->position(), {0, 5, 0}, 1e-4f));   // the object does not move
    // A push through the centre of mass does not turn the body.
    rb->AddForceAtPosition({10, 0, 0}, rb->worldCenterOfMass(), ForceMode::Impulse);
    EXPECT_LT(glm::length(rb->angularVelocity()), 1e-4f);
    // This push acts at y 6, which is 1.8 above the centre of mass at 4.2, so it has a lever arm
    // and makes the body spin.
    rb->AddForceAtPosition({10, 0, 0}, {0, 6, 0}, ForceMode::Impulse);
    EXPECT_GT(glm::length(rb->angularVelocity()), 0.1f);
    // Going back to automatic takes the centre from the box again, not from the value set by hand.
    rb->ResetCenterOfMass();
    EXPECT_TRUE(Near(rb->centerOfMass(), {0, 1, 0}, 1e-5f));
}

TEST_F(BodyTest, ConstraintsFreezeAxes) {
    Ground();
    struct Case {
        RigidbodyConstraints constraints;
        bool expectTurn;
    } cases[] = {{RigidbodyConstraints::None, true}, {RigidbodyConstraints::FreezeRotation, false}};
    float x = -10;
    for (auto& c : cases) {
        GameObject* go = BodyBox("Tilted", {x, 2, 0});
        // Tilted by 30 degrees, the box lands on an edge. Left free it tips over; with rotation
        // frozen it must stay exactly as tilted.
        go->transform()->SetRotation(math::Euler(0, 0, 30));
        go->GetComponent<Rigidbody>()->constraints = c.constraints;
        Steps(100);
        float angle = math::Angle(go->transform()->rotation(), math::Euler(0, 0, 30));
        if (c.expectTurn) EXPECT_GT(angle, 10.f);
        else EXPECT_LT(angle, 0.01f);
        // Moves the next box 10 along, so the one already lying there cannot disturb it.
        x += 10;
    }
    GameObject* slider = BodyBox("Slider", {20, 0.5f, 0});
    auto* rb = slider->GetComponent<Rigidbody>();
    // Constraints are flags and combine. Here x and turning are held, while y and z stay free.
    rb->constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation;
    // Both directions get the same speed, so x staying put can be due to the constraint alone.
    rb->SetVelocity({5, 0, 5});
    Steps(10);
    EXPECT_NEAR(slider->transform()->position().x, 20.f, 1e-4f);
    // 10 steps at 5 m/s would cover 1 m; asking for 0.3 leaves room for friction.
    EXPECT_GT(slider->transform()->position().z, 0.3f);
}

TEST_F(BodyTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expected;   // x velocity after one step, mass 2, input 10
    } cases[] = {{ForceMode::Force, 0.1f}, {ForceMode::Acceleration, 0.2f}, {ForceMode::Impulse, 5.f}, {ForceMode::VelocityChange, 10.f}};
    float z = 0;
    for (auto& c : cases) {
        GameObject* go = BodyBox("F", {0, 5, z}, Vector3(1.f), 2.f);
        auto* rb = go->GetComponent<Rigidbody>();
        rb->useGravity = false;
        rb->AddForce({10, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
        Steps(1);   // forces do not carry over
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
        z += 5;
    }
}

TEST_F(BodyTest, DragSlowsBodies) {
    GameObject* go = BodyBox("Drag", {0, 5, 0});
    auto* rb = go->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->drag = 1.f;
    rb->SetVelocity({10, 0, 0});
    Steps(50);
    // One step keeps 1 - drag * 0.02 = 0.98 of the speed. After 50 steps about 0.364 is left, so
    // 10 becomes about 3.64.
    EXPECT_NEAR(rb->velocity().x, 10.f * std::pow(0.98f, 50.f), 0.05f);
}

TEST_F(BodyTest, GravityCanChangeAndBeSwitchedOffPerBody) {
    GameObject* a = BodyBox("A", {0, 10, 0});
    GameObject* b = BodyBox("B", {5, 10, 0});
    b->GetComponent<Rigidbody>()->useGravity = false;
    Physics::SetGravity({0, 0, -5});
    EXPECT_EQ(Physics::gravity(), Vector3(0, 0, -5));
    Steps(50);
    // 50 steps are one second, so an acceleration of -5 gives -5 m/s.
    EXPECT_NEAR(a->GetComponent<Rigidbody>()->velocity().z, -5.f, 1e-3f);
    // The height must not change: the new gravity replaces the old one in full instead of adding
    // to it.
    EXPECT_NEAR(a->transform()->position().y, 10.f, 1e-4f);
    EXPECT_EQ(b->GetComponent<Rigidbody>()->velocity(), Vector3(0.f));
}

TEST_F(BodyTest, NonFiniteInputsAreRefused) {
    // Capturing starts before the bad calls, so their message is caught.
    LogCapture cap;
    GameObject* go = BodyBox("Box", {0, 5, 0});
    auto* rb = go->GetComponent<Rigidbody>();
    float nan = std::nanf("");
    rb->SetVelocity({nan, 0, 0});
    rb->AddForce({0, INFINITY, 0});
    rb->MovePosition({nan, nan, nan});
    Steps(5);
    // One NaN reaching the simulation would spread into position and velocity, so finite values
    // after five steps show that the inputs were turned away.
    EXPECT_TRUE(std::isfinite(go->transform()->position().y));
    EXPECT_TRUE(std::isfinite(rb->velocity().x));
    EXPECT_TRUE(cap.ContainsSubstring("Rigidbody.velocity: non-finite value ignored"));
}

TEST_F(BodyTest, DeactivatedBodyLeavesTheWorldAndComesBackAtRest) {
    Ground();
    GameObject* box = BodyBox("Box", {0, 20, 0});
    Steps(20);
    box->SetActive(false);
    RaycastHit hit;
    // After 20 steps the box is near y 19.2. A ray of length 30 from y 40 ends at 10, so it would
    // reach the box but not the ground, which cannot cause a false hit.
    EXPECT_FALSE(Physics::Raycast({0, 40, 0}, {0, -1, 0}, hit, 30.f));
    float y = box->transform()->position().y;
    Steps(10);
    // An inactive body is not stepped, so its object stays where it was.
    EXPECT_FLOAT_EQ(box->transform()->position().y, y);
    box->SetActive(true);
    // The speed from before the deactivation, about -3.9 m/s, must not return.
    EXPECT_NEAR(box->GetComponent<Rigidbody>()->velocity().y, 0.f, 1e-5f);
    ASSERT_TRUE(Physics::Raycast({0, 40, 0}, {0, -1, 0}, hit, 30.f));
    EXPECT_EQ(hit.collider->gameObject(), box);
}

TEST_F(BodyTest, TemplatesAuthorBodiesAndColliders) {
    GameObject* go = FromJson(Json::parse(R"({
        "name": "Crate",
        "transform": {"position": [0, 4, 0]},
        "components": [
            {"type": "Rigidbody", "mass": 3, "drag": 0.5, "isKinematic": true, "constraints": 112,
             "automaticCenterOfMass": false, "centerOfMass": [0, -0.5, 0]},
            {"type": "BoxCollider", "size": [2, 1, 2], "center": [0, 0.5, 0]},
            {"type": "SphereCollider", "radius": 0.25, "isTrigger": true},
            {"type": "CapsuleCollider", "radius": 0.3, "height": 1.5, "direction": 2, "enabled": false}
        ]})"));
    ASSERT_NE(go, nullptr);
    auto* rb = go->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass, 3.f);
    EXPECT_TRUE(rb->isKinematic);
    // The template gives constraints as a number, and 112 stands for the same value as
    // FreezeRotation.
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation);
    // The authored centre wins because automaticCenterOfMass is false.
    EXPECT_TRUE(Near(rb->centerOfMass(), {0, -0.5f, 0}, 1e-5f));
    EXPECT_TRUE(go->GetComponent<SphereCollider>()->isTrigger);
    EXPECT_FALSE(go->GetComponent<CapsuleCollider>()->enabled());
    Steps(10);
    EXPECT_NEAR(go->transform()->position().y, 4.f, 1e-5f);   // kinematic: stays
    RaycastHit hit;
    // At x 0.9 the ray is inside the box's half width of 1. Triggers are ignored, so the sphere
    // cannot answer in its place.
    ASSERT_TRUE(Physics::Raycast({0.9f, 10, 0}, {0, -1, 0}, hit, 20.f, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore));
    EXPECT_NEAR(hit.point.y, 5.f, 1e-3f);   // box from y 4 to 5
    Bounds b = go->GetComponent<BoxCollider>()->bounds();
    EXPECT_TRUE(Near(b.center, {0, 4.5f, 0}, 1e-3f));
    // Extents are half sizes, so a box of 2 by 1 by 2 gives 1, 0.5 and 1.
    EXPECT_TRUE(Near(b.extents, {1, 0.5f, 1}, 0.05f));
}

TEST_F(BodyTest, ScaledObjectsScaleTheirColliders) {
    GameObject* go = StaticBox("Scaled", {0, 0, 0}, {1, 1, 1});
    go->transform()->SetLocalScale({4, 2, 1});
    GameObject* ball = Make("Ball", {10, 0, 0});
    ball->transform()->SetLocalScale(Vector3(3.f));
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    RaycastHit hit;
    // Scaled by 4, the unit box reaches from x -2 to 2, so 1.9 hits it. Its height of 2 puts the
    // top at y 1.
    ASSERT_TRUE(Physics::Raycast({1.9f, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({10, 5, 0}, {0, -1, 0}, hit));
    // The radius grows with the scale: 0.5 * 3 = 1.5.
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
    // Scaling at run time (a punch or shrink tween) rebuilds the shape.
    go->transform()->SetLocalScale({1, 1, 1});
    Steps(1);
    // Back at scale 1 the box ends at x 0.5, and the same ray must now miss.
    EXPECT_FALSE(Physics::Raycast({1.9f, 5, 0}, {0, -1, 0}, hit));
}

TEST_F(BodyTest, MeshCollidersTakeTrianglesFromCode) {
    GameObject* ramp = Make("Ramp", {0, 0, 0});
    auto* mesh = ramp->AddComponent<MeshCollider>();
    // The ramp rises from y 0 at z -5 to y 2 at z 5, so in the middle, at z 0, it is at height 1.
    mesh->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 2, 5}, {-5, 2, 5}}, {0, 2, 1, 0, 3, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.f, 1e-3f);
    EXPECT_GE(hit.triangleIndex, 0);
    // A second SetMesh replaces the first mesh. The new triangle is flat at y 3, and the ray must
    // find that instead of the ramp.
    mesh->SetMesh({{-5, 3, -5}, {5, 3, -5}, {0, 3, 5}}, {0, 2, 1});
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 3.f, 1e-3f);

    // A ball rolls down a sloped mesh.
    GameObject* ball = Sphere("Ball", {0, 5, 0}, 0.5f, false, true, false);
    ball->GetComponent<Rigidbody>()->useGravity = true;
    mesh->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 2, 5}, {-5, 2, 5}}, {0, 2, 1, 0, 3, 2});
    Steps(100);
    // The low end of the ramp is at z -5, so rolling downhill means moving towards negative z.
    EXPECT_LT(ball->transform()->position().z, -1.f);

    // A renderer mesh feeds the collider with its arrays (here the unit cube primitive).
    auto cube = Mesh::CreatePrimitive(PrimitiveType::Cube);
    GameObject* crate = Make("Crate", {40, 0, 0});
    auto* crateMesh = crate->AddComponent<MeshCollider>();
    // Needed because this object gets a Rigidbody; without it the mesh would be left out, as the
    // last part of this test shows.
    crateMesh->convex = true;
    crateMesh->SetMesh(cube->vertices(), cube->AllTriangles());
    crate->AddComponent<Rigidbody>()->isKinematic = true;
    ASSERT_TRUE(Physics::Raycast({40, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject(), crate);
    EXPECT_NEAR(hit.point.y, 0.5f, 0.02f);

    // Bad indices are left out with a log line; a concave mesh under a body is left out too.
    LogCapture cap;
    GameObject* bad = Make("Bad", {20, 0, 0});
    // With three vertices the valid indices are 0 to 2, so 7 is out of range. It spoils the sole
    // triangle, which is why a second message reports that none remain.
    bad->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
    GameObject* moving = Make("Moving", {30, 0, 0});
    moving->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    moving->AddComponent<Rigidbody>();
    // The messages are looked for after this step, by which time both colliders have been
    // processed.
    Steps(1);
    EXPECT_TRUE(cap.Contains("MeshCollider: triangles with bad indices left out: Bad"));
    EXPECT_TRUE(cap.Contains("MeshCollider has no triangles: Bad"));
    EXPECT_TRUE(cap.Contains("MeshCollider on a Rigidbody must be convex; left out: Moving"));
}

TEST_F(BodyTest, SceneLoadRebuildsTheWorldKeepingSurvivors) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    fs::path root = fs::temp_directory_path() / ("physics_scene_" + std::to_string(::getpid()));
    fs::create_directories(root / "Scenes");
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before the engine reads it.
    std::ofstream(root / "Scenes" / "Flat.json") << R"({"scene": "Flat", "roots": [
        {"name": "Floor", "transform": {"position": [0, -0.5, 0]}, "components": [{"type": "BoxCollider", "size": [50, 1, 50]}]}]})";
    // The fixture's engine goes away before a new one is built with the temporary folder as its
    // resource root.
    engine_.reset();
    EngineOptions opts;
    opts.resourceRoot = root.string();
    engine_ = std::make_unique<Engine>(opts);

    GameObject* keeper = BodyBox("Keeper", {0, 3, 0});
    // Marks the box to survive the scene change; "Old" gets no such mark and must vanish.
    DontDestroyOnLoad(keeper);
    StaticBox("Old", {0, -10, 0}, {5, 1, 5});
    ASSERT_TRUE(eng().LoadScene("Scenes/Flat"));
    RaycastHit hit;
    // Going down from -5 the ray passes y -10, where "Old" stood. The new floor lies above the
    // start, so it cannot be hit by mistake.
    EXPECT_FALSE(Physics::Raycast({0, -5, 0}, {0, -1, 0}, hit, 20.f));   // the old scene is gone
    Steps(120);
    // The survivor's body must meet colliders of the new scene: the floor's top is at y 0, so the
    // box rests at 0.5.
    EXPECT_NEAR(keeper->transform()->position().y, 0.5f, 0.03f);   // rests on the new floor
    ASSERT_TRUE(Physics::Raycast({0, -5, 0}, {0, 1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Floor");
    // The engine is shut down before its resource folder is deleted, so nothing still uses the
    // files.
    engine_.reset();
    fs::remove_all(root);
}

} // namespace
