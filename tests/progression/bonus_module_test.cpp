// The bonus module: what persists, what each level start switches, what a
// level excludes.
#include "game/heli_controller.h"
#include "game/map.h"
#include "game/mvt_controller.h"
#include "game/player.h"
#include "progression_fixture.h"

using namespace progression_test;

namespace {

// Checks the rules of a bonus from unlock to expiry. Its persistence is 0 when it is not running,
// -1 when unlocked for good, and otherwise the number of levels left. UnlockBonus sets that
// number, a level start switches the effects to match it, and a win or a loss takes one off, while
// going back home does not. Effects are therefore read after Play() and counts after SetState. An
// ExcludeBonus on the level's root takes a bonus out of the lists and effects without stopping its
// countdown.
class BonusModuleTest : public ProgressionTest {
public:
    Player* player() { return QXBehaviour::PLAYER.Get(); }
    // Reads the button's own flag, so the answer does not depend on whether the game menu around
    // it is showing.
    bool WeaponShown() { return menuGame()->bWeapon->gameObject()->activeSelf(); }
    bool SawShown() { return menuGame()->bSaw->gameObject()->activeSelf(); }
    static std::vector<std::string> Keys(const std::vector<Bonus*>& list) {
        std::vector<std::string> out;
        for (Bonus* b : list) out.push_back(b->key);
        return out;
    }
    // Puts an ExcludeBonus on the current level's root, as a helicopter level carries.
    void ExcludeOnThisLevel(std::vector<std::string> keys) {
        auto* ex = game()->map()->gameObject()->AddComponent<ExcludeBonus>();
        ex->bonuses = std::move(keys);
        // Reset comes last, once the component holds its keys, so the exclusion is in force for
        // whatever the test asks next.
        BonusModule::Reset();
    }
};

TEST_F(BonusModuleTest, TheSceneHoldsTheFourBonusesAsChildrenOfGame) {
    Launch();
    ASSERT_EQ(BonusModule::Instance()->bonuses.size(), 4u);
    std::vector<std::string> keys;
    for (auto& b : BonusModule::Instance()->bonuses) {
        keys.push_back(b->key);
        EXPECT_EQ(b->transform()->parent(), game()->transform());
        EXPECT_EQ(b->persistence(), 0);
        EXPECT_TRUE(b->sprite) << b->key;
    }
    // Compares the order as well as the content: the scene's bonuses must come in the order of
    // kKeys.
    EXPECT_EQ(keys, kKeys);
}

TEST_F(BonusModuleTest, OnlyAStoredFullUnlockSurvivesARestart) {
    Preset([] {
        // The stored name is "BONUS" followed by the bonus key. Both values are written before
        // Launch, since this is about what the module picks up on starting.
        engine::Prefs::SetInt("BONUSWEAPON", -1);
        engine::Prefs::SetInt("BONUSSAWS", 2);
    });
    Launch();
    EXPECT_EQ(BonusOf("WEAPON")->persistence(), -1);
    EXPECT_EQ(BonusOf("SAWS")->persistence(), 0) << "a stored 2 is ignored";
    EXPECT_TRUE(BonusModule::IsBonusActive("WEAPON"));
    EXPECT_FALSE(BonusModule::IsBonusActive("SAWS"));

    // Taken again for two levels: memory says 2, the store keeps -1.
    BonusModule::UnlockBonus("WEAPON", 2);
    EXPECT_EQ(BonusOf("WEAPON")->persistence(), 2);
    // No FreshData between Stop and Launch: the second run must see the same store, where -1
    // outlived the 2 held in memory.
    Stop();
    Launch();
    EXPECT_EQ(BonusOf("WEAPON")->persistence(), -1);
    EXPECT_EQ(engine::Prefs::GetInt("BONUSWEAPON", 0), -1);
}

TEST_F(BonusModuleTest, ALevelStartSwitchesEveryBonusOffThenTheRunningOnesOn) {
    Launch();
    Player* p = player();
    // Something else left the effects on.
    menuGame()->bWeapon->gameObject()->SetActive(true);
    menuGame()->bSaw->gameObject()->SetActive(true);
    p->UnitMoreFaster = true;
    // 7 is neither the plain speed of 50 nor the bonus speed of 100, so a level start that left
    // the field alone would be noticed.
    p->mvtController->maxSpeed = 7;
    Play();
    EXPECT_FALSE(WeaponShown());
    EXPECT_FALSE(SawShown());
    EXPECT_FALSE(p->UnitMoreFaster);
    EXPECT_FLOAT_EQ(p->mvtController->maxSpeed, 50);
    EXPECT_FLOAT_EQ(p->mvtController->accelationFactor, 0.25f);
    EXPECT_FLOAT_EQ(p->heliController->maxSpeed, 25);
    EXPECT_FLOAT_EQ(p->heliController->accelationFactor, 1);

    game()->SetState(States::Home);
    eng().Frame();
    // Unlocking at home changes no effect yet; the Play() below applies them.
    for (const auto& k : kKeys) BonusModule::UnlockBonus(k, -1);
    Play();
    EXPECT_TRUE(WeaponShown());
    EXPECT_TRUE(SawShown());
    EXPECT_TRUE(p->UnitMoreFaster);
    EXPECT_FLOAT_EQ(p->mvtController->maxSpeed, 100);
    // The acceleration factor moves in opposite directions: the car's rises from 0.25 to 0.75, the
    // helicopter's falls from 1 to 0.75, while both top speeds double.
    EXPECT_FLOAT_EQ(p->mvtController->accelationFactor, 0.75f);
    EXPECT_FLOAT_EQ(p->heliController->maxSpeed, 50);
    EXPECT_FLOAT_EQ(p->heliController->accelationFactor, 0.75f);
}

TEST_F(BonusModuleTest, ABonusTakenForTwoLevelsRunsForTwoLevelStarts) {
    for (States end : {States::Win, States::Lose}) {
        SCOPED_TRACE(end == States::Win ? "won levels" : "lost levels");
        FreshData();
        Launch();
        BonusModule::UnlockBonus("SAWS", 2);
        EXPECT_EQ(BonusOf("SAWS")->persistence(), 2);
        for (int level = 0; level < 2; ++level) {
            Play();
            EXPECT_TRUE(SawShown()) << "level " << level;
            game()->SetState(end);
            // The count drops as the level ends, not on the way home: 2 becomes 1 after level 0,
            // and 1 becomes 0 after level 1.
            EXPECT_EQ(BonusOf("SAWS")->persistence(), 1 - level);
            EXPECT_TRUE(SawShown()) << "nothing switches a bonus off when a level ends";
            game()->SetState(States::Home);
            eng().Frame();
        }
        // The third start finds a count of 0, and this is where the saw finally goes.
        Play();
        EXPECT_FALSE(SawShown());
        EXPECT_FALSE(BonusModule::IsBonusActive("SAWS"));
    }
}

TEST_F(BonusModuleTest, TheBackButtonCountsNoLevel) {
    Launch();
    BonusModule::UnlockBonus("FAST SQUAD", 2);
    Play();
    game()->SetState(States::Home);
    // Leaving for home without a win or a loss keeps both levels, so the player does not lose a
    // paid level by backing out.
    EXPECT_EQ(BonusOf("FAST SQUAD")->persistence(), 2);
}

TEST_F(BonusModuleTest, AnExcludedBonusIsNeitherActiveNorInactiveNorApplied) {
    Launch();
    BonusModule::UnlockBonus("SAWS", 2);
    ExcludeOnThisLevel({"SAWS"});
    EXPECT_EQ(Keys(BonusModule::GetActiveBonuses()), std::vector<std::string>{});
    // Three keys out of four: SAWS runs with 2 levels left, yet appears in neither list while the
    // level excludes it.
    EXPECT_EQ(Keys(BonusModule::GetInactiveBonuses()), (std::vector<std::string>{"WEAPON", "FAST SQUAD", "FAST VEHICLE"}));
    EXPECT_FALSE(BonusModule::IsBonusActive("SAWS"));
    Play();
    EXPECT_FALSE(SawShown()) << "not applied on this level";
    game()->SetState(States::Lose);
    EXPECT_EQ(BonusOf("SAWS")->persistence(), 1) << "yet it counts down";
}

TEST_F(BonusModuleTest, AKeyNamingNoBonusChangesNothing) {
    Launch();
    // The capture has to exist before the call, or the warning would be missed.
    engine::LogCapture capture;
    BonusModule::UnlockBonus("NOPE", -1);
    // An unknown key must not reach the store either, even with -1, the value that is normally
    // saved.
    EXPECT_FALSE(engine::Prefs::HasKey("BONUSNOPE"));
    EXPECT_FALSE(BonusModule::IsBonusActive("NOPE"));
    for (const auto& k : kKeys) EXPECT_EQ(BonusOf(k)->persistence(), 0);
    EXPECT_TRUE(capture.Contains("BonusModule: no bonus \"NOPE\" to unlock"));
}

TEST_F(BonusModuleTest, TheHelicopterLevelsExcludeTheSaws) {
    Start();   // the shipped resources
    for (int i = 0; i < 12; ++i) {
        auto tpl = engine::Resources::Load<engine::Template>("Maps/Map" + std::to_string(i));
        ASSERT_TRUE(tpl);
        bool heli = false;
        std::vector<std::string> excluded;
        for (auto& c : tpl->json["components"]) {
            if (c["type"] == "Map") heli = c.value("isHelicopterMap", false);
            if (c["type"] == "ExcludeBonus") excluded = c["bonuses"].get<std::vector<std::string>>();
        }
        // Compared after the loop, so the order of the components does not matter. It fails both
        // for a helicopter map without the exclusion and for an ordinary map that has one.
        EXPECT_EQ(excluded, heli ? std::vector<std::string>{"SAWS"} : std::vector<std::string>{}) << "Map" << i;
    }
}

} // namespace
