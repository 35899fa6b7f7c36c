// The automation script drives the interface through the same path as the
// mouse: taps by object path, typed keys, drags and stick holds.
#include "ui_fixture.h"

#include "engine/app/app.h"
#include "engine/app/script.h"
#include "engine/ui/input_field.h"
#include "engine/ui/joystick.h"
#include "engine/ui/keyboard.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

using namespace engine;
using namespace uitest;

namespace {

class UiScriptTest : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        // As the application wires them.
        Hooks().screenCenterOf = [](GameObject* go, Vector2& p) { return ui::ScreenCenterOf(go, p); };
        Hooks().stickBegin = [](Vector2 dir) { return VirtualJoystick::ScriptHold(dir); };
        Hooks().stickEnd = [] { VirtualJoystick::ScriptRelease(); };
    }
    void TearDown() override {
        Hooks() = AppHooks();
        UiTest::TearDown();
    }
    // Runs the script to its end; `each` runs after every frame.
    void RunScript(const std::string& text, const std::function<void()>& each = {}) {
        auto runner = ScriptRunner::FromText(text);
        for (int guard = 0; guard < 10000 && runner->BeforeFrame(eng()); ++guard) {
            eng().Frame();
            if (each) each();
        }
        eng().Frame();   // input the last command queued
    }
};

TEST_F(UiScriptTest, TapsKeysAndStickHolds) {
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

TEST_F(UiScriptTest, StickWithoutAJoystickIsAScriptError) {
    LogCapture cap;
    RunScript("stick 1 0 0.1\n");
    EXPECT_TRUE(cap.ContainsSubstring("no joystick on screen"));
}

} // namespace
