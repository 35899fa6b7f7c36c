// The coin wallet: what is stored when, and what its animated label shows.
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
#include "progression_fixture.h"

using namespace progression_test;

namespace {

// Drives the wallet inside the booted game and compares three things after each change: the totals
// in memory, the number kept in the prefs, and the text and scale of the home screen's label. A
// test launches with a chosen stored amount, changes coins or the game state, then advances the
// engine clock to look at the label midway through its pop or after it. Coins gained in a level
// stay out of the store until something commits them, such as the return home, a pause or a quit.
class CoinTest : public ProgressionTest {
public:
    CoinAnimated* label() { return menuHome()->gameObject()->GetComponentInChildren<CoinAnimated>(true); }
    std::string Shown() { return label()->_tCoin->text; }
    float PopScale() { return label()->_scaler->transform()->localScale().x; }
    // The default of -999 tells a key that was never written from a stored 0; the fresh install
    // case relies on it.
    static int Stored() { return engine::Prefs::GetInt(CoinModule::COINS, -999); }
    // A negative amount writes nothing, so the key stays absent, while 0 is written like any other
    // amount. Preset starts and stops the engine itself, so it has to come before Launch.
    void LaunchWith(int stored) {
        if (stored >= 0) Preset([stored] { engine::Prefs::SetInt(CoinModule::COINS, stored); });
        Launch();
        eng().Frame();
    }
    // Counts the wallet's change events from now on.
    int* CountUpdates() {
        // The listener and counters_ share the count, so the raw pointer handed out stays valid as
        // long as the fixture, even if the module drops its listeners earlier.
        auto n = std::make_shared<int>(0);
        counters_.push_back(n);
        CoinModule::Instance()->onUpdate.Add([n] { ++*n; });
        return n.get();
    }
    std::vector<std::shared_ptr<int>> counters_;
};

TEST_F(CoinTest, WalletCases) {
    struct Case {
        const char* name;
        int stored;                            // -1: fresh install
        std::function<void(CoinTest&)> act;
        int total, current, stored_after;
        std::string shownAfter;                // after the pops have ended
    };
    // In a level, 100 stored plus 30 gained gives a total of 130 with 30 current and still 100 in
    // the store. Going home turns the same numbers into 130, 0 and 130.
    const Case cases[] = {
        {"fresh install shows 0", -1, [](CoinTest&) {}, 0, 0, -999, "0"},
        {"at home an addition is stored at once", 120, [](CoinTest&) { CoinModule::AddCoins(50); }, 170, 0, 170, "170"},
        {"in a level it waits in memory", 100,
         [](CoinTest& t) {
             t.Play();
             CoinModule::AddCoins(30);
         },
         130, 30, 100, "130"},
        {"the return home commits", 100,
         [](CoinTest& t) {
             t.Play();
             CoinModule::AddCoins(30);
             t.game()->SetState(States::Home);
         },
         130, 0, 130, "130"},
        {"a removal beyond the total changes nothing", 150, [](CoinTest&) { EXPECT_FALSE(CoinModule::TryRemoveCoin(200)); }, 150, 0,
         150, "150"},
        {"removing exactly the total empties the wallet", 150, [](CoinTest&) { EXPECT_TRUE(CoinModule::TryRemoveCoin(150)); }, 0, 0, 0,
         "0"},
        {"a removal never goes below 0", 40, [](CoinTest&) { CoinModule::RemoveCoins(100); }, 0, 0, 0, "0"},
        // Mended: gains of a finished level, not committed yet, are not lost by a change before Home.
        {"an addition after a level's end keeps its gains", 100,
         [](CoinTest& t) {
             t.Play();
             CoinModule::AddCoins(30);
             t.game()->SetState(States::Win);
             CoinModule::AddCoins(10);
         },
         140, 0, 140, "140"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run in one fixture object, so each must start from fresh data and not from
        // what the case before it saved.
        FreshData();
        LaunchWith(c.stored);
        EXPECT_EQ(Shown(), c.stored < 0 ? "0" : std::to_string(c.stored));
        c.act(*this);
        EXPECT_EQ(CoinModule::Total(), c.total);
        EXPECT_EQ(CoinModule::Current(), c.current);
        EXPECT_EQ(Stored(), c.stored_after);
        // Half a second outlasts the pop, so the text is final and the scale must be back at
        // exactly 1.
        eng().Advance(0.5);
        EXPECT_EQ(Shown(), c.shownAfter);
        EXPECT_FLOAT_EQ(PopScale(), 1.f);
    }
}

TEST_F(CoinTest, TheLabelPopsUpOnAGainAndDownOnALoss) {
    LaunchWith(120);
    CoinModule::AddCoins(50);
    EXPECT_EQ(Shown(), "120") << "the pop starts from the old total";
    // Just after 0.125 s the scale is still within 0.03 of its peak, and the text has already
    // changed to the new total.
    eng().Advance(0.125 + 0.02);
    EXPECT_NEAR(PopScale(), 1.2f, 0.03f);
    EXPECT_EQ(Shown(), "170");
    eng().Advance(0.2);
    EXPECT_FLOAT_EQ(PopScale(), 1.f);

    EXPECT_TRUE(CoinModule::TryRemoveCoin(70));
    eng().Advance(0.125 + 0.02);
    EXPECT_NEAR(PopScale(), 0.8f, 0.03f);
    EXPECT_EQ(Shown(), "100");
}

TEST_F(CoinTest, TheReturnHomePopsFromTheStoredTotal) {
    LaunchWith(100);
    Play();
    CoinModule::AddCoins(30);
    eng().Advance(0.5);
    game()->SetState(States::Home);
    // The label falls back to the stored 100 although the wallet already counts 130, so the player
    // sees the level's gain arrive on the home screen.
    EXPECT_EQ(Shown(), "100");
    EXPECT_EQ(CoinModule::Previous(), 130) << "previous follows the commit";
    eng().Advance(0.5);
    EXPECT_EQ(Shown(), "130");
}

TEST_F(CoinTest, TwoQuickChangesRestartThePopFromItsBaseScale) {
    LaunchWith(100);
    CoinModule::AddCoins(10);
    eng().Advance(0.08);
    // The first pop must really be under way here, or finding a scale of 1 after the second
    // addition would prove nothing.
    ASSERT_GT(PopScale(), 1.05f);
    CoinModule::AddCoins(10);
    EXPECT_FLOAT_EQ(PopScale(), 1.f);
    EXPECT_EQ(Shown(), "110") << "the second pop starts from the new previous";
    eng().Advance(0.5);
    EXPECT_EQ(Shown(), "120");
    // A second pop that took the half-grown scale as its base would end above 1.
    EXPECT_FLOAT_EQ(PopScale(), 1.f);
}

TEST_F(CoinTest, APauseCommitsOnlyWhatIsPending) {
    LaunchWith(100);
    int* updates = CountUpdates();
    eng().Pause(true);
    eng().Pause(false);
    EXPECT_EQ(*updates, 0) << "nothing pending: no event";

    Play();
    CoinModule::AddCoins(25);
    // One event comes from the addition itself and the second from the commit, even though the
    // total stays at 125 through the pause.
    EXPECT_EQ(*updates, 1);
    eng().Pause(true);
    EXPECT_EQ(*updates, 2);
    EXPECT_EQ(Stored(), 125);
    EXPECT_EQ(CoinModule::Current(), 0);
    eng().Pause(false);
}

TEST_F(CoinTest, QuittingMidLevelCommits) {
    LaunchWith(100);
    Play();
    CoinModule::AddCoins(30);
    Stop();
    // Start opens the store without booting a game, so the 130 read next can only have been
    // written while the level was being stopped.
    Start();
    EXPECT_EQ(Stored(), 130);
}

TEST_F(CoinTest, ALabelDestroyedIsNeverCalledAgain) {
    LaunchWith(10);
    engine::GameObject* extra = Spawn({{"name", "Extra"},
                                       {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}}, {{"type", "Coin"}, {"_tCoin", ""}}}}});
    Coin* coin = extra->GetComponent<Coin>();
    CoinModule::AddCoins(5);
    EXPECT_EQ(coin->_tCoin->text, "15");
    size_t before = CoinModule::Instance()->onUpdate.Count();
    engine::Destroy(extra);
    // Destroy is carried out by the frame that follows, so the listener count is compared only
    // after it. Exactly one listener, the extra label's, must be gone.
    eng().Frame();
    CoinModule::AddCoins(5);
    EXPECT_EQ(CoinModule::Instance()->onUpdate.Count(), before - 1);
}

} // namespace
