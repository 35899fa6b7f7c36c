// The automation script drives the interface through the same path as the
// mouse: taps by object path, typed keys, drags and stick holds.
#include "ui_fixture.h"

#include "engine/app/app.h"
#include "engine/app/script.h"
#include "engine/core/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/joystick.h"
#include "engine/ui/keyboard.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

using namespace engine;
using namespace uitest;

namespace {

// Fixture that plays automation scripts against a headless-style UI scene. SetUp points the
// application hooks at the UI code, a test loads a canvas, and RunScript alternates script steps
// with engine frames, so each command is consumed by an ordinary frame.
class UiScriptTest : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        // As the application wires them.
        Hooks().screenCenterOf = [](GameObject* go, Vector2& p) { return ui::ScreenCenterOf(go, p); };
        // The result of ScriptHold goes back to the caller of the hook, so a hold that finds no
        // joystick can be told apart from one that took effect.
        Hooks().stickBegin = [](Vector2 dir) { return VirtualJoystick::ScriptHold(dir); };
        Hooks().stickEnd = [] { VirtualJoystick::ScriptRelease(); };
    }
    void TearDown() override {
        // Assigning a fresh AppHooks drops the three lambdas together, before the base fixture
        // tears the scene down.
        Hooks() = AppHooks();
        UiTest::TearDown();
    }
    // Runs the script to its end; `each` runs after every frame.
    void RunScript(const std::string& text, const std::function<void()>& each = {}) {
        auto runner = ScriptRunner::FromText(text);
        // BeforeFrame runs the commands that are due and returns false once the script has ended.
        // The guard stops a script that does not end after 10000 frames, so the test goes on to
        // its checks instead of hanging.
        for (int guard = 0; guard < 10000 && runner->BeforeFrame(eng()); ++guard) {
            eng().Frame();
            if (each) each();
        }
        // This extra frame does not call `each`, so samples collected there cover just the frames
        // inside the loop.
        eng().Frame();   // input the last command queued
    }
};

TEST_F(UiScriptTest, TapsKeysAndStickHolds) {
    // The component references in the template, such as Stick/Bg, start below the canvas root,
    // while Get takes paths that include it, such as UI/Stick.
    Load(CanvasNode("UI", Json::array({Node("Play", Json::array({Centered(0, 600, 300, 120), {{"type", "Image"}}, {{"type", "Button"}}})),
                                       Node("Field", Json::array({Centered(0, 0, 600, 100), {{"type", "Image"}}, {{"type", "InputField"}, {"textComponent", "Field/Text"}}}),
                                            Json::array({Node("Text", Json::array({Centered(0, 0, 580, 90), {{"type", "Text"}}}))})),
                                       Node("Stick", Json::array({Centered(0, -800, 800, 800), {{"type", "RaycastArea"}},
                                                                  {{"type", "VirtualJoystick"}, {"background", "Stick/Bg"}, {"handle", "Stick/Bg/Knob"}}}),
                                            Json::array({Node("Bg", Json::array({Centered(0, 0, 300, 300), {{"type", "Image"}}}),
                                                              Json::array({Node("Knob", Json::array({Centered(0, 0, 80, 80), {{"type", "Image"}}}))}))}))})));
    int clicks = 0;
    Get<Button>("UI/Play")->onClick.AddListener([&] { ++clicks; });
    std::vector<bool> touches;
    auto* stick = Get<VirtualJoystick>("UI/Stick");
    stick->touchEvent.Add([&](bool down) { touches.push_back(down); });
    float maxUp = 0;
    // Peak value, because the stick is already back at zero when RunScript returns. The field has
    // to be tapped before the keys, since typed text goes to whatever has the focus: AB12 less one
    // Backspace leaves AB1.
    RunScript("tap UI/Play\nframes 1\ntap UI/Field\nkey text:AB12\nkey Backspace\nframes 1\nstick 0 1 0.5\nframes 2\n",
              [&] { maxUp = std::max(maxUp, stick->Vertical()); });
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Get<InputField>("UI/Field")->text, "AB1");
    EXPECT_EQ(touches, (std::vector<bool>{true, false}));
    EXPECT_NEAR(maxUp, 1.f, 1e-4f);
    EXPECT_EQ(stick->Direction(), Vector2(0.f));

    // A drag over the stick steers it the way a finger does.
    Vector2 c = Center("UI/Stick");
    float right = 0;
    RunScript("drag " + std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.x + 200) + " " + std::to_string(c.y) + " 0.5\n",
              [&] { right = std::max(right, stick->Horizontal()); });
    EXPECT_GT(right, 0.9f);
    // The list still holds the scripted hold, so the drag adds one more press and release to it.
    EXPECT_EQ(touches, (std::vector<bool>{true, false, true, false}));
}

TEST_F(UiScriptTest, TypeGoesToTheFocusedFieldUnlessAKeyboardIsOpen) {
    Load(CanvasNode("UI", Json::array({Node("Field", Json::array({Centered(0, 0, 600, 100), {{"type", "Image"}}, {{"type", "InputField"}, {"textComponent", "Field/Text"}}}),
                                            Json::array({Node("Text", Json::array({Centered(0, 0, 580, 90), {{"type", "Text"}}}))}))})));
    RunScript("tap UI/Field\nframes 1\ntype Hi there\nframes 1\n");
    EXPECT_EQ(Get<InputField>("UI/Field")->text, "Hi there");
    // The on-screen keyboard has the focus while it is open, then the field again.
    auto kb = TouchScreenKeyboard::Open("", TouchScreenKeyboardType::Default, true, false, false, false, "", 3);
    RunScript("type !abcd\nkey Return\nframes 1\ntype ?\nframes 1\n");
    EXPECT_EQ(kb->text(), "!ab");
    EXPECT_EQ(kb->status(), TouchScreenKeyboard::Status::Done);
    EXPECT_EQ(Get<InputField>("UI/Field")->text, "Hi there?");
    LogCapture cap;
    RunScript("type\n");
    EXPECT_TRUE(cap.ContainsSubstring("usage: type TEXT"));
}

// Held keys feed the two axes: 3 a second toward the keys, 3 a second back,
// through 0 at once when the direction reverses; a modal overlay hides them.
TEST_F(UiScriptTest, HeldKeysDriveTheAxesAndTheShiftKeys) {
    struct Sample {
        float h, v;
        bool shift;
    };
    // One sample per frame, taken after the frame: 25 + 5 + 30 = 60 in total. At 3 a second a
    // frame moves an axis by 3/60 = 0.05, so s[0] is 0.05 and s[9] is 0.5.
    std::vector<Sample> s;
    auto each = [&] { s.push_back({Input::GetAxis("Horizontal"), Input::GetAxis("Vertical"), Input::GetKey("left shift")}); };
    // 1/60 s a frame: the axis reaches 1 after 20 frames.
    RunScript("keydown Right\nkeydown W\nkeydown Left Shift\nframes 25\nkeyup Right\nkeydown A\nframes 5\nkeyup A\nkeyup W\n"
              "keyup Left Shift\nframes 30\n",
              each);
    // Fatal, because the fixed indices below would read past the end of a shorter vector.
    ASSERT_GE(s.size(), 60u);
    EXPECT_NEAR(s[0].h, 0.05f, 1e-4f) << "3 a second";
    EXPECT_NEAR(s[9].h, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(s[24].h, 1.f);
    EXPECT_FLOAT_EQ(s[24].v, 1.f);
    EXPECT_TRUE(s[24].shift);
    // Zero means not found, which works because the search starts at 1 to have a previous sample
    // to compare with.
    size_t reversed = 0, released = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (!reversed && s[i].h < 0.f) reversed = i;
        if (!released && s[i].v < 1.f && s[i - 1].v == 1.f) released = i;
    }
    // Fatal, because reversed - 1 would wrap around for an unsigned zero.
    ASSERT_GT(reversed, 0u);
    EXPECT_FLOAT_EQ(s[reversed - 1].h, 1.f);
    EXPECT_NEAR(s[reversed].h, -0.05f, 1e-4f) << "reversing snaps through 0";
    EXPECT_FLOAT_EQ(s[reversed].v, 1.f);
    ASSERT_GT(released, reversed);
    EXPECT_NEAR(s[released].v, 0.95f, 1e-4f) << "back toward 0 at 3 a second";
    EXPECT_TRUE(s[released - 1].shift);
    EXPECT_FALSE(s[released].shift);
    EXPECT_FLOAT_EQ(s.back().h, 0.f);
    EXPECT_FLOAT_EQ(s.back().v, 0.f);
    EXPECT_EQ(Input::GetAxis("Jump"), 0.f) << "only the two axes";

    RunScript("keydown Up\nframes 3\n");
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.f);
    // Up is still held and no frame runs before the next two checks, so the modal flag has to act
    // on the queries themselves and not on the next update.
    Input::SetModal(true);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.f);
    EXPECT_FALSE(Input::GetKey("Up"));
    // The flag and the held keys are static Input state, so both are undone here; the raw axis is
    // read again after a frame.
    Input::SetModal(false);
    Input::ReleaseAllKeys();
    eng().Frame();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.f);

    LogCapture cap;
    RunScript("keydown\n");
    EXPECT_TRUE(cap.ContainsSubstring("usage: keydown NAME"));
}

// Nothing is loaded here, so the hold has no joystick to act on and the script has to report that
// in the log.
TEST_F(UiScriptTest, StickWithoutAJoystickIsAScriptError) {
    LogCapture cap;
    RunScript("stick 1 0 0.1\n");
    EXPECT_TRUE(cap.ContainsSubstring("no joystick on screen"));
}

} // namespace
