// The steering stick: axes, release, and the order of touchEvent against the
// stick's own steps.
#include "ui_fixture.h"

#include "engine/ui/joystick.h"

using namespace engine;
using namespace uitest;

namespace {

class UiJoystickTest : public UiTest {
public:
    void SetUp() override {
        Log::SetConsole(false);
        Make(1248, 2688);   // scale 1
        // "Stick" is centred at y 1344 - 600 = 744 and covers y 244 to 1244; "Fixed" is centred at
        // 1944 and covers 1444 to 2444. The two touch areas do not overlap, so a press lands on
        // one stick and leaves the other alone.
        Load(CanvasNode("UI", Json::array({Stick("Stick", "Floating", -600), Stick("Fixed", "Fixed", 600)})));
        stick = Get<VirtualJoystick>("UI/Stick");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use stick without
        // checking it again.
        ASSERT_NE(stick, nullptr);
        // The listener copies the stick's state at the moment of the call. Reading it after the
        // frame would show the end state and hide the order of the steps.
        stick->touchEvent.Add([this](bool down) {
            seen.push_back({down, Find("UI/Stick/Background")->activeSelf(), stick->Direction(), Find("UI/Stick/Background")->transform()->position()});
        });
    }
    // The base is 300 wide, so its radius is 150 and the 0.1 dead zone reaches 15 units from the
    // centre. The widget paths start at the stick's own name, without the canvas.
    static Json Stick(const std::string& name, const char* type, float y) {
        return Node(name,
                    Json::array({Centered(0, y, 1000, 1000), {{"type", "RaycastArea"}},
                                 {{"type", "VirtualJoystick"}, {"background", name + "/Background"}, {"handle", name + "/Background/Handle"},
                                  {"joystickType", type}, {"deadZone", 0.1}}}),
                    Json::array({Node("Background", Json::array({Centered(0, 0, 300, 300), {{"type", "Image"}}}),
                                      Json::array({Node("Handle", Json::array({Centered(0, 0, 100, 100), {{"type", "Image"}}}))}))}));
    }
    struct Seen {
        bool down;
        bool backgroundShown;
        Vector2 direction;
        Vector3 backgroundAt;
    };
    VirtualJoystick* stick = nullptr;
    std::vector<Seen> seen;
};

TEST_F(UiJoystickTest, TouchAndReleaseRaiseAroundTheStickSteps) {
    eng().Frame();
    EXPECT_FALSE(Find("UI/Stick/Background")->activeSelf()) << "a floating stick hides its base until touched";
    // Touch at UI (500, 800) = screen (500, 1888).
    Input::PointerDown(500, 1888);
    eng().Frame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].down);
    EXPECT_TRUE(seen[0].backgroundShown) << "raised after the base is shown";
    EXPECT_NEAR(seen[0].backgroundAt.x, 500, 1e-3f) << "and moved to the touch";
    EXPECT_NEAR(seen[0].backgroundAt.y, 800, 1e-3f);
    EXPECT_EQ(seen[0].direction, Vector2(0.f)) << "before the touch is processed";

    Input::PointerMove(575, 1888);   // half the base's radius (150) to the right
    eng().Frame();
    // 75 / 150 = 0.5 exactly: outside the dead zone the value is not rescaled to start from the
    // zone's edge.
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
    EXPECT_NEAR(stick->Vertical(), 0.f, 1e-4f);
    EXPECT_NEAR(Find("UI/Stick/Background/Handle")->transform()->localPosition().x, 75, 1e-3f);
    // x returns to 500 to make the push straight up: 300 / 150 = 2, cut to (0, 1).
    Input::PointerMove(500, 1588);   // 300 up: beyond the edge, clamped to length 1
    eng().Frame();
    EXPECT_NEAR(stick->Vertical(), 1.f, 1e-4f);
    EXPECT_NEAR(glm::length(stick->Direction()), 1.f, 1e-4f);

    // The finger lifts where it last moved to, so the listener should still see the (0, 1) of the
    // previous frame.
    Input::PointerUp(500, 1588);
    eng().Frame();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].down);
    EXPECT_FALSE(seen[1].backgroundShown) << "raised after the base is hidden";
    EXPECT_NEAR(seen[1].direction.y, 1.f, 1e-4f) << "and before the input is reset";
    EXPECT_EQ(stick->Direction(), Vector2(0.f));
    EXPECT_NEAR(Find("UI/Stick/Background/Handle")->transform()->localPosition().y, 0, 1e-4f);
}

TEST_F(UiJoystickTest, GameReleaseEndsTheTouch) {
    Input::PointerDown(500, 1888);
    // Press and move are both queued before a single frame, which has to handle them in order: 150
    // / 150 = 1.
    Input::PointerMove(650, 1888);
    eng().Frame();
    EXPECT_NEAR(stick->Horizontal(), 1.f, 1e-4f);
    stick->Release();
    // No frame has run since Release, so the event must be raised inside the call itself.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].down);
    EXPECT_FALSE(seen[1].backgroundShown);
    EXPECT_NEAR(seen[1].direction.x, 1.f, 1e-4f);
    EXPECT_EQ(stick->Direction(), Vector2(0.f));
    // The finger still down no longer steers, and lifting it raises nothing more.
    Input::PointerMove(400, 1888);
    Input::PointerUp(400, 1888);
    eng().Frame();
    EXPECT_EQ(stick->Direction(), Vector2(0.f));
    EXPECT_EQ(seen.size(), 2u);
    // A release with no touch going on is still reported.
    stick->Release();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[2].down);
}

TEST_F(UiJoystickTest, DeadZoneFixedStickAndNoListeners) {
    auto* fixed = Get<VirtualJoystick>("UI/Fixed");
    Vector3 base = Find("UI/Fixed/Background")->transform()->position();   // (624, 1944)
    // Screen y = 2688 - 1944 = 744. A 10 px push is inside the 0.1 dead zone (15 px).
    Input::PointerDown(624, 744);
    Input::PointerMove(634, 744);
    eng().Frame();
    EXPECT_EQ(fixed->Direction(), Vector2(0.f));
    // touched() follows the pointer and not the direction, so it is true while the push is still
    // inside the dead zone.
    EXPECT_TRUE(fixed->touched());
    Input::PointerMove(624 - 60, 744);
    eng().Frame();
    // -60 / 150 = -0.4, measured from the centre of the base.
    EXPECT_NEAR(fixed->Horizontal(), -0.4f, 1e-4f);
    EXPECT_EQ(Find("UI/Fixed/Background")->transform()->position(), base) << "a fixed stick does not move";
    Input::PointerUp(624, 744);
    eng().Frame();
    EXPECT_FALSE(fixed->touched());
    EXPECT_TRUE(seen.empty()) << "the other stick's listener heard nothing";
}

TEST_F(UiJoystickTest, ScriptedHoldActsLikeATouch) {
    // Both sticks are active at this point, and "Stick" comes before "Fixed" in the canvas.
    ASSERT_EQ(VirtualJoystick::FirstActive(), stick);
    // The given direction has length 2 and is cut to (0, -1), as a pointer beyond the edge would
    // be. The event is raised within the call, before a frame runs.
    stick->BeginScripted({0.f, -2.f});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].down);
    EXPECT_TRUE(seen[0].backgroundShown);
    EXPECT_NEAR(stick->Vertical(), -1.f, 1e-4f);
    // No pointer is down during these frames, so a frame without touch input must leave a scripted
    // hold alone.
    eng().Frames(3);
    EXPECT_NEAR(stick->Vertical(), -1.f, 1e-4f) << "held while frames pass";
    stick->EndScripted();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].down);
    EXPECT_NEAR(seen[1].direction.y, -1.f, 1e-4f);
    EXPECT_EQ(stick->Direction(), Vector2(0.f));
    // An inactive stick is not the script's.
    Find("UI/Stick")->SetActive(false);
    EXPECT_EQ(VirtualJoystick::FirstActive(), Get<VirtualJoystick>("UI/Fixed"));
}

} // namespace
