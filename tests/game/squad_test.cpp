// The squad counters, deployment, target choice, movement, fights, boarding,
// crowd zones, clearing, win and loss, through real scenes and physics.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "scene_fixture.h"

using namespace game_test;
using engine::LogCapture;
using engine::Vector3;
using States = Game::States;

namespace {

// One crowd far from the car's start, with three protesters in a row.
json ThreeProtesterLevel() {
    // Protester positions are relative to the crowd, so A, B and C stand at z 70 with 2 units
    // between neighbours. Their order in the array matters: several tests rely on A coming before
    // B and B before C when a choice is tied. The pickup is worth 3 units.
    return json::array({CrowdJson("Crowd", V3(0, 0, 60), 15,
                                  json::array({ProtesterJson("A", V3(0, 0, 10)), ProtesterJson("B", V3(2, 0, 10)),
                                               ProtesterJson("C", V3(4, 0, 10))})),
                        PickupJson("Pickup", V3(0, 0, 20), 3)});
}

// One scene is carried through all the steps, so each row's numbers build on the row before and
// the rows can't be reordered. Deploying takes one from the reserve and leaves the owned count
// alone, boarding gives the reserve one back, and a death lowers only the owned count. The pickup,
// each deployment and the death pulse the counter, but boarding does not: 1 after the pickup, 3
// after two deployments, still 3 after boarding, 4 after the death, 6 after two more deployments.
TEST_F(SquadTest, CounterWalk) {
    Boot();
    Level(ThreeProtesterLevel());
    Play();
    // With speed 0 the units stay where they appear, so none walks to a fight or back to the car
    // unless a step moves it.
    auto cop = UnitTemplate("Cop", {{"speed", 0}});
    Cop* first = nullptr;
    Cop* second = nullptr;
    struct Step {
        const char* what;
        std::function<void()> act;
        int reserve, owned;
        int pulses;   // counter pulses so far
    };
    // The lambdas capture first and second by reference, because a later step works on the unit
    // that an earlier step deployed.
    std::vector<Step> steps = {
        {"level start", [] {}, 0, 0, 0},
        {"deploy with an empty reserve", [&] { EXPECT_EQ(spawner()->SpawnCop(cop), nullptr); }, 0, 0, 0},
        {"pickup of 3", [&] { DriveTo(Vector3(0, 0, 20)); }, 3, 3, 1},
        {"second pass over the same pickup",
         [&] {
             // The car leaves and comes back so that it would touch the pickup afresh. The
             // unchanged 3, 3 and 1 show that a taken pickup gives nothing more.
             DriveTo(Vector3(30, 0, 0));
             DriveTo(Vector3(0, 0, 20));
         },
         3, 3, 1},
        {"enter the zone, deploy", [&] { DriveTo(Vector3(0, 0, 60)); first = Deploy(cop); }, 2, 3, 2},
        {"deploy again", [&] { second = Deploy(cop); }, 1, 3, 3},
        {"a unit boards",
         [&] {
             DriveTo(Vector3(30, 0, 0));   // out of the zone: the return collider is live again
             // The unit can't walk at speed 0, so it is put right on the car. The frames that
             // follow let the contact with the return collider be noticed.
             first->transform()->SetPosition(car()->transform()->position());
             eng().Frames(3);
         },
         2, 3, 3},
        {"a unit dies", [&] { second->TakeDamage(100); }, 2, 2, 4},
        {"deploy the last two", [&] { Deploy(cop); Deploy(cop); }, 0, 2, 6},
        {"deploy with the reserve empty again", [&] { EXPECT_EQ(spawner()->SpawnCop(cop), nullptr); }, 0, 2, 6},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(spawner()->copNumber, s.reserve);
        EXPECT_EQ(spawner()->totalCopNumber, s.owned);
        EXPECT_EQ(menu()->counterPulses(), s.pulses);
    }
    EXPECT_EQ(game()->state(), States::Playing);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->boarded());
    EXPECT_FALSE(first->gameObject()->activeSelf());
    EXPECT_EQ(PlaysStartingWith("PickupCops"), 2);   // the pickup and the boarding
    // The pickup is only deactivated, where it was.
    EXPECT_FALSE(Find("Game/TestLevel/Pickup") == nullptr);
}

// The units are counted at the first touch, while the pickup object is still active. Only when the
// shrinking is over, within 0.3 s, is the object switched off, with its scale left at 0.001 and
// not at 0.
TEST_F(SquadTest, PickupShrinksAwayWithItsEffects) {
    Boot();
    Level(ThreeProtesterLevel());
    engine::GameObject* pickup = Find("Game/TestLevel/Pickup");
    DriveTo(Vector3(0, 0, 20));   // taken in any state, here Home
    EXPECT_EQ(spawner()->copNumber, 3);
    EXPECT_TRUE(pickup->activeSelf());
    eng().Advance(0.3);
    EXPECT_FALSE(pickup->activeSelf());
    EXPECT_NEAR(pickup->transform()->localScale().x, 0.001f, 1e-4);
}

// GetProtester picks the living protester with the fewest choices so far, the earliest on a tie,
// and adds one to its count on every call. From counts of 0, 0, 0 it gives A, then B. With A dead,
// C is at 0 and B at 1, so C is next. B and C are then tied at 1, which gives B, and after that C
// is the lower, 1 against 2.
TEST_F(SquadTest, ChoiceRuleCountsEveryChoiceAndSkipsTheDead) {
    Boot();
    Level(ThreeProtesterLevel());
    Crowd* crowd = CrowdAt("Game/TestLevel/Crowd");
    struct Case { bool killAFirst; const char* expect; };
    for (Case c : {Case{false, "A"}, Case{false, "B"}, Case{true, "C"}, Case{false, "B"}, Case{false, "C"}}) {
        SCOPED_TRACE(c.expect);
        // The kill comes before the choice in the same row, so that row already has to pass over
        // A.
        if (c.killAFirst) ProtesterAt("Game/TestLevel/Crowd/A")->TakeDamage(10);
        Protester* p = crowd->GetProtester();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->gameObject()->name, c.expect);
    }
    // With the last two dead as well, the crowd must answer null and not hand out a dead
    // protester.
    for (const char* n : {"B", "C"}) ProtesterAt(std::string("Game/TestLevel/Crowd/") + n)->TakeDamage(10);
    EXPECT_EQ(crowd->GetProtester(), nullptr);
}

// The same rule seen through deployment, where each new unit makes one choice. A and B are taken
// at one each. When A dies its unit moves to C, which has none. The third unit finds B and C tied
// at one and takes B, and the fourth finds B at two and C at one and takes C.
TEST_F(SquadTest, UnitsTakeTheLeastChosenProtesterEarliestOnTies) {
    PlayAt(ThreeProtesterLevel(), Vector3(0, 0, 60));
    Reserve(10);
    auto cop = UnitTemplate("Cop", {{"speed", 0}});
    // A unit may have no target at that moment, and the name "none" then makes the comparison fail
    // readably instead of following a null pointer.
    auto name = [](Cop* c) { return c->target ? c->target->gameObject()->name : std::string("none"); };
    std::vector<Cop*> units;
    struct Step { const char* what; std::vector<const char*> targets; };
    std::vector<Step> steps = {
        {"first unit", {"A"}},
        {"second unit", {"A", "B"}},
        {"A dies: its unit chooses anew, C has no choice yet", {"C", "B"}},
        {"third unit: B and C at one each, B is earlier", {"C", "B", "B"}},
        {"fourth unit", {"C", "B", "B", "C"}},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        // A row is told apart by how its text begins: one starting with "A dies" kills A, and
        // every other row deploys a unit. Rewording a row can therefore change what it does.
        if (std::string(s.what).rfind("A dies", 0) == 0) {
            ProtesterAt("Game/TestLevel/Crowd/A")->TakeDamage(10);
            // The unit has to notice that its target is dead and choose again, which happens in
            // its own frames and not inside TakeDamage.
            eng().Frames(2);
        } else {
            units.push_back(Deploy(cop));
        }
        // This stops the test before the loop below could index past the end of the expected
        // targets.
        ASSERT_EQ(units.size(), s.targets.size());
        for (size_t i = 0; i < units.size(); ++i) EXPECT_EQ(name(units[i]), s.targets[i]) << "unit " << i;
    }
    // B was chosen by the second and third units, C by the first unit after A's death and by the
    // fourth.
    EXPECT_EQ(ProtesterAt("Game/TestLevel/Crowd/B")->targetedBy, 2);
    EXPECT_EQ(ProtesterAt("Game/TestLevel/Crowd/C")->targetedBy, 2);
}

// A choice is not given back when the unit that made it dies. A stays at one, so the next unit
// takes B at zero. If the count were lowered, all three would be tied at zero and A would be
// chosen again.
TEST_F(SquadTest, ChooserDeathKeepsTheCount) {
    PlayAt(ThreeProtesterLevel(), Vector3(0, 0, 60));
    Reserve(10);
    auto cop = UnitTemplate("Cop", {{"speed", 0}});
    Cop* a = Deploy(cop);
    EXPECT_EQ(a->target->gameObject()->name, "A");
    a->TakeDamage(100);
    EXPECT_EQ(Deploy(cop)->target->gameObject()->name, "B");
}

// A deployed unit normally waits 1.5 s before it may move, but the death of its target ends the
// wait early. By the last check only about 0.5 s plus three frames have passed, so the movement
// can't come from the wait having run out.
TEST_F(SquadTest, TargetKilledDuringTheWaitSendsTheUnitOffAtOnce) {
    PlayAt(ThreeProtesterLevel(), Vector3(0, 0, 60));
    Reserve(2);
    Cop* u = Deploy(UnitTemplate("Cop"));
    EXPECT_FALSE(u->canMove);
    Vector3 start = u->transform()->position();
    eng().Advance(0.3);
    EXPECT_EQ(u->transform()->position(), start);   // still waiting
    ProtesterAt("Game/TestLevel/Crowd/A")->TakeDamage(10);
    eng().Frames(3);
    EXPECT_TRUE(u->canMove);
    EXPECT_EQ(u->target->gameObject()->name, "B");
    eng().Advance(0.2);   // well before 1.5 s
    EXPECT_GT(glm::length(u->transform()->position() - start), 0.5f);
}

// The distance is taken without height and compared with a strict less-than. At a stop distance of
// 1.5, dx 1.5 does not stop the unit and 1.49 does. With dx 1 and dy 6 the full distance is about
// 6.1, yet the unit stops, because only the 1 counts.
TEST_F(SquadTest, StopsOnlyStrictlyBelowTheHorizontalStopDistance) {
    struct Case { float dx, dy; bool stops; };
    for (Case c : {Case{1.5f, 0, false}, Case{1.49f, 0, true}, Case{1.0f, 6.0f, true}, Case{1.0f, -3.0f, true}, Case{2.5f, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
        // Each case boots again, so its protester is the only one the unit can choose.
        Boot();
        // The unit appears at the spawn point, 3 to the car's left: (-3, 0, 60).
        Level(json::array({CrowdJson("Crowd", V3(0, 0, 60), 15, json::array({ProtesterJson("A", V3(-3 + c.dx, c.dy, 0))}))}));
        Play();
        DriveTo(Vector3(0, 0, 60));
        Reserve(1);
        Cop* u = Deploy(UnitTemplate("Cop", {{"speed", 0}, {"stopDistance", 1.5}}));
        // 1.6 s is just past the 1.5 s wait. Before that canMove is false for every unit, and the
        // check would prove nothing about the distance.
        eng().Advance(1.6);
        EXPECT_EQ(u->canMove, !c.stops);
    }
}

// The whole life of one unit: deployed at (-3, 0, 60), it walks 8 units straight ahead to A, kills
// it, turns back when the crowd is cleared and boards. The frames are stepped one at a time in the
// middle because the clearing and the turning back fall on successive frames.
TEST_F(SquadTest, UnitsWalkUpFightAndWalkBackIntoTheVehicle) {
    Boot();
    Level(json::array({CrowdJson("Crowd", V3(0, 0, 60), 15, json::array({ProtesterJson("A", V3(-3, 0, 8))}))}));
    Play();
    DriveTo(Vector3(0, 0, 60));
    Reserve(1);
    Cop* u = Deploy(UnitTemplate("Cop", {{"speed", 0.2}}));
    Protester* a = ProtesterAt("Game/TestLevel/Crowd/A");
    eng().Advance(4);
    EXPECT_FALSE(u->canMove);   // stopped in front of A
    Vector3 d = a->transform()->position() - u->transform()->position();
    // Height is dropped because the stop distance is measured on the ground plane only.
    d.y = 0;
    EXPECT_LT(glm::length(d), 1.5f);
    // Hits land on the attack clip's events; four default hits kill A.
    for (int i = 0; i < 4; ++i) u->GiveDamge();
    EXPECT_FALSE(a->isAlive);
    // The killing hit itself makes the unit let go of its target, before another frame runs.
    EXPECT_EQ(u->target.Get(), nullptr);
    eng().Frame();   // the crowd is cleared
    EXPECT_TRUE(CrowdAt("Game/TestLevel/Crowd")->crowdDead);
    eng().Frame();
    EXPECT_TRUE(u->backToCar());
    EXPECT_EQ(u->target.Get(), player()->finalDestination.Get());
    // Since the stop test is strictly below, a stop distance of 0 can never be met. The unit keeps
    // walking until it touches the return collider, where 1.5 could halt it short.
    EXPECT_EQ(u->stopDistance, 0);
    // The car still stands inside the zone, where the return collider is off while the crowd
    // lives. Boarding works here because clearing the crowd switched that collider on again.
    eng().Advance(6);
    EXPECT_TRUE(u->boarded());
    EXPECT_EQ(spawner()->copNumber, 1);
    EXPECT_EQ(spawner()->totalCopNumber, 1);
}

TEST_F(SquadTest, OutsidePlayingUnitsStandStillButKeepTurning) {
    Boot();
    Level(json::array({CrowdJson("Crowd", V3(0, 0, 60), 15, json::array({ProtesterJson("A", V3(5, 0, 0))}))}));
    DriveTo(Vector3(0, 0, 60));   // Home: no movement
    Reserve(1);
    Cop* u = Deploy(UnitTemplate("Cop", {{"speed", 0.2}}));
    Vector3 start = u->transform()->position();
    // 2.5 s is well past the 1.5 s wait, so the unit stands still because of the game state and
    // not because it is still waiting.
    eng().Advance(2.5);
    EXPECT_EQ(u->transform()->position(), start);
    // Facing the protester along +x.
    EXPECT_GT(u->transform()->forward().x, 0.95f);
    for (float v : {u->transform()->rotation().w, u->transform()->rotation().x}) EXPECT_FALSE(std::isnan(v));
}

// The bonus is applied once, when a unit is made. The unit deployed before the flag was set keeps
// 0.1, and the one after it gets 0.2.
TEST_F(SquadTest, FastUnitsBonusIsReadAtDeployment) {
    PlayAt(ThreeProtesterLevel(), Vector3(0, 0, 60));
    Reserve(3);
    auto cop = UnitTemplate("Cop", {{"speed", 0.1}});
    Cop* before = Deploy(cop);
    player()->UnitMoreFaster = true;
    Cop* after = Deploy(cop);
    EXPECT_FLOAT_EQ(before->speed, 0.1f);
    EXPECT_FLOAT_EQ(after->speed, 0.2f);
}

// Level 1 replaces the base visual with the first upgrade, and level 2 shows the second upgrade on
// top of the first. A level with no visuals of its own, such as 7, falls back to the base look,
// while unitLvl still holds the 7.
TEST_F(SquadTest, UpgradeLevelShowsItsVisuals) {
    struct Case { int level; bool base, up1, up2; };
    for (Case c : {Case{0, true, false, false}, Case{1, false, true, false}, Case{2, false, true, true}, Case{7, true, false, false}}) {
        SCOPED_TRACE(c.level);
        Boot();
        Level(ThreeProtesterLevel());
        DriveTo(Vector3(0, 0, 60));
        Reserve(1);
        // The level is stored under the unit's name before the deployment, so that the new unit
        // has it to read when it is made.
        QXBehaviour::DATAMANAGER->UpgradeUnit("Dog", c.level);
        // The three fields hold names of child objects. Those children are added just below and
        // have to carry the same names to be found.
        json unit = UnitJson("Dog", {{"baseAbility", "Base"}, {"upgrade_1", "Up1"}, {"upgrade_2", "Up2"}});
        unit["children"].push_back({{"name", "Base"}});   // shown by the template
        unit["children"].push_back({{"name", "Up1"}, {"active", false}});
        unit["children"].push_back({{"name", "Up2"}, {"active", false}});
        Cop* u = Deploy(engine::Template::FromJson(unit, "Dog"));
        EXPECT_EQ(u->unitLvl, c.level);
        EXPECT_EQ(u->transform()->Find("Base")->gameObject()->activeSelf(), c.base);
        EXPECT_EQ(u->transform()->Find("Up1")->gameObject()->activeSelf(), c.up1);
        EXPECT_EQ(u->transform()->Find("Up2")->gameObject()->activeSelf(), c.up2);
    }
}

// The owned count decides a loss, not the number of units on the street or in reserve. It goes
// from 3 to 2 to 1 with the first two deaths and play goes on. The third death brings it to 0 and
// the level is lost.
TEST_F(SquadTest, LossWhenTheOwnedCountReachesZero) {
    PlayAt(ThreeProtesterLevel(), Vector3(0, 0, 60));
    Reserve(3);
    auto cop = UnitTemplate("Cop", {{"speed", 0}});
    Cop* a = Deploy(cop);
    Cop* b = Deploy(cop);
    Protester* p = ProtesterAt("Game/TestLevel/Crowd/A");
    LogCapture log;
    struct Step { Cop* victim; int owned; States state; };
    // The unit left in the reserve does not save the level once the last
    // deployed one... it does: it is owned. Two deaths leave one owned.
    for (Step s : {Step{a, 2, States::Playing}, Step{b, 1, States::Playing}}) {
        // The target is set by hand so that DamageCop strikes the wanted unit, whatever the
        // protester would have found by itself.
        p->target.Reset(s.victim);
        for (int i = 0; i < 3; ++i) p->DamageCop();   // default 3 health, 1 a hit
        EXPECT_FALSE(s.victim->isAlive);
        EXPECT_EQ(p->target.Get(), nullptr);   // let go at the hit after the death
        EXPECT_EQ(spawner()->totalCopNumber, s.owned);
        EXPECT_EQ(game()->state(), s.state);
    }
    EXPECT_FALSE(log.Contains(" LOOOOSEEEE !! "));
    Cop* c = Deploy(cop);
    // The reserve is raised behind the spawner's back, without the owned count. If the loss looked
    // at the reserve, these 4 units would prevent it.
    spawner()->copNumber = 4;   // the reserve does not matter, only the owned count
    c->TakeDamage(3);
    EXPECT_EQ(spawner()->totalCopNumber, 0);
    EXPECT_EQ(game()->state(), States::Lose);
    EXPECT_TRUE(log.Contains(" LOOOOSEEEE !! "));
    EXPECT_EQ(log.Count("Cop is dead ! :x"), 3);
}

// A loss needs a death that brings the owned count down to zero. Starting at zero is not enough,
// or every level would be lost before its first pickup.
TEST_F(SquadTest, EmptySquadThatNobodyDeployedNeverLoses) {
    Boot();
    Level(ThreeProtesterLevel());
    Play();
    eng().Advance(3);
    EXPECT_EQ(spawner()->totalCopNumber, 0);
    EXPECT_EQ(game()->state(), States::Playing);
}

// Clearing any crowd starts a check of them all, and only the check that finds none left starts
// the win delay. The first kill therefore logs the check without the win line, and the second logs
// the win at once while the state changes 1.5 s later.
TEST_F(SquadTest, WinFollowsTheLastCrowdByOneAndAHalfSeconds) {
    Boot();
    Level(json::array({CrowdJson("First", V3(0, 0, 60), 10, json::array({ProtesterJson("P", V3(0, 0, 0))})),
                       CrowdJson("Second", V3(60, 0, 60), 10, json::array({ProtesterJson("P", V3(0, 0, 0))}))}));
    Play();
    LogCapture log;
    ProtesterAt("Game/TestLevel/First/P")->TakeDamage(10);
    eng().Frame();
    EXPECT_TRUE(CrowdAt("Game/TestLevel/First")->crowdDead);
    EXPECT_FALSE(Find("Game/TestLevel/First")->activeSelf());
    EXPECT_FALSE(Find("Game/TestLevel/First/Indicator")->activeSelf());
    EXPECT_TRUE(log.Contains("Check if all crowds are dead !! "));
    EXPECT_FALSE(log.Contains("WIN YEEEEEEEEY !! "));
    ProtesterAt("Game/TestLevel/Second/P")->TakeDamage(10);
    eng().Frame();
    EXPECT_TRUE(log.Contains("Meow "));
    EXPECT_TRUE(log.Contains("WIN YEEEEEEEEY !! "));
    // A pause (time scale 0) holds the delay.
    engine::Time::SetTimeScale(0);
    // Were the delay counted in real time, these 3 s would already have used it up.
    eng().Advance(3);
    EXPECT_EQ(game()->state(), States::Playing);
    engine::Time::SetTimeScale(1);
    // 1.4 s of running time is just short of 1.5 s, and the 0.2 s after it brings the total to 1.6
    // s.
    eng().Advance(1.4);
    EXPECT_EQ(game()->state(), States::Playing);
    eng().Advance(0.2);
    EXPECT_EQ(game()->state(), States::Win);
}

TEST_F(SquadTest, CrowdWithNoProtesterIsClearedOnItsFirstFrame) {
    Boot();
    // The capture has to start before the level is loaded, because the crowd is already cleared
    // when Level returns.
    LogCapture log;
    Level(json::array({CrowdJson("Empty", V3(0, 0, 60), 10, json::array())}));
    EXPECT_TRUE(CrowdAt("Game/TestLevel/Empty")->crowdDead);
    EXPECT_TRUE(log.Contains("WIN YEEEEEEEEY !! "));
}

// Entering and leaving switch everything together. The return collider goes the opposite way to
// the rest: it is off inside the zone, so a unit deployed beside the car is not taken straight
// back in, and on again outside.
TEST_F(SquadTest, ZoneEnterAndExitSwitchTheSquadInOrder) {
    Boot();
    Level(ThreeProtesterLevel());
    Play();
    auto* light = player()->policeLight.Get();
    auto* ret = spawner()->killCollider.Get();
    struct Step { const char* what; Vector3 at; bool in; };
    for (Step s : {Step{"enter", {0, 0, 60}, true}, Step{"leave", {40, 0, 0}, false}, Step{"enter again", {0, 0, 55}, true}}) {
        SCOPED_TRACE(s.what);
        // The flag is set before every drive, so the row that leaves the zone shows it being
        // cleared and the two entering rows show it being left alone.
        player()->isOut = true;
        DriveTo(s.at);
        EXPECT_EQ(light->activeLight, s.in);
        EXPECT_EQ(spawner()->inZone, s.in);
        EXPECT_EQ(ret->enabled(), !s.in);
        EXPECT_EQ(menu()->buttonsLit(), s.in);
        EXPECT_EQ(Zoomed(), s.in);
        EXPECT_EQ(player()->isOut, s.in);   // leaving brings the player back in
        EXPECT_EQ(game()->map()->currentCrowd.Get(), CrowdAt("Game/TestLevel/Crowd"));   // kept after the exit
    }
}

// The car waits in the zone of "There", whose protester is alive, while "Here" is cleared from a
// distance. The squad is switched out of its zone state all the same: the disarming does not ask
// which crowd the car is standing in.
TEST_F(SquadTest, ClearingDisarmsTheZoneWhereverTheVehicleIs) {
    Boot();
    Level(json::array({CrowdJson("Here", V3(0, 0, 60), 10, json::array({ProtesterJson("P", V3(0, 0, 0))})),
                       CrowdJson("There", V3(60, 0, 60), 10, json::array({ProtesterJson("P", V3(0, 0, 0))}))}));
    Play();
    DriveTo(Vector3(60, 0, 60));
    EXPECT_TRUE(menu()->buttonsLit());
    ProtesterAt("Game/TestLevel/Here/P")->TakeDamage(10);   // cleared from afar
    eng().Frame();
    EXPECT_FALSE(player()->policeLight->activeLight);
    EXPECT_FALSE(menu()->buttonsLit());
    EXPECT_TRUE(spawner()->killCollider->enabled());
    EXPECT_FALSE(Zoomed());
    EXPECT_FALSE(spawner()->inZone);
}

// The hit rate of 3 is the time between attacks in scaled seconds, and it counts only while
// playing. The first attack comes at once, as the cooldown is at 0. After 2.92 s there is still
// one, after 3.12 s there are two. Scale 0 adds nothing, 5 s at half scale add 2.5, which is about
// 2.6 since the second attack, and another 0.6 passes 3 for the third.
TEST_F(SquadTest, AggressiveProtesterCooldownRunsInScaledTimeWhilePlaying) {
    Boot();
    // The protester stands at (-3, 0, 62) and the unit appears at (-3, 0, 60), so they are 2
    // apart, inside the range of 4.
    Level(json::array({CrowdJson("Crowd", V3(0, 0, 60), 15,
                                 json::array({ProtesterJson("Angry", V3(-3, 0, 2), {{"agressive", true}, {"range", 4}, {"hitRate", 3}})}))}));
    DriveTo(Vector3(0, 0, 60));
    Reserve(1);
    Cop* u = Deploy(UnitTemplate("Cop", {{"speed", 0}}));
    Protester* angry = ProtesterAt("Game/TestLevel/Crowd/Angry");
    LogCapture log;
    auto attacks = [&] { return log.Count("HITTTING COP !! "); };
    eng().Advance(2);   // Home: the target is found, no attack, the cooldown stands
    EXPECT_EQ(angry->target.Get(), u);
    EXPECT_EQ(attacks(), 0);
    EXPECT_FLOAT_EQ(angry->cd, 0);
    Play();
    struct Step { double seconds; float timeScale; int attacks; };
    for (Step s : {Step{0.02, 1, 1}, Step{2.9, 1, 1}, Step{0.2, 1, 2}, Step{5, 0, 2}, Step{5, 0.5f, 2}, Step{1.2, 0.5f, 3}}) {
        engine::Time::SetTimeScale(s.timeScale);
        eng().Advance(s.seconds);
        EXPECT_EQ(attacks(), s.attacks) << "after " << s.seconds << " s at scale " << s.timeScale;
    }
    // The time scale is static state and not part of this scene, so it is put back to normal at
    // the end.
    engine::Time::SetTimeScale(1);
}

TEST_F(SquadTest, AnimalCriesComeOneToFourSecondsAfterDeploymentAtTheDistanceVolume) {
    struct Case {
        const char* unit;   // template kind
        double draw;        // the delay's draw: 1 + 3 u seconds
        double variant;     // the clip number's draw
        const char* clip;
    };
    // The clips fit 1 plus the whole part of the draw times the number of clips. For the Goose
    // with four clips, 0.8 x 4 = 3.2 gives Duck4 and 0.3 x 4 = 1.2 gives Duck2. The Cop row has no
    // clip because that unit must stay silent.
    for (Case c : {Case{"Dog", 0.0, 0.0, "Wolf1"}, Case{"Bear", 0.5, 0.99, "Bear3"}, Case{"Goose", 0.999, 0.8, "Duck4"},
                   Case{"Goose", 0.25, 0.3, "Duck2"}, Case{"Cop", 0.0, 0.0, nullptr}}) {
        SCOPED_TRACE(c.unit);
        Boot();
        Level(ThreeProtesterLevel());
        Play();
        DriveTo(Vector3(0, 0, 60));
        Reserve(1);
        auto tpl = UnitTemplate(c.unit, {{"speed", 0}});
        std::string kind = c.unit;
        if (kind == "Dog") spawner()->DogTemplate = tpl;
        if (kind == "Bear") spawner()->BearTemplate = tpl;
        if (kind == "Goose") spawner()->GooseTemplate = tpl;
        if (kind == "Cop") spawner()->CopTemplate = tpl;
        // Scripted draws are used up in order, so the one for the delay has to come before the one
        // for the clip number.
        engine::Random::Script({c.draw, c.variant, 0.5});
        double t0 = engine::Time::time();
        Cop* u = Deploy(tpl);
        // The vehicle drives off: the volume is taken when the cry plays.
        car()->transform()->SetPosition(u->transform()->position() + Vector3(0, 0, 25));
        double delay = 1 + 3 * c.draw;
        // Any time that passed since t0, for instance during the deployment, is taken off, which
        // puts the clock 0.1 s before the cry is due. A draw of 0.5 means a delay of 2.5 s, so
        // silence is checked at 2.4 s and the cry at 2.6 s.
        eng().Advance(delay - 0.1 - (engine::Time::time() - t0));
        EXPECT_EQ(PlaysStartingWith("Wolf") + PlaysStartingWith("Bear") + PlaysStartingWith("Duck"), 0);
        eng().Advance(0.2);
        if (!c.clip) {
            // The longest delay is 4 s after deployment. Waiting 4 s more on top of the 1.1 s
            // already gone covers the whole span in which a cry could come.
            eng().Advance(4);
            EXPECT_EQ(PlaysStartingWith("Wolf") + PlaysStartingWith("Bear") + PlaysStartingWith("Duck"), 0);
            continue;
        }
        auto plays = PlaysWith(c.clip);
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_NEAR(plays[0].volume, 0.5f, 1e-3);   // 25 of 50 units away
        EXPECT_NEAR(plays[0].pitch, 1.0f, 1e-3);
        engine::Random::ClearScript();
    }
}

// The cry is tied to the unit's object and not to its being alive. A killed dog still has its
// object and cries from there after 1 s, but when the object is destroyed during the delay, the
// pending cry is dropped.
TEST_F(SquadTest, DeadUnitStillCriesWhereItDiedAndAGoneOneIsSilent) {
    PlayAt(ThreeProtesterLevel(), Vector3(0, 0, 60));
    Reserve(3);
    spawner()->DogTemplate = UnitTemplate("Dog", {{"speed", 0}});
    engine::Random::Script({0.0});   // 1 s
    Cop* dog = Deploy(spawner()->DogTemplate);
    dog->transform()->SetPosition(car()->transform()->position() + Vector3(12.5f, 0, 0));
    eng().Frames(2);
    dog->TakeDamage(10);
    eng().Advance(1.2);
    auto plays = PlaysWith("Wolf");
    ASSERT_EQ(plays.size(), 1u);
    // The volume falls off evenly over 50 units between car and unit: 1 - 12.5 / 50 = 0.75.
    EXPECT_NEAR(plays[0].volume, 0.75f, 1e-3);
    // A second dog whose object is gone (the level left) cries no more.
    engine::Random::Script({0.5});
    Cop* gone = Deploy(spawner()->DogTemplate);
    // The object is destroyed while its cry, due 2.5 s after deployment, is still pending. The 4 s
    // that follow pass that moment.
    engine::DestroyImmediate(gone->gameObject());
    eng().Advance(4);
    EXPECT_EQ(PlaysWith("Wolf").size(), 1u);
}

// The protester takes the unit whose collider its range query lists first
// (the earliest made), not the nearest; protesters and the zone in range are
// passed over.
TEST_F(SquadTest, AggressiveProtesterTakesTheFirstUnitFoundInRangeNotTheNearest) {
    Boot();
    Level(json::array({CrowdJson("Crowd", V3(0, 0, 60), 15,
                                 json::array({ProtesterJson("Angry", V3(-3, 0, 2), {{"range", 4}}), ProtesterJson("Near", V3(-2, 0, 2))}))}));
    Play();
    DriveTo(Vector3(0, 0, 60));
    Reserve(2);
    Cop* early = Deploy(UnitTemplate("Cop", {{"speed", 0}}));
    Cop* late = Deploy(UnitTemplate("Cop", {{"speed", 0}}));
    Protester* angry = ProtesterAt("Game/TestLevel/Crowd/Angry");
    Vector3 at = angry->transform()->position();
    // The unit made first is put 3.5 away and the later one only 1 away, both inside the range of
    // 4, so taking the nearest would give the wrong one.
    early->transform()->SetPosition(at + Vector3(0, 0, 3.5f));
    late->transform()->SetPosition(at + Vector3(-1, 0, 0));
    // The protester becomes aggressive only once both units are in place. Otherwise it could have
    // settled on a target before the distances were set.
    angry->agressive = true;
    eng().Frames(2);
    EXPECT_EQ(angry->target.Get(), early);
    // Once the first is gone, the other is found.
    early->TakeDamage(100);
    // A protester holds on to its target, even a dead one, until a hit finds it dead and lets it
    // go. Only then does it search again, and the next frames find the other unit.
    angry->DamageCop();
    EXPECT_EQ(angry->target.Get(), nullptr);
    eng().Frames(2);
    EXPECT_EQ(angry->target.Get(), late);
    // A dead unit is no longer found.
    late->TakeDamage(100);
    angry->DamageCop();
    eng().Frames(2);
    EXPECT_EQ(angry->target.Get(), nullptr);
}

// A unit back in the vehicle can't be hurt by a protester that still has it as target. Five hits
// would be more than its 3 health. If they counted, the owned count would fall to 0 while the
// reserve still held 1, and the reserve must never exceed the owned count.
TEST_F(SquadTest, BoardedUnitIsNoLongerATarget) {
    Boot();
    Level(json::array({CrowdJson("Crowd", V3(0, 0, 60), 15,
                                 json::array({ProtesterJson("Angry", V3(-3, 0, 2), {{"agressive", true}, {"range", 4}})}))}));
    Play();
    DriveTo(Vector3(0, 0, 60));
    Reserve(1);
    Cop* u = Deploy(UnitTemplate("Cop", {{"speed", 0}}));
    Protester* angry = ProtesterAt("Game/TestLevel/Crowd/Angry");
    eng().Frames(2);
    ASSERT_EQ(angry->target.Get(), u);
    DriveTo(Vector3(40, 0, 0));   // return collider live again
    u->transform()->SetPosition(car()->transform()->position());
    eng().Frames(3);
    ASSERT_TRUE(u->boarded());
    EXPECT_EQ(spawner()->copNumber, 1);
    for (int i = 0; i < 5; ++i) angry->DamageCop();
    EXPECT_FLOAT_EQ(u->health, 3);
    EXPECT_EQ(angry->target.Get(), nullptr);
    EXPECT_EQ(spawner()->totalCopNumber, 1);
    EXPECT_LE(spawner()->copNumber, spawner()->totalCopNumber);
}

TEST_F(SquadTest, UnitBoardsOnceWithTwoReturnCollidersInOneStep) {
    PlayAt(ThreeProtesterLevel(), Vector3(0, 0, 60));
    Reserve(1);
    Cop* u = Deploy(UnitTemplate("Cop", {{"speed", 0}}));
    DriveTo(Vector3(40, 0, 0));
    // A second trigger with the return tag sits exactly where the car stands, so the unit touches
    // both at the same time. Without a guard in the boarding, the one unit would put 2 in the
    // reserve and play the sound twice.
    Spawn({{"name", "SecondReturn"}, {"tag", "FinalTarget"},
           {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                       {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", V3(3, 3, 3)}}})}},
          nullptr)->transform()->SetPosition(Vector3(40, 0, 0));
    u->transform()->SetPosition(Vector3(40, 0, 0));
    eng().Frames(3);
    EXPECT_EQ(spawner()->copNumber, 1);
    EXPECT_EQ(PlaysStartingWith("PickupCops"), 1);
}

TEST_F(SquadTest, ReturnPointProtesterIsNoHitOrBlastTarget) {
    Boot();
    Level(ThreeProtesterLevel());
    Play();
    // The place units walk back to is itself a Protester, so a unit's target field can hold it
    // like any other target. Unlike the rest it belongs to no crowd, and it must not be harmed by
    // whatever harms protesters.
    Protester* ret = player()->finalDestination.Get();
    ASSERT_NE(ret, nullptr);
    EXPECT_EQ(ret->crowd(), nullptr);
    // A unit whose attack clip fires while it heads home does no harm.
    Reserve(1);
    DriveTo(Vector3(0, 0, 60));
    Cop* u = Deploy(UnitTemplate("Cop", {{"speed", 0}}));
    u->target.Reset(ret);
    // Ten hits are well over its health of 4, so even a part of them counting would show.
    for (int i = 0; i < 10; ++i) u->GiveDamge();
    EXPECT_TRUE(ret->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(ret->health, 4);
    // A blast on the vehicle leaves it too.
    Spawn({{"name", "Blast"}, {"tag", "Explosion"},
           {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                       {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 6}}})}},
          nullptr)->transform()->SetPosition(car()->transform()->position());
    eng().Frames(3);
    EXPECT_TRUE(ret->gameObject()->activeSelf());
    // Die itself tolerates a protester with no crowd.
    ret->Die();
    EXPECT_FALSE(ret->isAlive);
}

TEST_F(SquadTest, ExplosionKillsOnceAndPlaysADeathCry) {
    Boot();
    Level(json::array({CrowdJson("Crowd", V3(0, 0, 60), 15, json::array({ProtesterJson("A", V3(0, 0, 0)), ProtesterJson("Far", V3(10, 0, 0))}))}));
    Play();
    Crowd* crowd = CrowdAt("Game/TestLevel/Crowd");
    ASSERT_EQ(crowd->allProtesters.size(), 2u);
    // A blast is just a trigger sphere with the tag "Explosion". With radius 2 at the crowd's
    // centre it covers A and leaves Far, 10 away, untouched.
    auto blast = [&](const char* name) {
        Spawn({{"name", name}, {"tag", "Explosion"},
               {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                           {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 2}}})}},
              nullptr)->transform()->SetPosition(Vector3(0, 0, 60));
    };
    blast("Blast1");
    // The second contact finds A already dying. It must not remove A from the crowd again or play
    // a second cry, which the count of one left and the single sound below check.
    blast("Blast2");   // two contacts in one step
    eng().Frames(3);
    EXPECT_FALSE(ProtesterAt("Game/TestLevel/Crowd/A")->isAlive);
    EXPECT_TRUE(ProtesterAt("Game/TestLevel/Crowd/Far")->isAlive);
    EXPECT_EQ(crowd->allProtesters.size(), 1u);
    EXPECT_EQ(PlaysStartingWith("DeathMan"), 1);
}

// The car never entered a zone, so there is no crowd to take a target from. The unit is still
// made, but it is given the return point as target and logs why.
TEST_F(SquadTest, UnitDeployedWithNoCurrentCrowdWalksBack) {
    Boot();
    Level(ThreeProtesterLevel());
    Play();
    Reserve(1);
    LogCapture log;
    Cop* u = Deploy(UnitTemplate("Cop", {{"speed", 0}}));
    ASSERT_NE(u, nullptr);
    eng().Frame();
    EXPECT_TRUE(u->backToCar());
    EXPECT_EQ(u->target.Get(), player()->finalDestination.Get());
    EXPECT_TRUE(log.ContainsSubstring("deployed with no current crowd"));
}

} // namespace

TEST_F(SquadTest, GuardsLogAndSpawnNothing) {
    Boot();
    Level(ThreeProtesterLevel());
    Play();
    Reserve(3);
    std::array<int, 6> before{};
    // The copy below writes as many entries as the counter has, so the size has to match the array
    // first.
    ASSERT_EQ(spawner()->counter.size(), before.size());
    std::copy(spawner()->counter.begin(), spawner()->counter.end(), before.begin());
    engine::GameObject* trash = game()->trash.Get();
    ASSERT_NE(trash, nullptr);
    // Spawned objects would show up as children of the trash object, so an unchanged child count
    // means that nothing was made.
    const int children = trash->transform()->childCount();

    {
        SCOPED_TRACE("a button whose unit template is missing");
        ASSERT_FALSE(spawner()->DogTemplate);   // the test scene sets none
        LogCapture log;
        // The missing template has to be noticed before anything else is done, so the reserve, the
        // pulses and the child count all stay as they were.
        EXPECT_EQ(spawner()->SpawnCop(spawner()->DogTemplate), nullptr);
        EXPECT_TRUE(log.Contains("CopSpawner: no unit template for this button"));
        // 5 s is longer than the latest possible cry at 4 s.
        eng().Advance(5);   // no cry either
        EXPECT_EQ(PlaysStartingWith("Wolf"), 0);
        EXPECT_EQ(spawner()->copNumber, 3) << "the reserve is not spent";
        EXPECT_EQ(menu()->counterPulses(), 0);
        EXPECT_EQ(trash->transform()->childCount(), children);
    }
    // The counter has 6 entries, so valid types run from 0 to 5. Type 6 is the first one past the
    // end, -1 lies below the start, and 100 is far outside.
    struct Case { int type; const char* line; } cases[] = {
        {6, "CopSpawner: counter has no entry for unit type 6"},
        {-1, "CopSpawner: counter has no entry for unit type -1"},
        {100, "CopSpawner: counter has no entry for unit type 100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        LogCapture log;
        spawner()->AddUnit(static_cast<Cop::UnitType>(c.type), 2);
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_TRUE(std::equal(before.begin(), before.end(), spawner()->counter.begin()));
        EXPECT_EQ(trash->transform()->childCount(), children);
    }
    // In range still counts.
    spawner()->AddUnit(Cop::UnitType::goose, 2);
    // The goose is type 5, the last valid entry, so the guard must not refuse the upper edge.
    EXPECT_EQ(spawner()->counter[5], before[5] + 2);
}
