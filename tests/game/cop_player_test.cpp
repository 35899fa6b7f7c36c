// The on-foot cop: stepping out, running with the stick in world axes, the
// reach table of its hits (strictly inside, ties to the earlier protester,
// height counts, nothing in reach plays nothing), the return to the vehicle
// when its crowd is empty, and its own damage and death.
#include <gtest/gtest.h>

#include "game/data_manager.h"
#include "game/vfx_manager.h"
#include "scene_fixture.h"

using namespace game_test;
using engine::GameObject;

namespace {

class CopPlayerTest : public WeaponsTest {
protected:
    // The on-foot button inside the zone of `crowd` (made current).
    void StepOut(const std::string& crowdPath) {
        game()->map()->currentCrowd.Reset(CrowdAt(crowdPath));
        player()->GoOut();
    }
    // A level with one crowd far from the car whose protesters stand at
    // `offsets` from the crowd's centre; the cop stands at that centre.
    // With no ground the cop slides without friction (and falls while not
    // driven), so its velocity reads exactly what it was set to.
    void FightAt(const std::vector<Vector3>& offsets, float stopDistance = 3.f, bool ground = true, bool heli = false) {
        json ps = json::array();
        for (size_t i = 0; i < offsets.size(); ++i)
            ps.push_back(ProtesterJson("P" + std::to_string(i), V3(offsets[i].x, offsets[i].y, offsets[i].z)));
        json level = json::array({CrowdJson("Crowd", V3(0, 0, 60), 15, ps)});
        if (ground) level.push_back(GroundJson());
        Level(level, heli);
        StepOut("Game/TestLevel/Crowd");
        cop()->stopDistance = stopDistance;
        cop()->transform()->SetPosition({0, 0, 60});
    }
    Protester* P(int i) { return ProtesterAt("Game/TestLevel/Crowd/P" + std::to_string(i)); }
};

} // namespace

TEST_F(CopPlayerTest, StepsOutWithTheCrowdTheSavedLevelAndTheAttackLoop) {
    Boot();
    Level(json::array({CrowdJson("Crowd", V3(0, 0, 60), 15, json::array({ProtesterJson("P0", V3(0, 0, 0))}))}));
    QXBehaviour::DATAMANAGER->UpgradeUnit(cop()->unitName, 2);
    car()->transform()->SetPositionAndRotation({4, 0, 2}, engine::math::Euler(0, 90, 0));
    StepOut("Game/TestLevel/Crowd");
    EXPECT_TRUE(player()->isOut);
    EXPECT_TRUE(cop()->gameObject()->activeSelf());
    EXPECT_TRUE(Near(cop()->transform()->position(), {4, 0, 5}));   // 3 to the car's left
    EXPECT_EQ(Followed(), "foot");
    EXPECT_EQ(cop()->unitLvl, 2);
    EXPECT_EQ(cop()->crowd(), CrowdAt("Game/TestLevel/Crowd"));
    ASSERT_TRUE(cop()->copAnimator);
    EXPECT_TRUE(cop()->copAnimator->GetBool("Attacking"));
    eng().Frames(2);
    EXPECT_EQ(cop()->copAnimator->currentStateName(), "Attack");
    // The zone's current crowd changes later: the cop keeps its own.
    game()->map()->currentCrowd.Reset();
    EXPECT_EQ(cop()->crowd(), CrowdAt("Game/TestLevel/Crowd"));
}

struct StickCase {
    const char* name;
    engine::Vector2 stick;
    Vector3 velocity;   // with speed 1.5: 15 per second at full stick
};
inline void PrintTo(const StickCase& c, std::ostream* os) { *os << c.name; }


class CopPlayerStick : public CopPlayerTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(CopPlayerStick, RunsWithTheStickInWorldAxes) {
    const StickCase& c = GetParam();
    Boot();
    // One protester far out of reach keeps the crowd (and the cop) going.
    FightAt({{-10, 0, -10}}, 3.f, false);
    // Whatever way the vehicle faces, the stick's axes are the world's.
    car()->transform()->SetRotation(engine::math::Euler(0, 135, 0));
    cop()->speed = 1.5f;
    cop()->transform()->SetRotation(engine::math::Euler(0, 30, 0));
    Play();
    stick()->BeginScripted(c.stick);
    eng().Frames(3);
    auto* rb = cop()->GetComponent<engine::Rigidbody>();
    Vector3 v = rb->velocity();
    EXPECT_TRUE(Near({v.x, 0, v.z}, c.velocity, 1e-3f));
    EXPECT_NEAR(v.y, 0.f, 0.25f);   // one step of gravity at most
    Vector3 p0 = cop()->transform()->position();
    eng().Advance(1.0);
    Vector3 run = cop()->transform()->position() - p0;
    EXPECT_TRUE(Near({run.x, 0, run.z}, c.velocity, 0.05f));
    Vector3 flat(c.velocity.x, 0, c.velocity.z);
    if (engine::math::IsZeroDirection(flat)) {
        // At rest the facing stays.
        EXPECT_TRUE(Near(cop()->transform()->forward(), engine::math::Euler(0, 30, 0) * engine::math::kForward));
    } else {
        EXPECT_TRUE(Near(cop()->transform()->forward(), engine::math::Normalized(flat)));
    }
}

INSTANTIATE_TEST_SUITE_P(Sticks, CopPlayerStick,
                         ::testing::Values(StickCase{"Right", {1, 0}, {15, 0, 0}}, StickCase{"Up", {0, 1}, {0, 0, 15}},
                                           StickCase{"Left", {-1, 0}, {-15, 0, 0}}, StickCase{"Down", {0, -1}, {0, 0, -15}},
                                           StickCase{"HalfDiagonal", {0.5f, 0.5f}, {7.5f, 0, 7.5f}},
                                           StickCase{"Rest", {0, 0}, {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CopPlayerTest, RunsOnlyWhilePlayingAndOut) {
    Boot();
    FightAt({{-10, 0, -10}}, 3.f, false);
    cop()->speed = 1.f;
    auto* rb = cop()->GetComponent<engine::Rigidbody>();
    stick()->BeginScripted({1, 0});
    eng().Frames(3);   // Home: nothing drives it
    EXPECT_NEAR(rb->velocity().x, 0.f, 1e-4f);
    Play();
    eng().Frames(3);
    EXPECT_NEAR(rb->velocity().x, 10.f, 1e-3f);
    // Leaving Playing keeps the last velocity: nothing zeroes it.
    game()->SetState(Game::States::Lose);
    stick()->BeginScripted({0, 1});
    eng().Frames(3);
    EXPECT_NEAR(rb->velocity().x, 10.f, 1e-3f);
    EXPECT_NEAR(rb->velocity().z, 0.f, 1e-3f);
}

// Who one impact hits, with the cop at the crowd's centre and a reach of 3.
struct ReachCase {
    const char* name;
    std::vector<Vector3> offsets;
    int hit;   // index of the protester hit, -1 for none
};
inline void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }


class CopPlayerReach : public CopPlayerTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(CopPlayerReach, HitsTheNearestProtesterStrictlyInsideItsReach) {
    const ReachCase& c = GetParam();
    Boot();
    FightAt(c.offsets);
    engine::Ref<Protester> before[8];
    for (size_t i = 0; i < c.offsets.size(); ++i) before[i].Reset(P(static_cast<int>(i)));
    cop()->GiveDamge();
    for (size_t i = 0; i < c.offsets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(before[i]->health, static_cast<int>(i) == c.hit ? 3.f : 4.f);
    }
    auto punches = PlaysWith("Punch");
    if (c.hit < 0) {
        EXPECT_TRUE(punches.empty());
    } else {
        ASSERT_EQ(punches.size(), 1u);
        EXPECT_TRUE(punches[0].clip == "Punch1" || punches[0].clip == "Punch2" || punches[0].clip == "Punch3") << punches[0].clip;
        // Distance volume: the car at the origin, the cop 60 away.
        EXPECT_NEAR(punches[0].volume, 0.f, 1e-6f);
    }
    // The crowd still has protesters: the cop stays out.
    EXPECT_TRUE(player()->isOut);
    EXPECT_TRUE(cop()->gameObject()->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Reach, CopPlayerReach,
    ::testing::Values(ReachCase{"ExactlyAtReach", {{3, 0, 0}}, -1}, ReachCase{"JustInside", {{2.99f, 0, 0}}, 0},
                      ReachCase{"NearestWins", {{2.5f, 0, 0}, {0, 0, 1}, {-2, 0, 0}}, 1},
                      ReachCase{"TieGoesToTheEarlier", {{0, 0, 2}, {2, 0, 0}, {-2, 0, 0}}, 0},
                      ReachCase{"HeightCounts", {{0, 2.5f, 2}, {0, 0, 2.9f}}, 1},
                      ReachCase{"RoofOutOfReach", {{0, 2.5f, 2}}, -1},
                      ReachCase{"NothingInReach", {{5, 0, 0}, {0, 0, -8}}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CopPlayerTest, PunchVolumeFollowsTheDistanceToTheVehicle) {
    Boot();
    FightAt({{1, 0, 0}});
    car()->transform()->SetPosition({0, 0, 60 - 12.5f});
    cop()->GiveDamge();
    auto punches = PlaysWith("Punch");
    ASSERT_EQ(punches.size(), 1u);
    EXPECT_NEAR(punches[0].volume, 0.75f, 1e-4f);
}

TEST_F(CopPlayerTest, AttackAnimationImpactsHitAndKill) {
    Boot();
    FightAt({{0, 0, 1.5f}, {0, 0, -2}});
    engine::Ref<Protester> first(P(0));
    // Four hits of damage 1 kill a protester of health 4; the clip loops
    // every 0.6 s with its impact 0.24 s in.
    eng().Advance(0.6 * 3 + 0.4);
    EXPECT_FALSE(first->isAlive);
    EXPECT_EQ(PlaysStartingWith("Punch"), 4);
    EXPECT_EQ(PlaysStartingWith("DeathMan"), 1);
    // The next impacts go to the other protester.
    eng().Advance(0.6);
    EXPECT_FLOAT_EQ(P(1)->health, 3.f);
}

// The crowd cleared by others (units, an explosion): the cop goes back at its
// next impact, to the camera of the vehicle in use.
struct ReturnCase {
    const char* name;
    bool heli;
};
inline void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }


class CopPlayerReturn : public CopPlayerTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(CopPlayerReturn, GoesBackToTheVehicleAtTheNextImpactOnceTheCrowdIsCleared) {
    Boot();
    FightAt({{10, 0, 0}, {0, 0, 12}}, 3.f, true, GetParam().heli);
    Play();
    P(0)->TakeDamage(10);
    P(1)->TakeDamage(10);
    eng().Frame();
    // Cleared, but not yet back: that waits for the impact.
    EXPECT_TRUE(player()->isOut);
    EXPECT_TRUE(cop()->gameObject()->activeSelf());
    int punches = PlaysStartingWith("Punch");
    eng().Advance(0.6);
    EXPECT_FALSE(player()->isOut);
    EXPECT_FALSE(cop()->gameObject()->activeSelf());
    EXPECT_EQ(PlaysStartingWith("Punch"), punches);
    EXPECT_EQ(Followed(), GetParam().heli ? "heli" : "car");
}

INSTANTIATE_TEST_SUITE_P(Vehicles, CopPlayerReturn, ::testing::Values(ReturnCase{"Car", false}, ReturnCase{"Helicopter", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CopPlayerTest, TakesDamageAndDiesAtZero) {
    Boot();
    FightAt({{10, 0, 0}});
    // The hit effect, looked up by name.
    engine::GameObject* fx = Find("Game/VfxManager");
    auto* vfx = fx->GetComponent<VfxManager>();
    vfx->effects.push_back({"SplashCop", engine::Template::FromJson({{"name", "SplashCop"}}, "SplashCop")});
    engine::LogCapture log;
    cop()->TakeDamage(1);
    cop()->TakeDamage(1);
    EXPECT_FLOAT_EQ(cop()->health, 1.f);
    EXPECT_TRUE(cop()->isAlive);
    EXPECT_TRUE(player()->isOut);
    EXPECT_EQ(squad_test::CountObjects(world(), "SplashCop"), 2);
    for (auto* go : world().AllObjects())
        if (go->name == "SplashCop") {
            EXPECT_TRUE(Near(go->transform()->position(), cop()->hitPosition->transform()->position()));
            EXPECT_TRUE(Near(go->transform()->localScale(), Vector3(2.5f)));
        }
    cop()->TakeDamage(1);
    EXPECT_FALSE(cop()->isAlive);
    EXPECT_FALSE(player()->isOut);
    EXPECT_FALSE(cop()->gameObject()->activeSelf());
    EXPECT_TRUE(log.Contains("Cop is dead ! :x"));
    EXPECT_EQ(Followed(), "car");
}
