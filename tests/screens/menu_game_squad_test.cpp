// The in-game screen with the real player and squad on "Maps/Map0": buttons
// lit by the crowd zone, the reserve counter, deploying, leaving the vehicle,
// the weapon icon and what the weapon and saw buttons do on each vehicle.
#include <algorithm>

#include "engine/core/math.h"
#include "game/cop.h"
#include "game/cop_spawner.h"
#include "game/crowd.h"
#include "game/grenade.h"
#include "game/heli_controller.h"
#include "game/map.h"
#include "game/mvt_controller.h"
#include "game/player.h"
#include "game/rocket.h"
#include "screens/menu_team.h"
#include "screens_fixture.h"

using namespace screens_test;
using engine::Button;
using engine::Color;
using engine::Vector3;

namespace {

// Plays the first level with the real player and squad, moves the vehicle in and out of a crowd's
// zone, and checks the in-game screen together with what its buttons set off in the level.
// Positions and reserves are set directly, and then frames run so that the zone checks and labels
// catch up. Cooldowns and animations are waited out on the engine clock. The helpers look up the
// player, spawner and crowd anew on each call, so they hold no pointers across a change in the
// level.
class MenuGameSquadTest : public ScreensTest {
public:
    Player* player() { return QXBehaviour::PLAYER.Get(); }
    CopSpawner* spawner() { return player()->copSpawner.Get(); }
    // Takes the first crowd found in the level, or null if it has none.
    Crowd* crowd() {
        auto crowds = game()->map()->gameObject()->GetComponentsInChildren<Crowd>();
        return crowds.empty() ? nullptr : crowds[0];
    }
    // Moves the car itself, whichever vehicle is current, then runs three frames so that the zone
    // can react to the new place.
    void DriveTo(const Vector3& p) {
        player()->car->transform()->SetPosition(p);
        eng().Frames(3);
    }
    // Stopping 5 units before the crowd's centre is well inside its zone; the 60 units used by
    // LeaveZone are outside it.
    void EnterZone() { DriveTo(crowd()->transform()->position() + Vector3(0, 0, -5)); }
    void LeaveZone() { DriveTo(crowd()->transform()->position() + Vector3(0, 0, -60)); }
    std::string Counter() { return menuGame()->tGlobalCounter->text; }
    // Deployed units are gathered under the game's trash object. Each active one adds 1 and an
    // inactive one 0.
    int UnitsDeployed() {
        int n = 0;
        for (auto* c : game()->trash->GetComponentsInChildren<Cop>()) n += c->gameObject()->activeSelf();
        return n;
    }
    // Builds a template with nothing but a name. An object made from it has no behaviour of its
    // own, so it stays where it was created and can be found by that name.
    static std::shared_ptr<engine::Template> Marker(const char* name) {
        return engine::Template::FromJson(json{{"name", name}}, name);
    }
    // Looks at direct children only and passes over those already marked for destruction, which
    // can still be in the list.
    engine::GameObject* LevelChild(const std::string& name) {
        for (auto* t : game()->map()->transform()->children())
            if (t->gameObject()->name == name && !t->gameObject()->IsDestroyRequested()) return t->gameObject();
        return nullptr;
    }
};

TEST_F(MenuGameSquadTest, SpawnButtonsLightInsideACrowdZoneAndDimOutsideIt) {
    Launch();
    Play();
    MenuGame* m = menuGame();
    Button* cop = m->bAddCop.Get();
    auto lit = [&](bool expected) {
        // Waits for the scale change to finish before anything is compared.
        eng().Advance(0.3);
        EXPECT_EQ(cop->interactable, expected);
        EXPECT_EQ(m->strokeCop->color, expected ? Color(0, 1, 0, 1) : Color(1, 0, 0, 0.35f));
        EXPECT_EQ(Shown(m->bOut.Get()), expected);
        // A dimmed button rests at 0.85 and can be checked exactly. A lit one keeps pulsing, so
        // just a lower bound holds at whatever point the pulse has reached.
        if (!expected) EXPECT_NEAR(Scale(cop).x, 0.85f, 1e-4);
        else EXPECT_GE(Scale(cop).x, 0.99f);
    };
    {
        SCOPED_TRACE("at the start");
        lit(false);
    }
    EnterZone();
    {
        SCOPED_TRACE("inside the zone");
        lit(true);
        EXPECT_TRUE(engine::Tweens::IsTweening(cop->transform())) << "pulsing";
    }
    LeaveZone();
    {
        SCOPED_TRACE("outside again");
        lit(false);
        // A pulse left running would go on changing the scale of a button that should rest at
        // 0.85.
        EXPECT_FALSE(engine::Tweens::IsTweening(cop->transform()));
    }
    // Entering a second time shows that the pulse and colours start again after they were stopped.
    EnterZone();
    {
        SCOPED_TRACE("back inside");
        lit(true);
    }
}

TEST_F(MenuGameSquadTest, TheCounterShowsTheReserveAndAnEmptyReserveDeploysNothing) {
    Launch();
    Play();
    eng().Frame();
    EXPECT_EQ(Counter(), "0") << "every level starts with an empty squad";

    EnterZone();
    eng().Advance(0.3);
    int pushes = PlaysOf("PushButton");
    ASSERT_TRUE(Tap(menuGame()->bAddCop.Get()));
    EXPECT_EQ(PlaysOf("PushButton"), pushes + 1) << "the press is heard";
    EXPECT_EQ(Counter(), "0");
    EXPECT_EQ(UnitsDeployed(), 0);

    // Two pickups' worth of units waiting in the car.
    spawner()->copNumber = spawner()->totalCopNumber = 6;
    // The numbers were set past the pickup code, so a frame has to run before the label shows
    // them.
    eng().Frame();
    EXPECT_EQ(Counter(), "6");
    int pulses = menuGame()->counterPulses();
    ASSERT_TRUE(Tap(menuGame()->bAddCop.Get()));
    EXPECT_EQ(Counter(), "5") << "the reserve, not the squad owned";
    // The two numbers part here: the label went from 6 to 5 while the squad owned stays at 6,
    // which shows that the label does not read the total.
    EXPECT_EQ(spawner()->totalCopNumber, 6);
    EXPECT_EQ(UnitsDeployed(), 1);
    EXPECT_EQ(menuGame()->counterPulses(), pulses + 1);
    EXPECT_EQ(PlaysOf("PushButton"), pushes + 2);

    // The per-kind counter shows the same reserve.
    menuGame()->isGlobalCounter = false;
    menuGame()->SetCounterUI(false);
    eng().Frame();
    EXPECT_EQ(menuGame()->tCopNumber->text, "5");
}

TEST_F(MenuGameSquadTest, TheOnFootButtonLeavesAndReturnsToTheVehicle) {
    Launch();
    Play();
    EnterZone();
    eng().Advance(0.3);
    ASSERT_TRUE(Shown(menuGame()->bOut.Get()));
    ASSERT_TRUE(Tap(menuGame()->bOut.Get()));
    EXPECT_TRUE(player()->isOut);
    // The same button leads back, so it must stay visible and tappable while the player is on
    // foot.
    ASSERT_TRUE(Tap(menuGame()->bOut.Get()));
    EXPECT_FALSE(player()->isOut);
}

TEST_F(MenuGameSquadTest, TheWeaponIconIsChosenOnceWhileTheButtonFiresTheCurrentVehiclesWeapon) {
    Launch();
    PlayWithWeapons();
    MenuGame* m = menuGame();
    ASSERT_EQ(player()->currentVehicule.Get(), player()->car.Get());
    EXPECT_EQ(m->icon->sprite, m->grenade) << "chosen on the first frame: the car's grenade";
    // Plain markers replace both weapons, so a shot can be recognised by name and still lies at
    // its launch point when it is measured.
    player()->mvtController->Grenade = Marker("TestGrenade");
    player()->heliController->Missile = Marker("TestMissile");

    ASSERT_TRUE(Tap(m->bWeapon.Get()));
    engine::GameObject* grenade = LevelChild("TestGrenade");
    ASSERT_NE(grenade, nullptr) << "thrown into the level instance";
    EXPECT_LT(glm::length(grenade->transform()->position() - player()->mvtController->transform()->position()), 0.5f);
    // The tap must fire the current vehicle's weapon alone.
    EXPECT_EQ(LevelChild("TestMissile"), nullptr);

    // A later level on the helicopter keeps the icon; the button fires the missile.
    player()->SetVehicule(true);
    eng().Advance(5.1);   // the cooldown
    EXPECT_EQ(m->icon->sprite, m->grenade);
    ASSERT_TRUE(Tap(m->bWeapon.Get()));
    engine::GameObject* missile = LevelChild("TestMissile");
    ASSERT_NE(missile, nullptr);
    Vector3 launcher = player()->heliController->MissileLauncher->transform()->position();
    EXPECT_LT(glm::length(missile->transform()->position() - launcher), 0.5f);
    EXPECT_EQ(missile->transform()->rotation(), engine::math::Identity());

    // Without a level instance nothing is fired, and nothing breaks.
    eng().Advance(5.1);
    // Removed at once and not at the end of a frame, so the tap that follows already finds no
    // level.
    engine::DestroyImmediate(game()->map()->gameObject());
    engine::LogCapture cap;
    ASSERT_TRUE(Tap(m->bWeapon.Get()));
    EXPECT_TRUE(cap.Contains("MenuGame: no level instance to fire into"));
    EXPECT_FALSE(m->bWeapon->interactable) << "the cooldown runs anyway";
}

TEST_F(MenuGameSquadTest, TheSawSpinsOnTheCarAndOnlyCoolsDownOnTheHelicopter) {
    Launch();
    PlayWithWeapons();
    engine::GameObject* saws = player()->mvtController->Saws.Get();
    ASSERT_NE(saws, nullptr);
    EXPECT_FALSE(saws->activeSelf()) << "hidden when the car is created";

    int draws = PlaysOf("SaberDraw");
    ASSERT_TRUE(Tap(menuGame()->bSaw.Get()));
    EXPECT_EQ(PlaysOf("SaberDraw"), draws + 1);
    EXPECT_TRUE(saws->activeSelf());
    // The saws grow into view: less than half size right after the tap, full size 0.3 s later.
    EXPECT_LT(saws->transform()->localScale().x, 0.5f);
    eng().Advance(0.3);
    EXPECT_FLOAT_EQ(saws->transform()->localScale().x, 1.f);
    EXPECT_TRUE(saws->activeSelf()) << "still turning";
    // This is 1.6 s after the tap, when the three turns are over. They were still running at 0.3
    // s.
    eng().Advance(1.3);
    EXPECT_FALSE(saws->activeSelf()) << "hidden once its three turns are done";

    player()->SetVehicule(true);
    // Outlasts the saw's cooldown; the assertion that follows makes sure of it, since a tap on a
    // disabled button would test nothing.
    eng().Advance(10.1);
    ASSERT_TRUE(menuGame()->bSaw->interactable);
    ASSERT_TRUE(Tap(menuGame()->bSaw.Get()));
    EXPECT_EQ(PlaysOf("SaberDraw"), draws + 2);
    EXPECT_FALSE(menuGame()->bSaw->interactable);
    EXPECT_FALSE(saws->activeSelf()) << "no saw on the helicopter";
}

} // namespace

namespace {

// Checks how unit kinds map to holders and counter texts. Two numberings meet here: the bar and
// the spawner's counters share one order, while team ids follow another. The goose, for example,
// is last in the bar but has team id 4.
class SceneBindingsTest : public MenuGameSquadTest {
public:
    // Holders shown, in the bar's order: cop, dog, giant, bear, shield, goose.
    std::vector<bool> Holders() {
        MenuGame* m = menuGame();
        std::vector<bool> out;
        // Each button sits in a frame inside its holder, so the object that is shown or hidden is
        // two parents up.
        for (Button* b : {m->bAddCop.Get(), m->bAddDog.Get(), m->bAddGiant.Get(), m->bAddBear.Get(), m->bAddShield.Get(), m->bAddGoose.Get()})
            out.push_back(b->transform()->parent()->parent()->gameObject()->activeSelf());
        return out;
    }
};

TEST_F(SceneBindingsTest, TeamLineUpsShowTheirUnitsHoldersByTeamId) {
    Launch();
    Play();
    MenuGame* m = menuGame();
    // Flags are in the bar's order, not in that of the ids. {5, 4, 3} means giant, goose and bear,
    // which are third, sixth and fourth in the bar, so those three flags are true.
    struct Case {
        std::vector<int> ids;   // team ids: cop 0, dog 1, shield 2, bear 3, goose 4, giant 5
        std::vector<bool> shown;
    } cases[] = {
        {{0, 1, 2}, {true, true, false, false, true, false}},
        {{5, 4, 3}, {false, false, true, true, false, true}},
        {{1, 9, -1}, {false, true, false, false, false, false}},   // unknown ids show nothing
        {{3}, {false, false, false, true, false, false}},          // a short list shows what it has
    };
    // The line-ups follow each other on the same screen, so a holder that stayed visible from the
    // one before would fail the comparison.
    for (auto& c : cases) {
        m->TeamUpgradeManager(c.ids);
        EXPECT_EQ(Holders(), c.shown);
        EXPECT_FLOAT_EQ(m->viewPortContent->OffsetMax().x, 0.f);
    }

    // The team screen's slots: only cards in slots 0 to 2 count.
    MenuTeam* team = menuHome()->menuTeam.Get();
    // Gives the in-game screen the team screen whose slots TeamManagerButton reads.
    m->menuTeam.Reset(team);
    auto card = [&](int id) {
        auto* u = engine::World::Current()->CreateObject("Card")->AddComponent<MenuTeamUnit>();
        u->ID = id;
        return engine::Ref<MenuTeamUnit>(u);
    };
    // Slot 0 holds the bear, slot 1 is empty and slot 2 holds the dog. The giant in slot 3 is
    // beyond the line-up, so only dog and bear are expected; the empty slot must be skipped
    // without harm to the one after it.
    team->slotAvailable = {card(3), engine::Ref<MenuTeamUnit>(), card(1), card(5)};
    m->TeamManagerButton();
    EXPECT_EQ(Holders(), (std::vector<bool>{false, true, false, true, false, false}));

    m->ControlVersionGmActivator();
    // The cop's flag is false because the line-up before had already hidden its holder, not
    // because this call did.
    EXPECT_EQ(Holders(), (std::vector<bool>{false, false, false, false, false, false})) << "the cop's holder is left as it was";
    EXPECT_FALSE(m->TextCop->transform()->parent()->gameObject()->activeSelf());
}

TEST_F(SceneBindingsTest, DisplayCountersWritesTheSpawnersPerKindCounters) {
    Launch();
    Play();
    MenuGame* m = menuGame();
    // Six different numbers, so two labels bound the wrong way round would show up.
    spawner()->counter = {1, 2, 3, 4, 5, 6};   // by unit kind: cop, dog, giant, bear, shield, goose
    m->DisplayCounters();
    EXPECT_EQ(m->TextCop->text, "1");
    EXPECT_EQ(m->TextDog->text, "2");
    EXPECT_EQ(m->TextGiant->text, "3");
    EXPECT_EQ(m->TextBear->text, "4");
    EXPECT_EQ(m->TextShield->text, "5");
    EXPECT_EQ(m->TextGoose->text, "6");
    // With one entry, the cop reads 7 and the kinds after it have no number to read.
    spawner()->counter = {7};
    m->DisplayCounters();
    EXPECT_EQ(m->TextCop->text, "7");
    EXPECT_EQ(m->TextGoose->text, "0") << "a short list reads as zero, not past its end";
}

} // namespace

namespace {

// Uses the real weapon templates instead of markers, because the target is kept by the Grenade and
// Rocket components. It covers a target in reach, none in reach, and the helicopter's own search.
TEST_F(MenuGameSquadTest, TheShippedWeaponsAreAimedAtTheClosestTarget) {
    Launch();
    PlayWithWeapons();
    EnterZone();
    eng().Advance(0.3);
    engine::Transform* expected = player()->mvtController->ClosestTarget();
    // Without this check a null here would let a grenade with no target pass the comparison.
    ASSERT_NE(expected, nullptr) << "a protester within the car's target box";
    ASSERT_TRUE(Tap(menuGame()->bWeapon.Get()));
    auto grenades = game()->map()->gameObject()->GetComponentsInChildren<Grenade>();
    ASSERT_EQ(grenades.size(), 1u);
    EXPECT_EQ(grenades[0]->target(), expected);

    // Far from everything: fired all the same, with no target.
    LeaveZone();
    // Leaving the zone may not be enough to clear the car's target box, so the car goes much
    // further away; the null check after the wait confirms it.
    DriveTo(Vector3(0, 0, -200));
    eng().Advance(5.1);
    ASSERT_EQ(player()->mvtController->ClosestTarget(), nullptr);
    ASSERT_TRUE(Tap(menuGame()->bWeapon.Get()));
    grenades = game()->map()->gameObject()->GetComponentsInChildren<Grenade>();
    ASSERT_FALSE(grenades.empty());
    // The first grenade may still be in the level, so the count is left open and the last one
    // found is taken as the new one.
    EXPECT_EQ(grenades.back()->target(), nullptr);

    // The helicopter's missile, with the crowd in its target box.
    player()->SetVehicule(true);
    // The helicopter searches at an offset along z, so it is placed that far before the crowd to
    // bring the crowd into its target box.
    Vector3 near = crowd()->transform()->position() - Vector3(0, 0, HeliController::kSearchOffsetZ);
    player()->helicopter->transform()->SetPosition(near);
    eng().Advance(5.1);
    // Asked after the wait, because the closest target may change during those 5.1 s. No frame
    // runs between this and the press, so both see the same positions.
    engine::Transform* aim = player()->heliController->ClosestTarget();
    ASSERT_NE(aim, nullptr);
    // Pressed between frames: this close to the ground the missile hits at its first step.
    menuGame()->bWeapon->Press();
    auto missiles = game()->map()->gameObject()->GetComponentsInChildren<Rocket>();
    // The grenades are a different component, so this count covers the missile alone.
    ASSERT_EQ(missiles.size(), 1u);
    EXPECT_EQ(missiles[0]->target(), aim);
}

} // namespace
