// The car's wheel-collider controller and the skid marks on the shipped rig
// and "Maps/Map0", with real physics steps: wheel set-up, inputs to torques
// and lights, the gearbox, airborne wheels, the freeze on foot, finite grip,
// and the ring of mark sections with its writers and screeches.
#include <cmath>
#include <functional>
#include <set>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/skidmarks.h"
#include "kit/qx_manager.h"
#include "kit/sound_element.h"
#include "kit/sound_manager.h"
#include "rig_fixture.h"

using engine::LogCapture;
using engine::WheelCollider;
using namespace rig_test;

namespace {

// Shortcuts for tests that read and set the wheels directly. Wheels are numbered front right,
// front left, back right, back left, so 0 and 1 are the steered pair and 2 and 3 the back pair.
// One physics step is 0.02 s, which is how the step counts in the tests turn into seconds.
class VehicleControlTest : public RigTest {
public:
    // Playing, the mover off so the wheels alone act, settled on the springs.
    void WheelsAlone() {
        // The mover would push the car as well and hide what the wheels do, so it is switched off.
        // The 40 steps, 0.8 s, let the car come to rest, since a bouncing car would disturb the
        // torques and slips that are read afterwards.
        Boot(1);
        Play();
        mover()->SetEnabled(false);
        Steps(40);
    }
    WheelCollider* Col(int i) { return carControl()->wheels[static_cast<size_t>(i)].collider.Get(); }
    engine::Transform* Model(int i) { return carControl()->wheels[static_cast<size_t>(i)].wheel->transform(); }
    Skidmarks* Marks() { return world().FindObjectOfType<Skidmarks>(); }
    float BrakeLight() { return carControl()->carLights.brakeLights.at(0)->intensity; }
    // The stick stays held until EndScripted is called, so one call lasts through any number of
    // steps.
    void Hold(const Vector2& dir) { stick()->BeginScripted(dir); }
    // Slides the car sideways at `speed` (it faces +z).
    void SlideSideways(float speed) { carBody()->SetVelocity({speed, 0, 0}); }
    // Boots up to the scene's load, before the first frame.
    void BootNoFrame(int level = 1) {
        Start();
        engine::Prefs::SetInt("LEVEL1", level);
        // An ASSERT in a helper leaves only the helper. The calling test goes on, so a failed boot
        // shows there as further failures.
        ASSERT_TRUE(kit::Boot(eng()));
    }
};

TEST_F(VehicleControlTest, FourWheelCollidersNamedAfterTheirModelsWithTheCarsTuning) {
    BootNoFrame();   // creation has run, no physics step yet
    VehicleControl* vc = carControl();
    ASSERT_NE(vc, nullptr);
    // The order of the names is the order of the wheel array. The steering check in the loop and
    // every test that uses an index depend on it.
    const char* models[4] = {"WheelFR", "WheelFL", "WheelBR", "WheelBL"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(models[i]);
        auto& w = vc->wheels[static_cast<size_t>(i)];
        ASSERT_TRUE(w.wheel);
        EXPECT_EQ(w.wheel->name, models[i]);
        WheelCollider* c = w.collider.Get();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->gameObject()->name, std::string(models[i]) + "WheelCollider");
        EXPECT_EQ(c->transform()->parent(), vc->transform());
        // The collider is a child of the car and not of the model, but starts at the model's
        // position. The model can then be turned and hung without moving the collider.
        EXPECT_NEAR(glm::distance(c->transform()->position(), w.wheel->transform()->position()), 0.f, 1e-5f);
        EXPECT_EQ(w.startPos, c->transform()->localPosition());
        EXPECT_FLOAT_EQ(w.pos_y, w.startPos.y);
        EXPECT_FLOAT_EQ(w.maxSteer, i < 2 ? 25.f : 0.f);
        EXPECT_TRUE(w.drive);
        EXPECT_FLOAT_EQ(c->suspensionDistance, 0.2f);
        EXPECT_FLOAT_EQ(c->suspensionSpring.spring, 25000.f);
        EXPECT_FLOAT_EQ(c->suspensionSpring.damper, 1500.f);
        EXPECT_FLOAT_EQ(c->suspensionSpring.targetPosition, 0.5f) << "kept";
        EXPECT_FLOAT_EQ(c->radius, 0.4f);
        EXPECT_FLOAT_EQ(c->mass, 1000.f);
        EXPECT_FLOAT_EQ(c->forwardFriction.asymptoteValue, 5000.f);
        EXPECT_FLOAT_EQ(c->forwardFriction.extremumSlip, 2.f);
        EXPECT_FLOAT_EQ(c->forwardFriction.asymptoteSlip, 20.f);
        EXPECT_FLOAT_EQ(c->forwardFriction.stiffness, 2.f);
        EXPECT_FLOAT_EQ(c->sidewaysFriction.asymptoteValue, 7500.f);
        EXPECT_FLOAT_EQ(c->sidewaysFriction.asymptoteSlip, 2.f);
        EXPECT_FLOAT_EQ(c->sidewaysFriction.stiffness, 2.f);
        EXPECT_FLOAT_EQ(c->sidewaysFriction.extremumSlip, 0.2f) << "kept";
    }
    EXPECT_FALSE(vc->NeutralGear) << "automatic gearbox";
    EXPECT_EQ(vc->currentGear, 0);
    EXPECT_EQ(vc->myRigidbody.Get(), vc->GetComponent<engine::Rigidbody>());
    EXPECT_EQ(vc->joystick.Get(), player()->joystick.Get()) << "the game scene gives it the in-game stick";
}

// Each case prepares a scene, runs exactly one physics step and then checks what the controller
// wrote to the wheels and lights in that step. The checks may go on stepping to see a change build
// up.
TEST_F(VehicleControlTest, InputsToTorquesAndLights) {
    struct Case {
        const char* name;
        std::function<void(VehicleControlTest&)> setUp;   // before the checked step
        std::function<void(VehicleControlTest&)> check;   // after it
    };
    const std::vector<Case> cases = {
        {"Home: pleaseBreak with the stick centred brakes the back wheels only",
         [](VehicleControlTest& t) {
             t.Boot(1);
             ASSERT_TRUE(t.carControl()->pleaseBreak);
             // 123 is a value the controller does not write here. Finding it again after the step
             // shows that the front brakes were left alone, not set to something that happens to
             // match.
             t.Col(0)->brakeTorque = t.Col(1)->brakeTorque = 123;
             for (auto& l : t.carControl()->carLights.brakeLights) l->intensity = 0;
         },
         [](VehicleControlTest& t) {
             EXPECT_FLOAT_EQ(t.Col(2)->brakeTorque, 8000.f);
             EXPECT_FLOAT_EQ(t.Col(3)->brakeTorque, 8000.f);
             EXPECT_FLOAT_EQ(t.Col(0)->brakeTorque, 123.f) << "front wheels keep theirs";
             EXPECT_FLOAT_EQ(t.Col(1)->brakeTorque, 123.f);
             for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(t.Col(i)->motorTorque, 0.f) << i;
             EXPECT_FLOAT_EQ(t.BrakeLight(), 0.5f);
             // The light gains 0.5 per step and stops at 8, which it reaches at step 16. The loop
             // starts at 2 because the step before the check was the first.
             for (int s = 2; s <= 20; ++s) {
                 t.Steps(1);
                 EXPECT_FLOAT_EQ(t.BrakeLight(), std::min(8.f, 0.5f * static_cast<float>(s))) << s;
             }
             for (auto& l : t.carControl()->carLights.brakeLights) EXPECT_TRUE(l->enabled());
         }},
        {"activeControl false: nothing, whatever the stick",
         [](VehicleControlTest& t) {
             t.WheelsAlone();
             t.carControl()->activeControl = false;
             // The brake request and a full stick are both given, so only activeControl can be
             // what keeps the throttle, the steering and the 8000 brake away.
             t.carControl()->pleaseBreak = true;
             t.Hold({1, 1});
             t.Steps(10);
         },
         [](VehicleControlTest& t) {
             VehicleControl* vc = t.carControl();
             EXPECT_EQ(vc->steer, 0.f);
             EXPECT_EQ(vc->accel, 0.f);
             EXPECT_FALSE(vc->brake);
             for (int i = 0; i < 4; ++i) {
                 EXPECT_FLOAT_EQ(t.Col(i)->motorTorque, 0.f) << i;
                 EXPECT_FLOAT_EQ(t.Col(i)->steerAngle, 0.f) << i;
                 EXPECT_FLOAT_EQ(t.Col(i)->brakeTorque, 1000.f) << "idle brake " << i;
             }
         }},
        {"stick opposite the heading in first gear: down to reverse, throttle inverted",
         [](VehicleControlTest& t) {
             t.WheelsAlone();
             t.carControl()->currentGear = 1;
             // A shift made earlier can't hold this one back, so the change to reverse happens
             // within the single step that is checked.
             t.carControl()->shiftDelay = 0;
             t.Hold({0, -1});
         },
         [](VehicleControlTest& t) {
             VehicleControl* vc = t.carControl();
             EXPECT_EQ(vc->currentGear, 0) << "reverse below speed 5";
             EXPECT_TRUE(vc->Backward);
             // The throttle is positive although the car is to go backward. Reverse gear supplies
             // the sign, which is why the motor torque below is negative.
             EXPECT_FLOAT_EQ(vc->accel, 1.f) << "the stick's -1, inverted under speed 100";
             float z = t.carControl()->transform()->position().z;
             t.Steps(60);
             for (int i = 0; i < 4; ++i) EXPECT_LT(t.Col(i)->motorTorque, 0.f) << "reverse drives backward " << i;
             EXPECT_LT(t.carControl()->transform()->position().z, z - 0.5f) << "and the car backs up";
             EXPECT_FLOAT_EQ(t.carControl()->carLights.reverseLights.at(0)->intensity, 8.f);
         }},
        {"stick opposite the heading at speed 100 or more: braking throttle, not inverted",
         [](VehicleControlTest& t) {
             t.WheelsAlone();
             t.Hold({0, -1});
             // The speed figure is the velocity times 2.7: 40 gives 108, just above the limit of
             // 100 up to which the throttle is inverted.
             t.carBody()->SetVelocity({0, 0, -40});   // speed figure 108
         },
         [](VehicleControlTest& t) {
             VehicleControl* vc = t.carControl();
             EXPECT_GT(vc->speed, 100.f);
             EXPECT_FLOAT_EQ(vc->accel, -1.f);
             EXPECT_EQ(vc->currentGear, 0);
             EXPECT_FLOAT_EQ(vc->wantedRPM, 0.f) << "a braking throttle asks for no engine speed";
         }},
        {"idle throttle: every wheel brakes with 1000",
         [](VehicleControlTest& t) { t.WheelsAlone(); },
         [](VehicleControlTest& t) {
             for (int i = 0; i < 4; ++i) {
                 EXPECT_FLOAT_EQ(t.Col(i)->brakeTorque, 1000.f) << i;
                 EXPECT_FLOAT_EQ(t.Col(i)->motorTorque, 0.f) << i;
             }
         }},
        {"above speed 220: no motor torque, brake 2000",
         [](VehicleControlTest& t) {
             t.WheelsAlone();
             // The gear and speed are set by hand because reaching them by driving would take many
             // steps. 90 x 2.7 = 243 lies above 220, and there the full throttle of 1 must give
             // brake and no drive.
             t.carControl()->currentGear = 2;
             t.Hold({0, 1});
             t.carBody()->SetVelocity({0, 0, 90});   // speed figure 243
         },
         [](VehicleControlTest& t) {
             EXPECT_GT(t.carControl()->speed, 220.f);
             EXPECT_FLOAT_EQ(t.carControl()->accel, 1.f);
             for (int i = 0; i < 4; ++i) {
                 EXPECT_FLOAT_EQ(t.Col(i)->motorTorque, 0.f) << i;
                 EXPECT_FLOAT_EQ(t.Col(i)->brakeTorque, 2000.f) << i;
             }
         }},
        {"stick forward in first gear drives the car up the avenue",
         [](VehicleControlTest& t) {
             t.WheelsAlone();
             t.Hold({0, 1});
         },
         [](VehicleControlTest& t) {
             float z = t.carControl()->transform()->position().z;
             t.Steps(100);
             // The automatic gearbox has to leave gear 0, which is reverse, by itself when the
             // stick points forward.
             EXPECT_GE(t.carControl()->currentGear, 1);
             EXPECT_GT(t.carControl()->transform()->position().z, z + 3.f);
             EXPECT_GT(t.Col(2)->rpm(), 10.f) << "the wheels roll";
             EXPECT_GT(t.carControl()->motorRPM, 0.f);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp(*this);
        // A failed ASSERT inside a setUp lambda only returns from that lambda. Without this test
        // the step and the checks would run on a scene that was not prepared.
        if (HasFatalFailure()) return;
        Steps(1);
        c.check(*this);
        // The stick is let go so that the next case starts with it centred.
        if (stick()) stick()->EndScripted();
    }
}

// Shifts are paced by the time since the last one: a full second between shifts up, 0.1 s between
// shifts down. Each limit is tried just before and just after it, with 0.98 and 1.02 s for going
// up and 0.08 and 0.12 s for going down.
TEST_F(VehicleControlTest, GearboxPacesItsShiftsAndTheEngineSpeedIsCapped) {
    Boot(1);
    VehicleControl* vc = carControl();
    // The controller would shift on its own and spoil the timing. Disabled, it still lets its
    // methods be called directly.
    vc->SetEnabled(false);   // the operations alone
    vc->currentGear = 1;
    vc->shiftDelay = 0;
    vc->ShiftUp();
    EXPECT_EQ(vc->currentGear, 2);
    vc->ShiftUp();
    EXPECT_EQ(vc->currentGear, 2) << "one shift up per second";
    Steps(49);   // 0.98 s
    vc->ShiftUp();
    EXPECT_EQ(vc->currentGear, 2);
    Steps(2);
    vc->ShiftUp();
    EXPECT_EQ(vc->currentGear, 3);
    Steps(50);
    vc->ShiftDown();
    EXPECT_EQ(vc->currentGear, 2);
    vc->ShiftDown();
    EXPECT_EQ(vc->currentGear, 2) << "one shift down per 0.1 s";
    Steps(4);   // 0.08 s
    vc->ShiftDown();
    EXPECT_EQ(vc->currentGear, 2);
    Steps(2);
    vc->ShiftDown();
    EXPECT_EQ(vc->currentGear, 1);
    // The top gear has nothing above it; reverse nothing below.
    vc->currentGear = 5;
    // 1.2 s is longer than the pause between shifts, so it is the top gear that refuses the shift
    // and not the pacing.
    Steps(60);
    vc->ShiftUp();
    EXPECT_EQ(vc->currentGear, 5);
    vc->currentGear = 0;
    vc->ShiftDown();
    EXPECT_EQ(vc->currentGear, 0);

    // Engine speed: 6000 drops to 5200, band 20, efficiency 0.1.
    vc->SetEnabled(true);
    vc->currentGear = 1;
    vc->motorRPM = 6000;
    Steps(1);   // Home: the car stands, the wheels do not turn
    EXPECT_FLOAT_EQ(vc->motorRPM, 5200.f);
    // The index into the efficiency table grows with the engine speed and is held within 0 to 21.
    // A negative speed gives the first band and a huge one the last, so a lookup never leaves that
    // range.
    EXPECT_EQ(vc->EfficiencyIndex(5200), 20);
    EXPECT_FLOAT_EQ(vc->efficiencyTable[20], 0.1f);
    EXPECT_EQ(vc->EfficiencyIndex(-5), 0);
    EXPECT_EQ(vc->EfficiencyIndex(1e9f), 21);
}

TEST_F(VehicleControlTest, AirborneWheelsPushDownAndHangTheirModels) {
    WheelsAlone();
    // The same fall with and without the controller.
    auto fall = [&](bool controller) {
        carControl()->SetEnabled(controller);
        carControl()->transform()->SetPosition({0, 40, -26});
        carBody()->SetVelocity({0, 0, 0});
        // The first step only lets the wheels lose the ground. The speed it builds up is cleared
        // again, so that the second step alone is measured, with all four wheels already airborne.
        Steps(1);   // the wheels find no ground
        carBody()->SetVelocity({0, 0, 0});
        Steps(1);
        return carBody()->velocity().y;
    };
    float free = fall(false);
    float pushed = fall(true);
    float mass = carBody()->mass;
    // Force over mass times the step gives the change in speed: 4 x 5000 x 0.02 = 400, divided by
    // the car's mass.
    EXPECT_NEAR(pushed - free, -4 * VehicleControl::kAirborneForce / mass * 0.02f, 0.01f) << "5000 down per airborne wheel";
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Col(i)->isGrounded());
        // 0.2 is the suspension distance, so an airborne wheel's model hangs at the full length of
        // its spring below the start position.
        EXPECT_NEAR(Model(i)->localPosition().y, carControl()->wheels[static_cast<size_t>(i)].startPos.y - 0.2f, 1e-5f) << i;
    }
}

TEST_F(VehicleControlTest, OnFootTheControllerFreezes) {
    // The car is driven and steered first, so that the values to be frozen are not all zero.
    WheelsAlone();
    Hold({0.7f, 0.7f});
    Steps(40);
    VehicleControl* vc = carControl();
    player()->isOut = true;
    struct Snap {
        float light, speed, steer, motor[4], brake[4], angle[4];
        Quaternion model[4];
        Vector3 modelAt[4];
    };
    auto snap = [&] {
        // The values are filled in by position, so they have to follow the order in which Snap
        // declares its members.
        Snap s{BrakeLight(), vc->speed, vc->steer, {}, {}, {}, {}, {}};
        for (int i = 0; i < 4; ++i) {
            s.motor[i] = Col(i)->motorTorque;
            s.brake[i] = Col(i)->brakeTorque;
            s.angle[i] = Col(i)->steerAngle;
            s.model[i] = Model(i)->localRotation();
            s.modelAt[i] = Model(i)->localPosition();
        }
        return s;
    };
    Snap before = snap();
    // This gives a running controller something new to react to. The frozen one must ignore it,
    // and the brake values and the light have to stay exactly equal, without a tolerance.
    vc->pleaseBreak = true;
    Steps(20);
    Snap after = snap();
    EXPECT_EQ(after.light, before.light);
    EXPECT_EQ(after.speed, before.speed);
    EXPECT_EQ(after.steer, before.steer);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(after.motor[i], before.motor[i]) << i;
        EXPECT_EQ(after.brake[i], before.brake[i]) << i;
        EXPECT_EQ(after.angle[i], before.angle[i]) << i;
        EXPECT_EQ(after.model[i], before.model[i]) << i;
        EXPECT_EQ(after.modelAt[i], before.modelAt[i]) << i;
    }
}

// The controller divides a wheel's stiffness by its slip figure, which is 0 here. The divisor is
// kept at 0.001 or more, so the front wheels get 2 / 0.001 = 2000 and not infinity.
TEST_F(VehicleControlTest, TheFirstBrakedStepKeepsGripFinite) {
    Boot(1);
    VehicleControl* vc = carControl();
    vc->slip = 0;   // as the controller is created
    vc->slip2 = 0;
    ASSERT_TRUE(vc->pleaseBreak);
    Steps(1);
    // The front wheels brake without reverse throttle: their slip figure stays 0.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::isfinite(Col(i)->forwardFriction.stiffness)) << i;
        EXPECT_TRUE(std::isfinite(Col(i)->sidewaysFriction.stiffness)) << i;
    }
    EXPECT_FLOAT_EQ(Col(0)->forwardFriction.stiffness, 2.f / 0.001f);
    // An endless grip in the wheels would spread through the physics into the car's position, so
    // that is checked as well.
    Vector3 p = carControl()->transform()->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST_F(VehicleControlTest, SlidingWheelsSmokeAndHardStopsLightTheBrakes) {
    WheelsAlone();
    SlideSideways(12);
    Steps(1);   // the wheels slide
    // Slip is worked out in the physics step and read by the controller in the one after. The
    // sideways speed is given again because the tyres take much of it away in between.
    SlideSideways(12);
    Steps(1);   // the controller reads it
    int smoking = 0;
    for (auto& p : carControl()->Particle) {
        ASSERT_TRUE(p) << "a smoke object per wheel on the street";
        EXPECT_EQ(p->name, "WheelParticle");
        EXPECT_EQ(p->transform()->parent(), carControl()->transform());
        auto* ps = p->GetComponent<engine::ParticleSystem>();
        auto* a = p->GetComponent<engine::AudioSource>();
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(a, nullptr);
        EXPECT_FLOAT_EQ(a->maxDistance, 50.f);
        EXPECT_FLOAT_EQ(a->spatialBlend, 1.f);
        EXPECT_LE(a->volume, 1.f) << "gains stay within 0..1";
        if (ps->emission.enabled) {
            ++smoking;
            EXPECT_EQ(a->clip, carControl()->carSetting.hitGround.at(0).brakeSound) << "the screech";
        }
    }
    EXPECT_GE(smoking, 2) << "at least the back wheels smoke";
    // The smoke objects are made once.
    std::vector<engine::GameObject*> made;
    for (auto& p : carControl()->Particle) made.push_back(p.Get());
    Steps(5);
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(carControl()->Particle[i].Get(), made[i]);
}

// ---------------------------------------------------------------- skid marks

TEST_F(VehicleControlTest, AStreaksFirstSectionDrawsNothingTheSecondOneQuad) {
    Boot(1);
    Skidmarks* m = Marks();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->numMarks, 0);
    const Vector3 up(0, 1, 0);
    // The last argument is the index of the section before, and -1 starts a new streak. The call
    // returns the new section's index, which the next call passes on to continue the streak. A
    // quad needs two sections, so after one the mesh is still empty.
    int a = m->AddSkidMark({1, 0, 2}, up, 0.6f, -1);
    EXPECT_EQ(a, 0);
    m->RebuildMesh();
    EXPECT_EQ(m->mesh()->vertexCount(), 0);
    int b = m->AddSkidMark({1, 0, 3}, up, 0.8f, a);
    EXPECT_EQ(b, 1);
    m->RebuildMesh();
    ASSERT_EQ(m->mesh()->vertexCount(), 4);
    // Vertices 0 and 1 are the left and right edge of the earlier section, 2 and 3 those of the
    // later one.
    EXPECT_EQ(m->mesh()->triangles(), (std::vector<int>{0, 2, 1, 2, 3, 1}));
    // Driving +z, left is -x: edges half a mark width either side, lifted by groundOffset.
    const auto& v = m->mesh()->vertices();
    float h = m->markWidth / 2;
    EXPECT_NEAR(glm::distance(v[0], Vector3(1 - h, 0.02f, 2)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::distance(v[1], Vector3(1 + h, 0.02f, 2)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::distance(v[2], Vector3(1 - h, 0.02f, 3)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::distance(v[3], Vector3(1 + h, 0.02f, 3)), 0.f, 1e-5f);
    // The intensity ends up as the alpha of the section's own vertices, so the mark fades from 0.6
    // to 0.8 along the quad.
    EXPECT_FLOAT_EQ(m->mesh()->colors()[0].a, 0.6f);
    EXPECT_FLOAT_EQ(m->mesh()->colors()[3].a, 0.8f);
    EXPECT_EQ(m->mesh()->tangents()[0], engine::Vector4(-1, 0, 0, 1));
    EXPECT_EQ(m->mesh()->uv()[3], Vector2(1, 1));
    // Intensity: at most 1; a negative one is refused.
    EXPECT_EQ(m->AddSkidMark({1, 0, 4}, up, 1.7f, b), 2);
    EXPECT_FLOAT_EQ(m->skidmarks[2].intensity, 1.f);
    // A refused section returns -1 and adds nothing. Passed on as the previous index, that -1
    // makes the next section start a new streak.
    EXPECT_EQ(m->AddSkidMark({1, 0, 5}, up, -0.1f, 2), -1);
    EXPECT_EQ(m->numMarks, 3);
}

TEST_F(VehicleControlTest, TheRingOverwritesItsOldestSections) {
    Boot(1);
    Skidmarks* m = Marks();
    const Vector3 up(0, 1, 0);
    int last = -1;
    // One section more than the ring holds. numMarks keeps counting past 1024, and the slot is the
    // index modulo 1024, so section 1024 at z 102.4 replaces section 0.
    for (int i = 0; i <= 1024; ++i) last = m->AddSkidMark({0, 0, 0.1f * static_cast<float>(i)}, up, 0.5f, last);
    EXPECT_EQ(last, 1024);
    EXPECT_EQ(m->numMarks, 1025);
    EXPECT_NEAR(m->skidmarks[0].pos.z, 102.4f, 1e-3f) << "section 1024 is in slot 0";
    EXPECT_EQ(m->skidmarks[0].lastIndex, 1023);
    EXPECT_EQ(m->skidmarks[1].lastIndex, 0);
    m->RebuildMesh();
    // Slots 1 and 2 (predecessors 0 and 1, not above 1025 - 1024) draw nothing.
    EXPECT_EQ(m->mesh()->triangleCount(), 2 * 1022);
    EXPECT_EQ(m->mesh()->vertexCount(), 4 * 1022);
}

TEST_F(VehicleControlTest, SlidingWheelsLayMarksAndScreechAtMostEveryThreeSeconds) {
    WheelsAlone();
    Skidmarks* m = Marks();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->skidmake);
    for (int i = 0; i < 4; ++i) {
        auto* w = Col(i)->GetComponent<WheelSkidmarks>();
        ASSERT_NE(w, nullptr) << i;
        EXPECT_EQ(w->skidmarks.Get(), m);
        EXPECT_EQ(w->wheel_col.Get(), Col(i));
        EXPECT_EQ(w->skidCaller.Get(), carControl()->gameObject());
    }
    ASSERT_EQ(m->numMarks, 0) << "no slide yet";

    // Sliding sideways on tyres that barely grip: every wheel slides, four
    // sections a step (a gripping tyre takes most of the slide off the next).
    carControl()->SetEnabled(false);   // no brakes, steering or grip changes from the controller
    // The stiffness can be set by hand only with the controller off, since an enabled one writes
    // its own grip to the wheels.
    for (int i = 0; i < 4; ++i) Col(i)->sidewaysFriction.stiffness = 1e-3f;
    SlideSideways(15);
    Steps(1);   // the wheels slide; the writers read it from the next step on
    SoundManager* sound = QXBehaviour::QXMANAGER->soundManager.Get();
    ASSERT_NE(sound, nullptr);
    // The deadline changes only when a screech really plays, so a refused one adds nothing and the
    // size of each set is its number of plays.
    std::set<float> plays[2];   // each variant's refusal deadline, one per play
    for (int s = 0; s < 200; ++s) {
        engine::WheelHit hit[4];
        // The slip is read before the step because the writers use the value left by the step
        // before. Reading it afterwards would compare against the wrong slip.
        for (int i = 0; i < 4; ++i) Col(i)->GetGroundHit(hit[i]);
        int before = m->numMarks;
        SlideSideways(15);
        Steps(1);
        if (s < 3) {
            EXPECT_EQ(m->numMarks, before + 4) << s;
            // The test does not rely on which wheel writes first. Sorted multisets compare the
            // four intensities without their order.
            std::multiset<float> want, got;
            for (int i = 0; i < 4; ++i) {
                const auto& sec = m->skidmarks[static_cast<size_t>(before + i)];
                want.insert(std::min(1.f, std::fabs(hit[i].sidewaysSlip) * 0.5f));
                got.insert(sec.intensity);
                EXPECT_EQ(sec.lastIndex == -1, s == 0) << "a streak starts, then goes on";
            }
            EXPECT_EQ(got, want) << "intensity |slip| x 0.5, at most 1";
        }
        for (int k = 0; k < 2; ++k)
            if (SoundElement* e = sound->GetElement("Brake" + std::to_string(k + 1))) plays[k].insert(e->time);
    }
    EXPECT_GE(plays[0].size() + plays[1].size(), 2u) << "the screech sounds";
    // A set is sorted, so neighbours are successive plays, and the very low start value lets the
    // first one pass. A small tolerance allows for rounding in the floats.
    for (auto& p : plays) {
        float prev = -1e9f;
        for (float t : p) {
            EXPECT_GE(t - prev, 3.f - 1e-3f) << "a variant at most once per 3 s";
            prev = t;
        }
    }
    EXPECT_GT(m->mesh()->vertexCount(), 0) << "rebuilt after the frame";
}

TEST_F(VehicleControlTest, ASlipOfExactlyTheThresholdEndsTheStreak) {
    WheelsAlone();
    carControl()->SetEnabled(false);
    Skidmarks* m = Marks();
    SlideSideways(6);
    Steps(1);
    WheelSkidmarks* w = Col(2)->GetComponent<WheelSkidmarks>();
    ASSERT_NE(w, nullptr);
    engine::WheelHit hit;
    ASSERT_TRUE(Col(2)->GetGroundHit(hit));
    ASSERT_GT(std::fabs(hit.sidewaysSlip), 0.1f);
    // Only this wheel writes; the others stay quiet.
    for (int i = 0; i < 4; ++i) Col(i)->GetComponent<WheelSkidmarks>()->startSlipValue = 1e9f;
    // The threshold is set to the very value that the next step will read. A mark needs more slip
    // than that, so equality has to end the streak.
    w->startSlipValue = std::fabs(hit.sidewaysSlip);   // what the next step reads
    // Any index other than -1 will do: the wheel has to look as if it were in the middle of a
    // streak, so that the reset can be seen.
    w->lastSkidmark = 7;
    int before = m->numMarks;
    Steps(1);
    EXPECT_EQ(m->numMarks, before) << "exactly the threshold adds nothing";
    EXPECT_EQ(w->lastSkidmark, -1) << "and ends the streak";
    ASSERT_TRUE(Col(2)->GetGroundHit(hit));
    // The step has changed the slip, so it is read again and the threshold put just 0.0001 below
    // it. This time a section is added, and it is the first of a new streak.
    w->startSlipValue = std::fabs(hit.sidewaysSlip) - 1e-4f;
    Steps(1);
    EXPECT_EQ(m->numMarks, before + 1);
    EXPECT_EQ(w->lastSkidmark, before);
}

TEST_F(VehicleControlTest, WithoutSkidmarksNoMarkNoSoundAndOneMessagePerWheel) {
    BootNoFrame();
    eng().Frame();   // the writers are attached after this frame
    Skidmarks* m = Marks();
    ASSERT_NE(m, nullptr);
    // The object is hidden after the writers are attached but before their first frame, which is
    // when they find that there are no skid marks and report it.
    m->gameObject()->SetActive(false);
    LogCapture cap;
    eng().Frame();   // the writers' first frame
    EXPECT_EQ(cap.Count(WheelSkidmarks::kNoSkidmarks), 4);
    Play();
    mover()->SetEnabled(false);
    carControl()->SetEnabled(false);
    for (int s = 0; s < 30; ++s) {
        SlideSideways(15);
        Steps(1);
    }
    EXPECT_EQ(m->numMarks, 0);
    SoundManager* sound = QXBehaviour::QXMANAGER->soundManager.Get();
    // A sound element is missing until its sound has been played, so null means that no screech
    // was even tried during the 0.6 s of sliding.
    EXPECT_EQ(sound->GetElement("Brake1"), nullptr);
    EXPECT_EQ(sound->GetElement("Brake2"), nullptr);
    EXPECT_EQ(cap.Count(WheelSkidmarks::kNoSkidmarks), 4) << "once per wheel";
}

TEST_F(VehicleControlTest, ACarShownLaterGetsItsWriters) {
    BootNoFrame();
    player()->car->SetActive(false);   // hidden on the first frame
    eng().Frame();
    Skidmarks* m = Marks();
    // The flag is already set while no wheel has a writer. It must not be taken to mean that the
    // attaching is finished, because a car that appears later still has to get its writers.
    EXPECT_TRUE(m->skidmake);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Col(i)->GetComponent<WheelSkidmarks>(), nullptr);
    eng().Frame();   // the level's first frame chooses the car and shows it
    ASSERT_TRUE(player()->car->activeInHierarchy());
    for (int i = 0; i < 4; ++i) EXPECT_NE(Col(i)->GetComponent<WheelSkidmarks>(), nullptr) << i;
}

} // namespace
