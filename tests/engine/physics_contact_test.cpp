// Trigger and collision reports: enter/stay/exit, who hears them, in which
// order, and what disabling, deactivating, destroying and spawning do.
#include <functional>

#include "physics_fixture.h"

#include "engine/data/codecs.h"

using namespace physics_test;

namespace {

std::vector<std::string> g_events;

// Records "<Kind>:<own object>:<other collider's object>".
class Listener : public Component {
public:
    void OnTriggerEnter(Collider* o) override { Note("TriggerEnter", o); }
    void OnTriggerStay(Collider* o) override { Note("TriggerStay", o); }
    void OnTriggerExit(Collider* o) override { Note("TriggerExit", o); }
    void OnCollisionEnter(const Collision& c) override {
        lastEnter = c;
        Note("CollisionEnter", c.collider);
    }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c.collider); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c.collider); }

    std::function<void(const std::string&, Collider*)> hook;
    Collision lastEnter;

private:
    void Note(const std::string& kind, Collider* other) {
        g_events.push_back(kind + ":" + name() + ":" + other->gameObject()->name);
        if (hook) hook(kind, other);
    }
};

// Keeps the points of every collision stay it hears.
class PointsProbe : public Component {
public:
    void OnCollisionStay(const Collision& c) override { stays.push_back(c.contacts); }
    std::vector<std::vector<ContactPoint>> stays;
};

} // namespace

ENGINE_REGISTER_COMPONENT(Listener, Component)
ENGINE_REGISTER_COMPONENT(PointsProbe, Component)

namespace {

using Events = std::vector<std::string>;

class ContactTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        g_events.clear();
    }
    template <class C = Listener> C* Listen(GameObject* go) { return go->AddComponent<C>(); }
    // Events of the next step only.
    Events Step() {
        g_events.clear();
        Steps(1);
        return g_events;
    }
    // A static trigger sphere of radius 2 at the origin, listening.
    GameObject* Zone(const std::string& name = "Zone", const Vector3& at = Vector3(0.f)) {
        GameObject* z = Sphere(name, at, 2.f, true, false);
        Listen(z);
        return z;
    }
    // A kinematic box body far away, listening; tests move it by transform writes.
    GameObject* Mover(const std::string& name = "Mover", const Vector3& at = Vector3(-10, 0, 0)) {
        GameObject* m = BodyBox(name, at, Vector3(1.f), 1.f, true);
        Listen(m);
        return m;
    }
};

TEST_F(ContactTest, TriggerEnterStayExitFollowTheMover) {
    GameObject* zone = Zone();
    GameObject* mover = Mover();
    struct Row {
        float x;
        Events expected;
    } rows[] = {
        {-5.f, {}},
        {0.f, {"TriggerEnter:Zone:Mover", "TriggerEnter:Mover:Zone"}},
        {0.5f, {"TriggerStay:Zone:Mover", "TriggerStay:Mover:Zone"}},
        {1.f, {"TriggerStay:Zone:Mover", "TriggerStay:Mover:Zone"}},
        {6.f, {"TriggerExit:Zone:Mover", "TriggerExit:Mover:Zone"}},
        {7.f, {}},
        {0.f, {"TriggerEnter:Zone:Mover", "TriggerEnter:Mover:Zone"}},
    };
    int i = 0;
    for (auto& row : rows) {
        SCOPED_TRACE("row " + std::to_string(i++));
        mover->transform()->SetPosition({row.x, 0, 0});   // as a tween would
        EXPECT_EQ(Step(), row.expected);
    }
    (void)zone;
}

TEST_F(ContactTest, MovePositionAndDynamicBodiesReportToo) {
    Zone();
    GameObject* mover = Mover();
    auto* rb = mover->GetComponent<Rigidbody>();
    rb->MovePosition({0, 0, 0});
    // The body reaches its target within the step, and the step sees it there.
    EXPECT_EQ(Step(), (Events{"TriggerEnter:Zone:Mover", "TriggerEnter:Mover:Zone"}));
    EXPECT_TRUE(Near(mover->transform()->position(), Vector3(0.f), 1e-5f));

    // A falling dynamic ball passes through.
    GameObject* ball = Sphere("Ball", {20, 5, 0}, 0.5f, false, true, false);
    ball->GetComponent<Rigidbody>()->useGravity = true;
    Listen(ball);
    Zone("Low", {20, -3, 0});
    bool entered = false, exited = false;
    for (int i = 0; i < 100; ++i) {
        for (auto& e : Step()) {
            entered |= e == "TriggerEnter:Ball:Low";
            exited |= e == "TriggerExit:Ball:Low";
        }
    }
    EXPECT_TRUE(entered);
    EXPECT_TRUE(exited);
}

TEST_F(ContactTest, TwoStaticCollidersNeverReport) {
    Zone();
    GameObject* wall = StaticBox("Wall", {0, 0, 0}, {1, 1, 1});
    Listen(wall);
    GameObject* other = Zone("Other", {1, 0, 0});
    (void)other;
    Steps(3);
    EXPECT_TRUE(Step().empty());
}

TEST_F(ContactTest, TriggerPairsNeedOneBody) {
    struct Case {
        const char* what;
        bool moverBody;
        bool moverTrigger;
        size_t expected;
    } cases[] = {
        {"static trigger vs static trigger", false, true, 0},
        {"static trigger vs body trigger", true, true, 2},
        {"static trigger vs body solid", true, false, 2},
    };
    float x = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Zone("Z", {x, 0, 0});
        GameObject* m = Sphere("M", {x + 0.5f, 0, 0}, 0.5f, c.moverTrigger, c.moverBody);
        Listen(m);
        EXPECT_EQ(Step().size(), c.expected);
        m->SetActive(false);
        x += 20;
    }
}

// Semantics of switching colliders off and on while they overlap.
TEST_F(ContactTest, SwitchingOffSendsNoExitAndSwitchingOnEntersAgain) {
    struct Case {
        const char* what;
        std::function<void(GameObject* mover)> off;
        std::function<void(GameObject* mover)> on;   // none: the mover does not come back
    } cases[] = {
        {"deactivate object", [](GameObject* m) { m->SetActive(false); }, [](GameObject* m) { m->SetActive(true); }},
        {"disable collider", [](GameObject* m) { m->GetComponent<Collider>()->SetEnabled(false); },
         [](GameObject* m) { m->GetComponent<Collider>()->SetEnabled(true); }},
        {"deactivate parent", [](GameObject* m) { m->transform()->parent()->gameObject()->SetActive(false); },
         [](GameObject* m) { m->transform()->parent()->gameObject()->SetActive(true); }},
        {"destroy immediately", [](GameObject* m) { DestroyImmediate(m); }, nullptr},
        {"destroy collider", [](GameObject* m) { DestroyImmediate(m->GetComponent<Collider>()); }, nullptr},
    };
    float x = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* holder = Make("Holder", {x, 0, 0});
        Zone("Zone", {x, 0, 0});
        GameObject* mover = Mover("Mover", {x + 0.5f, 0, 0});
        mover->transform()->SetParent(holder->transform());
        EXPECT_EQ(Step(), (Events{"TriggerEnter:Zone:Mover", "TriggerEnter:Mover:Zone"}));
        EXPECT_EQ(Step(), (Events{"TriggerStay:Zone:Mover", "TriggerStay:Mover:Zone"}));
        c.off(mover);
        EXPECT_EQ(Step(), (Events{})) << "no exit";
        EXPECT_EQ(Step(), (Events{}));
        if (c.on) {
            c.on(mover);
            EXPECT_EQ(Step(), (Events{"TriggerEnter:Zone:Mover", "TriggerEnter:Mover:Zone"}));
            DestroyImmediate(holder);
        }
        Steps(1);
        x += 20;
    }
}

// The collider stays on: the pair ends because two statics do not report.
TEST_F(ContactTest, RemovingTheBodyEndsThePairWithAnExit) {
    Zone();
    GameObject* mover = Mover("Mover", {0.5f, 0, 0});
    Steps(2);
    mover->GetComponent<Rigidbody>()->SetEnabled(false);
    EXPECT_EQ(Step(), (Events{"TriggerExit:Zone:Mover", "TriggerExit:Mover:Zone"}));
    mover->GetComponent<Rigidbody>()->SetEnabled(true);
    EXPECT_EQ(Step(), (Events{"TriggerEnter:Zone:Mover", "TriggerEnter:Mover:Zone"}));
}

TEST_F(ContactTest, DeferredDestroyHearsTheStepOfItsFrameOnly) {
    Zone();
    GameObject* mover = Mover("Mover", {0.5f, 0, 0});
    Steps(2);
    Destroy(mover);   // destroyed at the end of the next frame, after its physics step
    // The doomed object itself hears nothing more; the zone still sees it this step.
    EXPECT_EQ(Step(), (Events{"TriggerStay:Zone:Mover"}));
    EXPECT_EQ(Step(), (Events{}));
}

TEST_F(ContactTest, SpawnedOrEnabledInsideEntersAtTheNextStep) {
    Zone();
    Steps(1);
    Mover("Spawned", {0.5f, 0, 0});
    EXPECT_EQ(Step(), (Events{"TriggerEnter:Zone:Spawned", "TriggerEnter:Spawned:Zone"}));
    // Spawned inactive inside, then activated.
    GameObject* later = Mover("Later", {0, 0, -1.5f});
    later->SetActive(false);
    Steps(2);
    later->SetActive(true);
    Events e = Step();
    EXPECT_NE(std::find(e.begin(), e.end(), "TriggerEnter:Zone:Later"), e.end());
    // Templates spawning a trigger over a body.
    GameObject* t = FromJson(Json::parse(R"({"name": "Spawner", "transform": {"position": [0.2, 0, 0]},
        "components": [{"type": "SphereCollider", "radius": 0.5, "isTrigger": true}, {"type": "Listener"}]})"));
    ASSERT_NE(t, nullptr);
    e = Step();
    EXPECT_NE(std::find(e.begin(), e.end(), "TriggerEnter:Spawner:Spawned"), e.end());
    EXPECT_EQ(std::find(e.begin(), e.end(), "TriggerEnter:Spawner:Zone"), e.end()) << "two statics";
}

TEST_F(ContactTest, ObjectsSwitchedOffDuringTheDispatchHearNothingMore) {
    GameObject* a = Zone("A");
    Zone("B");
    GameObject* mover = Mover("M", {0.5f, 0, 0});
    // A hears first (lowest id) and switches the mover off: M's side of the
    // pair with A and the whole pair with B are dropped.
    a->GetComponent<Listener>()->hook = [mover](const std::string& kind, Collider*) {
        if (kind == "TriggerEnter") mover->SetActive(false);
    };
    EXPECT_EQ(Step(), (Events{"TriggerEnter:A:M"}));

    // A component that deactivates its own object: the next component of that object hears nothing.
    GameObject* c = Zone("C", {30, 0, 0});
    c->GetComponent<Listener>()->hook = [c](const std::string&, Collider*) { c->SetActive(false); };
    Listen(c);
    Mover("N", {30.5f, 0, 0});
    EXPECT_EQ(Step(), (Events{"TriggerEnter:C:N"}));
}

TEST_F(ContactTest, DisabledComponentsStillHear) {
    GameObject* zone = Zone();
    zone->GetComponent<Listener>()->SetEnabled(false);
    Mover("Mover", {0.5f, 0, 0});
    EXPECT_EQ(Step(), (Events{"TriggerEnter:Zone:Mover", "TriggerEnter:Mover:Zone"}));
}

TEST_F(ContactTest, ChildCollidersReportToTheirObjectAndTheBodyObject) {
    GameObject* car = BodyBox("Car", {0, 0, 0}, Vector3(1.f), 1.f, true);
    Listen(car);
    GameObject* sensor = Make("Sensor", {0, 0, 3}, car->transform());
    auto* s = sensor->AddComponent<SphereCollider>();
    s->radius = 0.5f;
    s->isTrigger = true;
    Listen(sensor);
    GameObject* post = StaticBox("Post", {0, 0, 3}, {0.5f, 0.5f, 0.5f});
    Listen(post);
    // Pair (Sensor, Post): the sensor side reaches Sensor then Car; then Post.
    EXPECT_EQ(Step(), (Events{"TriggerEnter:Sensor:Post", "TriggerEnter:Car:Post", "TriggerEnter:Post:Sensor"}));
    EXPECT_EQ(s->attachedRigidbody(), car->GetComponent<Rigidbody>());
}

TEST_F(ContactTest, ChildSolidCollidersReportCollisionsToTheBodyObjectToo) {
    GameObject* ground = Ground();
    Listen(ground);
    GameObject* car = Make("Car", {0, 2, 0});
    car->AddComponent<Rigidbody>();
    Listen(car);
    GameObject* hull = Make("Hull", {0, 2, 0}, car->transform());
    hull->AddComponent<BoxCollider>();
    Listen(hull);
    Events first;
    for (int i = 0; i < 60 && first.empty(); ++i) first = Step();
    EXPECT_EQ(first, (Events{"CollisionEnter:Ground:Hull", "CollisionEnter:Hull:Ground", "CollisionEnter:Car:Ground"}));
    EXPECT_EQ(car->GetComponent<Listener>()->lastEnter.contacts.at(0).thisCollider, hull->GetComponent<Collider>());
}

TEST_F(ContactTest, TriggersRideOnFallingBodies) {
    Zone("Zone", {0, -5, 0});
    GameObject* ball = Sphere("Ball", {0, 5, 0}, 0.2f, false, true, false);
    ball->GetComponent<Rigidbody>()->useGravity = true;
    GameObject* sensor = Make("Sensor", {0, 5, 0}, ball->transform());
    auto* s = sensor->AddComponent<SphereCollider>();
    s->radius = 0.3f;
    s->isTrigger = true;
    Listen(sensor);
    int enterStep = -1;
    for (int i = 0; i < 80 && enterStep < 0; ++i)
        for (auto& e : Step())
            if (e == "TriggerEnter:Sensor:Zone") enterStep = i;
    ASSERT_GE(enterStep, 0);
    // The sensor enters when it reaches the zone, not before: about 8.7 m of fall.
    float y = sensor->transform()->position().y;
    EXPECT_LT(y, -2.5f);
    EXPECT_GT(y, -3.5f);
}

TEST_F(ContactTest, CallbacksMayDestroyAtOnce) {
    GameObject* zone = Zone();
    auto* second = Listen(zone);
    zone->GetComponent<Listener>()->hook = [second](const std::string& kind, Collider*) {
        if (kind == "TriggerEnter") DestroyImmediate(second);
    };
    GameObject* a = Mover("A", {0.5f, 0, 0});
    GameObject* b = Mover("B", {-0.5f, 0, 1.2f});
    Ref<GameObject> bRef(b);
    a->GetComponent<Listener>()->hook = [bRef](const std::string&, Collider*) {
        if (GameObject* g = bRef.Get()) DestroyImmediate(g);
    };
    // Zone's first listener destroys the second before it hears; A destroys B
    // before the pair (Zone, B) comes up.
    EXPECT_EQ(Step(), (Events{"TriggerEnter:Zone:A", "TriggerEnter:A:Zone"}));
    EXPECT_EQ(Step(), (Events{"TriggerStay:Zone:A", "TriggerStay:A:Zone"}));
}

// Pairs come in id order on every step, also as they come and go (Bullet
// keeps its manifolds in the order they were made, not in id order).
TEST_F(ContactTest, ReportsStayInIdOrderAsPairsComeAndGo) {
    std::vector<GameObject*> movers;
    for (int i = 0; i < 3; ++i) Zone("Z" + std::to_string(i), {3.f * static_cast<float>(i), 0, 0});
    for (int i = 0; i < 3; ++i) movers.push_back(Mover("M" + std::to_string(i), {3.f * static_cast<float>(i), 0, 0}));
    struct Row {
        float m0;   // where M0 is along x (beside M2 in Z2); M1 and M2 stay in Z1 and Z2
        Events expected;
    } rows[] = {
        {0.f, {"TriggerEnter:Z0:M0", "TriggerEnter:M0:Z0", "TriggerEnter:Z1:M1", "TriggerEnter:M1:Z1", "TriggerEnter:Z2:M2",
               "TriggerEnter:M2:Z2"}},
        {0.f, {"TriggerStay:Z0:M0", "TriggerStay:M0:Z0", "TriggerStay:Z1:M1", "TriggerStay:M1:Z1", "TriggerStay:Z2:M2",
               "TriggerStay:M2:Z2"}},
        {6.f, {"TriggerExit:Z0:M0", "TriggerExit:M0:Z0", "TriggerStay:Z1:M1", "TriggerStay:M1:Z1", "TriggerEnter:Z2:M0",
               "TriggerEnter:M0:Z2", "TriggerStay:Z2:M2", "TriggerStay:M2:Z2"}},
        {6.f, {"TriggerStay:Z1:M1", "TriggerStay:M1:Z1", "TriggerStay:Z2:M0", "TriggerStay:M0:Z2", "TriggerStay:Z2:M2",
               "TriggerStay:M2:Z2"}},
        {0.f, {"TriggerEnter:Z0:M0", "TriggerEnter:M0:Z0", "TriggerStay:Z1:M1", "TriggerStay:M1:Z1", "TriggerExit:Z2:M0",
               "TriggerExit:M0:Z2", "TriggerStay:Z2:M2", "TriggerStay:M2:Z2"}},
        {0.f, {"TriggerStay:Z0:M0", "TriggerStay:M0:Z0", "TriggerStay:Z1:M1", "TriggerStay:M1:Z1", "TriggerStay:Z2:M2",
               "TriggerStay:M2:Z2"}},
    };
    int i = 0;
    for (auto& row : rows) {
        SCOPED_TRACE("row " + std::to_string(i++));
        movers[0]->transform()->SetPosition({row.m0, 0, row.m0 > 0.f ? 1.2f : 0.f});
        EXPECT_EQ(Step(), row.expected);
    }
}

TEST_F(ContactTest, CompoundChildrenFollowTheLayerMatrixOneByOne) {
    GameObject* zone = Zone();
    zone->layer = 8;
    GameObject* car = Make("Car", {0, 0, 0});
    auto* rb = car->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    GameObject* left = Make("Left", {-0.5f, 0, 0}, car->transform());
    left->AddComponent<BoxCollider>()->size = Vector3(0.5f);
    GameObject* right = Make("Right", {0.5f, 0, 0}, car->transform());
    right->AddComponent<BoxCollider>()->size = Vector3(0.5f);
    right->layer = 9;
    Physics::IgnoreLayerCollision(8, 9);
    EXPECT_EQ(Step(), (Events{"TriggerEnter:Zone:Left"}));
}

TEST_F(ContactTest, LayerMatrixAndIgnoredPairsSilenceContacts) {
    GameObject* zone = Zone();
    GameObject* mover = Mover("Mover", {0.5f, 0, 0});
    zone->layer = 8;
    mover->layer = 9;
    Physics::IgnoreLayerCollision(8, 9);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_EQ(Step(), (Events{}));
    Physics::IgnoreLayerCollision(8, 9, false);
    EXPECT_EQ(Step().size(), 2u);
    mover->layer = 10;   // a layer change applies at once
    Physics::IgnoreLayerCollision(8, 10);
    EXPECT_EQ(Step(), (Events{"TriggerExit:Zone:Mover", "TriggerExit:Mover:Zone"}));
    mover->layer = 0;
    EXPECT_EQ(Step().size(), 2u);
    Physics::IgnoreCollision(zone->GetComponent<Collider>(), mover->GetComponent<Collider>());
    EXPECT_TRUE(Physics::GetIgnoreCollision(mover->GetComponent<Collider>(), zone->GetComponent<Collider>()));
    EXPECT_EQ(Step().size(), 2u);   // exits
    EXPECT_EQ(Step(), (Events{}));

    // Ignored layers do not collide either: the box falls through the floor.
    GameObject* floor = StaticBox("Floor", {50, -0.5f, 0}, {10, 1, 10});
    floor->layer = 12;
    GameObject* box = BodyBox("Faller", {50, 1, 0});
    box->layer = 13;
    Physics::IgnoreLayerCollision(12, 13);
    Steps(60);
    EXPECT_LT(box->transform()->position().y, -2.f);
}

TEST_F(ContactTest, CollisionReportsCarryVelocityNormalAndContacts) {
    GameObject* ground = Ground();
    Listen(ground);
    GameObject* box = BodyBox("Box", {0, 3, 0});
    auto* listener = Listen(box);
    Events all;
    int enterStep = -1;
    for (int i = 0; i < 60; ++i) {
        Events e = Step();
        if (enterStep < 0 && !e.empty()) {
            enterStep = i;
            EXPECT_EQ(e, (Events{"CollisionEnter:Ground:Box", "CollisionEnter:Box:Ground"}));
        }
    }
    ASSERT_GE(enterStep, 0);
    const Collision& c = listener->lastEnter;
    EXPECT_EQ(c.gameObject, ground);
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.transform, ground->transform());
    // Ground minus box velocity, just before impact: upward, about sqrt(2 g h).
    EXPECT_GT(c.relativeVelocity.y, 6.f);
    EXPECT_LT(c.relativeVelocity.y, 8.5f);
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_NEAR(c.GetContact(0).normal.y, 1.f, 1e-3f);   // from the ground toward the box
    EXPECT_NEAR(c.GetContact(0).point.y, 0.f, 0.1f);
    EXPECT_EQ(c.GetContact(0).thisCollider, box->GetComponent<Collider>());
    EXPECT_EQ(Step(), (Events{"CollisionStay:Ground:Box", "CollisionStay:Box:Ground"}));
    box->transform()->SetPosition({0, 10, 0});
    EXPECT_EQ(Step(), (Events{"CollisionExit:Ground:Box", "CollisionExit:Box:Ground"}));
}

TEST_F(ContactTest, KinematicBodiesReportCollisionsWithStaticColliders) {
    GameObject* wall = StaticBox("Wall", {0, 0, 0}, {1, 4, 4});
    Listen(wall);
    GameObject* missile = BodyBox("Missile", {-5, 0, 0}, Vector3(0.5f), 1.f, true);
    Listen(missile);
    Events seen;
    for (int i = 0; i < 20 && seen.empty(); ++i) {
        missile->transform()->SetPosition({-5.f + 0.3f * static_cast<float>(i), 0, 0});
        seen = Step();
    }
    EXPECT_EQ(seen, (Events{"CollisionEnter:Wall:Missile", "CollisionEnter:Missile:Wall"}));
}

TEST_F(ContactTest, ReportsComeInInstanceIdOrderAndRepeatExactly) {
    auto run = [this]() {
        g_events.clear();
        std::vector<GameObject*> made;
        for (int i = 0; i < 3; ++i) made.push_back(Zone("Z" + std::to_string(i), {static_cast<float>(i), 0, 0}));
        for (int i = 0; i < 3; ++i) made.push_back(Mover("M" + std::to_string(i), {1, 0, 1.2f * static_cast<float>(i - 1)}));
        Events e = Step();
        for (auto* m : made) DestroyImmediate(m);
        Steps(1);
        return e;
    };
    Events first = run();
    Events second = run();
    EXPECT_EQ(first, second);
    ASSERT_EQ(first.size(), 18u);   // every zone overlaps every mover: 9 pairs, both sides
    EXPECT_EQ(first[0], "TriggerEnter:Z0:M0");
    EXPECT_EQ(first[1], "TriggerEnter:M0:Z0");
    EXPECT_EQ(first[2], "TriggerEnter:Z0:M1");
    EXPECT_EQ(first[17], "TriggerEnter:M2:Z2");
}

// Points of a pair of two single colliders stay in Bullet's manifold until
// the pair's turn. A listener there from the start, or one that turns up
// during the dispatch before its pair's turn, gets them, also when the body is
// rebuilt in between (freeing its manifolds, which a query then reuses).
TEST_F(ContactTest, ListenersAddedDuringTheDispatchGetTheirPairsPoints) {
    for (bool early : {false, true})
        for (bool rebuild : {false, true}) {
            SCOPED_TRACE(std::string(early ? "listening from the start" : "added during the dispatch") +
                         (rebuild ? ", body rebuilt" : ", plain"));
            engine_.reset();
            engine_ = std::make_unique<Engine>();
            // The zone's pair with the sensor comes first in id order, then the
            // box's with the ground.
            GameObject* zone = Zone("Zone", {10, 50, 0});
            GameObject* ground = Ground();
            GameObject* box = BodyBox("Box", {0, 0.5f, 0});
            Mover("Sensor", {10, 20, 0});
            PointsProbe* probe = early ? box->AddComponent<PointsProbe>() : nullptr;
            Steps(30);   // the box rests on the ground
            const size_t heard = probe ? probe->stays.size() : 0;
            bool hooked = false;
            zone->GetComponent<Listener>()->hook = [&](const std::string& kind, Collider*) {
                if (kind != "TriggerEnter" || hooked) return;
                hooked = true;
                if (!probe) probe = box->AddComponent<PointsProbe>();
                if (rebuild) {
                    box->AddComponent<SphereCollider>()->radius = 0.1f;
                    Physics::OverlapBox({0, 0.5f, 0}, Vector3(2.f), math::Identity());   // builds the new shape first
                }
            };
            zone->transform()->SetPosition({10, 20, 0});
            EXPECT_EQ(Step(), (Events{"TriggerEnter:Zone:Sensor", "TriggerEnter:Sensor:Zone"}));
            ASSERT_NE(probe, nullptr);
            ASSERT_EQ(probe->stays.size(), heard + 1);
            const auto& points = probe->stays.back();
            ASSERT_GE(points.size(), 3u);
            for (const ContactPoint& p : points) {
                EXPECT_NEAR(p.normal.y, 1.f, 1e-3f);   // from the ground toward the box
                EXPECT_NEAR(p.point.y, 0.f, 0.05f);
                EXPECT_LT(p.separation, 0.05f);
                EXPECT_EQ(p.thisCollider, box->GetComponent<BoxCollider>());
                EXPECT_EQ(p.otherCollider, ground->GetComponent<BoxCollider>());
            }
        }
}

} // namespace
