// The shipped game, headless: "Maps/Map0" played from Playing the way a
// player does it (through both road pickups, into the crowd's zone, every
// unit deployed, then waiting), to Win; and lost when the squad is wiped out.
#include "engine/prefs/prefs.h"
#include "engine/render/render_system.h"
#include "game/bonus_cop.h"
#include "game/data_manager.h"
#include "kit/boot.h"
#include "scene_fixture.h"

using namespace game_test;
using engine::Vector3;
using States = Game::States;

namespace {

class SquadEndToEnd : public SquadTest {
protected:
    // Drives through every pickup, then into the crowd's zone.
    Crowd* CollectAndEnter() {
        Map* map = game()->map();
        for (BonusCop* p : map->gameObject()->GetComponentsInChildren<BonusCop>()) DriveTo(p->transform()->position());
        EXPECT_EQ(spawner()->copNumber, 6);   // Map0's two pickups of 3
        auto crowds = map->gameObject()->GetComponentsInChildren<Crowd>();
        EXPECT_EQ(crowds.size(), 1u);
        Crowd* c = crowds.at(0);
        DriveTo(c->transform()->position() + Vector3(0, 0, -5));
        EXPECT_TRUE(spawner()->inZone);
        return c;
    }
    void DeployAll() {
        CopSpawner* s = spawner();
        for (auto& t : {s->CopTemplate, s->DogTemplate, s->GiantTemplate, s->BearTemplate, s->ShieldTemplate, s->GooseTemplate}) {
            ASSERT_NE(s->SpawnCop(t), nullptr);
            eng().Frames(20);
        }
    }
};

TEST_F(SquadEndToEnd, Map0IsWonByTheSquadAndTheSavedLevelAdvances) {
    LaunchShipped();
    Crowd* crowd = CollectAndEnter();
    DeployAll();
    for (int i = 0; i < 120 && game()->state() == States::Playing; ++i) eng().Advance(0.5);
    EXPECT_TRUE(crowd->crowdDead);
    EXPECT_EQ(game()->state(), States::Win);
    EXPECT_EQ(QXBehaviour::DATAMANAGER->GetLevel(), 2);
}

TEST_F(SquadEndToEnd, Map0IsLostWhenTheSquadIsWipedOutAndTheLevelStays) {
    LaunchShipped();
    Crowd* crowd = CollectAndEnter();
    // This crowd turns on the squad: every protester attacks, hard.
    for (auto& p : crowd->allProtesters) {
        p->agressive = true;
        p->range = 6;
        p->damage = 50;
        p->hitRate = 0.5f;
        p->health = 1e6f;
    }
    DeployAll();
    spawner()->copNumber = 0;
    for (int i = 0; i < 120 && game()->state() == States::Playing; ++i) eng().Advance(0.5);
    EXPECT_EQ(game()->state(), States::Lose);
    EXPECT_EQ(spawner()->totalCopNumber, 0);
    EXPECT_EQ(QXBehaviour::DATAMANAGER->GetLevel(), 1);
}

// Screenshots of the squad fighting Map0's crowd, from the zoomed car camera.
TEST_F(SquadEndToEnd, ScreenshotsOfUnitsFightingACrowd) {
    LaunchShipped(true);
    auto* rs = engine::RenderSystem::Get();
    if (!rs || !rs->HasContext()) GTEST_SKIP() << "no GL context";
    Crowd* crowd = CollectAndEnter();
    DeployAll();
    const char* env = std::getenv("SQUAD_FIGHT_PNG");
    std::string base = env ? env : std::string(SQUAD_BINARY_DIR) + "/squad_fight";
    eng().Advance(3);
    EXPECT_TRUE(rs->SaveScreenshot(base + "_1.png"));
    eng().Advance(3);
    EXPECT_TRUE(rs->SaveScreenshot(base + "_2.png"));
    EXPECT_LT(crowd->allProtesters.size(), 4u);   // the fight is under way
}

} // namespace
