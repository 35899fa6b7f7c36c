// The car end to end, headless through the program's own loop and the
// automation script (tests/game/scripts/car_drive.txt): Play, "Maps/Map0"
// driven with hard turns and a turn-around, the skip button's rewarded ad
// wins. Screenshots at 576 x 1244 are kept in the build folder (car_drive/):
// the steered car in the turn, smoke and marks behind it, the win screen over
// the halted car with its brake lights lit.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "script_run.h"
#include "squad_harness.h"

using script_run::Dump;

namespace {

TEST(CarDriveEndToEnd, HardTurnsATurnAroundAndTheWinOverTheHaltedCar) {
    engine::Log::SetConsole(false);
    squad_test::TempDir data("squad-car-data");
    std::string out = script_run::FreshOutput("car_drive");
    script_run::Run run{script_run::PrepareScript("car_drive.txt", out, "game"), data.path, out};
    ASSERT_FALSE(run.script.empty());
    ASSERT_EQ(script_run::RunScript(run), 0) << run.Log();
    const std::string log = run.Log();
    EXPECT_EQ(log.find("[E]"), std::string::npos) << log;

    Dump drive(out + "/drive.json");
    Dump win(out + "/win.json");
    ASSERT_FALSE(drive.objects.empty());
    ASSERT_FALSE(win.objects.empty());
    // Marks were laid in the turns, and the smoke objects made.
    EXPECT_GT(drive.Field("Skidmarks", "Skidmarks", "numMarks").get<int>(), 0);
    EXPECT_TRUE(drive.Active("Player/Car/WheelParticle"));
    // Won, on the level played, with the car braked to a halt.
    EXPECT_TRUE(win.Active("Canvas/MenuWin"));
    EXPECT_FALSE(win.Active("Canvas/MenuGame"));
    EXPECT_TRUE(win.Active("Game/Map0"));
    EXPECT_EQ(win.Field("Player/Car", "VehicleControl", "pleaseBreak"), true);
    EXPECT_LT(win.Field("Player/Car", "VehicleControl", "speed").get<float>(), 1.f);
    for (const char* light : {"Player/Car/BrakeLightL", "Player/Car/BrakeLightR"}) {
        EXPECT_EQ(win.Field(light, "Light", "intensity"), 8.0) << light;
    }
    EXPECT_GE(win.Field("Skidmarks", "Skidmarks", "numMarks").get<int>(), drive.Field("Skidmarks", "Skidmarks", "numMarks").get<int>())
        << "marks are never cleared";

    script_run::ExpectScreenshots(out, {"1_turn", "2_turnaround", "3_marks", "4_win"});
}

} // namespace
