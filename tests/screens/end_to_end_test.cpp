// The whole game from a fresh install, driven by the automation script the
// way a player plays it (tests/screens/scripts/end_to_end.txt): Play on the
// home screen, level 1 ("Maps/Map0") won, Next, the bonus offer declined,
// level 2 lost, Retry. Run
// through the program's own loop, headless and windowed (a scripted run keeps
// the script's game time in a window too); screenshots of the home, in-game,
// win and lose screens at 576 x 1244 are kept in the build folder
// (end_to_end_<mode>/).
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/crowd.h"
#include "game/data_manager.h"
#include "game/game.h"
#include "game/map.h"
#include "game/protester.h"
#include "script_run.h"
#include "squad_harness.h"

using nlohmann::json;
using States = Game::States;

namespace {

using script_run::Dump;

class EndToEnd : public ::testing::TestWithParam<bool> {};

TEST_P(EndToEnd, FreshInstallWinsLevelOneLosesLevelTwoAndRetries) {
    const bool windowed = GetParam();
    engine::Log::SetConsole(false);
    squad_test::TempDir data("squad-e2e-data");
    std::string out = script_run::FreshOutput(std::string("end_to_end_") + (windowed ? "windowed" : "headless"));
    // Ads answer quickly and close by themselves, in a window too.
    script_run::Run run{script_run::PrepareScript("end_to_end.txt", out), data.path, out};
    ASSERT_FALSE(run.script.empty());
    run.headless = !windowed;
    run.afterBoot = [] {
        // The first crowd of level 2 holds no aggressive protester, so the
        // squad thrown into it cannot fall there. Here its crowds turn on the
        // squad, so the player loses it right at that crowd.
        Game* g = QXBehaviour::GAME.Get();
        if (g)
            g->onStateChanged.Add([g](States s) {
                if (s != States::Playing || !QXBehaviour::DATAMANAGER || QXBehaviour::DATAMANAGER->GetLevel() != 2 || !g->map()) return;
                for (Crowd* c : g->map()->gameObject()->GetComponentsInChildren<Crowd>(true))
                    for (auto& p : c->allProtesters)
                        if (Protester* pr = p.Get()) {
                            pr->agressive = true;
                            pr->range = 8;
                            pr->damage = 50;
                            pr->hitRate = 0.5f;
                            pr->health = 1e6f;
                        }
            });
    };
    ASSERT_EQ(script_run::RunScript(run), 0) << run.Log();

    struct Step {
        const char* dump;
        const char* screen;
        const char* level;
    } steps[] = {
        {"1_home", "MenuHome", "Map0"}, {"2_zone", "MenuGame", "Map0"}, {"3_win", "MenuWin", "Map0"},
        {"4_home", "MenuHome", "Map1"}, {"5_lose", "MenuLose", "Map1"}, {"6_retry", "MenuHome", "Map1"},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.dump);
        Dump d(out + "/" + s.dump + ".json");
        EXPECT_EQ(d.Screen(), s.screen);
        EXPECT_EQ(d.Level(), s.level);
    }
    // In the zone with both pickups' units: the buttons are lit, the counter reads 6.
    Dump zone(out + "/2_zone.json");
    const std::string cop = "Canvas/MenuGame/SpawnBar/Viewport/Content/HolderCop/Frame/bAddCop";
    EXPECT_EQ(zone.Field(cop, "Button", "interactable"), true);
    EXPECT_EQ(zone.Field("Canvas/MenuGame/TopBar/GlobalCounter/tGlobalCounter", "Text", "text"), "6");
    EXPECT_TRUE(zone.Active("Canvas/MenuGame/bOut"));
    // The win screen has filled the first skill by a quarter.
    Dump win(out + "/3_win.json");
    EXPECT_EQ(win.Field("Canvas/MenuWin/SkillUnlocking/tFill", "Text", "text"), "25%");
    EXPECT_TRUE(win.Active("Canvas/MenuWin/SkillUnlocking"));

    // Home at level 2 opens the bonus offer in Play's place.
    Dump home2(out + "/4_home.json");
    EXPECT_TRUE(home2.Active("Canvas/MenuHome/BonusMenu"));
    EXPECT_FALSE(home2.Active("Canvas/MenuHome/PlayArea/bPlay"));

    std::string log = run.Log();
    EXPECT_NE(log.find("WIN YEEEEEEEEY !!"), std::string::npos);
    EXPECT_NE(log.find("Cop is dead ! :x"), std::string::npos);

    script_run::ExpectScreenshots(out, {"home", "ingame", "fight", "win", "lose"});
}

INSTANTIATE_TEST_SUITE_P(Modes, EndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Windowed" : "Headless"; });

} // namespace
