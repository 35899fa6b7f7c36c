// The upgrades from a fresh install, driven by the automation script
// (tests/screens/scripts/upgrades.txt) through the program's own headless
// loop: the dog is unlocked and raised to level 2 through rewarded ads, then
// deployed on level 1 wearing its level-2 parts. Screenshots at 576 x 1244
// of the cop, the locked dog, the dog at level 2 and the spawn bar with the
// dog are kept in the build folder (upgrades_end_to_end/).
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "script_run.h"
#include "squad_harness.h"

using nlohmann::json;
using script_run::Dump;

namespace {

TEST(UpgradesEndToEnd, TheDogUnlockedAndRaisedToLevelTwoFightsInItsLevelTwoParts) {
    engine::Log::SetConsole(false);
    squad_test::TempDir data("squad-upgrades-data");
    const std::string out = script_run::FreshOutput("upgrades_end_to_end");
    const script_run::Run run{script_run::PrepareScript("upgrades.txt", out), data.path, out};
    ASSERT_FALSE(run.script.empty());
    ASSERT_EQ(script_run::RunScript(run), 0) << run.Log();

    const std::string screen = "Canvas/MenuUpgrade";
    Dump cop(out + "/1_cop.json");
    EXPECT_EQ(cop.Screen(), "MenuUpgrade");
    EXPECT_TRUE(cop.Active("UpgradeScene"));
    EXPECT_EQ(cop.Field(screen + "/bUnlock/tUnlock", "Text", "text"), "MAXED !");
    EXPECT_TRUE(cop.Active(screen + "/bUpgrade"));

    Dump unlocked(out + "/2_unlocked.json");
    EXPECT_EQ(unlocked.Field("UpgradeScene/Capsule1", "Capsule", "unlocked"), true);
    EXPECT_EQ(unlocked.Field(screen + "/bUnlock/tUnlock", "Text", "text"), "MAXED !");
    EXPECT_TRUE(unlocked.Active(screen + "/bUpgrade"));

    Dump level2(out + "/3_level2.json");
    EXPECT_TRUE(level2.Active("UpgradeScene/Capsule1/Model/Body/Upgrade1"));
    EXPECT_TRUE(level2.Active("UpgradeScene/Capsule1/Model/Body/Upgrade2"));
    EXPECT_FALSE(level2.Active("UpgradeScene/Capsule1/Model/Body/Base"));
    EXPECT_FALSE(level2.Active(screen + "/bUpgrade")) << "no level-up at 2";

    Dump fight(out + "/4_dog.json");
    EXPECT_EQ(fight.Screen(), "MenuGame");
    EXPECT_EQ(fight.Level(), "Map0");
    EXPECT_FALSE(fight.Active("UpgradeScene"));
    EXPECT_TRUE(fight.Active("Canvas/MenuGame/SpawnBar/Viewport/Content/HolderDog"));
    ASSERT_NE(fight.Find("Game/Trash/Dog"), nullptr) << "a dog was deployed";
    EXPECT_EQ(fight.Field("Game/Trash/Dog", "Cop", "unitLvl"), 2);
    EXPECT_TRUE(fight.Active("Game/Trash/Dog/Model/Body/Upgrade2"));
    EXPECT_TRUE(fight.Active("Game/Trash/Dog/Model/Body/Upgrade1"));
    EXPECT_FALSE(fight.Active("Game/Trash/Dog/Model/Body/Base"));

    std::string log = run.Log();
    EXPECT_NE(log.find("From capsule 1"), std::string::npos);
    EXPECT_NE(log.find("From capsule 2"), std::string::npos);
    script_run::ExpectScreenshots(out, {"upgrade_cop", "upgrade_dog_locked", "upgrade_dog_level2", "spawn_bar_dog"});
}

} // namespace
