// Wheel colliders on a four-wheel car: suspension, drive, brakes, steering,
// sideways slip, template fields, and a long random-input soak.
#include <cmath>
#include <functional>
#include <random>

#include "physics_fixture.h"

using namespace physics_test;

namespace {

// A handle on a car that lives in the world: the pointers are not owned, and copying the struct
// gives a second handle on the same car. The wheel order matters, since Motor and Steer address
// the front axle as 0 and 1 and the back axle as 2 and 3.
struct Car {
    GameObject* root = nullptr;
    Rigidbody* rb = nullptr;
    WheelCollider* wheels[4] = {};   // front left, front right, back left, back right

    Vector3 forward() const { return root->transform()->forward(); }
    // Signed speed along the car's nose: negative in reverse, and with no share from sideways
    // sliding. At 5 m/s straight sideways it reads 0.
    float speed() const { return glm::dot(rb->velocity(), forward()); }
    float yaw() const { return math::ToEuler(root->transform()->rotation()).y; }
    // The torque is per wheel, so Motor(0, 400) puts 800 on the back axle. It stays set until the
    // next call.
    void Motor(float front, float back) {
        wheels[0]->motorTorque = wheels[1]->motorTorque = front;
        wheels[2]->motorTorque = wheels[3]->motorTorque = back;
    }
    void Brake(float torque) {
        for (auto* w : wheels) w->brakeTorque = torque;
    }
    void Steer(float degrees) { wheels[0]->steerAngle = wheels[1]->steerAngle = degrees; }
};

class WheelTest : public PhysicsTest {
protected:
    static constexpr float kMass = 1200.f;
    // The wheels hang from 0.35 above the origin. At target position 0.5 they sit half of the 0.25
    // travel lower, and the ground is one radius of 0.35 below that: 0.35 - 0.125 - 0.35 = -0.125,
    // so the origin rests 0.125 above the ground.
    static constexpr float kRestHeight = 0.125f;   // origin above the ground at the target position

    // Starts the car in the air: at y = 0.6 with the springs at full travel, the tyres end 0.6 +
    // 0.35 - 0.25 - 0.35 = 0.35 above a ground at 0. Tests therefore run some steps for it to drop
    // and settle before they measure or drive.
    Car MakeCar(const Vector3& at = {0, 0.6f, 0}) {
        Car car;
        car.root = Make("Car", at);
        auto* body = car.root->AddComponent<BoxCollider>();
        body->size = {1.8f, 0.6f, 4.f};
        // The box runs from 0.3 to 0.9 above the origin, so at rest its underside is 0.425 over
        // the road and the wheels alone carry the car.
        body->center = {0, 0.6f, 0};
        car.rb = car.root->AddComponent<Rigidbody>();
        car.rb->mass = kMass;
        car.rb->SetCenterOfMass({0, 0.1f, 0});
        const char* names[4] = {"FL", "FR", "BL", "BR"};
        Vector3 offsets[4] = {{-0.85f, 0.35f, 1.4f}, {0.85f, 0.35f, 1.4f}, {-0.85f, 0.35f, -1.4f}, {0.85f, 0.35f, -1.4f}};
        for (int i = 0; i < 4; ++i) {
            // The wheel is placed in world space, hence the added start position. The root is not
            // turned yet, so the offset is also the wheel's local position.
            GameObject* w = Make(std::string(names[i]) + "WheelCollider", at + offsets[i], car.root->transform());
            auto* wc = w->AddComponent<WheelCollider>();
            wc->radius = 0.35f;
            wc->suspensionDistance = 0.25f;
            wc->suspensionSpring = {35000.f, 4500.f, 0.5f};
            wc->mass = 20.f;
            car.wheels[i] = wc;
        }
        return car;
    }
    // Drives forward with the back wheels until the speed is reached.
    void Accelerate(Car& car, float target, int maxSteps = 1500) {
        car.Motor(0, 600);
        // The limit of 1500 steps, or 30 s, ends the loop for a car that cannot reach the speed;
        // the check below then reports it.
        for (int i = 0; i < maxSteps && car.speed() < target; ++i) Steps(1);
        car.Motor(0, 0);
        // A failed ASSERT returns from this helper alone, and the calling test carries on after
        // it.
        ASSERT_GE(car.speed(), target);
    }
    static bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
    static bool Finite(const Quaternion& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
};

TEST_F(WheelTest, CarSettlesOnItsSprings) {
    GameObject* ground = Ground(1000);
    Car car = MakeCar();
    EXPECT_EQ(WheelCollider::All().size(), 4u);
    // The list keeps the order in which the wheels were added, so the front left one comes first.
    EXPECT_EQ(WheelCollider::All()[0], car.wheels[0]);
    Steps(150);
    EXPECT_NEAR(car.root->transform()->position().y, kRestHeight, 0.02f);
    EXPECT_LT(glm::length(car.rb->velocity()), 0.05f);
    for (auto* w : car.wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_TRUE(w->isGrounded());
        EXPECT_EQ(hit.collider, ground->GetComponent<Collider>());
        // Each wheel should carry a quarter of the weight, 1200 * 9.81 / 4 = 2943 N. The tolerance
        // of a tenth, about 294 N, leaves room for the front and back not sharing it quite evenly.
        EXPECT_NEAR(hit.force, kMass * 9.81f / 4.f, kMass * 9.81f / 4.f * 0.1f);
        EXPECT_NEAR(hit.normal.y, 1.f, 1e-4f);
        EXPECT_NEAR(hit.point.y, 0.f, 1e-3f);
        EXPECT_NEAR(w->sprungMass(), kMass / 4.f, 1e-3f);
        EXPECT_NEAR(w->rpm(), 0.f, 1.f);
        Vector3 pos;
        Quaternion rot;
        w->GetWorldPose(pos, rot);
        EXPECT_NEAR(pos.y, 0.35f, 0.02f);   // wheel centre one radius above the ground
    }
    // Lifted clear, the wheels hang at full travel and read no hit.
    car.root->transform()->SetPosition({0, 5, 0});
    Steps(1);
    WheelHit hit;
    // The hit passed in is new, and the checks after it show that a wheel in the air hands back no
    // collider and zero slip.
    EXPECT_FALSE(car.wheels[0]->GetGroundHit(hit));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_EQ(hit.sidewaysSlip, 0.f);
    Vector3 pos;
    Quaternion rot;
    car.wheels[0]->GetWorldPose(pos, rot);
    // The pose is compared with the wheel's own transform, which stays at the mounting point. The
    // difference of -0.25 is the whole suspension distance.
    EXPECT_NEAR(pos.y - car.wheels[0]->transform()->position().y, -0.25f, 1e-3f);
}

TEST_F(WheelTest, MotorTorqueDrivesTheCarAndSpinsTheWheels) {
    Ground(1000);
    Car car = MakeCar();
    Steps(50);
    car.Motor(0, 400);
    Steps(150);
    // Two wheels with 400 at radius 0.35 push with about 2286 N, or 1.9 m/s² for 1200 kg. Over 3 s
    // that is near 5.7 m/s before losses, so a bound of 3 leaves room for slip and for spinning up
    // the wheels.
    EXPECT_GT(car.speed(), 3.f);
    EXPECT_LT(std::fabs(car.root->transform()->position().x), 0.1f);
    EXPECT_LT(std::fabs(math::DeltaAngle(0.f, car.yaw())), 1.f);
    // Rolling wheels turn at the road speed (the driven ones slip a little).
    float rolling = car.speed() / (2.f * 3.14159265f * 0.35f) * 60.f;
    // Speed over the circumference of 2.2 m gives turns per second, and times 60 gives rpm: 3 m/s
    // is about 82. The undriven front wheel has to match this within 5 percent, while the driven
    // one below is checked from below, as its slip makes it turn faster.
    EXPECT_NEAR(car.wheels[0]->rpm(), rolling, rolling * 0.05f);
    EXPECT_GT(car.wheels[2]->rpm(), rolling * 0.95f);
    WheelHit hit;
    ASSERT_TRUE(car.wheels[2]->GetGroundHit(hit));
    EXPECT_LT(hit.forwardSlip, 0.f);   // driving slip is negative
    // The hit's forward direction lies in the contact plane. Taking out the part along the normal
    // keeps the comparison right when the car pitches under power.
    Vector3 flatForward = car.forward() - hit.normal * glm::dot(car.forward(), hit.normal);
    EXPECT_TRUE(Near(hit.forwardDir, glm::normalize(flatForward), 1e-3f));
    // Reverse torque backs the car up from standstill.
    car.Motor(0, 0);
    // Brakes first for 4 s, so that the reverse torque afterwards starts from standstill and is
    // not spent on slowing the car down.
    car.Brake(5000);
    Steps(200);
    car.Brake(0);
    car.Motor(0, -400);
    Steps(100);
    EXPECT_LT(car.speed(), -1.f);
    EXPECT_LT(car.wheels[3]->rpm(), 0.f);
}

TEST_F(WheelTest, BrakeTorqueStopsTheCarWithoutReversing) {
    Ground(1000);
    Car car = MakeCar();
    Steps(50);
    Accelerate(car, 10.f);
    car.Brake(3000);
    float maxSlip = 0.f;
    int stoppedAt = -1;
    for (int i = 0; i < 300; ++i) {
        Steps(1);
        WheelHit hit;
        if (car.wheels[0]->GetGroundHit(hit)) maxSlip = std::max(maxSlip, hit.forwardSlip);
        // Keeps the first step at which the car counts as stopped; the -1 marks that it has not
        // happened yet. Later steps cannot overwrite it.
        if (stoppedAt < 0 && std::fabs(car.speed()) < 0.05f) stoppedAt = i;
        // Checked on each step, since a brake that applied its full torque at standstill would
        // push the car backwards for a moment and the final speed would not show it.
        EXPECT_GT(car.speed(), -0.05f) << "step " << i;
    }
    EXPECT_GE(stoppedAt, 0);
    // From 10 m/s within 200 steps, or 4 s, asks for a mean slowing of at least 2.5 m/s².
    EXPECT_LT(stoppedAt, 200);
    EXPECT_GT(maxSlip, 0.f);   // braking slip is positive
    EXPECT_NEAR(car.wheels[0]->rpm(), 0.f, 0.5f);
    // Held by the brake, it stays put.
    Steps(100);
    EXPECT_LT(std::fabs(car.speed()), 0.05f);
}

TEST_F(WheelTest, SteerAngleTurnsTheCar) {
    Ground(1000);
    for (float steer : {20.f, -20.f}) {
        SCOPED_TRACE(steer);
        // Both runs share one world, so the left-turning car starts 100 further along x. The first
        // car is switched off at the end of its run.
        Car car = MakeCar({steer > 0 ? 0.f : 100.f, 0.6f, 0});
        Vector3 start = car.root->transform()->position();
        Steps(50);
        Accelerate(car, 8.f);
        car.Steer(steer);
        car.Motor(0, 150);   // hold the speed roughly
        Steps(100);
        // Gives the turn as the shortest signed angle from 0, so a left turn is negative even
        // where the yaw reads 330 rather than -30.
        float turned = math::DeltaAngle(0.f, car.yaw());
        if (steer > 0) {
            EXPECT_GT(turned, 30.f);   // positive steer turns right, toward +x
            EXPECT_GT(car.root->transform()->position().x - start.x, 2.f);
        } else {
            EXPECT_LT(turned, -30.f);
            EXPECT_LT(car.root->transform()->position().x - start.x, -2.f);
        }
        Vector3 pos;
        Quaternion rot;
        car.wheels[0]->GetWorldPose(pos, rot);
        // The front axle is turned by the steer angle (the spin turns about the axle only).
        Vector3 axle = rot * math::kRight;
        Vector3 bodyRight = car.root->transform()->right();
        // Both axles are laid flat before the angle is taken, so that the lean of the body in the
        // curve is not counted as steering.
        Vector3 flat = glm::normalize(Vector3(axle.x, 0, axle.z));
        Vector3 bodyFlat = glm::normalize(Vector3(bodyRight.x, 0, bodyRight.z));
        EXPECT_NEAR(math::SignedAngle(bodyFlat, flat, math::kUp), steer, 2.f);
        car.root->SetActive(false);
    }
}

TEST_F(WheelTest, HardTurnSlidesSideways) {
    Ground(1000);
    Car car = MakeCar();
    Steps(50);
    Accelerate(car, 16.f);
    // 35 degrees at 16 m/s asks for more sideways force than the tyres have. The largest slip of
    // any wheel on the ground is kept, whichever way it points.
    car.Steer(35.f);
    float maxSlip = 0.f;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        for (auto* w : car.wheels) {
            WheelHit hit;
            if (w->GetGroundHit(hit)) maxSlip = std::max(maxSlip, std::fabs(hit.sidewaysSlip));
        }
    }
    EXPECT_GT(maxSlip, 0.4f);
    // Gentle steering at low speed barely slips.
    Car slow = MakeCar({50, 0.6f, 0});
    Steps(50);
    Accelerate(slow, 2.f);
    slow.Steer(5.f);
    float slowSlip = 0.f;
    for (int i = 0; i < 50; ++i) {
        Steps(1);
        WheelHit hit;
        if (slow.wheels[0]->GetGroundHit(hit)) slowSlip = std::max(slowSlip, std::fabs(hit.sidewaysSlip));
    }
    // The other end of the scale: 5 degrees at 2 m/s must stay under 0.1, a quarter of what the
    // hard turn has to exceed. This shows that slip grows with demand and is not just always
    // large.
    EXPECT_LT(slowSlip, 0.1f);
}

// The game's own tuning: heavy wheels, soft springs, friction curves with a
// huge asymptote and a stiffness divided by a grip figure that starts near 0.
TEST_F(WheelTest, GameTuningSettlesDrivesAndStops) {
    Ground(1000);
    Car car = MakeCar();
    car.rb->mass = 1000.f;
    // The wheels were made with other values and are changed here before the first step, so the
    // suspension has to work from the new radius, travel and spring.
    for (auto* w : car.wheels) {
        w->radius = 0.4f;
        w->suspensionDistance = 0.2f;
        w->suspensionSpring.spring = 25000.f;
        w->suspensionSpring.damper = 1500.f;
        w->mass = 1000.f;
    }
    // The curve's fields are extremum slip and value, asymptote slip and value, then stiffness. A
    // slip of 1.5 gives a stiffness of 1.33. A slip of 0 gives an infinite one in floating point
    // arithmetic, which the wheel has to survive. The sideways peak moves outward with the
    // steering angle.
    auto grip = [&](float slip) {
        for (auto* w : car.wheels) {
            w->forwardFriction = {2.f, 1.f, 20.f, 5000.f, 2.f / slip};
            w->sidewaysFriction = {0.2f + std::fabs(w->steerAngle) / 25.f, 1.f, 2.f, 7500.f, 2.f / slip};
        }
    };
    for (int i = 0; i < 100; ++i) {
        // The figure climbs from 0 to 0.0099 over the settling phase, so the stiffness goes from
        // infinity through 20000 on the second step down to about 202. The car must come to rest
        // all the same.
        grip(0.01f * static_cast<float>(i) / 100.f);   // from 0: an infinite stiffness at first
        Steps(1);
    }
    EXPECT_NEAR(car.root->transform()->position().y, 0.15f, 0.02f);   // top 0.35, half of 0.2 travel, radius 0.4
    EXPECT_LT(glm::length(car.rb->velocity()), 0.1f);
    car.Motor(0, 1200);
    for (int i = 0; i < 200; ++i) {
        grip(1.5f);
        Steps(1);
    }
    EXPECT_GT(car.speed(), 5.f);
    EXPECT_LT(std::fabs(car.root->transform()->position().x), 0.5f);
    car.Motor(0, 0);
    car.Brake(8000);
    for (int i = 0; i < 250; ++i) {
        grip(1.5f);
        Steps(1);
    }
    EXPECT_LT(std::fabs(car.speed()), 0.05f);
    EXPECT_LT(car.root->transform()->position().y, 0.5f);   // never thrown up
}

TEST_F(WheelTest, WheelsActOnTheBodyTheyHangFrom) {
    Ground(1000);
    Car car = MakeCar();
    Steps(50);
    // A kinematic car is not pushed, but its wheels still read the ground.
    car.rb->isKinematic = true;
    car.Motor(0, 1000);
    Steps(20);
    EXPECT_NEAR(glm::length(car.rb->velocity()), 0.f, 1e-5f);
    EXPECT_TRUE(car.wheels[0]->isGrounded());
    // A wheel without any body above it does nothing and is never grounded.
    GameObject* loose = Make("Loose", {10, 0.3f, 0});
    auto* w = loose->AddComponent<WheelCollider>();
    Steps(5);
    EXPECT_FALSE(w->isGrounded());
    // The list holds active wheels whether or not they have a body, so the loose one counts as the
    // fifth until its object is switched off.
    EXPECT_EQ(WheelCollider::All().size(), 5u);
    loose->SetActive(false);
    EXPECT_EQ(WheelCollider::All().size(), 4u);
}

// The suspension rays stand on solid colliders of the scene and of other
// bodies only: a thin street slab holds the car; a trigger, a collider on a
// layer the car ignores and the car's own parts are passed through.
TEST_F(WheelTest, SuspensionRaysPickWhatTheCarStandsOn) {
    struct Case {
        const char* label;
        std::function<void(Car&)> build;
        const char* standsOn;
        float restY;
    } cases[] = {
        {"thin street slab", [&](Car&) { StaticBox("Street", {0, -0.05f, 58}, {14, 0.1f, 285}); }, "Street", kRestHeight},
        {"trigger over the road", [&](Car&) { StaticBox("Zone", {0, 0.1f, 0}, {6, 0.2f, 8}, true); }, "Ground", kRestHeight - 0.2f},
        {"plate on an ignored layer",
         [&](Car&) {
             // On layer 9, which is set to ignore the car's layer 0. Counted as ground, the plate
             // would raise the car by 0.1 over y = 0, and by 0.3 over where it should stand.
             StaticBox("Plate", {0, 0.05f, 0}, {6, 0.1f, 8})->layer = 9;
             Physics::IgnoreLayerCollision(9, 0);
         },
         "Ground", kRestHeight - 0.2f},
        {"the car's own skid plate",
         [&](Car& car) {
             GameObject* skid = Make("Skid", Vector3(0.f), car.root->transform());
             // The plate spans 0.1 to 0.2 above the car's origin and is wide and long enough to
             // lie under all four mounting points at 0.35. Each suspension ray passes through it,
             // so it would be hit first if the car's own parts counted.
             skid->transform()->SetLocalPosition({0, 0.15f, 0});
             skid->AddComponent<BoxCollider>()->size = {2.f, 0.1f, 3.2f};
         },
         "Ground", kRestHeight - 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (GameObject* go : world().Roots()) DestroyImmediate(go);
        // This ground's top is at -0.2, not 0. A car that stands on it rests at 0.125 - 0.2 =
        // -0.075, and the gap of 0.2 to the other height is ten times the tolerance, so the two
        // cannot be confused.
        StaticBox("Ground", {0, -0.7f, 0}, {1000, 1, 1000});
        Car car = MakeCar({0, 0.4f, 0});
        c.build(car);
        Steps(150);
        EXPECT_NEAR(car.root->transform()->position().y, c.restY, 0.02f);
        for (auto* w : car.wheels) {
            WheelHit hit;
            ASSERT_TRUE(w->GetGroundHit(hit));
            EXPECT_EQ(hit.collider->gameObject()->name, c.standsOn);
        }
    }
    // The layer pair is global physics state that clearing the scene does not touch, so it is set
    // back for the tests that follow.
    Physics::IgnoreLayerCollision(9, 0, false);
}

// Along the street, over the stretch where convex-cast rays fell through it.
TEST_F(WheelTest, CarDrivesAlongAThinStreetSlab) {
    StaticBox("Ground", {0, -0.7f, 0}, {1000, 1, 1000});
    GameObject* street = StaticBox("Street", {0, -0.05f, 58}, {14, 0.1f, 285});
    Car car = MakeCar();
    Steps(100);
    car.Motor(0, 600);
    float lowest = 1e9f;
    int steps = 0;
    // Drives from z = 0 to 62, past the slab's centre at z = 58, with a limit of 30 s. The check
    // after the loop tells which of the two ended it.
    for (; steps < 1500 && car.root->transform()->position().z < 62.f; ++steps) {
        Steps(1);
        lowest = std::min(lowest, car.root->transform()->position().y);
        for (auto* w : car.wheels) {
            WheelHit hit;
            ASSERT_TRUE(w->GetGroundHit(hit)) << "z " << car.root->transform()->position().z;
            // Each wheel must stand on the street at each step. A single ray that fell through
            // would find the ground 0.2 below, still within the suspension's reach, and the car's
            // height alone might hardly show it.
            ASSERT_EQ(hit.collider, street->GetComponent<Collider>()) << "z " << car.root->transform()->position().z;
        }
    }
    EXPECT_GE(car.root->transform()->position().z, 62.f);
    // The lowest point over the whole drive may be 0.05 under the rest height, so 0.075. A car
    // down on the lower ground would rest at -0.075.
    EXPECT_GT(lowest, kRestHeight - 0.05f);
}

TEST_F(WheelTest, TemplatesSetWheelFields) {
    GameObject* go = FromJson(Json::parse(R"({"name": "W", "components": [{"type": "WheelCollider", "radius": 0.4,
        "suspensionDistance": 0.2, "mass": 1000, "suspensionSpring": {"spring": 25000, "damper": 1500},
        "forwardFriction": {"asymptoteValue": 5000, "extremumSlip": 2, "asymptoteSlip": 20, "stiffness": 2},
        "sidewaysFriction": {"asymptoteValue": 7500, "asymptoteSlip": 2}}]})"));
    ASSERT_NE(go, nullptr);
    auto* w = go->GetComponent<WheelCollider>();
    EXPECT_FLOAT_EQ(w->radius, 0.4f);
    EXPECT_FLOAT_EQ(w->suspensionSpring.spring, 25000.f);
    // The template names the spring and damper alone. A nested object is laid over the defaults
    // field by field, so the target position stays as it was.
    EXPECT_FLOAT_EQ(w->suspensionSpring.targetPosition, 0.5f);   // kept
    EXPECT_FLOAT_EQ(w->forwardFriction.asymptoteValue, 5000.f);
    EXPECT_FLOAT_EQ(w->forwardFriction.extremumValue, 1.f);   // kept
    EXPECT_FLOAT_EQ(w->sidewaysFriction.asymptoteSlip, 2.f);
    // Catches the log so that the reason can be checked as well as the null result. One misspelt
    // nested field, "springs", makes the whole object fail rather than being skipped.
    LogCapture cap;
    EXPECT_EQ(FromJson(Json::parse(R"({"name": "Bad", "components": [{"type": "WheelCollider",
        "suspensionSpring": {"springs": 1}}]})")), nullptr);
    EXPECT_TRUE(cap.ContainsSubstring("unknown field 'springs'"));
}

TEST_F(WheelTest, FrictionCurveIsShapedAndAlwaysFinite) {
    // Peak 1 at slip 0.4, levelling off to 0.5 at slip 0.8, all times stiffness 2. So the curve
    // gives 2 at 0.4 and 1 from 0.8 on, and the sign of the slip makes no difference.
    WheelFrictionCurve c{0.4f, 1.f, 0.8f, 0.5f, 2.f};
    EXPECT_EQ(c.Evaluate(0.f), 0.f);
    EXPECT_NEAR(c.Evaluate(0.4f), 2.f, 1e-5f);
    EXPECT_NEAR(c.Evaluate(-0.4f), 2.f, 1e-5f);
    EXPECT_LT(c.Evaluate(0.2f), 2.f);
    // Half way to the peak a straight line would give exactly 1, so the rise has to bulge above
    // it.
    EXPECT_GT(c.Evaluate(0.2f), 1.f);
    EXPECT_NEAR(c.Evaluate(0.8f), 1.f, 1e-5f);
    EXPECT_NEAR(c.Evaluate(50.f), 1.f, 1e-5f);
    float inf = INFINITY, nan = std::nanf("");
    // Each curve is tried with six slips, among them infinity and NaN. The answer must be finite
    // and not negative each time, because it scales a force, and one NaN there would spread to the
    // body's velocity and position.
    WheelFrictionCurve bad[] = {{0, 0, 0, 0, 0}, {nan, nan, nan, nan, nan}, {inf, inf, inf, inf, inf}, {-1, -1, -1, -1, -1},
                                {2, 1, 1, 5000, 2.f / 0.f}};
    for (auto& b : bad)
        for (float s : {0.f, 0.1f, 1.f, 100.f, inf, nan}) {
            float v = b.Evaluate(s);
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_GE(v, 0.f);
        }
}

// Game-like inputs: torques, brakes and steering change at random, friction
// curves are reassigned every step (stiffness divided by a value that may be
// 0), the car flies off ramps, lands and hits walls.
TEST_F(WheelTest, RandomInputSoakNeverProducesNonFiniteValues) {
    Ground(400);
    // A fixed seed repeats the run. The generator's numbers are set by the C++ standard but the
    // distribution's are not, so another standard library may give another course.
    std::mt19937 gen(20240611u);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    for (int i = 0; i < 12; ++i) {
        GameObject* ramp = StaticBox("Ramp", {unit(gen) * 100 - 50, 0.2f, unit(gen) * 100 - 50}, {4, 1, 6});
        ramp->transform()->SetRotation(math::Euler(-15.f + 30.f * unit(gen), unit(gen) * 360.f, 0));
    }
    StaticBox("Wall", {0, 1, 60}, {120, 2, 1});
    Car car = MakeCar();
    for (auto* w : car.wheels) {
        w->radius = 0.4f;
        w->suspensionDistance = 0.2f;
        w->suspensionSpring = {25000.f, 1500.f, 0.5f};
        w->mass = 1000.f;
    }
    float slip = 1.5f;
    int worst = 0;
    for (int step = 0; step < 3000; ++step) {   // 60 s
        // New inputs every 10 steps, or 0.2 s: torque from -1500 to 1500, steering from -40 to 40
        // degrees, and brakes in about one draw of five. Holding them for a while lets the car
        // build up speed and slides.
        if (step % 10 == 0) {
            float accel = unit(gen) * 2.f - 1.f;
            car.Motor(0, accel * 1500.f);
            car.Brake(unit(gen) < 0.2f ? 8000.f * unit(gen) : 0.f);
            car.Steer(unit(gen) * 80.f - 40.f);
            // About one draw in ten gives exactly 0, which makes the stiffness below infinite for
            // the next 10 steps.
            slip = unit(gen) < 0.1f ? 0.f : unit(gen) * 3.f;
        }
        for (auto* w : car.wheels) {
            w->forwardFriction = {2.f, 1.f, 20.f, 5000.f, 2.f / slip};
            w->sidewaysFriction = {0.2f + std::fabs(w->steerAngle) / 40.f, 1.f, 2.f, 7500.f, 2.f / slip};
        }
        // Lifts the car by 3 at steps 350, 1050, 1750 and 2450, so that wheels lose the ground and
        // land again at whatever speed the car has.
        if (step % 700 == 350) car.root->transform()->SetPosition(car.root->transform()->position() + Vector3(0, 3, 0));
        if (step % 500 == 499) car.rb->AddForce({0, -5000, 0});
        Steps(1);
        bool ok = Finite(car.root->transform()->position()) && Finite(car.root->transform()->rotation()) &&
                  Finite(car.rb->velocity()) && Finite(car.rb->angularVelocity());
        for (auto* w : car.wheels) {
            WheelHit hit;
            // The return value does not matter here: a wheel in the air must leave finite numbers
            // in the hit as well.
            w->GetGroundHit(hit);
            Vector3 pos;
            Quaternion rot;
            w->GetWorldPose(pos, rot);
            ok = ok && std::isfinite(w->rpm()) && std::isfinite(hit.force) && std::isfinite(hit.forwardSlip) &&
                 std::isfinite(hit.sidewaysSlip) && Finite(hit.point) && Finite(hit.normal) && Finite(pos) && Finite(rot);
        }
        // Counts each bad step but reports the first alone, since a NaN stays in the state and
        // would otherwise fill the log with up to 3000 failures.
        if (!ok && worst++ == 0) ADD_FAILURE() << "non-finite value at step " << step;
        // Keep it on the ground plane's island.
        if (glm::length(car.root->transform()->position()) > 150.f) car.root->transform()->SetPosition({0, 2, 0});
    }
    EXPECT_EQ(worst, 0);
    // Finite is not enough, as a car thrown off at a huge speed would also pass the checks above.
    // This bound catches such a blow-up at the end of the run.
    EXPECT_LT(glm::length(car.rb->velocity()), 200.f);
}

} // namespace
