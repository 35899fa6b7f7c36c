// The chest room as a player meets it, driven by the automation script
// (tests/screens/scripts/chest_room.txt) through the program's own loop,
// headless with a seed over a fresh data folder; and the skin menu, which no
// screen opens, opened by the test (skin_menu.txt). Screenshots are kept in
// the build folder (chest_journey/).
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "progression/skin_module.h"
#include "script_run.h"
#include "squad_harness.h"

using nlohmann::json;
using script_run::Dump;

namespace {

// Plays two automation scripts through the program's own loop and then judges them from what they
// leave in the output folder: JSON dumps of the scene, a log and screenshots. RunScript sets up
// the data folder, seed and ad length, and a test opens the dumps once it has returned 0. The
// first journey follows the chest room from opening to the next level, its dumps numbered in the
// order they were made. The second opens the skin menu from a callback after boot. This string is
// a prefix that the index of a chest completes.
const std::string kButtons = "ChestRoom/Screen/Buttons/ChestButton";

// Looks at the first component of the given type. A missing object, a missing component and a
// missing flag all give false, so this can prove that something is enabled but not that it exists
// and is disabled.
bool Enabled(const Dump& d, const std::string& path, const std::string& type) {
    if (const json* o = d.Find(path))
        for (auto& c : (*o)["components"])
            if (c.value("type", "") == type) return c.value("enabled", false);
    return false;
}

// A run of tests/screens/scripts/<file> with seed 3 over a fresh data folder.
int RunScript(const std::string& file, const std::string& out, const std::function<void()>& afterBoot) {
    // The folder belongs to this local and must outlive the run; the return below finishes the
    // script before it is destroyed.
    squad_test::TempDir data("squad-chest-e2e");
    script_run::Run run{script_run::PrepareScript(file, out), data.path, out};
    // A script that could not be prepared gives -1, which the callers' check for 0 reports like a
    // failed run.
    if (run.script.empty()) return -1;
    run.seed = 3;
    run.adSeconds = 1.0;
    run.afterBoot = afterBoot;
    return script_run::RunScript(run);
}

TEST(ChestJourney, TwoWinsThenPlayOpensTheRoomAndNextLeadsHomeAndToLevelThree) {
    engine::Log::SetConsole(false);
    std::string out = script_run::FreshOutput("chest_journey");
    ASSERT_EQ(RunScript("chest_room.txt", out, nullptr), 0) << script_run::ReadFile(out + "/log.txt");

    Dump room(out + "/1_room.json");
    EXPECT_TRUE(room.Active("ChestRoom/Screen"));
    EXPECT_FALSE(room.Active("Canvas/MenuHome"));
    // The same map is expected in 5_playing below: the room only holds the level back, and the
    // next Play starts it.
    EXPECT_EQ(room.Level(), "Map2") << "the level is not started";
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(room.Active("ChestRoom/Chest" + std::to_string(i))) << i;
        EXPECT_TRUE(room.Active(kButtons + std::to_string(i) + "/Visual")) << i;
    }
    EXPECT_EQ(room.Field("ChestRoom/Screen/bNext/Label", "Text", "text"), "NO THANKS");

    Dump first(out + "/2_first.json");
    EXPECT_FALSE(first.Active(kButtons + "0/Visual"));
    EXPECT_TRUE(first.Active("ChestRoom/Chest0/Reward"));
    // The other two now carry the rewarded-ad badge.
    for (int i : {1, 2}) EXPECT_TRUE(Enabled(first, kButtons + std::to_string(i) + "/Visual/Ad", "Image")) << i;

    Dump all(out + "/3_all.json");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(all.Active("ChestRoom/Chest" + std::to_string(i) + "/Reward")) << i;
        EXPECT_FALSE(all.Active(kButtons + std::to_string(i) + "/Visual")) << i;
    }
    EXPECT_EQ(all.Field("ChestRoom/Screen/bNext/Label", "Text", "text"), "NEXT");
    int gems = 0;
    // Adds 1 for a matching title and 0 otherwise. Which chest holds the gem depends on the
    // opening order, so the three are searched.
    for (int i = 0; i < 3; ++i) gems += all.Field("ChestRoom/Chest" + std::to_string(i) + "/Reward/Canvas/Title", "Text", "text") == "SECRET GEM";
    EXPECT_EQ(gems, 1) << "the last chest opened holds the hidden item";

    Dump home(out + "/4_home.json");
    EXPECT_EQ(home.Screen(), "MenuHome");
    EXPECT_FALSE(home.Active("ChestRoom/Screen"));
    // Inactive is not enough here: the chest must be gone from the dump altogether.
    EXPECT_EQ(home.Find("ChestRoom/Chest0"), nullptr) << "the room is cleared";
    Dump playing(out + "/5_playing.json");
    EXPECT_EQ(playing.Screen(), "MenuGame");
    EXPECT_EQ(playing.Level(), "Map2");

    std::string log = script_run::ReadFile(out + "/log.txt");
    // An error line anywhere in the run fails the journey, even when the dumps look right.
    EXPECT_EQ(log.find("[E]"), std::string::npos) << log;
    script_run::ExpectScreenshots(out, {"room_closed", "first_open", "all_open", "home_after"});
}

TEST(ChestJourney, TheSkinMenuOpenedByATest) {
    engine::Log::SetConsole(false);
    std::string out = script_run::FreshOutput("skin_menu");
    int rc = RunScript("skin_menu.txt", out, [] {
        engine::World* w = engine::World::Current();
        // With no world or no such object nothing is opened, and the Active check below fails
        // instead of the callback crashing.
        engine::GameObject* go = w ? w->Find("Canvas/MenuSkins/SkinUnlockRandom") : nullptr;
        if (SkinMenu* m = go ? go->GetComponent<SkinMenu>() : nullptr) m->Display();
    });
    ASSERT_EQ(rc, 0) << script_run::ReadFile(out + "/log.txt");
    Dump d(out + "/skins.json");
    EXPECT_TRUE(d.Active("Canvas/MenuSkins/SkinUnlockRandom"));
    int tiles = 0;
    // Tiles share one path, so counting exact matches counts the tiles.
    for (auto& o : d.objects) tiles += o.value("path", "") == "Canvas/MenuSkins/SkinUnlockRandom/Panel/Viewport/Content/SkinButton";
    EXPECT_EQ(tiles, 4);
    script_run::ExpectScreenshots(out, {"skins"});
}

} // namespace
