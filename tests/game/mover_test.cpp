// The car and helicopter movers on the shipped rig with real physics: speed
// ramps per physics step, coasting, the turn rate, the stick read relative to
// the camera, gating by state, engine sounds, the helicopter's tilt and the
// weapon-target box.
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "rig_fixture.h"

using engine::LogCapture;
using namespace rig_test;

namespace {

// Runs after every other physics-step component and records what the mover
// left on the body before the physics world steps.
class StepProbe : public engine::Component {
public:
    // What the probe reads in one physics step. Speed and velocity are those the mover has just
    // set for this step, while yaw and position are still the result of the previous one, as the
    // physics world has not stepped yet.
    struct Sample {
        float speed;
        Vector3 velocity;
        float yaw;
        Vector3 position;
    };
    engine::Ref<VehicleMover> mover;
    std::vector<Sample> samples;
    void FixedUpdate() override {
        VehicleMover* m = mover.Get();
        // A step without a mover or body adds no sample, so the number of samples can be smaller
        // than the number of steps.
        if (!m || !m->rigidbody()) return;
        samples.push_back({m->speedPlayer, m->rigidbody()->velocity(), Yaw(m->rigidbody()->rotation()), m->rigidbody()->position()});
    }
};

class MoverTest : public RigTest {
protected:
    void SetUp() override {
        RigTest::SetUp();
        // The high order puts the probe after the mover in each step. If it ran earlier, it would
        // see the speed of the step before and the tables below would be off by one.
        engine::ComponentRegistry::Get().SetSetupOrder("StepProbe", 1000);
    }
    StepProbe* Probe(VehicleMover* m) {
        StepProbe* p = world().CreateObject("Probe")->AddComponent<StepProbe>();
        p->mover.Reset(m);
        return p;
    }
    // The car on Map0 in Playing, a camera looking along +z from behind, round
    // figures; the mover alone acts on the body, so its own turn rate shows.
    void CarOnMap0(float pitch = 0) {
        // Play comes before the settings, because a level start writes its own values into the
        // mover. With the figures below a held stick gains 1 per step up to 20, and a released one
        // loses 3 per step.
        Boot(1);
        MoverAlone();
        Play();
        Vector3 car = carControl()->transform()->position();
        FixCamera(car + Vector3(0, 10, -20), {pitch, 0, 0});
        MvtController* m = mover();
        m->maxSpeed = 20;
        m->accelationFactor = 1;
        m->decelerateFactor = 3;
    }
    // Unlike CarOnMap0 this leaves the helicopter's speed settings alone; a test that needs round
    // figures sets them afterwards.
    void HeliOnMap4() {
        Boot(5);
        Play();
        FixCamera(heli()->transform()->position() + Vector3(0, 10, -20), {0, 0, 0});
    }
    static std::vector<float> Speeds(const StepProbe* p) {
        std::vector<float> v;
        for (auto& s : p->samples) v.push_back(s.speed);
        return v;
    }
};

ENGINE_REGISTER_COMPONENT(StepProbe, engine::Component)

TEST_F(MoverTest, HoldingTheStickRampsTheSpeedOncePerStepFromTheFreshTen) {
    CarOnMap0();
    StepProbe* probe = Probe(mover());
    EXPECT_FLOAT_EQ(mover()->speedPlayer, 10.f) << "a fresh mover starts at 10";
    stick()->BeginScripted({0, 1});
    Steps(12);
    // Ten steps of 1 lead from 10 to the maximum of 20, and the last two show the cap. The first
    // sample is already 11, because the mover runs before the probe.
    EXPECT_EQ(Speeds(probe), (std::vector<float>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 20, 20}));
    for (auto& s : probe->samples) {
        EXPECT_NEAR(s.velocity.z, s.speed, 1e-3f) << "full stick forward, level camera: speed along +z";
        EXPECT_NEAR(s.velocity.y, 0.f, 1e-4f);
        EXPECT_NEAR(s.velocity.x, 0.f, 1e-3f);
    }
}

TEST_F(MoverTest, ReleasedStickCoastsAlongTheLastDirectionWithoutTurning) {
    CarOnMap0();
    StepProbe* probe = Probe(mover());
    // From 18, two steps at 1 each reach exactly 20, so the coasting table below starts from a
    // round number.
    mover()->speedPlayer = 18;
    stick()->BeginScripted({0.6f, 0.8f});
    Steps(2);   // turned to the stick's heading (25 degrees, then the last 11.87)
    ASSERT_FLOAT_EQ(mover()->speedPlayer, 20.f);
    Vector3 last = mover()->_oldDirection;
    EXPECT_NEAR(last.x, 0.6f, 1e-5f);
    EXPECT_NEAR(last.z, 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(last.y, 0.f);
    stick()->EndScripted();
    // Drops the two steering samples, so the table and the yaw reference cover the coasting alone.
    probe->samples.clear();
    Steps(9);
    // Six steps of 3 bring 20 down to 2. The next would give -1, so it is held at 0 and the car
    // does not roll backwards.
    EXPECT_EQ(Speeds(probe), (std::vector<float>{17, 14, 11, 8, 5, 2, 0, 0, 0}));
    float yaw = probe->samples.front().yaw;
    for (auto& s : probe->samples) {
        EXPECT_NEAR(s.velocity.x, last.x * s.speed, 1e-3f);
        EXPECT_NEAR(s.velocity.z, last.z * s.speed, 1e-3f);
        // No steering; only the tyres' friction on the street nudges the body.
        EXPECT_NEAR(s.yaw, yaw, 0.5f) << "no steering while coasting";
    }
    // The direction survives the release and the full stop. It is what the coasting velocity is
    // built from, so losing it would stop the car dead.
    EXPECT_EQ(mover()->_oldDirection, last);
}

TEST_F(MoverTest, TheCarTurnsAtMostTwentyFiveDegreesAStep) {
    struct Case {
        const char* name;
        Vector2 stickDir;
        std::vector<float> yaws;   // |yaw| after each step
    };
    // Turning by 180 takes seven steps of 25 to reach 175 and an eighth of 5. The repeated last
    // value shows that the car does not overshoot. The slight left is 10 degrees, less than one
    // step's limit, so it is done at once.
    const std::vector<Case> cases = {
        {"straight behind: around in 8 steps", {0, -1}, {25, 50, 75, 100, 125, 150, 175, 180, 180}},
        {"to the right", {1, 0}, {25, 50, 75, 90, 90}},
        {"a little left", {-0.17364818f, 0.98480775f}, {10, 10}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case boots again, so the car starts from yaw 0 and no heading is left over from the
        // case before.
        CarOnMap0();
        StepProbe* probe = Probe(mover());
        stick()->BeginScripted(c.stickDir);
        Steps(static_cast<int>(c.yaws.size()) + 1);
        // Each sample reads the rotation the previous step left.
        ASSERT_EQ(probe->samples.size(), c.yaws.size() + 1);
        // The first sample is taken before any turn has reached the body, which is why one step
        // more than the table's length is run and the comparison starts at index 1.
        EXPECT_NEAR(probe->samples[0].yaw, 0.f, 1e-3f);
        // On the street the contact friction adds a fraction of a degree.
        for (size_t i = 0; i < c.yaws.size(); ++i) EXPECT_NEAR(std::fabs(probe->samples[i + 1].yaw), c.yaws[i], 0.5f) << i;
        stick()->EndScripted();
    }
}

TEST(MoverTurn, BoundedTurnTowardTheTarget) {
    struct Case {
        float from, to, maxDegrees, expected;
    };
    // From 170 to -170 the short way is 20 degrees through 180, within the limit of 25, so the
    // target is reached. Going by the plain difference of -340 would turn the wrong way.
    for (Case c : {Case{0, 180, 25, 25}, Case{175, 180, 25, 180}, Case{0, 90, 25, 25}, Case{80, 90, 25, 90}, Case{0, -40, 25, -25},
                   Case{170, -170, 25, -170}, Case{10, 10, 25, 10}, Case{0, 120, 50, 50}}) {
        Quaternion q = VehicleMover::TurnToward(engine::math::Euler(0, c.from, 0), engine::math::Euler(0, c.to, 0), c.maxDegrees);
        float got = Yaw(q);
        // Half a turn away either way round is as short.
        if (std::fabs(c.to - c.from) == 180.f) got = std::fabs(got);
        // Compared through DeltaAngle, because 180 and -180 are the same heading but differ by 360
        // as numbers.
        EXPECT_NEAR(engine::math::DeltaAngle(got, c.expected), 0.f, 1e-3f) << c.from << " -> " << c.to;
    }
    // Pitch and roll are removed on the way to a yaw-only target.
    Quaternion tilted = engine::math::Euler(20, 0, 10);
    // The tilt amounts to about 22.3 degrees in all, below the limit of 25, so a single call gets
    // to the level rotation.
    Quaternion q = VehicleMover::TurnToward(tilted, engine::math::Euler(0, 0, 0), 25);
    EXPECT_LT(engine::math::Angle(q, engine::math::Identity()), 1e-3f);
}

TEST_F(MoverTest, TheStickIsReadRelativeToTheCamera) {
    struct Case {
        const char* name;
        Vector3 cameraEuler;
        Vector2 stickDir;
        Vector3 direction;   // velocity / speed on the ground
        float yaw;           // where the car turns to
    };
    // Pitched down by 60, the camera's forward keeps cos 60 = 0.5 of its length on the ground and
    // is not stretched back to 1, so a speed of 11 gives 5.5 along +z. Sideways input is not
    // shortened by pitch: the third case moves at full speed in spite of its 30 degrees.
    const std::vector<Case> cases = {
        {"pitched down 60: half the speed along the ground", {60, 0, 0}, {0, 1}, {0, 0, 0.5f}, 0},
        {"camera facing +x", {0, 90, 0}, {0, 1}, {1, 0, 0}, 90},
        {"camera facing +x, stick left", {30, 90, 0}, {-1, 0}, {0, 0, 1}, 0},
        {"camera facing -z, stick right", {0, 180, 0}, {1, 0}, {-1, 0, 0}, -90},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CarOnMap0();
        FixCamera(carControl()->transform()->position() + Vector3(0, 10, -20), c.cameraEuler);
        StepProbe* probe = Probe(mover());
        stick()->BeginScripted(c.stickDir);
        Steps(6);
        // The velocity follows the stick from the first step, but the heading needs up to four
        // steps for 90 degrees. So the velocity is read from the first sample and the yaw from the
        // last of six.
        auto& first = probe->samples.front();
        EXPECT_NEAR(first.velocity.x, c.direction.x * first.speed, 1e-3f);
        EXPECT_NEAR(first.velocity.z, c.direction.z * first.speed, 1e-3f);
        EXPECT_NEAR(first.velocity.y, 0.f, 1e-4f);
        EXPECT_NEAR(probe->samples.back().yaw, c.yaw, 0.5f);
    }
}

TEST_F(MoverTest, AStraightDownCameraNeverGivesANaNRotation) {
    // At a pitch of 90 the camera's forward has no part on the ground, so pushing the stick
    // forward gives a zero direction, and normalising that would produce NaN.
    CarOnMap0(90);
    StepProbe* probe = Probe(mover());
    const engine::Matrix4 down = glm::mat4_cast(engine::math::Euler(90, 0, 0));
    EXPECT_FLOAT_EQ(VehicleMover::SteerYaw(down, {0, 0, 1}), 0.f) << "a pan with no ground-plane part aims at yaw 0";
    EXPECT_FLOAT_EQ(VehicleMover::SteerYaw(down, {0, 0, 0}), 0.f);
    // The camera's right still lies on the ground when it looks straight down, so a sideways pan
    // keeps a proper heading.
    EXPECT_NEAR(VehicleMover::SteerYaw(down, {1, 0, 0}), 90.f, 1e-4f);
    Quaternion q = engine::math::Euler(0, 30, 0);
    // There is no angle left to turn here, the case in which a step fraction divided by that angle
    // would be 0/0. The exact comparison asks for the same rotation back.
    EXPECT_EQ(VehicleMover::TurnToward(q, q, 25), q);
    for (Vector2 s : {Vector2(0, 1), Vector2(0.2f, 1), Vector2(-1, 0)}) {
        stick()->BeginScripted(s);
        Steps(3);
    }
    for (auto& p : probe->samples) {
        EXPECT_TRUE(std::isfinite(p.yaw));
        EXPECT_TRUE(std::isfinite(p.velocity.x) && std::isfinite(p.velocity.z));
    }
    Quaternion r = carBody()->rotation();
    EXPECT_TRUE(std::isfinite(r.w) && std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
}

TEST_F(MoverTest, NothingMovesBeforePlayOutsidePlayOrOnFoot) {
    Boot(1);
    // Set by hand and not through CarOnMap0, since that helper starts play and this test begins in
    // Home.
    mover()->accelationFactor = 1;
    FixCamera(carControl()->transform()->position() + Vector3(0, 10, -20), {0, 0, 0});
    StepProbe* probe = Probe(mover());
    stick()->BeginScripted({0, 1});
    Steps(3);
    EXPECT_FALSE(mover()->canMove);
    EXPECT_EQ(Speeds(probe), (std::vector<float>{10, 10, 10})) << "Home: no movement, the speed stays";

    // Capturing starts before Play, because the movers log their message during the state change
    // itself.
    LogCapture cap;
    Play();
    mover()->accelationFactor = 1;   // each level start writes the vehicle bonus's values
    EXPECT_TRUE(cap.Contains("Game Started ! from mvt Controller !  , canMove set to True"));
    EXPECT_EQ(cap.Count("Game Started ! from mvt Controller !  , canMove set to True"), 2) << "both movers";
    EXPECT_TRUE(mover()->canMove);
    EXPECT_TRUE(heli()->canMove);
    stick()->BeginScripted({0, 1});
    Steps(2);
    EXPECT_FLOAT_EQ(mover()->speedPlayer, 12.f);

    // On foot the speed is frozen rather than coasting: the stick is still held, yet 12 neither
    // rises to 14 nor falls.
    player()->isOut = true;
    Steps(2);
    EXPECT_FLOAT_EQ(mover()->speedPlayer, 12.f) << "on foot the car waits";
    player()->isOut = false;

    game()->SetState(States::Lose);
    EXPECT_EQ(stick()->Direction(), Vector2(0.f)) << "the movers release the stick";
    // The state change let go of the stick, so it is pushed again. The unchanged speed is then
    // owed to the state and not to missing input.
    stick()->BeginScripted({0, 1});
    Steps(2);
    EXPECT_FLOAT_EQ(mover()->speedPlayer, 12.f);
    // canMove stays true after the level has ended, so it cannot tell on its own whether a vehicle
    // may move; the state has to be checked as well.
    EXPECT_TRUE(mover()->canMove) << "never cleared";
}

TEST_F(MoverTest, SpeedIsCarriedIntoTheNextLevel) {
    CarOnMap0();
    stick()->BeginScripted({0, 1});
    Steps(4);
    ASSERT_FLOAT_EQ(mover()->speedPlayer, 14.f);
    stick()->EndScripted();
    game()->SetState(States::Win);
    game()->SetState(States::Home);
    // Lets the new level run its first-frame set-up, which must leave the mover's speed and last
    // direction as they were.
    eng().Frame();
    EXPECT_FLOAT_EQ(mover()->speedPlayer, 14.f);
    EXPECT_NEAR(mover()->_oldDirection.z, 1.f, 1e-5f);
    Play();
    StepProbe* probe = Probe(mover());
    Steps(2);
    // The stick is released, so 14 loses 3 per step from the first step of play. The probe is
    // added after Play and holds just these two samples.
    EXPECT_EQ(Speeds(probe), (std::vector<float>{11, 8})) << "the new level starts coasting with the old speed";
}

TEST_F(MoverTest, EngineSoundsFollowTheSpeedInPlayAndAreSilentOtherwise) {
    struct Case {
        bool heli;
        States state;
        float speed;
        float volume, pitch;
    };
    // t = speed / maxSpeed (20); the helicopter is heard in play like the car.
    const std::vector<Case> cases = {
        {false, States::Playing, 10, 0.3f, 1.5f}, {false, States::Playing, 20, 0.5f, 2.f}, {false, States::Playing, 0, 0.1f, 1.f},
        {false, States::Home, 10, 0.f, 1.5f},     {false, States::Win, 20, 0.f, 2.f},     {true, States::Playing, 10, 0.3f, 1.25f},
        {true, States::Playing, 20, 0.5f, 1.5f},  {true, States::Lose, 10, 0.f, 1.25f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.heli ? "helicopter " : "car ") << static_cast<int>(c.state) << " " << c.speed);
        Boot(c.heli ? 5 : 1);
        game()->SetState(c.state);
        // The two movers have different types, so one side is cast to the shared base for the
        // conditional to compile.
        VehicleMover* m = c.heli ? static_cast<VehicleMover*>(heli()) : mover();
        m->maxSpeed = 20;
        m->speedPlayer = c.speed;
        // Called directly with no step in between, so the speed set above is not changed by
        // acceleration first.
        m->SoundEngine();
        EXPECT_NEAR(m->Engine->volume, c.volume, 1e-5f);
        EXPECT_NEAR(m->Engine->pitch, c.pitch, 1e-5f);
    }
}

TEST_F(MoverTest, TheHelicopterFliesAtItsHeightAndTiltsItsBody) {
    HeliOnMap4();
    HeliController* h = heli();
    h->maxSpeed = 20;
    h->accelationFactor = 1;
    StepProbe* probe = Probe(h);
    float height = h->transform()->position().y;
    engine::Transform* body = h->transform()->GetChild(0);
    ASSERT_EQ(body->gameObject()->name, "Body");

    LogCapture cap;
    stick()->BeginScripted({1, 0});   // hard right
    // At 0.02 per step both inputs need 50 steps to get from 0 to 1, so 60 steps also show that
    // they stop there.
    Steps(60);
    EXPECT_EQ(cap.Count("TURNING RIGHT !! "), 60);
    // Per step: roll input +0.02 up to 1, forward input +0.02 up to 1.
    EXPECT_NEAR(h->hMove.x, 1.f, 1e-4f);
    // The forward input grows although the stick points purely sideways: its rise depends on the
    // stick being used, not on its y value.
    EXPECT_NEAR(h->hMove.y, 1.f, 1e-4f);
    EXPECT_NEAR(h->transform()->position().y, height, 1e-4f) << "the height does not change";
    float moved = probe->samples.back().position.x - probe->samples.front().position.x;
    EXPECT_GT(moved, 5.f) << "it flew to the right";
    // hTilt follows hMove * force with k = 0.02 per step.
    float roll = h->hTilt.x, pitch = h->hTilt.y;
    // The tilt covers 0.02 of the remaining way per step, so after 60 steps it is on its way to 30
    // but still below it.
    EXPECT_GT(roll, 0.f);
    EXPECT_LT(roll, 30.f);
    Vector3 e = body->localEulerAngles();
    EXPECT_NEAR(e.x, pitch, 0.05f);
    EXPECT_NEAR(engine::math::DeltaAngle(0, e.z), -roll, 0.05f) << "rolls opposite in sign to the turn";

    // Step by step: the tables of the input and the tilt.
    h->hMove = {0.5f, 0.2f};
    h->hTilt = {0, 0};
    stick()->BeginScripted({0.3f, 0.954f});   // |h| <= 0.4: the roll input returns toward 0
    cap.Clear();
    Steps(3);
    // The roll input falls from 0.5 by three steps of 0.02 to 0.44, while the forward input climbs
    // from 0.2 to 0.26 in the same steps.
    EXPECT_NEAR(h->hMove.x, 0.44f, 1e-5f);
    EXPECT_NEAR(h->hMove.y, 0.26f, 1e-5f);
    EXPECT_EQ(cap.Count("TURNING RIGHT !! "), 0);
    stick()->BeginScripted({-0.9f, 0.1f});
    Steps(2);
    // Two steps to the left take 0.44 to 0.40. The input moves gradually and does not jump to the
    // stick's side.
    EXPECT_NEAR(h->hMove.x, 0.40f, 1e-5f);
    EXPECT_EQ(cap.Count("TRUNING LEFT !! "), 2);
    stick()->EndScripted();
    Steps(5);
    EXPECT_NEAR(h->hMove.x, 0.30f, 1e-5f) << "no input: back toward 0";
    // Starting at 0.26, the two steps to the left added 0.04 and the five steps without input took
    // away 0.1, which leaves 0.20, well above the floor of -0.25.
    EXPECT_NEAR(h->hMove.y, std::max(-0.25f, 0.26f + 0.04f - 0.1f), 1e-5f);
    h->hMove = {0, -0.25f};
    Steps(3);
    EXPECT_FLOAT_EQ(h->hMove.x, 0.f);
    EXPECT_FLOAT_EQ(h->hMove.y, -0.25f) << "the forward input stops at -0.25";

    // Outside play the body keeps tilting toward the last input.
    h->hMove = {1, 1};
    h->hTilt = {0, 0};
    game()->SetState(States::Win);
    Steps(1);
    // One step from level covers 0.02 of the way to the full tilt: 0.6 of 30 degrees in roll and
    // 0.4 of 20 in pitch.
    EXPECT_NEAR(h->hTilt.x, 30.f * 0.02f, 1e-4f);
    EXPECT_NEAR(h->hTilt.y, 20.f * 0.02f, 1e-4f);
}

TEST_F(MoverTest, WeaponTargetIsTheNearestLayerTenColliderInAWorldAlignedBox) {
    struct Target {
        Vector3 offset;   // from the vehicle
        int layer;
    };
    struct Case {
        const char* name;
        bool heli;
        float yaw;
        std::vector<Target> targets;   // created in this order
        int expected;                  // index into targets, -1 none
    };
    // With the helicopter's box moved 7 along world +z, a target at 31 is inside and one at -19 is
    // not, whichever way it faces. In the last case the target at 12 is nearer to the box's centre
    // (5 against 12), but the one at -5 is nearer to the helicopter and wins.
    const std::vector<Case> cases = {
        {"nearer wins whichever comes first", false, 0, {{{0, 0, 20}, 10}, {{3, 0, 4}, 10}}, 1},
        {"nearer first", false, 0, {{{3, 0, 4}, 10}, {{0, 0, 20}, 10}}, 0},
        {"other layers are ignored", false, 0, {{{0, 0, 3}, 0}, {{0, 0, 15}, 10}}, 1},
        {"outside the box", false, 0, {{{14, 0, 0}, 10}, {{0, 0, -26}, 10}, {{0, 4, 0}, 10}}, -1},
        {"nothing", false, 0, {}, -1},
        {"equal distances: the first found", false, 0, {{{6, 0, 8}, 10}, {{-6, 0, 8}, 10}}, 0},
        {"the box does not turn with the car", false, 90, {{{0, 0, 24}, 10}}, 0},
        {"helicopter: 7 along world +z, facing -z", true, 180, {{{0, 0, 31}, 10}, {{0, 0, -19}, 10}}, 0},
        {"helicopter: behind the box", true, 0, {{{0, 0, -19}, 10}}, -1},
        {"helicopter: distance from the helicopter, not the box", true, 0, {{{0, 0, 12}, 10}, {{0, 0, -5}, 10}}, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Boot(c.heli ? 5 : 1);
        VehicleMover* m = c.heli ? static_cast<VehicleMover*>(heli()) : mover();
        m->transform()->SetRotation(engine::math::Euler(0, c.yaw, 0));
        Vector3 at = m->transform()->position();
        std::vector<engine::GameObject*> made;
        // Creation follows the table's order, since the tie between two targets at distance 10 is
        // settled by which one is found first.
        for (size_t i = 0; i < c.targets.size(); ++i)
            made.push_back(Box("Target" + std::to_string(i), at + c.targets[i].offset, Vector3(0.5f), c.targets[i].layer));
        engine::Transform* t = m->ClosestTarget();
        if (c.expected < 0) EXPECT_EQ(t, nullptr);
        else EXPECT_EQ(t, made[static_cast<size_t>(c.expected)]->transform());
    }
}

TEST_F(MoverTest, ReleasesGoThroughTheStickAndAMoverWithoutOneIgnoresThem) {
    Boot(5);
    EXPECT_EQ(heli()->joystick.Get(), game()->menuGame->Joystick()) << "the helicopter takes the in-game screen's stick";
    EXPECT_EQ(mover()->joystick.Get(), stick());
    // On a car level the helicopter was never set up: it has no stick yet.
    Boot(1);
    EXPECT_EQ(heli()->joystick.Get(), nullptr);
    // A stick with no listener raises nothing.
    engine::VirtualJoystick* lone = world().CreateObject("Lone")->AddComponent<engine::VirtualJoystick>();
    lone->BeginScripted({1, 0});
    lone->Release();
    EXPECT_EQ(lone->Direction(), Vector2(0.f));
    LogCapture cap;
    Play();
    game()->SetState(States::Home);
    // On this car level the helicopter has no stick to release, so it adds no third message.
    EXPECT_EQ(cap.Count(" UPPPP TEST !!! "), 2) << "the player and the car mover release the same stick";
    // One more frame after the releases shows that nothing they set off moves the game out of
    // Home.
    eng().Frame();
    EXPECT_EQ(game()->state(), States::Home);
}

} // namespace
