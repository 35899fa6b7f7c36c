// The team screen played through the program's own headless loop at
// 576 x 1244 (tests/screens/scripts/team.txt and team_level7.txt): from a
// fresh install the cop card is held over slot 1 and dropped there, the dog
// is unlocked through a rewarded ad and replaces the cop, and back goes home;
// a player at saved level 7 opens the screen with cards 1 to 3 unlocked.
// Screenshots are kept in build/team_end_to_end/.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "kit/a_data_manager.h"
#include "script_run.h"
#include "squad_harness.h"

using nlohmann::json;
using script_run::Dump;

namespace {

const std::string kTeam = "Canvas/MenuHome/MenuTeam";
const std::string kPool = kTeam + "/characterBox";

// The rewarded ad loads at once, pays and closes by itself after 2 s.
int RunScript(const std::string& script, const std::string& dataDir, const std::string& out, const std::string& log) {
    script_run::Run run{script, dataDir, out, log};
    run.adPays = true;
    return script_run::RunScript(run);
}

std::string Slot(const Dump& d, int i) {
    json slots = d.Field(kTeam, "MenuTeam", "slotAvailable");
    return slots.is_array() && i < static_cast<int>(slots.size()) && slots[i].is_string() ? slots[i].get<std::string>() : "";
}

TEST(TeamEndToEnd, CopHeldOverASlotDogUnlockedByAnAdAndSwappedIn) {
    engine::Log::SetConsole(false);
    std::string out = script_run::FreshOutput("team_end_to_end");
    squad_test::TempDir fresh("squad-team-data");
    std::string script = script_run::PrepareScript("team.txt", out);
    ASSERT_FALSE(script.empty());
    ASSERT_EQ(RunScript(script, fresh.path, out, "log.txt"), 0) << script_run::ReadFile(out + "/log.txt");

    // The screen opens over the home screen; only the cop can be dragged.
    Dump open(out + "/1_open.json");
    EXPECT_TRUE(open.Active(kTeam));
    EXPECT_TRUE(open.Active("Canvas/MenuHome/PlayArea/bPlay")) << "the home screen stays beneath";
    EXPECT_FALSE(open.Active(kTeam + "/bBack"));
    EXPECT_FALSE(open.Active(kPool + "/CardCop/Lock"));
    EXPECT_EQ(open.Field(kPool + "/CardCop", "MenuTeamUnit", "canMove"), true);
    for (const char* locked : {"CardDog", "CardShield", "CardBear", "CardGoose", "CardGiant"}) {
        SCOPED_TRACE(locked);
        EXPECT_TRUE(open.Active(kPool + "/" + locked + "/Lock"));
        EXPECT_TRUE(open.Active(kPool + "/" + locked + "/AdVideo"));
    }

    // Mid-drag: the card follows the finger above the screen, slot 1 alone is lit and green.
    Dump drag(out + "/2_drag.json");
    EXPECT_TRUE(drag.Find(kTeam + "/CardCop"));
    EXPECT_EQ(drag.Field(kTeam, "MenuTeam", "slotActive"), json::array({false, true, false}));
    EXPECT_EQ(drag.Field(kTeam + "/Slots/TeamSlot1", "Image", "color"), json::array({0, 1, 0, 0.5}));

    Dump cop(out + "/3_cop.json");
    EXPECT_EQ(Slot(cop, 1), kTeam + "/CardCop");
    EXPECT_TRUE(cop.Active(kTeam + "/bBack"));

    // The locked dog's press put the rewarded ad on screen; its reward unlocked the card.
    std::string mediation = script_run::ReadFile(fresh.path + "/mediation.jsonl");
    EXPECT_NE(mediation.find("rewarded"), std::string::npos);
    Dump unlocked(out + "/5_unlocked.json");
    EXPECT_FALSE(unlocked.Active(kPool + "/CardDog/Lock"));
    EXPECT_FALSE(unlocked.Active(kPool + "/CardDog/AdVideo"));
    EXPECT_FALSE(unlocked.Active(kPool + "/CardDog/LevelBanner"));
    EXPECT_EQ(unlocked.Field(kPool + "/CardDog", "MenuTeamUnit", "canMove"), true);

    // The dog takes slot 1; the cop is back in the pool.
    Dump lineup(out + "/6_lineup.json");
    EXPECT_EQ(Slot(lineup, 1), kTeam + "/CardDog");
    EXPECT_EQ(Slot(lineup, 0), "");
    EXPECT_EQ(Slot(lineup, 2), "");
    EXPECT_TRUE(lineup.Find(kPool + "/CardCop"));

    Dump home(out + "/7_home.json");
    EXPECT_FALSE(home.Active(kTeam));
    EXPECT_EQ(home.Screen(), "MenuHome");

    // A player at saved level 7: dog, shield and bear unlocked on the way home.
    squad_test::TempDir level7("squad-team-data7");
    engine::Prefs::Open(level7.path);
    ADataManager::SetInt("LEVEL", 7);
    engine::Prefs::Close();
    script = script_run::PrepareScript("team_level7.txt", out);
    ASSERT_EQ(RunScript(script, level7.path, out, "log_level7.txt"), 0) << script_run::ReadFile(out + "/log_level7.txt");
    Dump seven(out + "/8_level7.json");
    for (const char* card : {"CardCop", "CardDog", "CardShield", "CardBear"}) EXPECT_FALSE(seven.Active(kPool + "/" + card + "/Lock")) << card;
    for (const char* card : {"CardGoose", "CardGiant"}) EXPECT_TRUE(seven.Active(kPool + "/" + card + "/Lock")) << card;

    script_run::ExpectScreenshots(out, {"team_open", "team_drag", "team_lineup", "team_level7"});
}

} // namespace
