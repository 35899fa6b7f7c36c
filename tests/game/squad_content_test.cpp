// The squad's shipped content: unit, protester, crowd, pickup and effect
// templates load and build cleanly, and a level is cleared by the squad
// alone, its hits landing on the models' animation events.
#include "engine/anim/animator.h"
#include "engine/data/resources.h"
#include "engine/render/particle_system.h"
#include "game/anim_trigger.h"
#include "game/bonus_cop.h"
#include "game/vfx_manager.h"
#include "scene_fixture.h"

using namespace game_test;
using engine::LogCapture;
using engine::Vector3;

namespace {

std::shared_ptr<engine::Template> Tpl(const std::string& path) { return engine::Resources::Load<engine::Template>(path); }

// Each folder has to list at least one template, because an empty list would skip the inner loop
// and let the test pass with nothing built.
TEST_F(SquadTest, EveryShippedSquadTemplateBuildsWithoutErrors) {
    Boot();
    for (const char* folder : {"Units", "Protesters", "Crowds", "Pickups", "Effects"}) {
        auto names = engine::Resources::List(folder, typeid(engine::Template));
        EXPECT_FALSE(names.empty()) << folder;
        for (auto& path : names) {
            SCOPED_TRACE(path);
            // The capture lives for one template and opens before Instantiate, so an error logged
            // during the build is reported under that template's path and not under a later one.
            LogCapture log;
            engine::GameObject* go = engine::Instantiate(Tpl(path), nullptr);
            ASSERT_NE(go, nullptr);
            for (auto& l : log.Lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
            // Removed at once so that the next template is built without this instance still in
            // the scene.
            engine::DestroyImmediate(go);
        }
    }
}

// Each kind is checked alone first, then all pairs are compared. The units are left alive on
// purpose: the pointers gathered in cops are read again after the loop.
TEST_F(SquadTest, SixUnitKindsEachWithTheirOwnValues) {
    Boot();
    struct Kind { const char* path; Cop::UnitType type; };
    std::vector<Cop*> cops;
    for (Kind k : {Kind{"Units/Cop", Cop::UnitType::cop}, Kind{"Units/Dog", Cop::UnitType::dog}, Kind{"Units/Giant", Cop::UnitType::giant},
                   Kind{"Units/Bear", Cop::UnitType::bear}, Kind{"Units/Shield", Cop::UnitType::shield}, Kind{"Units/Goose", Cop::UnitType::goose}}) {
        SCOPED_TRACE(k.path);
        engine::GameObject* go = engine::Instantiate(Tpl(k.path), nullptr);
        Cop* c = go->GetComponent<Cop>();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->unitType, k.type);
        // The references are folded into one condition, so a failure tells which unit is
        // incomplete but not which reference is null.
        EXPECT_TRUE(c->copAnimator && c->aiSteer && c->hitPosition && c->baseAbility && c->upgrade_1 && c->upgrade_2);
        EXPECT_GT(c->speed, 0);
        EXPECT_GT(c->stopDistance, 0);
        EXPECT_NE(go->GetComponent<engine::Rigidbody>(), nullptr);
        // The relay is looked up on the object that holds the animator, which may be a child of
        // the unit, and it must point back to this same Cop. A relay on the unit's root would not
        // be found when the animator sits lower down.
        auto* relay = c->copAnimator->gameObject()->GetComponent<AnimTrigger>();
        ASSERT_NE(relay, nullptr);
        EXPECT_EQ(relay->cop.Get(), c);
        cops.push_back(c);
    }
    // No two kinds share speed and stop distance.
    for (size_t i = 0; i < cops.size(); ++i)
        for (size_t j = i + 1; j < cops.size(); ++j)
            EXPECT_FALSE(cops[i]->speed == cops[j]->speed && cops[i]->stopDistance == cops[j]->stopDistance) << i << " " << j;
}

// Crowd1 to Crowd6 are built in order and each is compared with the one before. Equal counts or
// radii pass, a drop fails: sizes 4, 4, 6 would do, 4, 6, 5 would not.
TEST_F(SquadTest, CrowdsGrowOverTheLevelsAndSomeAreAggressive) {
    Boot();
    auto crowds = engine::Resources::List("Crowds", typeid(engine::Template));
    ASSERT_GE(crowds.size(), 6u);
    // Starting from zero lets the first crowd pass whatever its size.
    size_t prevCount = 0;
    float prevRadius = 0;
    int aggressiveTotal = 0;
    for (int i = 1; i <= 6; ++i) {
        engine::GameObject* go = engine::Instantiate(Tpl("Crowds/Crowd" + std::to_string(i)), nullptr);
        auto ps = go->GetComponentsInChildren<Protester>(true);
        float r = go->GetComponent<engine::SphereCollider>()->radius;
        EXPECT_GE(ps.size(), prevCount) << i;
        EXPECT_GE(r, prevRadius) << i;
        prevCount = ps.size();
        prevRadius = r;
        for (auto* p : ps) aggressiveTotal += p->agressive;
        if (i == 1) {
            for (auto* p : ps) EXPECT_FALSE(p->agressive);
        }
        engine::DestroyImmediate(go);
    }
    // The total runs over all six crowds. Since the first may hold no aggressive protester, the
    // ten have to come from crowds 2 to 6, in whatever split.
    EXPECT_GE(aggressiveTotal, 10);
}

// Boot is not used here because it loads the small JSON scene, whose effect list is empty. The hub
// is run by hand before the shipped scene is loaded.
TEST_F(SquadTest, SceneListsTheFourEffects) {
    Start();
    QXBootstrapper::ApplyExecutionOrder();
    QXBootstrapper::ExecuteQXManager();
    ASSERT_TRUE(eng().LoadScene("Scenes/Game"));
    VfxManager* vfx = QXBehaviour::GAME->vfxManager.Get();
    ASSERT_NE(vfx, nullptr);
    for (const char* n : {"CollectFx", "TextFx", "SplashCop", "Splash"}) {
        SCOPED_TRACE(n);
        auto tpl = vfx->GetTemplate(n);
        ASSERT_NE(tpl, nullptr);
        engine::GameObject* go = engine::Instantiate(tpl, nullptr);
        // The particle system may sit on a child, so a template whose root only groups its parts
        // passes too.
        EXPECT_NE(go->GetComponentInChildren<engine::ParticleSystem>(), nullptr);
    }
}

TEST_F(SquadTest, LevelClearedByTheSquadAlone) {
    Boot();
    CopSpawner* s = spawner();
    // The fixture's spawner has no templates set, so the shipped ones are assigned here before the
    // first deployment.
    s->CopTemplate = Tpl("Units/Cop");
    s->DogTemplate = Tpl("Units/Dog");
    s->GiantTemplate = Tpl("Units/Giant");
    s->BearTemplate = Tpl("Units/Bear");
    s->ShieldTemplate = Tpl("Units/Shield");
    s->GooseTemplate = Tpl("Units/Goose");
    // Everything lies along z: the pickup at 20, the crowd at 60. The second stop at 52 leaves 8
    // units to the crowd's centre.
    json crowd = {{"template", "Crowds/Crowd2"}, {"name", "Crowd"}, {"transform", {{"position", V3(0, 0, 60)}}}};
    json pickup = {{"template", "Pickups/Pickup4"}, {"name", "Pickup"}, {"transform", {{"position", V3(0, 0, 20)}}}};
    Level(json::array({crowd, pickup}));
    Play();
    // Opened before the fight, since the win message can only be found if the capture already
    // exists when it is logged.
    LogCapture log;
    DriveTo(Vector3(0, 0, 20));
    EXPECT_EQ(s->copNumber, 6);
    DriveTo(Vector3(0, 0, 52));   // inside the zone, short of the crowd
    ASSERT_TRUE(menu()->buttonsLit());
    for (auto& tpl : {s->CopTemplate, s->DogTemplate, s->GiantTemplate, s->BearTemplate, s->ShieldTemplate, s->GooseTemplate}) {
        ASSERT_NE(s->SpawnCop(tpl), nullptr);
        // Ten frames between deployments keep the units from all appearing in the same frame. Six
        // units use up the reserve of six, hence the zero below.
        eng().Frames(10);
    }
    EXPECT_EQ(s->copNumber, 0);
    Crowd* c = CrowdAt("Game/TestLevel/Crowd");
    // The loop ends as soon as the crowd is dead and gives up after 120 steps of 0.5, 60 in all.
    // The check after it tells a win from a timeout.
    for (int i = 0; i < 120 && !c->crowdDead; ++i) eng().Advance(0.5);
    EXPECT_TRUE(c->crowdDead);
    EXPECT_GT(PlaysStartingWith("Punch"), 0);
    EXPECT_GT(PlaysStartingWith("DeathMan"), 0);
    EXPECT_TRUE(log.Contains("WIN YEEEEEEEEY !! "));
    // The Win state is looked for a while after the crowd's death, not in the same step.
    eng().Advance(1.6);
    EXPECT_EQ(game()->state(), Game::States::Win);
    // Survivors walk back into the car until Win stops all movement; every
    // owned unit is then either back in the reserve or still standing.
    eng().Advance(5);
    // Deployed units are found under Game/Trash, so counting there gives those that have not gone
    // back into the car.
    int standing = 0;
    for (auto* u : world().Find("Game/Trash")->GetComponentsInChildren<Cop>(false)) {
        EXPECT_TRUE(u->backToCar());
        ++standing;
    }
    // The reserve was 0 after the last deployment, so a count above 0 means that units did return.
    EXPECT_GT(s->copNumber, 0);
    // No unit may be lost or counted twice: with 3 back in the reserve and 1 still standing, the
    // total has to be 4.
    EXPECT_EQ(s->copNumber + standing, s->totalCopNumber);
    EXPECT_GT(s->totalCopNumber, 0);
}

} // namespace

namespace {

// The bad entry comes first and a good one second, which shows that a missing template does not
// stop the rest of the list from loading.
TEST_F(SquadTest, MissingEffectTemplateLeavesAnEmptyEntry) {
    Boot();
    LogCapture log;
    engine::GameObject* go = Spawn({{"name", "Fx"},
                                    {"components", json::array({{{"type", "VfxManager"},
                                                                 {"effects", json::array({{{"name", "Splash"}, {"vfx", "Effects/NoSuchEffect"}},
                                                                                          {{"name", "TextFx"}, {"vfx", "Effects/TextFx"}}})}}})}});
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(log.Contains("VfxManager: effect template 'Effects/NoSuchEffect' is missing"));
    VfxManager* vfx = go->GetComponent<VfxManager>();
    EXPECT_EQ(vfx->GetTemplate("Splash"), nullptr);
    EXPECT_NE(vfx->GetTemplate("TextFx"), nullptr);
    // Playing a null template must do nothing, so the number of children under Trash has to be the
    // same before and after the call.
    int before = static_cast<int>(world().Find("Game/Trash")->transform()->childCount());
    vfx->PlayVfx(vfx->GetTemplate("Splash"), Vector3(0), engine::math::Identity(), 1.5f);
    EXPECT_EQ(static_cast<int>(world().Find("Game/Trash")->transform()->childCount()), before);
}

} // namespace
