// The in-game screen: spawn-button lighting, the counter, the weapon and saw
// cooldowns and the skip button's timing.
#include <algorithm>
#include <vector>

#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tweens.h"
#include "game/data_manager.h"
#include "kit/a_data_manager.h"
#include "screens/spawn_bar_scroll.h"
#include "screens_fixture.h"

using namespace screens_test;
using engine::Button;
using engine::Color;
using engine::Image;

namespace {

class MenuGameTest : public ScreensTest {
public:
    // The order here is cop, dog, giant, bear, shield, goose. Strokes() below and the shown lists
    // in SpawnBarTest pair with it by index, so a change to one must be made in all three.
    std::vector<Button*> SpawnButtons() {
        MenuGame* m = menuGame();
        return {m->bAddCop.Get(), m->bAddDog.Get(), m->bAddGiant.Get(), m->bAddBear.Get(), m->bAddShield.Get(), m->bAddGoose.Get()};
    }
    std::vector<Image*> Strokes() {
        MenuGame* m = menuGame();
        return {m->strokeCop.Get(), m->strokeDog.Get(), m->strokeGiant.Get(), m->strokeBear.Get(), m->strokeShield.Get(), m->strokeGoose.Get()};
    }
    // Checks the whole unlit look: scale 0.85, no input, a faint red stroke and no way out button.
    // A failed ASSERT in here leaves only this helper, so the calling test still runs on; the
    // trace tells which call failed.
    void ExpectDimmed(const char* when) {
        SCOPED_TRACE(when);
        auto strokes = Strokes();
        auto buttons = SpawnButtons();
        for (size_t i = 0; i < buttons.size(); ++i) {
            ASSERT_TRUE(buttons[i] && strokes[i]);
            EXPECT_NEAR(Scale(buttons[i]).x, 0.85f, 1e-4);
            EXPECT_FALSE(buttons[i]->interactable);
            EXPECT_EQ(strokes[i]->color, Color(1, 0, 0, 0.35f));
        }
        EXPECT_FALSE(Shown(menuGame()->bOut.Get()));
    }
};

TEST_F(MenuGameTest, SpawnButtonsAreDimOutsideAZoneAndPulseInsideOne) {
    Launch();
    Play();
    eng().Advance(0.3);
    ExpectDimmed("first frame");

    // Entering a zone: a bounce to full size, then a pulse between 1 and 1.1.
    menuGame()->ActiveAllButton();
    // Just past the bounce. The pulse may already have begun to grow the button, hence the 0.02 of
    // slack around full size.
    eng().Advance(0.26);
    for (Button* b : SpawnButtons()) {
        EXPECT_NEAR(Scale(b).x, 1.f, 0.02f);
        EXPECT_TRUE(b->interactable);
    }
    for (Image* s : Strokes()) EXPECT_EQ(s->color, Color(0, 1, 0, 1));
    EXPECT_TRUE(Shown(menuGame()->bOut.Get()));
    // The start values lie outside the pulse's range, so the first sample replaces both. Sampling
    // each frame finds the two ends without relying on when the pulse turns.
    float lo = 2, hi = 0;
    for (int i = 0; i < 90; ++i) {
        eng().Frame();
        float s = Scale(menuGame()->bAddCop.Get()).x;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    EXPECT_NEAR(hi, 1.1f, 0.01f);
    EXPECT_NEAR(lo, 1.0f, 0.01f);
    EXPECT_TRUE(engine::Tweens::IsTweening(menuGame()->bAddCop->transform())) << "the pulse is endless";

    // Leaving it: the pulse stops at once and the buttons shrink back.
    menuGame()->Reset();
    // The shrink needs time to reach 0.85 again, and it must be over before the last check, which
    // wants no tween at all left on the buttons.
    eng().Advance(0.3);
    ExpectDimmed("after leaving");
    for (Button* b : SpawnButtons()) EXPECT_FALSE(engine::Tweens::IsTweening(b->transform()));
}

TEST_F(MenuGameTest, LightingAgainInsideAnOverlappingZoneRunsOnePulse) {
    Launch();
    Play();
    menuGame()->ActiveAllButton();
    eng().Advance(0.1);
    menuGame()->ActiveAllButton();   // a second zone entered during the bounce
    eng().Advance(1.5);
    for (Button* b : SpawnButtons()) {
        // The second lighting comes at 0.1 s, before the first bounce has ended. By now both would
        // have become pulses if the first had not been replaced.
        EXPECT_LE(Scale(b).x, 1.1f + 1e-4);
        EXPECT_EQ(KillCount(b->transform()), 1) << b->gameObject()->name;
    }
}

TEST_F(MenuGameTest, TheCounterModeChoosesWhichCounterShowsAndHowItPunches) {
    Launch();
    Play();
    MenuGame* m = menuGame();
    auto parentShown = [](engine::Text* t) { return t->transform()->parent()->gameObject()->activeSelf(); };
    // Each row flips the mode on the same running screen, so the second row also proves that the
    // switch back from the global counter works.
    struct Case {
        bool global;
        int tweensAfterTwoPunches;   // the global counter restarts, the per-kind one overlaps
    } cases[] = {{true, 1}, {false, 2}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.global ? "global" : "per kind");
        // The field and the call are both needed here: ValueCop() is given no mode, while
        // SetCounterUI() gets it as its argument.
        m->isGlobalCounter = c.global;
        m->SetCounterUI(c.global);
        EXPECT_EQ(parentShown(m->tGlobalCounter.Get()), c.global);
        EXPECT_EQ(parentShown(m->tCopNumber.Get()), !c.global);

        // In the per-kind mode the text that punches is TextCop, while the one whose parent is
        // shown or hidden is tCopNumber.
        engine::Text* target = c.global ? m->tGlobalCounter.Get() : m->TextCop.Get();
        m->ValueCop();
        // Short enough that the first punch is still running when the second starts. After a full
        // punch there would be nothing to overlap, and both modes would count one tween.
        eng().Advance(0.05);
        EXPECT_GT(Scale(target).x, 1.f);
        m->ValueCop();
        eng().Frame();
        EXPECT_EQ(KillCount(target->transform()), c.tweensAfterTwoPunches);
        // Left alone, a punch ends back at the normal size.
        m->ValueCop();
        eng().Advance(0.3);
        EXPECT_FLOAT_EQ(Scale(target).x, 1.f);
    }
}

TEST_F(MenuGameTest, WeaponAndSawCooldownsRefillTheirButtonOverTheirDuration) {
    struct Case {
        const char* name;
        // A pointer to member, not a button: each row launches anew, so the button can only be
        // looked up in that launch's screen.
        engine::Ref<Button> MenuGame::*button;
        float duration;
        // Switches the button's object off in mid-cooldown. The refill, the ready sound and the
        // return of input must still come on time, so they may not depend on the button being
        // active.
        bool hideDuringCooldown;
    } cases[] = {
        {"weapon", &MenuGame::bWeapon, 5, false},
        {"saw", &MenuGame::bSaw, 10, false},
        {"weapon hidden while cooling", &MenuGame::bWeapon, 5, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Launch();
        PlayWithWeapons();
        Button* b = (menuGame()->*c.button).Get();
        ASSERT_NE(b, nullptr);
        auto* fill = dynamic_cast<Image*>(b->TargetGraphic());
        ASSERT_NE(fill, nullptr) << "the cooldown shows on the button's image";
        EXPECT_FLOAT_EQ(fill->fillAmount(), 1.f);
        // Sounds are compared as differences from a count taken just before, so earlier plays do
        // not matter.
        int saberBefore = PlaysOf("SaberDraw");

        ASSERT_TRUE(Tap(b));
        EXPECT_FALSE(b->interactable);
        // Not exactly 0, since the refill may already have run for a few frames. The limit of 0.05
        // equals 0.25 s of the weapon's 5 s and 0.5 s of the saw's 10 s.
        EXPECT_LT(fill->fillAmount(), 0.05f);
        EXPECT_EQ(PlaysOf("SaberDraw") - saberBefore, c.button == &MenuGame::bSaw ? 1 : 0);
        // A press shrinks the button to half and back in 0.2 s.
        float smallest = Scale(b).x;
        // Fifteen frames are about 0.25 s, enough for the whole 0.2 s press. The lowest scale is
        // only seen on frame boundaries, which is why the check on it is loose.
        for (int i = 0; i < 15; ++i) {
            eng().Frame();
            smallest = std::min(smallest, Scale(b).x);
        }
        EXPECT_NEAR(smallest, 0.5f, 0.05f);
        EXPECT_FLOAT_EQ(Scale(b).x, 1.f);

        if (c.hideDuringCooldown) b->gameObject()->SetActive(false);
        // Linear: half full at half time.
        eng().Advance(c.duration / 2 - 0.25);
        EXPECT_NEAR(fill->fillAmount(), 0.5f, 0.01f);
        EXPECT_FALSE(b->interactable);
        int ready = PlaysOf("WeaponReady");
        // Ends 0.05 s past the full duration: 2.5 + 2.55 = 5.05 s for the weapon. The sound count
        // is taken before this step, so the one new play falls in the second half.
        eng().Advance(c.duration / 2 + 0.05);
        EXPECT_FLOAT_EQ(fill->fillAmount(), 1.f);
        EXPECT_TRUE(b->interactable);
        EXPECT_EQ(PlaysOf("WeaponReady"), ready + 1);
    }
}

TEST_F(MenuGameTest, ACooldownStartedAgainRunsItsFullLengthFromThen) {
    Launch();
    Play();
    Button* b = menuGame()->bWeapon.Get();
    // Called directly instead of by a tap, because a button that is cooling takes no input and
    // could not be pressed a second time.
    menuGame()->PushButtonWeapon(b, 5);
    eng().Advance(2);
    int ready = PlaysOf("WeaponReady");
    menuGame()->PushButtonWeapon(b, 5);   // a scene binding may start it again
    // Now 5.5 s after the first start, so the first cooldown would have ended at 5 s. The second
    // began at 2 s and ends at 7 s.
    eng().Advance(3.5);
    EXPECT_FALSE(b->interactable) << "the first cooldown does not end the second early";
    EXPECT_EQ(PlaysOf("WeaponReady"), ready);
    // 7.2 s after the first start, just past the second cooldown's end.
    eng().Advance(1.7);
    EXPECT_TRUE(b->interactable);
    EXPECT_EQ(PlaysOf("WeaponReady"), ready + 1) << "ready once";
    EXPECT_FLOAT_EQ(Scale(b).x, 1.f);
}

TEST_F(MenuGameTest, SkipButtonShowsTenSecondsOfGameTimeAfterEachShowing) {
    Launch();
    Play();
    Button* skip = menuGame()->bSkip.Get();
    ASSERT_NE(skip, nullptr);
    EXPECT_FALSE(Shown(skip));
    // 9.8 s and then 10.1 s close in on the ten-second mark from both sides.
    eng().Advance(9.8);
    EXPECT_FALSE(Shown(skip));
    eng().Advance(0.3);
    EXPECT_TRUE(Shown(skip));
    // It pops in from nothing to full size.
    EXPECT_LT(Scale(skip).x, 1.f);
    eng().Advance(0.4);
    EXPECT_FLOAT_EQ(Scale(skip).x, 1.f);

    // Three ways to leave the screen, each of which must drop the wait. The lambdas capture
    // nothing, as a plain function pointer requires, so the fixture is passed in.
    struct Case {
        const char* name;
        void (*leave)(MenuGameTest&);
    } cases[] = {
        {"home before the wait ends", [](MenuGameTest& t) { t.game()->SetState(States::Home); }},
        {"back button", [](MenuGameTest& t) { ASSERT_TRUE(t.Tap(t.menuGame()->bBack.Get())); }},
        {"screen hidden", [](MenuGameTest& t) { t.menuGame()->Hide(); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Showing anew hides the button again and starts a fresh wait.
        game()->SetState(States::Home);
        eng().Frame();
        Play();
        EXPECT_FALSE(Shown(skip));
        // 6 s before leaving and 6 s after make 12 s, so a wait that had survived would have run
        // out while the screen was away.
        eng().Advance(6);
        c.leave(*this);
        eng().Advance(6);   // past the first wait: it was dropped with the screen
        // Hiding the screen alone leaves the state at Playing, so there the screen is displayed
        // directly; the ways that change the state need a new Play().
        if (game()->state() != States::Playing) Play();
        else menuGame()->Display();
        EXPECT_FALSE(Shown(skip));
        // 9.5 s and then 10.1 s counted from the new showing. If the 6 s spent before leaving
        // still counted, the button would show after 4 s.
        eng().Advance(9.5);
        EXPECT_FALSE(Shown(skip));
        eng().Advance(0.6);
        EXPECT_TRUE(Shown(skip));
    }
}

TEST_F(MenuGameTest, SkipWaitStandsStillWhileTheGameClockIsStopped) {
    Launch();
    Play();
    Button* skip = menuGame()->bSkip.Get();
    eng().Advance(5);
    engine::Time::SetTimeScale(0);   // as while an advertisement is on screen
    eng().Advance(20);
    EXPECT_FALSE(Shown(skip));
    engine::Time::SetTimeScale(1);
    // 5 s before the stop plus 4.8 s after it make 9.8 s of game time; the 20 s in between add
    // nothing. The next step reaches 10.2 s.
    eng().Advance(4.8);
    EXPECT_FALSE(Shown(skip));
    eng().Advance(0.4);
    EXPECT_TRUE(Shown(skip));
}

TEST_F(MenuGameTest, ASkipGrantedAfterTheLevelEndedChangesNothing) {
    Launch();
    Play();
    eng().Advance(10.5);
    ASSERT_TRUE(Shown(menuGame()->bSkip.Get()));
    // Rewarded ad granted: the level is won.
    ASSERT_TRUE(Tap(menuGame()->bSkip.Get()));
    UntilAdClosed();
    eng().Frames(2);
    EXPECT_EQ(game()->state(), States::Win);

    // Granted while the level is already lost: the loss stands.
    game()->SetState(States::Home);
    eng().Frame();
    Play();
    eng().Advance(10.5);
    ASSERT_TRUE(Tap(menuGame()->bSkip.Get()));
    // The loss is set between the tap and the ad's closing, so the reward arrives when the level
    // is no longer being played and must not turn Lose into Win.
    game()->SetState(States::Lose);
    UntilAdClosed();
    eng().Frames(2);
    EXPECT_EQ(game()->state(), States::Lose);
}

TEST_F(MenuGameTest, NoRewardedAdLeavesTheLevelRunningAndTheSkipButtonThere) {
    // With no ad to fill the request, the tap must neither win the level nor use up the button.
    Launch({{"rewarded", {{"fill", false}}}});
    Play();
    eng().Advance(10.5);
    ASSERT_TRUE(Tap(menuGame()->bSkip.Get()));
    eng().Frames(3);
    EXPECT_EQ(game()->state(), States::Playing);
    EXPECT_TRUE(Shown(menuGame()->bSkip.Get()));
}

} // namespace

namespace {

class SpawnBarTest : public MenuGameTest {
public:
    // Saved unlocks before the launch.
    void Unlock(std::initializer_list<const char*> keys, float spacing) {
        // The values are written inside a run of their own, which is stopped again, so that the
        // following Launch() finds them as saved data. Call this before Launch().
        Start();
        for (const char* k : keys) engine::Prefs::SetFloat(ADataManager::GetKey(k), 1.f);
        engine::Prefs::SetFloat(ADataManager::GetKey(DataManager::SPACING), spacing);
        Stop();
    }
    std::vector<bool> HoldersShown() {
        std::vector<bool> out;
        // The holder that is switched on or off sits two levels above its button, so the button's
        // own active flag would not tell.
        for (Button* b : SpawnButtons()) out.push_back(b->transform()->parent()->parent()->gameObject()->activeSelf());
        return out;
    }
};

TEST_F(SpawnBarTest, SavedUnlocksChooseTheHoldersAndTheBarWidth) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> unlocks;
        float spacing;
        std::vector<bool> shown;   // cop, dog, giant, bear, shield, goose
        // How far the content's right edge goes past the bar. It stays 0 while the holders fit, as
        // with a spacing of 2, and is 600 with all six at a spacing of 5.
        float rightOffset;
    } cases[] = {
        {"fresh install: the cop alone", {}, 0, {true, false, false, false, false, false}, 0},
        {"dog and bear", {"UNLOCKDOG", "UNLOCKBEAR"}, 2, {true, true, false, true, false, false}, 0},
        {"everyone: the content reaches past the bar",
         {"UNLOCKDOG", "UNLOCKSHIELD", "UNLOCKBEAR", "UNLOCKGOOSE", "UNLOCKGIANT"}, 5, {true, true, true, true, true, true}, 600},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the unlocks saved by the row before, which would otherwise show holders this row
        // expects to be hidden.
        FreshData();
        Unlock(c.unlocks, c.spacing);
        Launch();
        Play();
        EXPECT_EQ(HoldersShown(), c.shown);
        EXPECT_FLOAT_EQ(menuGame()->viewPortContent->OffsetMax().x, c.rightOffset);
    }
}

TEST_F(SpawnBarTest, AWideBarSlidesUnderTheFingerWithinItsContentAndButtonsStillTap) {
    Unlock({"UNLOCKDOG", "UNLOCKSHIELD", "UNLOCKBEAR", "UNLOCKGOOSE", "UNLOCKGIANT"}, 5);
    Launch();
    Play();
    menuGame()->ActiveAllButton();
    eng().Advance(0.5);
    auto* scroll = menuGame()->viewPortContent->transform()->parent()->gameObject()->GetComponent<SpawnBarScroll>();
    ASSERT_NE(scroll, nullptr);
    // The finger moves in screen pixels but the offset is in the canvas's own units, so a drag of
    // 100 pixels is expected to give 100 / scale.
    float scale = scroll->transform()->lossyScale().x;

    engine::Vector2 p;
    ASSERT_TRUE(engine::ui::ScreenCenterOf(menuGame()->bAddDog->gameObject(), p));
    int pushes = PlaysOf("PushButton");
    // Positive pixels move the finger left, which raises the offset. Each drag starts on the dog
    // button, so it also checks that sliding from a button does not press it. Ten moves, one a
    // frame, go 10 pixels at a time for drag(100).
    auto drag = [&](float pixels) {
        engine::Input::PointerDown(p.x, p.y);
        eng().Frame();
        for (int i = 1; i <= 10; ++i) {
            engine::Input::PointerMove(p.x - pixels * i / 10, p.y);
            eng().Frame();
        }
        engine::Input::PointerUp(p.x - pixels, p.y);
        eng().Frame();
    };
    drag(100);
    EXPECT_NEAR(scroll->offset(), 100 / scale, 1.0);
    EXPECT_EQ(PlaysOf("PushButton"), pushes) << "a drag is not a press";
    drag(1000);
    EXPECT_FLOAT_EQ(scroll->offset(), 600) << "no further than the content reaches";
    // The last button, past the bar's edge before, is in reach now.
    ASSERT_TRUE(Tap(menuGame()->bAddGoose.Get()));
    EXPECT_EQ(PlaysOf("PushButton"), pushes + 1);
    // Far more than the way back, so the offset must stop at the left end, where the cop button
    // can be reached again.
    drag(-2000);
    EXPECT_FLOAT_EQ(scroll->offset(), 0);
    ASSERT_TRUE(Tap(menuGame()->bAddCop.Get()));
    EXPECT_EQ(PlaysOf("PushButton"), pushes + 2);
}

} // namespace
