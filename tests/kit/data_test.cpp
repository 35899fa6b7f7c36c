/*
 * Checks how settings, counters and first-run data are kept in the preference store, and which
 * milestone events they set off. One fixture runs the static ADataManager calls on the engine
 * alone; the other also starts the kit's hub and attaches recorders, so that sent events can be
 * compared. Many checks go in through one door and out through the other: written by the manager
 * and read raw from Prefs, or the reverse. Stop followed by a new start plays the part of a new
 * process: stored values must survive it, while pointers into the hub do not.
 */
#include <climits>
#include <cmath>
#include <functional>
#include <map>

#include "kit/a_data_manager.h"
#include "kit/kit_recorders.h"
#include "kit/qx_data_manager.h"
#include "sdk/analytics_sdk.h"
#include "squad_harness.h"

using engine::LogCapture;
using engine::Prefs;

namespace {

using Revenue = std::map<std::string, double>;

// Runs the engine without the hub, as the static calls need no more than a working store.
class PrefStoreTest : public squad_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Start();
    }
};

TEST_F(PrefStoreTest, KeysCarryThePrefixAndTheVersion) {
    // The stored name is the caller's key with 1 added at the end, so LEVEL becomes LEVEL1 and an
    // empty key becomes just 1. Raw Prefs calls throughout these tests spell out that 1; another
    // version would leave saved values behind under their old names.
    for (auto [key, stored] : std::vector<std::pair<std::string, std::string>>{
             {"LEVEL", "LEVEL1"}, {"", "1"}, {"MMP_EVENT_3_level_reached", "MMP_EVENT_3_level_reached1"}, {"COINS", "COINS1"}})
        EXPECT_EQ(ADataManager::GetKey(key), stored);

    ADataManager::SetInt("LEVEL", 4);
    EXPECT_EQ(Prefs::GetInt("LEVEL1", 0), 4);
    EXPECT_FALSE(Prefs::HasKey("LEVEL"));
    EXPECT_TRUE(ADataManager::HasKey("LEVEL"));

    // A raw key of the same name is another entry.
    Prefs::SetInt("COINS", 7);
    EXPECT_EQ(ADataManager::GetInt("COINS", -1), -1);
    ADataManager::DeleteKey("LEVEL");
    EXPECT_FALSE(Prefs::HasKey("LEVEL1"));

    ADataManager::SetFloat("F", 0.5f);
    ADataManager::SetString("S", "text");
    EXPECT_EQ(ADataManager::GetFloat("F", 0), 0.5f);
    EXPECT_EQ(ADataManager::GetString("S", "d"), "text");
    EXPECT_EQ(ADataManager::GetString("S-absent", "d"), "d");
    EXPECT_EQ(ADataManager::GetInt("F", 9), 9);   // another type reads the default
}

// Numbers other than 1 count as false here, even 2 and -1, which C++ itself would convert to true.
TEST_F(PrefStoreTest, TruthValuesReadTrueOnlyWhenTheStoredIntegerIs1) {
    // `store` writes the raw entry and `def` is the default handed to the read. For the stored
    // integers the default is the opposite of the expected result, so a read that ignored the
    // store could not pass.
    struct Case { const char* what; std::function<void()> store; bool def; bool expected; };
    const std::vector<Case> cases = {
        {"absent, default false", [] {}, false, false},
        {"absent, default true", [] {}, true, true},
        {"1", [] { Prefs::SetInt("DEBUG_OPENED1", 1); }, false, true},
        {"0", [] { Prefs::SetInt("DEBUG_OPENED1", 0); }, true, false},
        {"2", [] { Prefs::SetInt("DEBUG_OPENED1", 2); }, true, false},
        {"-1", [] { Prefs::SetInt("DEBUG_OPENED1", -1); }, true, false},
        {"a float", [] { Prefs::SetFloat("DEBUG_OPENED1", 1.f); }, false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one key. A value left by the case before would be read in place of the
        // one under test.
        Prefs::DeleteAll();
        c.store();
        EXPECT_EQ(ADataManager::GetBool("DEBUG_OPENED", c.def), c.expected);
    }
    ADataManager::SetBool("B", true);
    EXPECT_EQ(Prefs::GetInt("B1", -1), 1);
    ADataManager::SetBool("B", false);
    EXPECT_EQ(Prefs::GetInt("B1", -1), 0);
}

TEST_F(PrefStoreTest, ObjectsRoundTripAcrossProcesses) {
    EXPECT_TRUE((ADataManager::GetObject<Revenue>("VORLANE_REVENUE", "{}")).empty());
    // The template argument must be named here, since a braced list gives the compiler no type to
    // deduce.
    ADataManager::SetObject<Revenue>("VORLANE_REVENUE", {{"interstitial", 0.0125}});
    EXPECT_EQ(Prefs::GetString("VORLANE_REVENUE1", ""), R"({"interstitial":0.0125})");
    Stop();
    Start();
    auto back = ADataManager::GetObject<Revenue>("VORLANE_REVENUE", "{}");
    // Stops here if the entry is missing; the operator[] below would otherwise insert it with 0
    // and hide the cause.
    ASSERT_EQ(back.size(), 1u);
    // Exact comparison is intended: the number written as text has to come back as the same
    // double.
    EXPECT_EQ(back["interstitial"], 0.0125);

    // A nested object, to show that the text form also carries structs and not just maps.
    ObjectJson<AdJson> ad;
    ad.data.game_key = "k";
    ad.data.game_id = 3;
    ADataManager::SetObject("AD", ad);
    auto adBack = ADataManager::GetObject<ObjectJson<AdJson>>("AD", "{}");
    EXPECT_EQ(adBack.data.game_key, "k");
    EXPECT_EQ(adBack.data.game_id, 3);
}

// Damaged text must neither throw nor be overwritten: the read falls back to the caller's default
// text, and to an empty value if that cannot be read either.
TEST_F(PrefStoreTest, UnreadableObjectTextLogsOnceAndReadsTheDefault) {
    struct Case { const char* stored; const char* def; size_t expectedSize; };
    // The texts fail in different ways: the first and last are not JSON, the second is an array
    // where an object is needed, and the third is an object whose value is not a number. Its
    // default {"b":2} is readable, hence the size of 1.
    const std::vector<Case> cases = {
        {"{not json", "{}", 0},
        {"[1,2]", "{}", 0},
        {R"({"a":"text"})", R"({"b":2})", 1},   // the caller's default text is used
        {"{broken", "also broken", 0},          // nothing readable: an empty value
    };
    int i = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // A key for each case keeps its stored text and its logged error apart from those of the
        // others.
        std::string key = "OBJ" + std::to_string(i++);
        Prefs::SetString(key + "1", c.stored);
        LogCapture cap;
        Revenue r;
        EXPECT_NO_THROW(r = ADataManager::GetObject<Revenue>(key, c.def));
        // The second read has to give the default again without logging a second error, so that a
        // value read often does not flood the log.
        EXPECT_NO_THROW(r = ADataManager::GetObject<Revenue>(key, c.def));
        EXPECT_EQ(r.size(), c.expectedSize);
        int errors = 0;
        for (auto& l : cap.Lines()) errors += l.level == engine::LogLevel::Error;
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(Prefs::GetString(key + "1", ""), c.stored);   // the stored text is left as found
    }
    // Invalid UTF-8 in a key is replaced, the write is kept.
    EXPECT_NO_THROW(ADataManager::SetObject<Revenue>("UTF", {{"bad\xff", 1.0}}));
    EXPECT_TRUE(Prefs::HasKey("UTF1"));
}

TEST_F(PrefStoreTest, DeleteAllOnlyWhenForced) {
    ADataManager::SetInt("LEVEL", 3);
    Prefs::SetInt("COINS", 10);
    ADataManager::DeleteAll(false);
    EXPECT_TRUE(Prefs::HasKey("LEVEL1"));
    EXPECT_TRUE(Prefs::HasKey("COINS"));
    // The forced call empties the whole store, including COINS, which was written raw and not
    // through the manager.
    ADataManager::DeleteAll(true);
    EXPECT_FALSE(Prefs::HasKey("LEVEL1"));
    EXPECT_FALSE(Prefs::HasKey("COINS"));
}

// Boot is separate from SetUp so that a test can call Stop and Boot to play a second launch. Boot
// fetches all three pointers again, because the old ones belong to the engine that was stopped.
class PlayerDataTest : public squad_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Boot();
    }
    void Boot() {
        Start();
        // Must come before the lines below: it creates the hub that `instance` refers to and from
        // which the data manager is taken.
        QXBootstrapper::ExecuteQXManager();
        hub_ = QXManager::instance.Get();
        data_m = hub_->dataManager.Get();
        rec_ = AddKitRecorders(world(), hub_).mmp;
    }
    QXManager* hub_ = nullptr;
    QXDataManager* data_m = nullptr;
    RecordingMmpList* rec_ = nullptr;
};

TEST_F(PlayerDataTest, EveryKeyReadsItsDefaultOnAFreshStore) {
    QXDataManager& d = *data_m;
    // Still 0 because Boot asks for no frame, so the hub has not yet made its own launch count.
    EXPECT_EQ(d.GetPlayerLaunchCount(), 0);
    EXPECT_EQ(d.GetPlayerGameCount(), 0);
    EXPECT_EQ(d.GetAdvertisingId(), "");
    EXPECT_FALSE(d.GetIosConsentFlowShown());
    EXPECT_TRUE(d.GetVibration());
    EXPECT_TRUE(d.GetSoundEffect());
    EXPECT_TRUE(d.GetSoundMusic());
    EXPECT_EQ(d.GetPlayerSample(), "");
    EXPECT_FALSE(d.HasPlayerSample());
    EXPECT_TRUE(d.GetVorlaneRevenue().empty());
    // The language manager (settings, a layer above the kit) stores the first
    // launch's language at start-up; the kit alone stores none.
    EXPECT_FALSE(d.HasLanguage());
    EXPECT_TRUE(d.GetGdprAds());
    EXPECT_TRUE(d.GetGdprAnalytics());
    EXPECT_EQ(d.GetInterstitialsNb(), 0);
    EXPECT_EQ(d.GetRewardedsNb(), 0);
    EXPECT_FALSE(d.GetDebugWindowOpened());
    EXPECT_FALSE(d.IsMmpEventSent("10_interstitials_watched"));
    // An int and not a bool, in the form in which the switch is stored.
    EXPECT_EQ(QXDataManager::DEFAULT_VIBRATION, 1);
    EXPECT_EQ(QXDataManager::MMP_EVENT, "MMP_EVENT_");

    // Writes land under the versioned keys.
    d.SetAdvertisingId("ad-1");
    d.SetIosConsentFlowShown();
    d.SetPlayerSample("B");
    d.SetLanguage("FR");
    d.SetGdprAds(false);
    d.SetDebugWindowOpened(true);
    d.IncrementPlayerGameCount();
    EXPECT_EQ(Prefs::GetString("ADVERTISING_ID1", ""), "ad-1");
    EXPECT_EQ(Prefs::GetInt("IOS_CONSENT_SHOWN1", 0), 1);
    EXPECT_EQ(Prefs::GetString("QX_PLAYER_SAMPLE1", ""), "B");
    EXPECT_EQ(Prefs::GetString("LANGUAGE1", ""), "FR");
    EXPECT_EQ(Prefs::GetInt("GDPR_ADS1", -1), 0);
    EXPECT_EQ(Prefs::GetInt("DEBUG_OPENED1", -1), 1);
    EXPECT_EQ(Prefs::GetInt("QX_PLAYER_GAME_COUNT1", -1), 1);
    d.DeletePlayerSample();
    EXPECT_FALSE(d.HasPlayerSample());
}

TEST_F(PlayerDataTest, SwitchesAreOnExactlyWhenTheStoredIntegerIs1) {
    // `key` is the raw stored name, already with its version, while the three functions go through
    // the data manager.
    struct Sw {
        const char* key;
        std::function<bool()> get;
        std::function<void()> toggle;
        std::function<void(bool)> set;
    };
    QXDataManager* d = data_m;
    const std::vector<Sw> switches = {
        {"VIBRATION1", [d] { return d->GetVibration(); }, [d] { d->ToggleVibration(); }, [d](bool v) { d->SetVibration(v); }},
        {"SOUNDEFFECT1", [d] { return d->GetSoundEffect(); }, [d] { d->ToggleSoundEffect(); }, [d](bool v) { d->SetSoundEffect(v); }},
        {"SOUNDMUSIC1", [d] { return d->GetSoundMusic(); }, [d] { d->ToggleSoundMusic(); }, [d](bool v) { d->SetSoundMusic(v); }},
    };
    for (auto& s : switches) {
        SCOPED_TRACE(s.key);
        // Nothing is stored yet and the default is on, so the first toggle must write 0.
        s.toggle();
        EXPECT_EQ(Prefs::GetInt(s.key, -1), 0);
        EXPECT_FALSE(s.get());
        s.toggle();
        EXPECT_EQ(Prefs::GetInt(s.key, -1), 1);
        // 2 reads as off, so the toggle that follows must write 1. Computing 1 - value instead
        // would store -1, which reads as off again.
        Prefs::SetInt(s.key, 2);
        EXPECT_FALSE(s.get());
        s.toggle();
        EXPECT_EQ(Prefs::GetInt(s.key, -1), 1);
        s.set(false);
        EXPECT_EQ(Prefs::GetInt(s.key, -1), 0);
        s.set(true);
        EXPECT_EQ(Prefs::GetInt(s.key, -1), 1);
    }
}

TEST_F(PlayerDataTest, CountersStopAtTheLargestInteger) {
    // Years of play, or a store changed from outside: a count never wraps.
    QXDataManager* d = data_m;
    struct Case { const char* key; std::function<void()> increment; std::function<int()> get; };
    const std::vector<Case> cases = {
        {"QX_PLAYER_LAUNCH_COUNT1", [d] { d->IncrementPlayerLaunchCount(); }, [d] { return d->GetPlayerLaunchCount(); }},
        {"QX_PLAYER_GAME_COUNT1", [d] { d->IncrementPlayerGameCount(); }, [d] { return d->GetPlayerGameCount(); }},
        {"INTERSTITIALS_NB1", [d] { d->IncrementInterstitialsNb(); }, [d] { return d->GetInterstitialsNb(); }},
        {"REWARDEDS_NB1", [d] { d->IncrementRewardedsNb(); }, [d] { return d->GetRewardedsNb(); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        // One below the limit: the first increment reaches INT_MAX and the two after it must
        // change nothing. Plain signed addition there would be undefined behaviour.
        Prefs::SetInt(c.key, INT_MAX - 1);
        c.increment();
        EXPECT_EQ(c.get(), INT_MAX);
        c.increment();
        c.increment();
        EXPECT_EQ(c.get(), INT_MAX);
        EXPECT_EQ(Prefs::GetInt(c.key, 0), INT_MAX);
    }
    // The hub's own count at start-up goes through the same door.
    Stop();
    Start();
    // Written before the hub starts, so that its own launch count meets a full counter. This part
    // uses Start and not Boot, so `d` and the cases above still refer to the stopped engine and
    // must not be used here.
    Prefs::SetInt("QX_PLAYER_LAUNCH_COUNT1", INT_MAX);
    QXBootstrapper::ExecuteQXManager();
    eng().Frames(2);
    EXPECT_EQ(Prefs::GetInt("QX_PLAYER_LAUNCH_COUNT1", 0), INT_MAX);
}

TEST_F(PlayerDataTest, CounterMilestonesAreSentOnceWhenReachedExactly) {
    // `upTo` lies one past the last milestone, to show that nothing more is sent after it.
    struct Case {
        const char* counter;
        std::function<void()> increment;
        std::string suffix;
        std::vector<int> milestones;
        int upTo;
    };
    QXDataManager* d = data_m;
    const std::vector<Case> cases = {
        {"INTERSTITIALS_NB1", [d] { d->IncrementInterstitialsNb(); }, "_interstitials_watched", {10, 15, 20}, 21},
        {"REWARDEDS_NB1", [d] { d->IncrementRewardedsNb(); }, "_rewardeds_watched", {2, 5, 7}, 8},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.counter);
        // Both records are emptied for each counter, since the comparisons below cover the whole
        // list and its order.
        rec_->events.clear();
        sdk::AnalyticsSdk::Clear();
        std::vector<std::string> expected, expectedAnalytics;
        for (int m : c.milestones) {
            expected.push_back(std::to_string(m) + c.suffix);
            // Each milestone goes out twice: as 10_interstitials_watched to the attribution list
            // and as qx_10_interstitials_watched to analytics.
            expectedAnalytics.push_back("qx_" + std::to_string(m) + c.suffix);
        }
        for (int i = 1; i <= c.upTo; ++i) c.increment();
        EXPECT_EQ(Prefs::GetInt(c.counter, 0), c.upTo);
        EXPECT_EQ(rec_->events, expected);
        std::vector<std::string> analytics;
        for (auto& e : sdk::AnalyticsSdk::Events()) analytics.push_back(e.name);
        EXPECT_EQ(analytics, expectedAnalytics);
        // The flag that stops a repeat is stored for each event by name, for example as
        // MMP_EVENT_10_interstitials_watched1.
        for (auto& name : expected) EXPECT_TRUE(Prefs::GetInt("MMP_EVENT_" + name + "1", 0) == 1) << name;

        // The counter alone reset from outside: reaching a milestone again sends nothing.
        Prefs::SetInt(c.counter, c.milestones[0] - 1);
        // The counter goes from 9 to 10 again, but the event's flag is still set. The record was
        // not cleared, so an unchanged size means nothing was sent.
        c.increment();
        EXPECT_EQ(rec_->events.size(), expected.size());
    }
}

TEST_F(PlayerDataTest, LevelMilestonesCountWonLevelsOnlyAndEveryGameLogsTheEnd) {
    struct Case { int level; bool win; std::string sent; };
    // The order matters. Losing level 5 sends nothing and must not use up the flag, so the win
    // after it still sends; the second win does not. Level 3 is sent although 5 came first, as
    // each milestone has its own flag. 501, 0 and -3 match no milestone.
    const std::vector<Case> cases = {
        {4, true, ""}, {5, false, ""}, {5, true, "5_level_reached"}, {5, true, ""}, {3, true, "3_level_reached"},
        {500, true, "500_level_reached"}, {501, true, ""}, {0, true, ""}, {-3, true, ""},
    };
    // Runs across all cases, because the analytics record is not cleared between them: each
    // finished game adds one, won or lost.
    int finished = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.win);
        rec_->events.clear();
        data_m->IncrementLevelPlayed(c.level, c.win);
        ++finished;
        EXPECT_EQ(rec_->events, c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent});
        EXPECT_EQ(sdk::AnalyticsSdk::Count("qx_level_finished"), finished);
        if (!c.sent.empty()) {
            EXPECT_EQ(sdk::AnalyticsSdk::Count("qx_" + c.sent), 1);
        }
    }
    // Pins the length of the list, so adding or removing a milestone has to be matched here.
    EXPECT_EQ(data_m->levelsReachedMilestones().size(), 17u);
}

// The flag and the analytics event do not depend on the attribution list. A milestone reached
// before that list has started is therefore marked as sent and will not come up again.
TEST_F(PlayerDataTest, MilestoneIsFlaggedEvenWhenTheAttributionListIsNotStarted) {
    // The list has not started; then no list at all.
    ASSERT_FALSE(hub_->mmpManager->IsInit());
    data_m->IncrementLevelPlayed(7, true);
    EXPECT_TRUE(data_m->IsMmpEventSent("7_level_reached"));
    EXPECT_EQ(sdk::AnalyticsSdk::Count("qx_7_level_reached"), 1);

    // Removed at once, so that the next call already finds no list.
    engine::DestroyImmediate(hub_->mmpManager->gameObject());
    LogCapture cap;
    // Another level than above, since 7 is flagged by now and would be skipped before the missing
    // list mattered.
    data_m->IncrementLevelPlayed(10, true);
    EXPECT_TRUE(data_m->IsMmpEventSent("10_level_reached"));
    EXPECT_EQ(sdk::AnalyticsSdk::Count("qx_10_level_reached"), 1);
    EXPECT_TRUE(cap.ContainsSubstring("no attribution list"));
}

TEST_F(PlayerDataTest, FirstRunTimeStampIsWrittenOnceAndKept) {
    const int64_t now = QXDataManager::GetTimestamp();
    int first = Prefs::GetInt("TIMESTAMP1", 0);
    // Allows two seconds, as the clock may tick between the hub's start and the reading here.
    EXPECT_NEAR(first, now, 2);
    EXPECT_LE(data_m->GetDiffTimestamp(), 2);

    // Moves the first run back by an hour. If the next start wrote the stamp again, the difference
    // would be near 0 and not 3600.
    Prefs::SetInt("TIMESTAMP1", static_cast<int>(now - 3600));
    Stop();
    Boot();
    EXPECT_EQ(Prefs::GetInt("TIMESTAMP1", 0), now - 3600);
    EXPECT_NEAR(data_m->GetDiffTimestamp(), 3600, 2);
}

// Past January 2038 the seconds no longer fit an int: they are not wrapped to
// a time before 1970, and the stored first-run time (an int) stays readable.
TEST_F(PlayerDataTest, TimeStampsPast2038AreNotWrapped) {
    // `secondsNow` is static and outlives the test, so the destructor puts it back even if an
    // assertion leaves early; otherwise later tests would run on this false clock.
    struct Clock {
        // The int64_t comes before the addition, so the sum of 2147483747 is formed in 64 bits and
        // does not overflow an int.
        Clock() { QXDataManager::secondsNow = [] { return int64_t{2147483647} + 100; }; }
        ~Clock() { QXDataManager::secondsNow = nullptr; }
    } clock;
    EXPECT_EQ(QXDataManager::GetTimestamp(), 2147483747);

    // A first run stored in 2030: the time since is counted in full.
    Prefs::SetInt("TIMESTAMP1", 1893456000);
    EXPECT_EQ(data_m->GetDiffTimestamp(), 2147483747 - 1893456000LL);

    // A first run after 2038 keeps the largest time an int holds.
    Prefs::DeleteKey("TIMESTAMP1");
    // The new start happens while the replaced clock is still in force, so the first-run stamp is
    // taken past the limit.
    Stop();
    Boot();
    EXPECT_EQ(Prefs::GetInt("TIMESTAMP1", 0), 2147483647);
    // The stamp was held at 2147483647 while the clock itself is not cut, which leaves 2147483747
    // - 2147483647 = 100.
    EXPECT_EQ(data_m->GetDiffTimestamp(), 100);
}

} // namespace
