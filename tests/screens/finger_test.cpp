// The tutorial hand in the shipped game scene: shown on level 1 only (or
// always), following the pointer with its offset, one "Click" per press, the
// pulse, and taps going through it to the buttons beneath.
#include <cmath>

#include "engine/prefs/prefs.h"
#include "engine/ui/screen.h"
#include "screens/finger.h"
#include "screens_fixture.h"

namespace {

using screens_test::States;

// Boots the shipped scene at a chosen level, feeds it a simulated pointer and checks the tutorial
// hand's visibility, position, animator state and scale. Input takes effect when frames run, so
// moves and presses are followed by engine time before the result is read. The last test reads the
// game state instead, to see that a tap got past the hand.
class FingerTest : public screens_test::ScreensTest {
protected:
    // The level is written after Start, which opens the store, and before Boot, which builds the
    // game from it. The result is null if the scene has no hand, so a test can assert on it.
    Finger* LaunchAt(int level) {
        Start();
        engine::Prefs::SetInt("LEVEL1", level);
        sdk::MediationSdk::SetScript({{"mediation", {{"initDelay", 0.0}}}});
        EXPECT_TRUE(kit::Boot(eng()));
        eng().Frame();
        return hand();
    }
    // Searches the world on each call instead of keeping a pointer, so it stays right after a Stop
    // and a new launch.
    Finger* hand() {
        for (auto* go : world().AllObjects())
            if (go->name == "Finger")
                if (auto* f = go->GetComponent<Finger>()) return f;
        return nullptr;
    }
    std::string State() { return hand()->clickAnimator->currentStateName(); }
    void Press(float x, float y) {
        engine::Input::PointerDown(x, y);
        // A frame between down and up lets the press be seen before its release.
        eng().Frame();
        engine::Input::PointerUp(x, y);
        eng().Frame();
    }
};

TEST_F(FingerTest, ShownOnLevelOneOnlyUnlessAlwaysShow) {
    ASSERT_TRUE(LaunchAt(1));
    EXPECT_TRUE(Shown(hand()));
    Stop();
    ASSERT_TRUE(LaunchAt(2));
    EXPECT_FALSE(Shown(hand()));
    hand()->alwaysShow = true;
    // Setting the flag on a hand that is already hidden needs this second call to show it.
    hand()->FingerStartConfig();
    EXPECT_TRUE(Shown(hand()));
    // Winning level 1 does not hide a hand that was shown.
    Stop();
    LaunchAt(1);
    Play();
    game()->SetState(States::Win);
    game()->SetState(States::Home);
    eng().Frame();
    EXPECT_TRUE(Shown(hand()));
}

TEST_F(FingerTest, FollowsThePointerInBottomLeftPixelsPlusTheOffset) {
    LaunchAt(1);
    const float h = static_cast<float>(engine::ui::ScreenHeight());
    struct Case { float x, y; engine::Vector3 offset; };
    for (Case c : {Case{100, 200, {0, 0, 0}}, Case{300, 1000, {12, -30, 0}}, Case{0, 0, {5, 5, 0}}}) {
        hand()->offset = c.offset;
        engine::Input::PointerMove(c.x, c.y);
        eng().Frame();
        engine::Vector3 p = hand()->finger->transform()->position();
        EXPECT_NEAR(p.x, c.x + c.offset.x, 1e-3) << c.x;
        // Pointer y runs down from the top and the hand's y up from the bottom. A pointer y of
        // 1000 with an offset of -30 puts the hand at h - 1030.
        EXPECT_NEAR(p.y, h - c.y + c.offset.y, 1e-3) << c.y;
        EXPECT_NEAR(p.z, 0, 1e-3);
    }
}

TEST_F(FingerTest, OneClickAPressOnlyWithAnimateClick) {
    LaunchAt(1);
    ASSERT_TRUE(hand()->animateClick);
    EXPECT_EQ(State(), "Idle");
    engine::Input::PointerDown(50, 600);
    eng().Frame();
    EXPECT_EQ(State(), "Click");
    engine::Input::PointerUp(50, 600);
    eng().Advance(0.5);
    EXPECT_EQ(State(), "Idle") << "the trigger is used once, not left set";

    hand()->animateClick = false;
    Press(50, 600);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(FingerTest, PulsesFromItsScaleByAFifteenthOfAUnitEveryThreeQuartersOfASecond) {
    LaunchAt(1);
    engine::Transform* t = hand()->transform();
    // The pulse began from the scale at creation (1) at the first tween phase.
    eng().Advance(0.75 - 1.0 / 60);
    // The scale goes from 1 to 1.15 in 0.75 s and back in the same time. Halfway back, 0.375 s
    // later, it is therefore 1.075, and after another 0.375 s it is 1 again.
    EXPECT_NEAR(t->localScale().x, 1.15f, 0.01f);
    EXPECT_NEAR(t->localScale().z, 1.15f, 0.01f);
    eng().Advance(0.375);
    EXPECT_NEAR(t->localScale().y, 1.075f, 0.01f);
    eng().Advance(0.375);
    EXPECT_NEAR(t->localScale().x, 1.f, 0.01f);
}

TEST_F(FingerTest, TapsReachTheButtonsBeneathTheHand) {
    LaunchAt(1);
    engine::Vector2 p;
    ASSERT_TRUE(engine::ui::ScreenCenterOf(menuHome()->bPlay->gameObject(), p));
    // The hand is first brought over the button, so a hand that took taps itself would keep the
    // level from starting.
    engine::Input::PointerMove(p.x, p.y);
    eng().Frame();
    ASSERT_TRUE(Shown(hand()));
    Press(p.x, p.y);
    EXPECT_EQ(game()->state(), States::Playing);
}

} // namespace
