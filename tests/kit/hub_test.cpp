/*
 * Drives the hub through start-up, duplicate creation, launch counting, opening and closing games,
 * and start-up with parts left out. Tests that need a hub start the engine first, let
 * QXBootstrapper create the hub from its template, then read the outcome from QXManager::instance,
 * the saved values, the captured log and the AnalyticsSdk counts. Where outgoing events matter,
 * two recorders are put into the hub's slots once it exists, because their Awake looks the hub up
 * through QXMANAGER. Tests that loop over saved data set or clear it for each case.
 */
#include <algorithm>

#include "engine/core/registry.h"
#include "kit/a_data_manager.h"
#include "kit/qx_data_manager.h"
#include "kit/sound_manager.h"
#include "kit/kit_recorders.h"
#include "sdk/analytics_sdk.h"
#include "squad_harness.h"

ENGINE_REGISTER_COMPONENT(RecordingMmpList, BaseManager)
ENGINE_REGISTER_COMPONENT(RecordingAnalytics, BaseManager)

using engine::LogCapture;
using engine::Prefs;

namespace {

// Counting this line tells how many hubs went through initialisation: one for a normal start, zero
// while duplicates are being rejected.
const std::string kInit = "[Tessaron] QXManager : Initialize !";

class HubTest : public squad_test::EngineTest {
protected:
    // Start has to come before the bootstrapper, which needs a running world to put the hub in.
    // The result is whatever instance holds afterwards, so callers that could get null check it
    // first.
    QXManager* StartHub(bool development = false) {
        Start({}, development);
        QXBootstrapper::ExecuteQXManager();
        return QXManager::instance.Get();
    }
};

TEST_F(HubTest, StartUpCreatesOneSurvivingHubWithEverySlotFilled) {
    LogCapture cap;
    QXManager* hub = StartHub();
    QXBootstrapper::ExecuteQXManager();   // a hub exists: nothing happens

    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(cap.Count(kInit), 1);
    EXPECT_EQ(BaseManager::QXMANAGER.Get(), hub);
    ASSERT_EQ(world().Survivors().size(), 1u);
    EXPECT_EQ(world().Survivors()[0], hub->gameObject());
    // The hub is held among the survivors and not among the scene roots, which is what lets it
    // outlast the scene load below.
    EXPECT_TRUE(world().Roots().empty());
    EXPECT_TRUE(hub->dataManager);
    EXPECT_TRUE(hub->soundManager);
    ASSERT_TRUE(hub->qxConfig);
    EXPECT_EQ(hub->qxConfig->InterstitialInterval, 20.f);
    EXPECT_FALSE(hub->qxConfig->gameQxId.empty());

    // The hub survives a scene load.
    ASSERT_TRUE(LoadSceneJson({{"scene", "Other"}, {"roots", {{{"name", "A"}}}}}));
    EXPECT_EQ(QXManager::instance.Get(), hub);
}

TEST_F(HubTest, ExecutionOrderTableIsAppliedPerClass) {
    // The kit's own classes; the game's tests check the classes of the layers above.
    const std::vector<std::pair<std::string, int>> expected = {
        {"QXManager", -20}, {"QXDataManager", -15}, {"SoundResourcesManager", -15}, {"SoundManager", -10}, {"SoundElement", 0},
    };
    auto& reg = engine::ComponentRegistry::Get();
    // SoundElement is expected at 0 and the loop further down requires table entries below 0, so 0
    // here is the order of a class the table does not name.
    for (auto& [name, order] : expected) {
        const engine::ComponentType* t = reg.Find(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(reg.SetupOrderOf(*t), order) << name;
    }
    // Every class the table names, registered now or later, keeps its order.
    for (auto& [name, order] : QXBootstrapper::ExecutionOrder()) EXPECT_LT(order, 0) << name;
    // The exact size makes adding or dropping a table entry a deliberate change that has to be
    // repeated here.
    EXPECT_EQ(QXBootstrapper::ExecutionOrder().size(), 25u);
}

TEST_F(HubTest, LaunchCountRisesOncePerProcessAndOnlyThe20thAddsTheListener) {
    struct Case { int stored; bool sends; };
    // The cases surround the one launch that sends: a stored 18 becomes 19 and stays silent, 19
    // becomes 20 and sends, 20 becomes 21 and is silent again. The rule is equality with 20, not
    // "20 or more".
    for (Case c : {Case{0, false}, Case{18, false}, Case{19, true}, Case{20, false}}) {
        SCOPED_TRACE(c.stored);
        Start();
        // The old count must be in place before the hub exists, since the hub raises it by one
        // during its first frames.
        Prefs::SetInt("QX_PLAYER_LAUNCH_COUNT1", c.stored);
        QXBootstrapper::ExecuteQXManager();
        QXManager* hub = QXManager::instance.Get();
        // Added before the frames run, so that the mmpManager slot is filled by the time the hub
        // has to attach its listener to OnMmpsInit.
        RecordingMmpList* rec = AddKitRecorders(world(), hub).mmp;
        eng().Frames(3);
        EXPECT_EQ(Prefs::GetInt("QX_PLAYER_LAUNCH_COUNT1", -1), c.stored + 1);
        EXPECT_EQ(hub->GetPlayerLaunchCount(), c.stored + 1);
        EXPECT_EQ(hub->IsFirstTimeAppLaunched(), c.stored == 0);
        EXPECT_EQ(hub->mmpManager->OnMmpsInit.Count(), c.sends ? 1u : 0u);
        EXPECT_TRUE(rec->events.empty());   // nothing before the list starts

        // The recorder's Init raises OnMmpsInit, and the listener answers through SendEvent. With
        // a stored 19 that puts one "20_game_launch" into events; in the other cases nobody
        // listens and the list stays without it.
        hub->mmpManager->Init();
        EXPECT_EQ(rec->inits, 1);
        EXPECT_EQ(std::count(rec->events.begin(), rec->events.end(), "20_game_launch"), c.sends ? 1 : 0);
        EXPECT_EQ(sdk::AnalyticsSdk::Count("20_game_launch"), 0);   // no analytics counterpart
        Stop();
    }
}

TEST_F(HubTest, ReleaseBuildsSwitchKitLogsOffTestBuildsKeepTheRecord) {
    struct Case { bool developmentDevice; bool developmentEngine; bool test; };
    // Either flag alone makes a test build; a release needs both off.
    for (Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.developmentDevice << c.developmentEngine);
        // The build kind is set before the hub starts because the hub settles its log switches
        // while starting up.
        engine::Device::SetBuildKind(c.developmentDevice ? engine::BuildKind::Development : engine::BuildKind::Release);
        LogCapture cap;
        QXManager* hub = StartHub(c.developmentEngine);
        EXPECT_EQ(QXManager::IsTestBuild(), c.test);
        // Expected in the release case too, so switching the kit logs off must not swallow the
        // start-up line.
        EXPECT_EQ(cap.Count(kInit), 1);
        // The record asks for resource and request lines and the A/B log.
        EXPECT_EQ(static_cast<int>(hub->qxConfig->activeLogs), c.test ? 3 : 0);
        EXPECT_EQ(hub->qxConfig->ABDebugLog, c.test);
        Stop();
    }
}

TEST_F(HubTest, SecondHubIsDestroyedAtOnceAndNoneOfItsManagersRuns) {
    QXManager* hub = StartHub();
    auto* data = hub->dataManager.Get();
    auto* sound = hub->soundManager.Get();
    // Lets the first hub finish its own launch count, so the value of 1 checked at the end can
    // only move if a duplicate counts as well.
    eng().Frames(2);
    LogCapture cap;

    // Created from the template...
    engine::InstantiateTemplate("QXManager");
    // ...and as part of a scene.
    ASSERT_TRUE(LoadSceneJson({{"scene", "WithHub"}, {"roots", {{{"template", "QXManager"}}, {{"name", "Level"}}}}}));
    eng().Frames(2);

    EXPECT_EQ(cap.Count(kInit), 0);
    EXPECT_EQ(QXManager::instance.Get(), hub);
    EXPECT_EQ(BaseManager::QXMANAGER.Get(), hub);
    EXPECT_EQ(hub->dataManager.Get(), data);
    EXPECT_EQ(hub->soundManager.Get(), sound);
    EXPECT_EQ(world().Survivors().size(), 1u);
    // The rejected hub must leave nothing behind in the loaded scene, while its neighbour "Level"
    // loads as usual.
    ASSERT_EQ(world().Roots().size(), 1u);
    EXPECT_EQ(world().Roots()[0]->name, "Level");
    EXPECT_EQ(squad_test::CountObjects(world(), "SoundResourcesManager"), 1);
    EXPECT_EQ(Prefs::GetInt("QX_PLAYER_LAUNCH_COUNT1", 0), 1);
}

TEST_F(HubTest, GameOpensAndClosesOnlyThroughTheGuards) {
    struct Step { bool start; int level; bool win; };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int gameCount;
        int finished;                 // "qx_level_finished" events
        std::vector<std::string> statuses;
        std::string milestone;        // flag expected set, "" for none
    };
    // In "two games", level 3 is won and sets its flag, level 4 is lost, and the last finish finds
    // no open game and is ignored: two games, two events, WIN then LOSE. A start during an open
    // game is dropped as well, so in the second case level 5 gets the win and 7 leaves no trace.
    const std::vector<Case> cases = {
        {"finish without a start", {{false, 0, true}}, 0, 0, {}, ""},
        {"two starts then a finish: the first level counts", {{true, 5, false}, {true, 7, false}, {false, 0, true}}, 1, 1, {"WIN"}, "5_level_reached"},
        {"lost milestone level", {{true, 5, false}, {false, 0, false}}, 1, 1, {"LOSE"}, ""},
        {"won level that is no milestone", {{true, 4, false}, {false, 0, true}}, 1, 1, {"WIN"}, ""},
        {"two games", {{true, 3, false}, {false, 0, true}, {true, 4, false}, {false, 0, false}, {false, 0, true}}, 2, 2, {"WIN", "LOSE"}, "3_level_reached"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        QXManager* hub = StartHub();
        RecordingAnalytics* analytics = AddKitRecorders(world(), hub).analytics;
        for (auto& s : c.steps) {
            if (s.start) hub->OnGameStarted(s.level);
            else hub->OnGameFinished(s.win, 0);
        }
        EXPECT_FALSE(hub->HasGameStarted());
        EXPECT_EQ(hub->dataManager->GetPlayerGameCount(), c.gameCount);
        EXPECT_EQ(sdk::AnalyticsSdk::Count("qx_level_finished"), c.finished);
        // The recorder turns a trailing "START" into the result, so a game left open or opened
        // twice would show up here as a leftover "START".
        EXPECT_EQ(analytics->statuses, c.statuses);
        // Goes through the levels used in the cases, so a flag set for the wrong level fails as
        // clearly as a missing one.
        for (int lvl : {3, 4, 5, 7})
            EXPECT_EQ(hub->dataManager->IsMmpEventSent(std::to_string(lvl) + "_level_reached"),
                      c.milestone == std::to_string(lvl) + "_level_reached") << lvl;
        // Game counts and milestone flags are saved data; without the reset the next case would
        // begin with those of the last one.
        FreshData();
    }
}

TEST_F(HubTest, ConfigWarningHasNoSeparator) {
    Start();
    LogCapture cap;
    QXConfig::LogWarning("x");
    QXConfig::LogWarning("[Ads] not init");
    ASSERT_EQ(cap.Lines().size(), 2u);
    EXPECT_EQ(cap.Lines()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(cap.Lines()[0].text, "[Tessaron][CONFIG]x");
    EXPECT_EQ(cap.Lines()[1].text, "[Tessaron][CONFIG][Ads] not init");
}

TEST_F(HubTest, MissingHubTemplateOrPartsAreLoggedAndTheRestRuns) {
    squad_test::TempDir res("squad-res");
    // Gives the folder a valid template, so the only thing absent is the one named "QXManager".
    res.WriteJson("Empty.json", nlohmann::json{{"name", "Empty"}});
    {
        Start(res.path);
        LogCapture cap;
        QXBootstrapper::ExecuteQXManager();
        EXPECT_FALSE(QXManager::instance);
        EXPECT_TRUE(cap.ContainsSubstring("the hub template \"QXManager\" is missing"));
        eng().Frames(2);
    }
    {
        // A hub without its configuration record or its analytics manager.
        res.WriteJson("QXManager.json", nlohmann::json{{"name", "QXManager"},
                                                    {"components", {{{"type", "QXManager"}}, {{"type", "QXDataManager"}}}}});
        Start(res.path);
        LogCapture cap;
        QXBootstrapper::ExecuteQXManager();
        QXManager* hub = QXManager::instance.Get();
        ASSERT_NE(hub, nullptr);
        // The template has no record, yet the slot is filled: the hub logs the gap and supplies a
        // record, so later reads of qxConfig need no null check.
        ASSERT_TRUE(hub->qxConfig);
        EXPECT_TRUE(cap.ContainsSubstring("no qxConfig"));
        hub->OnGameStarted(1);
        hub->OnGameFinished(true, 0);
        hub->OnGameStarted(2);
        // Three calls below the capture run into the empty slot, but the message may appear only
        // once.
        EXPECT_EQ(cap.Count("[Tessaron] QXManager : the hub slot analyticsManager is not set"), 1);
        // The second game is still open here, which shows that the count rises when a game starts
        // and not when it finishes.
        EXPECT_EQ(hub->dataManager->GetPlayerGameCount(), 2);
        // The event goes out although the analytics slot is empty; it does not depend on that
        // manager.
        EXPECT_EQ(sdk::AnalyticsSdk::Count("qx_level_finished"), 1);
    }
}

} // namespace
