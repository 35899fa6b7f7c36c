// The grenade and the missile: launch sounds, the grenade's landing point
// fixed at launch, the missile exploding only on contact, the explosion's
// damage inside its trigger, its 0.5 s life, and the player's own vehicles and
// return points left alone.
#include <gtest/gtest.h>

#include "engine/physics/colliders.h"
#include "scene_fixture.h"

using namespace game_test;
using engine::GameObject;

namespace {

// A crowd far from the vehicles, protesters at `offsets` from its centre.
json CrowdWith(const Vector3& centre, const std::vector<Vector3>& offsets, float radius = 15.f) {
    // Protesters are named P0, P1 and so on in the order of `offsets`, which is how the tests find
    // them by path. The crowd itself is always called "Crowd", so a second one in the same level
    // has to be built with CrowdJson under another name.
    json ps = json::array();
    for (size_t i = 0; i < offsets.size(); ++i)
        ps.push_back(ProtesterJson("P" + std::to_string(i), V3(offsets[i].x, offsets[i].y, offsets[i].z)));
    return CrowdJson("Crowd", V3(centre.x, centre.y, centre.z), radius, ps);
}

} // namespace

// ---------------------------------------------------------------- grenade

struct NoTargetCase {
    // Doubles as the printed parameter and as the suffix of the test's name, so it must be unique
    // in its suite and made of letters and digits.
    const char* name;
    Vector3 carPos;
    // Degrees about the y axis: 0 looks along +z, 90 along +x.
    float carYaw;
    // Start position plus 30 units along the heading, at the car's own height: {5, 0, 10} at yaw
    // 90 gives {35, 0, 10}.
    Vector3 landing;
};
// GoogleTest finds this overload by argument type. Without it a failing case would be printed as
// the raw bytes of the struct.
inline void PrintTo(const NoTargetCase& c, std::ostream* os) { *os << c.name; }


class GrenadeNoTarget : public WeaponsTest, public ::testing::WithParamInterface<NoTargetCase> {};

// With no target given the grenade records the car as its target, yet lands ahead of it instead of
// on it. The point is computed in the first frame and must then hold while the car moves.
TEST_P(GrenadeNoTarget, LandsThirtyUnitsAheadOfTheCarAsItWasAtLaunch) {
    const NoTargetCase& c = GetParam();
    Boot();
    Map* map = Level();
    car()->transform()->SetPositionAndRotation(c.carPos, engine::math::Euler(0, c.carYaw, 0));
    Grenade* g = ThrowGrenade(nullptr);
    ASSERT_NE(g, nullptr);
    // The reference turns false once the grenade is destroyed, which the raw pointer cannot show.
    // After the blast `g` must not be touched any more.
    engine::Ref<Grenade> ref(g);
    eng().Frame();   // launch
    ASSERT_TRUE(g->launched());
    EXPECT_EQ(g->target(), car()->transform());
    EXPECT_TRUE(Near(g->landingPoint(), c.landing));
    EXPECT_EQ(PlaysOf("Launch"), 1);

    // The car drives on: the landing point does not follow it.
    car()->transform()->SetPosition(c.carPos + Vector3(7, 0, -4));
    // One frame plus 0.9 s stays just short of the flight's 1 s, so nothing may have exploded yet.
    eng().Advance(0.9);
    EXPECT_TRUE(ref);
    EXPECT_TRUE(Explosions().empty());
    EXPECT_EQ(PlaysOf("Explosion"), 0);

    // This brings the total to about 1.05 s: past the landing, but well inside the 0.5 s for which
    // the blast can still be found.
    eng().Advance(0.15);
    EXPECT_FALSE(ref);
    auto blasts = Explosions();
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_TRUE(Near(blasts[0]->transform()->position(), c.landing));
    // The blast hangs under the map, as part of the level, and not under the car that threw the
    // grenade.
    EXPECT_EQ(blasts[0]->transform()->parent(), map->gameObject()->transform());
    EXPECT_EQ(PlaysOf("Explosion"), 1);
}

// The four headings catch swapped axes and wrong signs. At yaw -45 the 30 units split into 30 *
// 0.7071 = 21.2132 on each axis, to -x and +z, and the car's height of 1 is kept.
INSTANTIATE_TEST_SUITE_P(CarHeadings, GrenadeNoTarget,
                         ::testing::Values(NoTargetCase{"North", {5, 0, 10}, 0, {5, 0, 40}},
                                           NoTargetCase{"East", {5, 0, 10}, 90, {35, 0, 10}},
                                           NoTargetCase{"South", {5, 0, 10}, 180, {5, 0, -20}},
                                           NoTargetCase{"NorthWest", {0, 1, 0}, -45, {-21.2132f, 1, 21.2132f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponsTest, GrenadeFliesToWhereItsTargetWasAtLaunch) {
    Boot();
    Level();
    GameObject* mark = Marker("Mark", {10, 0, 20});
    Grenade* g = ThrowGrenade(mark->transform());
    eng().Frame();
    EXPECT_TRUE(Near(g->landingPoint(), {10, 0, 20}));
    // It faces its target, world up as up.
    Vector3 toTarget = engine::math::Normalized(Vector3(10, 0, 20) - car()->transform()->position());
    EXPECT_TRUE(Near(g->transform()->forward(), toTarget));

    // Half-way the arc is above the straight line (jump power 4, one jump).
    eng().Advance(0.5);
    // The target lies on the ground at height 0, so a height above 2 half-way can come from the
    // jump and not from a flat flight.
    EXPECT_GT(g->transform()->position().y, 2.f);
    mark->transform()->SetPosition({0, 0, 50});   // the target runs off
    // About 1.1 s in all since the throw. The blast must be at the mark's old place, although the
    // mark has been at z 50 since half-way.
    eng().Advance(0.6);
    auto blasts = Explosions();
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_TRUE(Near(blasts[0]->transform()->position(), {10, 0, 20}));
}

TEST_F(WeaponsTest, ExplosionKillsTheProtestersInsideItsTriggerAndSparesTheOthers) {
    Boot();
    // The grenade is aimed at P0 in the centre, so each offset is also the distance from the
    // blast: 0, 3 and 5 are within its reach, 7.5 and 12 are not.
    Level(json::array({CrowdWith({0, 0, 40}, {{0, 0, 0}, {3, 0, 0}, {0, 0, -5}, {7.5f, 0, 0}, {0, 0, 12}})}));
    Crowd* crowd = CrowdAt("Game/TestLevel/Crowd");
    ASSERT_EQ(crowd->allProtesters.size(), 5u);
    engine::LogCapture log;
    ThrowGrenade(Find("Game/TestLevel/Crowd/P0")->transform());
    eng().Advance(1.1);

    // Indexed like the offsets above; change the two together.
    const bool dead[] = {true, true, true, false, false};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Protester* p = ProtesterAt("Game/TestLevel/Crowd/P" + std::to_string(i));
        EXPECT_EQ(!p->isAlive, dead[i]);
        // A dead protester is switched off but its object stays in the level, which is why the
        // lookup by path still finds it. Just the crowd's list drops it, going from 5 to 2.
        EXPECT_EQ(!p->gameObject()->activeSelf(), dead[i]);
        if (!dead[i]) {
            EXPECT_FLOAT_EQ(p->health, 4.f);
        }
    }
    EXPECT_EQ(crowd->allProtesters.size(), 2u);
    // One death sound for each of the three killed, matched by the beginning of the clip's name.
    EXPECT_EQ(PlaysStartingWith("DeathMan"), 3);
}

TEST_F(WeaponsTest, ExplosionLastsHalfASecondOfGameTime) {
    Boot();
    Level();
    ThrowGrenade(Marker("Mark", {0, 0, 10})->transform());
    eng().Frame();
    // The grenade has just landed, so nearly all of the blast's 0.5 s is still to come when time
    // is stopped.
    eng().Advance(1.0);
    ASSERT_EQ(Explosions().size(), 1u);
    // An advertisement holds the time scale at 0: the explosion waits too.
    engine::Time::SetTimeScale(0);
    // Two seconds would outlast the blast four times over if its life were counted in real time.
    eng().Advance(2.0);
    EXPECT_EQ(Explosions().size(), 1u);
    engine::Time::SetTimeScale(1);
    // 0.4 s of running time leaves the blast alive; the 0.15 s after it brings the total to about
    // 0.55 s, past its end.
    eng().Advance(0.4);
    EXPECT_EQ(Explosions().size(), 1u);
    eng().Advance(0.15);
    EXPECT_TRUE(Explosions().empty());
}

TEST_F(WeaponsTest, TwoProjectilesInQuickSuccessionExplodeIndependently) {
    Boot();
    // The two targets stand 40 units apart, far beyond the reach of one blast, so each death can
    // be put down to its own grenade.
    Level(json::array({CrowdWith({-20, 0, 40}, {{0, 0, 0}}), CrowdJson("Other", V3(20, 0, 40), 15, json::array({ProtesterJson("Q", V3(0, 0, 0))}))}));
    ThrowGrenade(Find("Game/TestLevel/Crowd/P0")->transform());
    // Counted from the first throw, the blasts start near 1.0 and 1.25 s and end near 1.5 and 1.75
    // s. The checks below fall at about 1.1 (one blast), 1.35 (two), 1.7 (one) and 1.95 s (none);
    // a change to one step shifts all those after it.
    eng().Advance(0.25);
    ThrowGrenade(Find("Game/TestLevel/Other/Q")->transform());
    eng().Frame();

    // First blast around 1 s after the first throw, the second 0.25 s later.
    eng().Advance(0.85);
    ASSERT_EQ(Explosions().size(), 1u);
    EXPECT_FALSE(ProtesterAt("Game/TestLevel/Crowd/P0")->isAlive);
    EXPECT_TRUE(ProtesterAt("Game/TestLevel/Other/Q")->isAlive);
    eng().Advance(0.25);
    EXPECT_EQ(Explosions().size(), 2u);
    EXPECT_FALSE(ProtesterAt("Game/TestLevel/Other/Q")->isAlive);
    EXPECT_EQ(PlaysOf("Explosion"), 2);
    // Each explosion leaves 0.5 s after its own start.
    eng().Advance(0.35);
    EXPECT_EQ(Explosions().size(), 1u);
    eng().Advance(0.25);
    EXPECT_TRUE(Explosions().empty());
}

TEST_F(WeaponsTest, ProjectilesDestroyedWithTheLevelNeverExplode) {
    Boot();
    // Tests that fire a missile pass true as Level's second argument, while those with grenades
    // alone leave it at its default.
    Map* map = Level(json::array({CrowdWith({0, 0, 30}, {{0, 0, 0}})}), true);
    Grenade* g = ThrowGrenade(Find("Game/TestLevel/Crowd/P0")->transform());
    Rocket* r = FireMissile(Find("Game/TestLevel/Crowd/P0")->transform());
    ASSERT_TRUE(g && r);
    // Both projectiles are still in the air at this point; an earlier blast would make the checks
    // at the end fail.
    eng().Advance(0.5);
    engine::Destroy(map->gameObject());   // back to Home
    // Long enough for both flights to have ended, had anything of them outlived the map. `g` and
    // `r` are not used again after the level goes.
    eng().Advance(2.0);
    EXPECT_TRUE(Explosions().empty());
    EXPECT_EQ(PlaysOf("Explosion"), 0);
}

// The weapon button's aim: the nearest layer-10 object in the vehicle's box.
TEST_F(WeaponsTest, GrenadeThrownAtTheCarsClosestTargetKillsIt) {
    Boot();
    // The offsets put P0 at z 20 and P1 at z 5. The farther one comes first in the list, so an aim
    // that simply took the first entry would be noticed.
    Level(json::array({CrowdWith({0, 0, 16}, {{0, 0, 4}, {0, 0, -11}}, 3.f)}));
    engine::Transform* aim = player()->mvtController->ClosestTarget();
    ASSERT_EQ(aim, Find("Game/TestLevel/Crowd/P1")->transform());   // 5 away, the other 20
    // Fires through the game's own weapon function instead of the fixture's helper, so the choice
    // of target is tested together with the throw.
    ASSERT_TRUE(game::FireVehicleWeapon());
    eng().Advance(1.1);
    EXPECT_FALSE(ProtesterAt("Game/TestLevel/Crowd/P1")->isAlive);
    EXPECT_TRUE(ProtesterAt("Game/TestLevel/Crowd/P0")->isAlive);
}

TEST_F(WeaponsTest, ProjectileWithoutAnExplosionTemplateSaysSoAndGoes) {
    Boot();
    Level(json::array(), true);
    engine::LogCapture log;
    // A template with a single component and no Explosion set, which is the state under test.
    auto bare = [](const char* type) {
        return engine::Template::FromJson({{"name", type}, {"components", json::array({{{"type", type}}})}}, type);
    };
    engine::Ref<Grenade> g(Fire<Grenade>(bare("Grenade"), {0, 0, 0}, Marker("Mark", {0, 0, 5})->transform()));
    // The missile needs a body and a collider here, because it ends on contact and not at the end
    // of its flight. The bare template would touch nothing and never reach the code that logs the
    // message.
    json missile = {{"name", "Rocket"},
                    {"components", json::array({{{"type", "Rocket"}}, {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                                {{"type", "SphereCollider"}, {"radius", 0.5}}})}};
    // Its near face is at z 2.75, on the straight line from the start to the mark at z 10, so the
    // missile meets it early in its flight.
    json wall = {{"name", "Wall"}, {"transform", {{"position", V3(0, 1, 3)}}}, {"components", json::array({{{"type", "BoxCollider"}, {"size", V3(6, 6, 0.5f)}}})}};
    Spawn(wall, game()->map()->gameObject()->transform());
    engine::Ref<Rocket> r(Fire<Rocket>(engine::Template::FromJson(missile, "Rocket"), {0, 1, 0}, Marker("Far", {0, 1, 10})->transform()));
    // Covers the grenade's whole flight and the missile's contact. Both must remove themselves
    // even though they have no blast to leave behind.
    eng().Advance(1.2);
    EXPECT_FALSE(g);
    EXPECT_FALSE(r);
    EXPECT_TRUE(Explosions().empty());
    EXPECT_TRUE(log.Contains("Grenade: no Explosion template set, nothing explodes"));
    EXPECT_TRUE(log.Contains("Rocket: no Explosion template set, nothing explodes"));
}

// ---------------------------------------------------------------- missile

TEST_F(WeaponsTest, MissileFiredAtTheHelicoptersClosestTargetKillsIt) {
    Boot();
    // The helicopter's box lies 7 along +z: 12.5 wide, 25 deep each way, 2.5 high.
    Level(json::array({CrowdWith({0, 10, 16}, {{0, 0, 0}, {0, 0, 14}}, 3.f)}), true);
    engine::Transform* aim = player()->heliController->ClosestTarget();
    // P0 is at z 16 and P1 at z 30. The 14 units between them also keep P1 out of the blast, so
    // its survival shows which one was hit.
    ASSERT_EQ(aim, Find("Game/TestLevel/Crowd/P0")->transform());
    ASSERT_TRUE(game::FireVehicleWeapon());
    eng().Advance(1.1);
    EXPECT_FALSE(ProtesterAt("Game/TestLevel/Crowd/P0")->isAlive);
    EXPECT_TRUE(ProtesterAt("Game/TestLevel/Crowd/P1")->isAlive);
}

TEST_F(WeaponsTest, TwoMissilesInQuickSuccessionExplodeIndependently) {
    Boot();
    Level(json::array({CrowdWith({-15, 0, 30}, {{0, 0, 0}}), CrowdJson("Other", V3(15, 0, 30), 10, json::array({ProtesterJson("Q", V3(0, 0, 0))}))}),
          true);
    engine::Ref<Rocket> first(FireMissile(Find("Game/TestLevel/Crowd/P0")->transform()));
    eng().Advance(0.2);
    engine::Ref<Rocket> second(FireMissile(Find("Game/TestLevel/Other/Q")->transform()));
    // By now both flights and both blasts are over, so no explosion can be found. The two sounds
    // and the two deaths are the proof that each missile went off.
    eng().Advance(2.0);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(PlaysOf("Explosion"), 2);
    EXPECT_FALSE(ProtesterAt("Game/TestLevel/Crowd/P0")->isAlive);
    EXPECT_FALSE(ProtesterAt("Game/TestLevel/Other/Q")->isAlive);
    EXPECT_TRUE(Explosions().empty());
}

TEST_F(WeaponsTest, MissileExplodesOnContactWithItsTarget) {
    Boot();
    Level(json::array({CrowdWith({0, 0, 20}, {{0, 0, 0}, {3, 0, 0}, {10, 0, 0}})}), true);
    // Read before firing, since the direction checked below runs from the launch point and the
    // missile leaves it at once.
    Vector3 start = Find("Player/Heli/Launcher")->transform()->position();
    Rocket* r = FireMissile(Find("Game/TestLevel/Crowd/P0")->transform());
    engine::Ref<Rocket> ref(r);
    // The launch happens in the missile's first frame; its sound and destination are there to
    // check after that.
    eng().Frame();
    EXPECT_EQ(PlaysOf("LaunchMissile"), 1);
    Vector3 dest = Find("Game/TestLevel/Crowd/P0")->transform()->position();
    EXPECT_TRUE(Near(r->destination(), dest));
    // The model lies along its y axis, tipped onto the flight line.
    EXPECT_TRUE(Near(r->transform()->up(), engine::math::Normalized(dest - start)));

    // Roughly half-way: no contact so far, so the missile must still exist.
    eng().Advance(0.5);
    EXPECT_TRUE(ref);
    EXPECT_TRUE(Explosions().empty());
    eng().Advance(0.6);
    EXPECT_FALSE(ref);
    ASSERT_EQ(Explosions().size(), 1u);
    EXPECT_EQ(PlaysOf("Explosion"), 1);
    EXPECT_FALSE(ProtesterAt("Game/TestLevel/Crowd/P0")->isAlive);
    EXPECT_FALSE(ProtesterAt("Game/TestLevel/Crowd/P1")->isAlive);
    // The protesters stand 0, 3 and 10 units from the one aimed at, and the last is out of the
    // blast's reach.
    EXPECT_TRUE(ProtesterAt("Game/TestLevel/Crowd/P2")->isAlive);
}

TEST_F(WeaponsTest, MissileExplodesAtTheFirstThingItTouches) {
    Boot();
    // A wall between the helicopter and the crowd.
    json wall = {{"name", "Wall"},
                 {"transform", {{"position", V3(0, 5, 10)}}},
                 {"components", json::array({{{"type", "BoxCollider"}, {"size", V3(20, 20, 1)}}})}};
    // Level takes any object in its list, so the wall can stand beside the crowd as part of the
    // map.
    Level(json::array({wall, CrowdWith({0, 0, 30}, {{0, 0, 0}})}), true);
    engine::Ref<Rocket> r(FireMissile(Find("Game/TestLevel/Crowd/P0")->transform()));
    // A third of the way (the wall at z 10 of 30) takes about 0.3 s.
    eng().Advance(0.45);
    EXPECT_FALSE(r);
    auto blasts = Explosions();
    ASSERT_EQ(blasts.size(), 1u);
    // The wall is 1 thick around z 10, so its near face is at 9.5. The missile's centre lies
    // behind its nose, hence the range of 8 to 10.
    EXPECT_NEAR(blasts[0]->transform()->position().z, 9.f, 1.f);   // its nose on the wall's face
    // Waits beyond the time at which the missile would have reached the crowd. P0 stands 20 units
    // behind the wall, out of the blast's reach.
    eng().Advance(1.5);
    EXPECT_TRUE(ProtesterAt("Game/TestLevel/Crowd/P0")->isAlive);
    EXPECT_EQ(PlaysOf("Explosion"), 1);
}

TEST_F(WeaponsTest, MissileThatTouchesNothingStaysWhereItsFlightEnded) {
    Boot();
    Level(json::array(), true);
    GameObject* mark = Marker("Mark", {4, 6, 30});
    Rocket* r = FireMissile(mark->transform());
    engine::Ref<Rocket> ref(r);
    eng().Advance(1.2);
    ASSERT_TRUE(ref);
    EXPECT_TRUE(Near(r->transform()->position(), {4, 6, 30}));
    mark->transform()->SetPosition({40, 6, 30});   // not followed
    // Reaching the destination does not set the missile off, and neither does waiting there:
    // without a contact it stays.
    eng().Advance(3.0);
    ASSERT_TRUE(ref);
    EXPECT_FALSE(r->exploded());
    EXPECT_TRUE(Near(r->transform()->position(), {4, 6, 30}));
    EXPECT_TRUE(Explosions().empty());
    EXPECT_EQ(PlaysOf("Explosion"), 0);
}

// The missile never goes off on its own helicopter or its return point, and
// neither blast hurts a return point.
struct OwnTargetCase {
    // Used for printing and as the test's suffix, so letters and digits only.
    const char* name;
    // Path of the object to aim at. With nullptr the missile heads for the helicopter itself, so
    // that case and the "Helicopter" case expect the same destination.
    const char* target;   // none: no target
};
inline void PrintTo(const OwnTargetCase& c, std::ostream* os) { *os << c.name; }


class MissileOwnHelicopter : public WeaponsTest, public ::testing::WithParamInterface<OwnTargetCase> {};

TEST_P(MissileOwnHelicopter, NeverExplodesOnIt) {
    Boot();
    Level(json::array(), true);
    GameObject* target = GetParam().target ? Find(GetParam().target) : nullptr;
    Rocket* r = FireMissile(target ? target->transform() : nullptr);
    engine::Ref<Rocket> ref(r);
    eng().Frame();
    EXPECT_TRUE(Near(r->destination(), (target ? target : heli())->transform()->position()));
    eng().Advance(2.0);
    ASSERT_TRUE(ref);
    EXPECT_FALSE(r->exploded());
    EXPECT_TRUE(Explosions().empty());
    // The return point carries a Protester of its own, so a blast could hurt it like one of the
    // crowd. Being active with its health at 4 shows that none did.
    Protester* ret = ProtesterAt("Player/Heli/Return");
    EXPECT_TRUE(ret->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(ret->health, 4.f);
}

INSTANTIATE_TEST_SUITE_P(Targets, MissileOwnHelicopter,
                         ::testing::Values(OwnTargetCase{"NoTarget", nullptr}, OwnTargetCase{"Helicopter", "Player/Heli"},
                                           OwnTargetCase{"ReturnPoint", "Player/Heli/Return"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponsTest, GrenadeBlastOnTheCarSparesItsReturnPoint) {
    Boot();
    // A tiny zone in front of the car, so the car stays outside it.
    Level(json::array({CrowdWith({0, 0, 4.5f}, {{0, 0, 0}}, 1.f)}));
    ThrowGrenade(Find("Player/Car/Return")->transform());
    eng().Advance(1.2);
    // The grenade lands after about 1 s and the blast lasts 0.5 s, so at 1.2 s it is still there
    // to be counted.
    ASSERT_EQ(Explosions().size(), 1u);
    Protester* ret = ProtesterAt("Player/Car/Return");
    EXPECT_TRUE(ret->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(ret->health, 4.f);
    EXPECT_FALSE(ProtesterAt("Game/TestLevel/Crowd/P0")->isAlive);   // the crowd next to it is hit
}

TEST_F(WeaponsTest, MissileAimedAtItsOwnPositionKeepsItsFacing) {
    Boot();
    Level(json::array(), true);
    // Start and destination coincide, so the flight direction has length zero and cannot be
    // normalised into a facing.
    GameObject* mark = Marker("Here", Find("Player/Heli/Launcher")->transform()->position());
    Rocket* r = FireMissile(mark->transform());
    eng().Frame();
    engine::Quaternion q = r->transform()->rotation();
    // A division by that zero length would leave NaN in the rotation, and every later transform
    // would inherit it.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(q[i]));
    // Only the model's tilt: identity facing, then 90 degrees about x.
    EXPECT_TRUE(Near(r->transform()->up(), {0, 0, 1}));
}
