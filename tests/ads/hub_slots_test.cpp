// The shipped hub with the ads layer linked: the slots the kit reaches through
// its own bases hold this layer's managers, and the attribution list starts its
// managers and fans the kit's events out to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/analytics_manager.h"
#include "ads/mmp_manager.h"
#include "engine/prefs/prefs.h"
#include "kit/qx_bootstrapper.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"
#include "sdk/mediation_sdk.h"
#include "squad_harness.h"

namespace {

// An attribution manager that records what the list hands it.
class RecordingMmp : public MmpBaseManager {
public:
    std::vector<std::string> events;
    int inits = 0;
    void Init() override { ++inits; }
    void SendEvent(const std::string& eventName) override { events.push_back(eventName); }
};

} // namespace

ENGINE_REGISTER_COMPONENT(RecordingMmp, MmpBaseManager)

namespace {

class HubSlotsTest : public squad_test::EngineTest {};

TEST_F(HubSlotsTest, TheListStartsItsManagersAndHandsThemTheKitsEvents) {
    Start();
    // The SDK stays silent, so the list starts only when the test says so.
    sdk::MediationSdk::SetScript({{"mediation", {{"initDelay", 1000.0}}}});
    engine::Prefs::SetInt("QX_PLAYER_LAUNCH_COUNT1", 19);
    QXBootstrapper::ExecuteQXManager();
    QXManager* hub = QXManager::instance.Get();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->adsManager);
    ASSERT_NE(AnalyticsManager::OfHub(), nullptr);
    MmpManager* list = MmpManager::OfHub();
    ASSERT_NE(list, nullptr);
    auto* go = world().CreateObject("Recorder", hub->transform());
    go->SetActive(false);
    auto* rec = go->AddComponent<RecordingMmp>();
    list->mmps().push_back(rec);

    eng().Frames(3);   // the 20th launch: the kit asks for "20_game_launch" once the list starts
    EXPECT_TRUE(rec->events.empty());
    list->Init();
    EXPECT_TRUE(go->activeSelf()) << "the list activates each manager it starts";
    EXPECT_EQ(rec->inits, 1);
    EXPECT_EQ(rec->events, std::vector<std::string>{"20_game_launch"});

    hub->dataManager->IncrementLevelPlayed(3, true);
    EXPECT_EQ(rec->events.back(), "3_level_reached");
    hub->OnGameStarted(4);
    hub->OnGameFinished(true, 0);
    ASSERT_EQ(AnalyticsManager::OfHub()->games().size(), 1u);
    EXPECT_EQ(AnalyticsManager::OfHub()->games()[0].status, "WIN");
}

} // namespace
