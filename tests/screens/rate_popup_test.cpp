// The rating prompt in the shipped game scene: offered on every return home
// from saved level 3, star taps through the event system, the store page
// through the device's address opener (urls.jsonl), the two stored flags.
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/prefs/prefs.h"
#include "screens_fixture.h"
#include "settings/qx_rate_popup.h"

using engine::Prefs;
using screens_test::States;

namespace {

// Launches the game at a chosen saved level, taps the rating prompt's stars and buttons, and
// checks what is on screen, the stored flags and the addresses written to urls.jsonl. The flags
// are kept in the preferences and outlast Stop(), so a second LaunchAt() in the same test plays a
// later run of the same player. BackHome() enters Home again, which is the moment the prompt may
// be offered.
const char* const kStore = "market://details?id=org.squadpatrol.game";

class RatePopupTest : public screens_test::ScreensTest {
protected:
    // Launches at a saved level; the first frame enters Home.
    QXRatePopup* LaunchAt(int level, bool showOnce = false) {
        Start();
        engine::Device::SetDataDir(dataDir());   // where urls.jsonl goes
        // Unlike ScreensTest::Launch, nothing here marks the prompt as done, so the stored flags
        // alone decide whether it appears.
        Prefs::SetInt("LEVEL1", level);
        sdk::MediationSdk::SetScript({{"mediation", {{"initDelay", 0.0}}}});
        EXPECT_TRUE(kit::Boot(eng()));
        // Must sit between Boot, after which the popup can be reached, and the first Frame, which
        // enters Home and makes the offer.
        popup()->showOnce = showOnce;
        eng().Frame();
        return popup();
    }
    void TearDown() override {
        ScreensTest::TearDown();
        // The folder was set through a static call and would otherwise outlive this test.
        engine::Device::SetDataDir("");
    }
    QXRatePopup* popup() { return dynamic_cast<QXRatePopup*>(game()->ratePopup.Get()); }
    bool Open() { return Shown(popup()); }
    // Looks at the whole hierarchy, so it is also false once the popup itself has closed.
    bool StarsShown() { return Shown(popup()->_starsWindow.Get()); }
    bool ImprovementShown() { return Shown(popup()->_improvementWindow.Get()); }
    void BackHome() {
        // Home has to be left and entered anew, with a frame for each state, to get another offer.
        game()->SetState(States::Playing);
        eng().Frame();
        game()->SetState(States::Home);
        eng().Frame();
    }
    // The index counts from 0, so TapStar(2) is a three-star rating.
    bool TapStar(int i) { return Tap(popup()->_bStars[i].button.Get()); }
    // Stars showing the selected picture, left to right.
    std::string Lit() {
        std::string s;
        for (auto& b : popup()->_bStars) s += b.image->sprite == popup()->_iStar ? '*' : '.';
        return s;
    }
    std::vector<std::string> Urls() {
        // Reads the whole file on every call, so the list grows over a test. With no file yet the
        // loop never runs and the list is empty.
        std::vector<std::string> out;
        std::ifstream in(dataDir() + "/urls.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line)["url"]);
        return out;
    }
    static bool Done() { return QXRatePopup::GetRatePopupDone(); }
};

TEST_F(RatePopupTest, OfferedFromLevelThreeAndClosedItReturnsAtEveryHome) {
    EXPECT_FALSE(LaunchAt(2) && Open()) << "not before level 3";
    EXPECT_FALSE(QXRatePopup::GetRatePopupShown());
    Stop();

    LaunchAt(3);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Prefs::GetInt("RATE_POPUP_SHOWN1", 0), 1);
    std::vector<bool> completions;
    popup()->onComplete.Add([&](bool rated) { completions.push_back(rated); });
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Open());
        EXPECT_TRUE(StarsShown());
        ASSERT_TRUE(Tap(popup()->_bStarClose.Get()));
        EXPECT_FALSE(Open());
        BackHome();
    }
    // The fourth offer is left open, which is why three closings give exactly three completions.
    EXPECT_TRUE(Open());
    EXPECT_EQ(completions, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(Done());
    EXPECT_TRUE(Urls().empty());
}

TEST_F(RatePopupTest, ShowOnceNeverReturnsOnceShown) {
    LaunchAt(3, true);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Tap(popup()->_bStarClose.Get()));
    BackHome();
    EXPECT_FALSE(Open());
    Stop();
    // Level 4 would be offered the prompt, so its absence comes from the stored shown flag.
    LaunchAt(4, true);   // a later run too
    EXPECT_FALSE(Open());
}

TEST_F(RatePopupTest, BelowTheThresholdOpensTheImprovementWindowAtItTheStorePage) {
    LaunchAt(3);
    // The taps below rest on these scene values: index 2 is three stars, under 4, and index 3 is
    // four stars, which reaches it.
    ASSERT_EQ(popup()->minValueForRedirect, 4);
    ASSERT_EQ(popup()->_bStars.size(), 5u);
    ASSERT_TRUE(TapStar(2));
    EXPECT_EQ(Lit(), "***..");
    EXPECT_TRUE(Open());
    EXPECT_TRUE(ImprovementShown());
    EXPECT_FALSE(StarsShown());
    // Opening the improvement window finishes nothing, so the next return home offers the stars
    // again.
    EXPECT_FALSE(Done());
    EXPECT_TRUE(Urls().empty());

    // The fourth star, on a new offer.
    BackHome();
    ASSERT_TRUE(Open());
    EXPECT_TRUE(StarsShown());
    EXPECT_FALSE(ImprovementShown());
    ASSERT_TRUE(TapStar(3));
    EXPECT_FALSE(Open());
    EXPECT_TRUE(Done());
    EXPECT_EQ(Urls(), std::vector<std::string>{kStore});
    BackHome();
    EXPECT_FALSE(Open()) << "a rated game is never asked again";
}

TEST_F(RatePopupTest, AtThresholdZeroOrOneEveryStarRedirects) {
    LaunchAt(3);
    size_t urls = 0;
    for (int threshold : {0, 1})
        for (int star = 0; star < 5; ++star) {
            SCOPED_TRACE(testing::Message() << "threshold " << threshold << " star " << star);
            // The star tapped in the previous round finished the prompt, and a finished prompt is
            // not shown again.
            QXRatePopup::SetRatePopupDone(false);
            popup()->minValueForRedirect = threshold;
            popup()->Show(-1);
            eng().Frame();
            ASSERT_TRUE(TapStar(star));
            EXPECT_FALSE(Open());
            EXPECT_TRUE(Done());
            // The file gains one address per round, so the expected count is raised before
            // comparing: 1 after the first star, 10 after the last.
            EXPECT_EQ(Urls().size(), ++urls);
        }
}

TEST_F(RatePopupTest, ASentImprovementWindowIsDoneWithoutTheStorePage) {
    LaunchAt(5);
    std::vector<bool> completions;
    popup()->onComplete.Add([&](bool rated) { completions.push_back(rated); });
    ASSERT_TRUE(TapStar(0));
    ASSERT_TRUE(ImprovementShown());
    ASSERT_TRUE(Tap(popup()->_bImprovementSubmit.Get()));
    EXPECT_FALSE(Open());
    EXPECT_TRUE(Done());
    // A single entry: the star tap that opened the window raised no completion, only the submit
    // did.
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_TRUE(Urls().empty());
    Stop();
    LaunchAt(5);
    EXPECT_FALSE(Open());
}

TEST_F(RatePopupTest, ShowWithoutAValueSelectsTheInitialStarsAndSubmitsNothing) {
    // At level 1 the game makes no offer itself, so what opens here comes from Show().
    LaunchAt(1);
    // A star index counted from 0: 2 lights three stars.
    popup()->initialValue = 2;
    popup()->Show(-1);
    EXPECT_TRUE(Open());
    EXPECT_EQ(Lit(), "***..");
    EXPECT_FALSE(Done());
    popup()->Show(0);   // an explicit value wins
    EXPECT_EQ(Lit(), "*....");
    EXPECT_TRUE(Urls().empty());
}

// The flag is stored before onComplete: a listener reading it, or offering
// the prompt again, finds it done.
TEST_F(RatePopupTest, CompletionListenersFindThePromptDone) {
    LaunchAt(3);
    std::vector<bool> seenDone;
    popup()->onComplete.Add([&](bool) {
        seenDone.push_back(Done());
        // The flag is already stored, so this call opens nothing; stored later, it would leave the
        // prompt open again.
        popup()->Show(-1);
    });
    ASSERT_TRUE(TapStar(4));
    EXPECT_EQ(seenDone, std::vector<bool>{true});
    EXPECT_FALSE(Open());
    EXPECT_EQ(Urls(), std::vector<std::string>{kStore});
}

} // namespace
