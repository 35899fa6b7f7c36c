// The whole game from a fresh install, driven by the automation script the
// way a player plays it (tests/screens/scripts/end_to_end.txt): Play on the
// home screen, level 1 ("Maps/Map0") won, Next, the bonus offer declined,
// level 2 lost, Retry. Run
// through the program's own loop, headless and windowed (a scripted run keeps
// the script's game time in a window too); screenshots of the home, in-game,
// win and lose screens at 576 x 1244 are kept in the build folder
// (end_to_end_<mode>/).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "game/crowd.h"
#include "game/data_manager.h"
#include "game/game.h"
#include "game/map.h"
#include "game/protester.h"
#include "kit/boot.h"
#include "sdk/mediation_sdk.h"
#include "script_run.h"
#include "squad_harness.h"

namespace fs = std::filesystem;
using nlohmann::json;
using States = Game::States;

namespace {

using script_run::Dump;
using script_run::PngSize;
using script_run::ReadFile;

class EndToEnd : public ::testing::TestWithParam<bool> {};

TEST_P(EndToEnd, FreshInstallWinsLevelOneLosesLevelTwoAndRetries) {
    const bool windowed = GetParam();
    engine::Log::SetConsole(false);
    squad_test::TempDir data("squad-e2e-data");
    std::string out = std::string(SQUAD_BINARY_DIR) + "/end_to_end_" + (windowed ? "windowed" : "headless");
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out);

    std::string script = ReadFile(std::string(SQUAD_SOURCE_DIR) + "/tests/screens/scripts/end_to_end.txt");
    ASSERT_FALSE(script.empty());
    for (size_t at; (at = script.find("${OUT}")) != std::string::npos;) script.replace(at, 6, out);
    std::ofstream(out + "/script.txt") << script;

    engine::AppOptions o;
    o.headless = !windowed;
    o.dataDir = data.path;
    o.seed = 1;
    o.seedSet = true;
    o.script = out + "/script.txt";
    o.logFile = out + "/log.txt";
    int rc = engine::RunApp(o, [](engine::Engine& e) {
        // Ads answer quickly and close by themselves, in a window too.
        json quick = {{"autoClose", true}, {"loadLatency", 0.3}, {"duration", 2.0}};
        sdk::MediationSdk::SetScript({{"mediation", {{"initDelay", 0.0}, {"interstitial", quick}, {"rewarded", quick}}}});
        if (!kit::Boot(e)) return false;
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
        return true;
    });
    ASSERT_EQ(rc, 0) << ReadFile(out + "/log.txt");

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

    std::string log = ReadFile(out + "/log.txt");
    EXPECT_NE(log.find("WIN YEEEEEEEEY !!"), std::string::npos);
    EXPECT_NE(log.find("Cop is dead ! :x"), std::string::npos);

    for (const char* shot : {"home", "ingame", "fight", "win", "lose"}) {
        int w = 0, h = 0;
        EXPECT_TRUE(PngSize(out + "/" + shot + ".png", w, h)) << shot;
        EXPECT_EQ(w, 576) << shot;
        EXPECT_EQ(h, 1244) << shot;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, EndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Windowed" : "Headless"; });

} // namespace
