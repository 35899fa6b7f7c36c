// The gear, joystick and shine widgets on a canvas at the reference size
// 1248 x 2688, driven through the event system and the tween phase.
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
#include "screens/ui_gear.h"
#include "screens/ui_joystick.h"
#include "screens/ui_shiny_effect.h"
#include "squad_harness.h"

using nlohmann::json;

namespace {

// Builds the gear, joystick and shine widgets from JSON nodes or templates, drives them with
// simulated input and compares positions at chosen moments of their travel. Screen and canvas
// reference size are equal, so canvas units and pixels match and expected distances can be written
// as plain numbers. WidgetsTest sets that size and places one widget on a canvas; the gear and
// joystick fixtures add a list of the events their widget raises. The checks in mid-travel depend
// on exactly how much time the frames before them have used.
json Rect(float x, float y, float w, float h) {
    return {{"type", "RectTransform"}, {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}};
}
// The raycast image gives the tap something to hit, and the Button takes the press. The name
// matters for the gear, which raises the number it spells.
json ButtonNode(const std::string& name, float x, float y) {
    return {{"name", name},
            {"components", {Rect(x, y, 120, 120), {{"type", "Image"}, {"raycastTarget", true}}, {{"type", "Button"}}}}};
}

class WidgetsTest : public squad_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Device::SetScreenSize(1248, 2688);
        Start();
        engine::ui::SetScreenSize(1248, 2688);
    }
    void TearDown() override {
        EngineTest::TearDown();
        // Puts back the 576 x 1244 screen, since the size is set through a static call and would
        // carry over to later tests.
        engine::Device::SetScreenSize(576, 1244);
    }
    // Wraps the node in a canvas, spawns it and returns the widget's object, the canvas's first
    // child. One frame has already run by then, so tests start from a widget that is set up.
    engine::GameObject* OnCanvas(json child) {
        json canvas = {{"name", "Canvas"},
                       {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}},
                                       {{"type", "CanvasScaler"}, {"referenceResolution", {1248, 2688}}}}},
                       {"children", {child}}};
        engine::GameObject* c = Spawn(canvas);
        eng().Frame();
        return c->transform()->GetChild(0)->gameObject();
    }
};

// ---------------------------------------------------------------------------
// Gear: an H-gate, columns at x -300, 0, 300, rows at y 250 / 0 / -250.
// ---------------------------------------------------------------------------

class GearTest : public WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        json positions = json::array();
        // Slot 0 is neutral, in the centre. The odd numbers form the upper row and the even ones
        // the lower, so 1 and 2, 3 and 4, 5 and 6 share a column.
        const std::vector<std::tuple<std::string, float, float>> slots = {
            {"0", 0, 0}, {"1", -300, 250}, {"2", -300, -250}, {"3", 0, 250}, {"4", 0, -250}, {"5", 300, 250}, {"6", 300, -250}};
        for (auto& [n, x, y] : slots) positions.push_back(ButtonNode(n, x, y));
        json gear = {{"name", "Gear"},
                     {"components", {Rect(0, 0, 900, 900), {{"type", "UiGear"}}}},
                     {"children",
                      {{{"name", "GPositions"}, {"components", {Rect(0, 0, 900, 900)}}, {"children", positions}},
                       {{"name", "ILever"}, {"components", {Rect(0, 0, 60, 60), {{"type", "Image"}}}}},
                       {{"name", "IKmh"},
                        {"components", {Rect(0, 500, 300, 100), {{"type", "Image"}}}},
                        {"children", {{{"name", "TKmh"}, {"components", {Rect(0, 0, 300, 100), {{"type", "Text"}}}}}}}},
                       ButtonNode("Close", 400, 400)}}};
        gear_ = OnCanvas(gear)->GetComponent<UiGear>();
        ASSERT_TRUE(gear_);
        gear_->onChange.Add([this](int n) { changes.push_back(n); });
        // Puts the lever on neutral. It raises no change, so the list is still empty when a test
        // begins.
        gear_->Reset();
    }
    // Searches under the positions group only; the Close button sits directly under the gear and
    // has to be found from there.
    engine::Button* Slot(const std::string& n) {
        return gear_->_gPositions->transform()->Find(n)->gameObject()->GetComponent<engine::Button>();
    }
    engine::Vector3 Lever() { return gear_->_iLever->transform()->position(); }
    // World positions, so a button and the lever can be compared although their parents differ.
    engine::Vector3 At(const std::string& n) { return Slot(n)->transform()->position(); }
    // Presses the button and lets the lever arrive.
    void PressAndSettle(engine::Component* b) {
        squad_test::TapOn(eng(), b);
        // The longest way is three legs of 0.1 s, so half a second outlasts it.
        eng().Advance(0.5);
    }
    UiGear* gear_ = nullptr;
    std::vector<int> changes;
};

TEST_F(GearTest, FindsItsPartsAndHidesTheSpeed) {
    EXPECT_TRUE(gear_->_iLever);
    EXPECT_TRUE(gear_->_b0);
    EXPECT_TRUE(gear_->_tKms);
    EXPECT_FALSE(gear_->_iKms->gameObject()->activeSelf());
    // The first speed both shows the panel and writes the number.
    gear_->SetKmh(87);
    EXPECT_TRUE(gear_->_iKms->gameObject()->activeSelf());
    EXPECT_EQ(gear_->_tKms->text, "87");
}

TEST_F(GearTest, SameColumnSlidesStraightAnotherColumnGoesThroughNeutral) {
    PressAndSettle(Slot("1"));
    EXPECT_NEAR(Lever().x, At("1").x, 1e-3);
    EXPECT_NEAR(Lever().y, At("1").y, 1e-3);
    // Drops the 1 raised by the first press, so the lists below hold the later presses only.
    changes.clear();

    // Same column: one leg of 0.1 s, x never moves.
    squad_test::TapOn(eng(), Slot("2"));
    EXPECT_EQ(changes, std::vector<int>{2}) << "raised at the press";
    EXPECT_NEAR(Lever().x, At("1").x, 1e-3);
    eng().Advance(0.12);
    EXPECT_NEAR(Lever().x, At("2").x, 1e-3);
    EXPECT_NEAR(Lever().y, At("2").y, 1e-3);

    // Another column: up to the neutral row, across, down; 0.1 s each.
    squad_test::TapOn(eng(), Slot("5"));   // the press frames take 1/60 s of the first leg
    const float neutral = At("0").y, x2 = At("2").x;
    // With the press frames the travel is now about 0.067 s old, inside the first leg. The next
    // steps bring it to about 0.167 s, 0.267 s and 0.347 s: second leg, third leg, arrived.
    eng().Advance(0.05);
    EXPECT_NEAR(Lever().x, x2, 1e-3);
    EXPECT_GT(Lever().y, At("2").y);
    EXPECT_LT(Lever().y, neutral);
    eng().Advance(0.1);   // mid second leg
    EXPECT_NEAR(Lever().y, neutral, 1e-3);
    EXPECT_GT(Lever().x, x2);
    EXPECT_LT(Lever().x, At("5").x);
    eng().Advance(0.1);   // mid third leg
    EXPECT_NEAR(Lever().x, At("5").x, 1e-3);
    EXPECT_GT(Lever().y, neutral);
    EXPECT_LT(Lever().y, At("5").y);
    eng().Advance(0.08);
    EXPECT_NEAR(Lever().y, At("5").y, 1e-3);
    // One event per press, however many legs the lever takes.
    EXPECT_EQ(changes, (std::vector<int>{2, 5}));
}

TEST_F(GearTest, SetLeverPositionTakesOneToSixAndIgnoresTheRest) {
    // 0 is refused too, although a button of that name exists: neutral is reached through Reset().
    for (int i : {0, 7, -1, 100}) gear_->SetLeverPosition(i);
    eng().Advance(0.5);
    EXPECT_TRUE(changes.empty());
    EXPECT_NEAR(Lever().x, At("0").x, 1e-3);
    EXPECT_NEAR(Lever().y, At("0").y, 1e-3);
    gear_->SetLeverPosition(4);
    eng().Advance(0.5);
    EXPECT_EQ(changes, std::vector<int>{4});
    EXPECT_NEAR(Lever().y, At("4").y, 1e-3);

    // With a button fewer than the index, nothing happens either.
    Slot("6")->gameObject()->SetActive(false);
    // Six active buttons remain, indexes 0 to 5, so 6 is now out of range.
    gear_->SetLeverPosition(6);
    eng().Advance(0.5);
    EXPECT_EQ(changes, std::vector<int>{4});
}

TEST_F(GearTest, APressMidTravelEndsOnItsButton) {
    squad_test::TapOn(eng(), Slot("6"));
    eng().Advance(0.15);
    // This press lands while the lever is still on its way to 6. The old legs have to be dropped,
    // or they would pull the lever off its new route.
    squad_test::TapOn(eng(), Slot("3"));
    eng().Advance(0.6);
    EXPECT_NEAR(Lever().x, At("3").x, 1e-3);
    EXPECT_NEAR(Lever().y, At("3").y, 1e-3);
    // Reset during a travel leaves the lever on neutral.
    squad_test::TapOn(eng(), Slot("2"));
    eng().Advance(0.05);
    gear_->Reset();
    // Waits longer than the interrupted travel had left, so a leg still running would show as a
    // lever away from neutral.
    eng().Advance(0.5);
    EXPECT_NEAR(Lever().x, At("0").x, 1e-3);
    EXPECT_NEAR(Lever().y, At("0").y, 1e-3);
    // Interrupted presses count as well, because the event is raised at the press and not on
    // arrival. Reset() adds none.
    EXPECT_EQ(changes, (std::vector<int>{6, 3, 2}));
}

TEST_F(GearTest, AButtonWhoseNameIsNoNumberRaisesNothing) {
    auto* close = gear_->gameObject()->transform()->Find("Close")->gameObject()->GetComponent<engine::Button>();
    PressAndSettle(close);
    EXPECT_TRUE(changes.empty());
}

// ---------------------------------------------------------------------------
// Joystick
// ---------------------------------------------------------------------------

class JoystickTest : public WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        stick_ = OnCanvas({{"template", "UI/UiJoystick"}})->GetComponent<UiJoystick>();
        ASSERT_TRUE(stick_);
        // Records each event with its phase, so tests can check both the order and the vectors.
        stick_->onMove.Add([this](engine::Vector2 v, UiJoystick::e_Action a) { moves.push_back({v, a}); });
    }
    // A pan from (x, y) to (x + dx, y), top-left pixels, then release.
    void Drag(float x, float y, float dx, bool release = true) {
        engine::Input::PointerDown(x, y);
        eng().Frame();
        engine::Input::PointerMove(x + dx, y);
        eng().Frame();
        // Without the release the pan stays open, and the base and knob can be examined while
        // still shown.
        if (release) {
            engine::Input::PointerUp(x + dx, y);
            eng().Frame();
        }
    }
    static engine::Vector3 Pos(engine::Component* c) { return c->transform()->position(); }
    struct Move {
        engine::Vector2 v;
        UiJoystick::e_Action a;
    };
    UiJoystick* stick_ = nullptr;
    std::vector<Move> moves;
};

TEST_F(JoystickTest, TheBaseFollowsTheFingerSoTheVectorStaysWithinOne) {
    EXPECT_FLOAT_EQ(stick_->GetMaxDistance(), 200.f);
    EXPECT_FALSE(stick_->iBg->gameObject()->activeSelf());
    Drag(400, 1344, 300, false);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].a, UiJoystick::e_Action::BEGAN);
    EXPECT_EQ(moves[1].a, UiJoystick::e_Action::EXECUTING);
    // The finger is 300 px from where it went down, over the 200 px limit, so the base is pulled
    // along to 500. The vector is (700 - 500) / 200 = 1.
    EXPECT_NEAR(moves[1].v.x, 1.f, 1e-4);
    EXPECT_NEAR(moves[1].v.y, 0.f, 1e-4);
    EXPECT_TRUE(stick_->iBg->gameObject()->activeSelf());
    EXPECT_NEAR(Pos(stick_->iBg.Get()).x, 700 - 200, 1e-3) << "200 px behind the finger";
    EXPECT_NEAR(Pos(stick_->iPoint.Get()).x, 700, 1e-3);
}

TEST_F(JoystickTest, AStaticBaseStaysAndTheVectorCanExceedOne) {
    stick_->isStatic = true;
    Drag(400, 1344, 300, false);
    ASSERT_EQ(moves.size(), 2u);
    // The base stays at 400, so the vector is 300 / 200 = 1.5. Only the knob is held to the limit,
    // at 400 + 200.
    EXPECT_NEAR(moves[1].v.x, 1.5f, 1e-4);
    EXPECT_NEAR(Pos(stick_->iBg.Get()).x, 400, 1e-3);
    EXPECT_NEAR(Pos(stick_->iPoint.Get()).x, 600, 1e-3) << "the knob stops at 200 px";
}

TEST_F(JoystickTest, TheEndKeepsTheLastOffsetAndHidesTheBase) {
    Drag(400, 1344, -100);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[2].a, UiJoystick::e_Action::ENDED);
    // -100 / 200 = -0.5. The closing event repeats the last vector and not zero, so a listener has
    // to go by the action to know the stick was let go.
    EXPECT_NEAR(moves[2].v.x, -0.5f, 1e-4);
    EXPECT_FALSE(stick_->iBg->gameObject()->activeSelf());
    EXPECT_FALSE(stick_->isPan());
}

TEST_F(JoystickTest, TheRecogniserGoesWithTheWidget) {
    // This reference does not keep the gesture alive: it turns false once the gesture is
    // destroyed, which is what the test looks for.
    engine::Ref<engine::PanGesture> pan = stick_->pan;
    ASSERT_TRUE(pan);
    engine::Destroy(stick_);
    eng().Frame();
    EXPECT_FALSE(pan);
    // A recogniser left behind would still answer this drag and call into the destroyed widget.
    Drag(400, 1344, 100);
    EXPECT_TRUE(moves.empty());
}

// ---------------------------------------------------------------------------
// Shine
// ---------------------------------------------------------------------------

TEST_F(WidgetsTest, ShineSweepsToAThousandEverySecondFromItsStart) {
    engine::GameObject* root = OnCanvas({{"template", "UI/UIShinyEffect"}});
    auto* shine = root->transform()->Find("Shine")->gameObject()->GetComponent<UIShinyEffect>();
    ASSERT_TRUE(shine);
    // The sweep is already running: the widget started it without a call from the test.
    EXPECT_TRUE(shine->isScrolled);
    EXPECT_FLOAT_EQ(shine->posStart.x, -300.f);
    auto x = [&] { return shine->startRect->AnchoredPosition().x; };
    eng().Advance(0.5);
    EXPECT_GT(x(), -300.f);
    EXPECT_LT(x(), 1000.f);
    float before = x();
    // Close to the end of a sweep, then just past it: back near the start.
    eng().Advance(0.45);
    // A sweep lasts one second from -300 to 1000. After 0.95 s it is nearly over; 0.1 s more
    // crosses the end, so the next sweep has just begun and x is below zero.
    EXPECT_GT(x(), before);
    EXPECT_GT(x(), 900.f);
    eng().Advance(0.1);
    EXPECT_LT(x(), 0.f) << "each sweep starts again from posStart";

    shine->ScrollUI();
    // Kill returns how many tweens it removed, so 1 means the repeated call did not stack a second
    // sweep on the first.
    EXPECT_EQ(engine::Tweens::Kill(shine->transform()), 1) << "a second call adds no sweep";
}

} // namespace
