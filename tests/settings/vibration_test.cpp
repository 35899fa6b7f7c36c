// The haptics managers on the shipped hub: presets by number through the
// stand-in, the per-key throttle in game time, the two switches, and the
// push and no-internet managers in their slots.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/time.h"
#include "kit/qx_bootstrapper.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"
#include "sdk/haptics.h"
#include "settings/notification_managers.h"
#include "settings/vibration_manager.h"
#include "squad_harness.h"

using sdk::HapticPreset;
using sdk::Haptics;

namespace {

class VibrationTest : public squad_test::EngineTest {
protected:
    // The asserts are fatal, so a missing hub or vibration manager ends the test before its body
    // runs. The configuration switch is forced on, which leaves the player's own setting to decide
    // unless a test changes it.
    void SetUp() override {
        EngineTest::SetUp();
        Start();
        QXBootstrapper::ExecuteQXManager();
        eng().Frame();
        ASSERT_TRUE(hub());
        ASSERT_TRUE(vib());
        hub()->qxConfig->Vibration = true;
    }
    QXManager* hub() { return QXManager::instance.Get(); }
    VibrationManager* vib() { return hub()->vibrationManager.Get(); }
    // Preset numbers in the order they were played, so comparisons check order as well as content.
    static std::vector<int> Presets() {
        std::vector<int> out;
        for (auto& p : Haptics::Plays()) out.push_back(p.preset);
        return out;
    }
};

TEST_F(VibrationTest, ManagersStandInTheirSlots) {
    EXPECT_TRUE(hub()->pushNotificationManager);
    EXPECT_TRUE(hub()->noInternetManager);
    EXPECT_EQ(hub()->pushNotificationManager->GetStatus(), "");
    hub()->pushNotificationManager->DeleteNotification("any");
    hub()->noInternetManager->CheckInternet();
    EXPECT_TRUE(Haptics::Plays().empty());
}

TEST_F(VibrationTest, EachPresetPlaysByItsNumberWithTheGameTime) {
    // The order matters: the position of each call is the preset number expected from it, 0 for
    // Selection() up to 8 for SoftImpact().
    const std::vector<std::function<void(VibrationManager*)>> calls = {
        [](VibrationManager* v) { v->Selection(); },    [](VibrationManager* v) { v->Success(); },
        [](VibrationManager* v) { v->Warning(); },      [](VibrationManager* v) { v->Failure(); },
        [](VibrationManager* v) { v->LightImpact(); },  [](VibrationManager* v) { v->MediumImpact(); },
        [](VibrationManager* v) { v->HeavyImpact(); },  [](VibrationManager* v) { v->RigidImpact(); },
        [](VibrationManager* v) { v->SoftImpact(); },
    };
    for (auto& c : calls) c(vib());
    EXPECT_EQ(Presets(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Haptics::Plays()[4].name, "LightImpact");
    // No frame has run since the calls, so the recorded time still equals the current game time.
    EXPECT_DOUBLE_EQ(Haptics::Plays()[0].time, engine::Time::timeD());

    // The same plays went to the data folder, one a line.
    std::ifstream in(Haptics::FilePath());
    std::string line;
    std::vector<int> fromFile;
    while (std::getline(in, line)) fromFile.push_back(nlohmann::json::parse(line)["preset"].get<int>());
    EXPECT_EQ(fromFile, Presets());
}

TEST_F(VibrationTest, EachPresetAndKeyIsThrottledOnItsOwn) {
    // All four calls fall in the same instant. The second repeats preset 4 with the same key and
    // is dropped; preset 6 and the key "other" have throttles of their own, which gives 4, 6, 4.
    vib()->LightImpact(0.03f, "");
    vib()->LightImpact(0.03f, "");
    vib()->HeavyImpact(0.03f, "");
    vib()->LightImpact(0.03f, "other");
    EXPECT_EQ(Presets(), (std::vector<int>{4, 6, 4}));

    // Past the delta the same request plays again.
    eng().Advance(0.1);
    vib()->LightImpact(0.03f, "");
    // Two light impacts from above, one per key, plus this one.
    EXPECT_EQ(Haptics::Count(HapticPreset::LightImpact), 3);
}

TEST_F(VibrationTest, ThrottleCountsInGameTimeAndStandsStillAtTimeScaleZero) {
    vib()->MediumImpact(0.5f, "");
    engine::Time::SetTimeScale(0);
    eng().Advance(1.0);   // a real second, no game time
    // Dropped: a real second has passed but the game clock has not moved, so the 0.5 delta is
    // still running.
    vib()->MediumImpact(0.5f, "");
    EXPECT_EQ(Haptics::Count(HapticPreset::MediumImpact), 1);
    engine::Time::SetTimeScale(1);
    // 0.6 of game time exceeds the 0.5 delta, so the next call plays.
    eng().Advance(0.6);
    vib()->MediumImpact(0.5f, "");
    EXPECT_EQ(Haptics::Count(HapticPreset::MediumImpact), 2);
}

TEST_F(VibrationTest, SmartImpactPicksByStrength) {
    struct Case { float impact; int preset; };
    // The values sit on both sides of each border: 0.33 is still light (4) and 0.34 medium (5),
    // 0.66 still medium and 0.67 heavy (6). 0 and 1 cover the ends.
    for (Case c : {Case{0.66f, 5}, Case{0.67f, 6}, Case{0.33f, 4}, Case{0.34f, 5}, Case{0.f, 4}, Case{1.f, 6}}) {
        Haptics::Clear();
        // A zero delta and a key made from the value keep the throttle from swallowing a case.
        vib()->SmartImpact(c.impact, 0.f, std::to_string(c.impact));
        EXPECT_EQ(Presets(), std::vector<int>{c.preset}) << c.impact;
    }
}

TEST_F(VibrationTest, NothingPlaysWhenEitherSwitchIsOff) {
    // Three calls cover the combinations that must stay silent: configuration off alone, both off,
    // then the player's setting off alone.
    hub()->qxConfig->Vibration = false;
    vib()->LightImpact();
    hub()->dataManager->SetVibration(false);
    vib()->HeavyImpact();
    hub()->qxConfig->Vibration = true;
    vib()->Success();   // the player's setting is still off
    EXPECT_TRUE(Haptics::Plays().empty());
    // "VIBRATION" stored as 0 is the same switch.
    EXPECT_EQ(engine::Prefs::GetInt("VIBRATION1", -1), 0);

    hub()->dataManager->SetVibration(true);
    // No time has passed since the refused Success(), so this also shows that a refused call
    // neither holds back the next one nor plays late: the list holds a single 1.
    vib()->Success();
    EXPECT_EQ(Presets(), std::vector<int>{1});
}

} // namespace
