// The win screen's skill panel: stored sums, the fill and its percent text,
// completion at 1, and what a run stopped during the fill leaves behind.
#include <cmath>
#include <limits>
#include <vector>

#include "engine/prefs/prefs.h"
#include "game/data_manager.h"
#include "game/resources_manager.h"
#include "kit/a_data_manager.h"
#include "screens_fixture.h"

using namespace screens_test;

namespace {

// A win is reached by driving the game's states directly, without pressing buttons, so that one
// test can win several times in a row. Stored progress and the visible bar are read separately
// because they change at different times.
class MenuWinTest : public ScreensTest {
public:
    DataManager* data() { return QXBehaviour::DATAMANAGER.Get(); }
    ResourcesManager* resources() { return QXBehaviour::RESOURCESMANAGER.Get(); }
    void SetAddAmount(float a) {
        // Changes the loaded skills and not the saved data, so it has to be called again after
        // every Launch.
        for (auto& s : resources()->unlockableSkills) s->addAmout = a;
    }
    // One level won from home: the win screen is shown and its fill starts.
    void WinLevel() {
        // The previous win leaves the game in the Win state. Going home first lets this helper be
        // repeated within a test.
        game()->SetState(States::Home);
        eng().Frame();
        Play();
        game()->Win();
        ASSERT_EQ(game()->state(), States::Win);
    }
    std::string Percent() { return menuWin()->tFill->text; }
    float Fill() { return menuWin()->iFill->fillAmount(); }
    float NextScale() { return Scale(menuWin()->bNext.Get()).x; }
};

TEST_F(MenuWinTest, EachWinAddsTheSkillsAmountAndCompletesItAtOne) {
    // On the completing win the two halves of a row disagree on purpose. With 0.75 stored and 0.25
    // added, the sum reaches 1: the stored value is already 0 and the index 1, while the screen
    // still fills the dog's picture to 100%. The shield appears with the next win.
    struct Step {
        float stored;      // right after the win screen is shown
        int index;
        const char* text;  // once the 3 s fill is over
        const char* sprite;
    };
    struct Case {
        float add;
        std::vector<Step> steps;
    } cases[] = {
        {0.25f,
         {{0.25f, 0, "25%", "Sprites/Units/Dog"}, {0.5f, 0, "50%", "Sprites/Units/Dog"}, {0.75f, 0, "75%", "Sprites/Units/Dog"},
          {0.f, 1, "100%", "Sprites/Units/Dog"}, {0.25f, 1, "25%", "Sprites/Units/Shield"}}},
        // 0.3 four times is 1.2: the bar stops full and nothing is carried over.
        {0.3f,
         {{0.3f, 0, "30%", "Sprites/Units/Dog"}, {0.6f, 0, "60%", "Sprites/Units/Dog"}, {0.9f, 0, "90%", "Sprites/Units/Dog"},
          {0.f, 1, "100%", "Sprites/Units/Dog"}, {0.3f, 1, "30%", "Sprites/Units/Shield"}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.add);
        FreshData();
        Launch();
        SetAddAmount(c.add);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("win " + std::to_string(i + 1));
            WinLevel();
            EXPECT_TRUE(Shown(menuWin()->skillUnlocking.Get()));
            // Read before any time passes, so the progress must be saved when the screen opens and
            // not when its fill ends.
            EXPECT_NEAR(data()->GetSkillUnlock(), s.stored, 1e-5);
            EXPECT_EQ(data()->GetSkillIndex(), s.index);
            EXPECT_EQ(menuWin()->iFill->sprite->path, s.sprite);
            EXPECT_EQ(menuWin()->iFillBack->sprite->path, s.sprite);
            eng().Advance(3.2);
            EXPECT_EQ(Percent(), s.text);
        }
        EXPECT_EQ(resources()->currentUnlockingIndex, 1);
    }
}

TEST_F(MenuWinTest, ThePercentCountsUpDuringTheFillAndTruncates) {
    Launch();
    SetAddAmount(0.5f);
    WinLevel();
    eng().Frame();
    EXPECT_EQ(Percent(), "0%");
    EXPECT_FLOAT_EQ(NextScale(), 0.f) << "Next waits for the fill";
    eng().Advance(1.5);
    float mid = Fill();
    EXPECT_GT(mid, 0.f);
    EXPECT_LT(mid, 0.5f);
    EXPECT_EQ(Percent(), std::to_string(static_cast<int>(mid * 100.f)) + "%");
    EXPECT_FLOAT_EQ(NextScale(), 0.f);
    // Together with the wait above this is a little over 3.1 s, just past the 3 s fill; the next
    // 0.4 s are for the button's appearance.
    eng().Advance(1.6);
    EXPECT_FLOAT_EQ(Fill(), 0.5f);
    EXPECT_EQ(Percent(), "50%");
    eng().Advance(0.4);
    EXPECT_FLOAT_EQ(NextScale(), 1.f) << "Next pops in once the fill has ended";

    struct Case { float fill; const char* text; } cases[] = {{0.999f, "99%"}, {1.f, "100%"}, {0.f, "0%"}, {0.5f, "50%"}};
    for (auto& c : cases) {
        // The text follows the fill amount in every frame, whoever sets it. Cutting off the
        // decimals keeps 0.999 at 99%, so 100% is shown only for a full bar.
        menuWin()->iFill->SetFillAmount(c.fill);
        eng().Frame();
        EXPECT_EQ(Percent(), c.text) << c.fill;
    }
}

TEST_F(MenuWinTest, WithEverySkillUnlockedThePanelHidesAndNextPopsInAtOnce) {
    Launch();
    // An index equal to the number of skills is one past the last and means that none is left.
    data()->SetSkillIndex(static_cast<int>(resources()->unlockableSkills.size()));
    WinLevel();
    EXPECT_FALSE(Shown(menuWin()->skillUnlocking.Get()));
    // Far less than the 3 s fill, so the button cannot have waited for one.
    eng().Advance(0.35);
    EXPECT_FLOAT_EQ(NextScale(), 1.f);
    EXPECT_FLOAT_EQ(data()->GetSkillUnlock(), 0.f);
}

TEST_F(MenuWinTest, ARunStoppedDuringTheFillNeitherLosesNorRepeatsACompletedSkill) {
    Launch();
    SetAddAmount(0.25f);
    // One win short of completion: 0.75 and the added 0.25 make exactly 1.
    data()->AddSkillUnlock(0.75f);
    WinLevel();
    eng().Advance(1.5);   // the bar is still filling
    // The bar has not arrived yet, but the completion must already be stored, as the second launch
    // checks.
    ASSERT_LT(Fill(), 1.f);
    Stop();

    Launch();   // same data folder
    EXPECT_FLOAT_EQ(data()->GetSkillUnlock(), 0.f);
    EXPECT_EQ(data()->GetSkillIndex(), 1);
    EXPECT_EQ(resources()->currentUnlockingIndex, 1);
    SetAddAmount(0.25f);
    WinLevel();
    EXPECT_EQ(menuWin()->iFill->sprite->path, "Sprites/Units/Shield");
    EXPECT_FLOAT_EQ(data()->GetSkillUnlock(), 0.25f);
    EXPECT_EQ(data()->GetSkillIndex(), 1);
}

TEST_F(MenuWinTest, AStoredProgressOfOneOrMoreOrNotANumberStartsTheSkillAgain) {
    struct Case { const char* name; float stored; } cases[] = {
        {"full bar left over", 1.f},
        {"past full", 1.7f},
        {"not a number", std::numeric_limits<float>::quiet_NaN()},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshData();
        Launch();
        SetAddAmount(0.25f);
        // Written straight to the preferences, since the game's own adding might not leave such
        // values behind.
        engine::Prefs::SetFloat(ADataManager::GetKey(DataManager::SKILLUNLOCK), c.stored);
        WinLevel();
        // The leftover is dropped before the win is added: 1.7 becomes 0 and then 0.25. NaN needs
        // care, because every ordered comparison with it is false and a plain test for 1 or more
        // would let it through.
        EXPECT_FLOAT_EQ(data()->GetSkillUnlock(), 0.25f);
        EXPECT_EQ(data()->GetSkillIndex(), 0) << "the index does not move";
        eng().Advance(3.2);
        EXPECT_EQ(Percent(), "25%");
    }
}

} // namespace
