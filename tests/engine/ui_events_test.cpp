// Pointer events: hit-testing, clicks, drags, bubbling, listener lists,
// input fields, toggles, dropdowns and the pan gesture.
#include "ui_fixture.h"

#include "engine/core/world.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/pan_gesture.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

using namespace engine;
using namespace uitest;

namespace {

// Global because the probes are created from templates and have no link to the test that reads
// their output. It outlives each test, so UiEventTest::SetUp empties it.
std::vector<std::string> g_log;

// Rounds to the nearest whole number instead of truncating, so a coordinate of 1023.9999 still
// logs as 1024 and the expected strings can be exact.
std::string P(const Vector2& v) { return "(" + std::to_string(int(std::lround(v.x))) + "," + std::to_string(int(std::lround(v.y))) + ")"; }

// Takes presses, drags and drops, and logs them with their positions.
class DragProbe : public Component,
                  public IPointerDownHandler,
                  public IPointerUpHandler,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IEndDragHandler,
                  public IDropHandler {
public:
    void OnPointerDown(PointerEventData& e) override { g_log.push_back(name() + " down " + P(e.position)); }
    void OnPointerUp(PointerEventData& e) override { g_log.push_back(name() + " up " + P(e.position)); }
    void OnBeginDrag(PointerEventData& e) override { g_log.push_back(name() + " begin " + P(e.position) + " from " + P(e.pressPosition)); }
    void OnDrag(PointerEventData& e) override {
        // Logged before the move below. The event position is already in UI world coordinates,
        // with y going up, so it can be assigned to the transform without conversion.
        g_log.push_back(name() + " drag " + P(e.position) + " d" + P(e.delta));
        // Cards follow the finger, as the team screen's do.
        transform()->SetPosition({e.position.x, e.position.y, 0});
    }
    void OnEndDrag(PointerEventData& e) override { g_log.push_back(name() + " end " + P(e.position)); }
    // Reads the dragged object's name through pointerDrag, so a drop must arrive with that pointer
    // still set.
    void OnDrop(PointerEventData& e) override { g_log.push_back(name() + " drop " + P(e.position) + " of " + e.pointerDrag->name); }
};

// A target for template-bound calls.
class CallProbe : public Component {
public:
    // Counts apart from g_log, so clearing the log in the middle of a test does not lose the
    // total.
    int calls = 0;
    void Clicked() { ++calls; g_log.push_back(name() + " Clicked"); }
    // The string is the name that a template's onClick entry uses in "method". If it changes, the
    // templates below that bind to it must change too.
    static void Reflect(TypeBuilder<CallProbe>& t) { t.Method("Clicked", &CallProbe::Clicked); }
};

} // namespace

// Registration is what lets the JSON templates below create these probes by their "type" string.
ENGINE_REGISTER_COMPONENT(DragProbe, engine::Component)
ENGINE_REGISTER_COMPONENT(CallProbe, engine::Component)

namespace {

// Fixture for pointer tests. Count attaches a listener to a button and Clicks reads how often it
// fired, both keyed by the button's path, so Count has to come before the tap it should measure.
class UiEventTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_log.clear();
    }
    // A button of 300 x 120 canvas units centred at (x, y) from the canvas centre.
    static Json ButtonNode(const std::string& name, float x = 0, float y = 0, Json extra = Json::object()) {
        Json b = {{"type", "Button"}};
        // Entries in extra are added to the Button component, or replace its own, and leave the
        // image and the rect alone. This is how a test passes an onClick binding.
        b.update(extra);
        return Node(name, Json::array({Centered(x, y, 300, 120), {{"type", "Image"}}, b}));
    }
    int Clicks(const std::string& path) {
        // Uses find instead of operator[], so asking about a button that was never clicked returns
        // 0 without adding an entry.
        auto it = clicks_.find(path);
        return it == clicks_.end() ? 0 : it->second;
    }
    void Count(const std::string& path) {
        // The path must name a loaded Button, since the result of Get is used unchecked. The
        // lambda copies path because it runs long after this call has returned.
        Get<Button>(path)->onClick.AddListener([this, path] { ++clicks_[path]; });
    }
    std::map<std::string, int> clicks_;
};

TEST_F(UiEventTest, ClickGoesToTheTopmostLiveTarget) {
    // change is applied after the screens are loaded and before the tap. The three numbers are the
    // clicks expected on Back, Front and Top.
    struct Case {
        const char* what;
        std::function<void(UiEventTest&)> change;
        int back, front, overlay;
    };
    // Back and Front share one canvas, where the later sibling lies on top. Rows with a 1 for back
    // expect the press to fall through Front, while rows of three zeros expect Front to take it
    // and do nothing with it.
    const Case cases[] = {
        {"front on top", [](UiEventTest&) {}, 0, 1, 0},
        {"front scaled to zero", [](UiEventTest& t) { t.Find("UI/Front")->transform()->SetLocalScale(Vector3(0.f)); }, 1, 0, 0},
        {"front transparent", [](UiEventTest& t) { t.Get<Image>("UI/Front")->color.a = 0.f; }, 1, 0, 0},
        {"front not a raycast target", [](UiEventTest& t) { t.Get<Image>("UI/Front")->raycastTarget = false; }, 1, 0, 0},
        {"front inactive", [](UiEventTest& t) { t.Find("UI/Front")->SetActive(false); }, 1, 0, 0},
        {"front in a group that lets rays through",
         [](UiEventTest& t) { t.Find("UI/Front")->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, 1, 0, 0},
        {"front in a faded-out group", [](UiEventTest& t) { t.Find("UI/Front")->AddComponent<CanvasGroup>()->alpha = 0.f; }, 1, 0, 0},
        // A dimmed button still covers what is behind it, and does nothing itself.
        {"front not interactable", [](UiEventTest& t) { t.Get<Button>("UI/Front")->interactable = false; }, 0, 0, 0},
        {"front in a non-interactable group",
         [](UiEventTest& t) { t.Find("UI/Front")->AddComponent<CanvasGroup>()->interactable = false; }, 0, 0, 0},
        {"overlay canvas sorted above", [](UiEventTest& t) { t.Get<Canvas>("Overlay")->sortingOrder = 5; }, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // A new engine per row keeps one row's change from reaching the next. clicks_ belongs to
        // the fixture and survives Make, so it is cleared separately.
        Make(576, 1244);
        clicks_.clear();
        // The overlay canvas comes first in tree order but sorts below until told otherwise.
        Load(CanvasNode("Overlay", Json::array({ButtonNode("Top")}), -1));
        Load(CanvasNode("UI", Json::array({ButtonNode("Back"), ButtonNode("Front")})));
        Count("UI/Back");
        Count("UI/Front");
        Count("Overlay/Top");
        c.change(*this);
        Vector2 at = {288, 622};   // screen centre, where all three sit
        // No frame runs between the change and this tap, so hit-testing has to see the new state
        // without one.
        Tap(at);
        EXPECT_EQ(Clicks("UI/Back"), c.back) << c.what;
        EXPECT_EQ(Clicks("UI/Front"), c.front) << c.what;
        EXPECT_EQ(Clicks("Overlay/Top"), c.overlay) << c.what;
    }
}

TEST_F(UiEventTest, ClickNeedsPressAndReleaseOnTheSameTarget) {
    // A sits 300 units above the centre and B 300 below. Each is 120 tall, so they can't overlap
    // and a press can hit just one of them.
    Load(CanvasNode("UI", Json::array({ButtonNode("A", 0, 300), ButtonNode("B", 0, -300)})));
    Count("UI/A");
    Count("UI/B");
    Vector2 a = Center("UI/A"), b = Center("UI/B");
    // The press gets a frame of its own so that A has taken it before the pointer moves. The
    // release then lands on B, which was never pressed, and neither button may count a click.
    Input::PointerDown(a.x, a.y);
    eng().Frame();
    Input::PointerMove(b.x, b.y);
    Input::PointerUp(b.x, b.y);
    eng().Frame();
    EXPECT_EQ(Clicks("UI/A"), 0);
    EXPECT_EQ(Clicks("UI/B"), 0);
    TapAt("UI/B");
    EXPECT_EQ(Clicks("UI/B"), 1);
    // A press that starts on nothing clicks nothing.
    Tap({10, 10});
    // The sum is still the one click from TapAt, so the tap in the corner added nothing to either
    // button.
    EXPECT_EQ(Clicks("UI/A") + Clicks("UI/B"), 1);
}

TEST_F(UiEventTest, DragDeliversBeginDragEndAndDropWithPositions) {
    Make(1248, 2688);   // scale 1: canvas units are pixels
    // Slot comes after Card and so lies above it. That matters at the drop, when the card has
    // followed the pointer to the same spot. Slot's centre is at x = 624 + 400 = 1024.
    Load(CanvasNode("UI", Json::array({Node("Card", Json::array({Centered(0, 0, 200, 200), {{"type", "Image"}}, {{"type", "DragProbe"}}})),
                                       Node("Slot", Json::array({Centered(400, 0, 200, 200), {{"type", "Image"}}, {{"type", "DragProbe"}}}))})));
    // Screen (top-left) -> UI world (bottom-left): y' = 2688 - y.
    Input::PointerDown(624, 1344);
    eng().Frame();
    Input::PointerMove(628, 1344);   // under the drag threshold: no drag yet
    eng().Frame();
    Input::PointerMove(724, 1344);
    eng().Frame();
    // Move and release fall in the same frame, yet the move must still be delivered as a drag
    // before the release. At y = 2688 - 1244 = 1444 the pointer is on Slot's top edge, 1344 + 100,
    // so the edge has to count as a hit.
    Input::PointerMove(1024, 1244);
    Input::PointerUp(1024, 1244);
    eng().Frame();
    // The first delta is 724 - 628 = 96, measured from the last pointer position and not from the
    // press, which would give 100. Begin and the first drag come in the same frame. In the last
    // move y goes down by 100 on screen, which is +100 here. The release is reported as up, then
    // drop on the target, then end on the card.
    std::vector<std::string> want = {
        "Card down (624,1344)",
        "Card begin (724,1344) from (624,1344)",
        "Card drag (724,1344) d(96,0)",
        "Card drag (1024,1444) d(300,100)",
        "Card up (1024,1444)",
        "Slot drop (1024,1444) of Card",
        "Card end (1024,1444)",
    };
    EXPECT_EQ(g_log, want);
    // The card followed the pointer.
    EXPECT_NEAR(Find("UI/Card")->transform()->position().x, 1024, 1e-3f);
    EXPECT_FALSE(EventSystem::current()->dragging());
}

TEST_F(UiEventTest, EventsBubbleToTheNearestHandler) {
    Load(CanvasNode("UI", Json::array({Node("Button", Json::array({Centered(0, 0, 400, 400), {{"type", "Image"}}, {{"type", "Button"}}}),
                                            Json::array({Node("Icon", Json::array({Centered(0, 0, 100, 100), {{"type", "Image"}}}))}))})));
    // Icon lies over the middle of Button and has an image but no click handler, so it takes the
    // hit and the click has to pass up to its parent.
    Count("UI/Button");
    TapAt("UI/Button/Icon");
    EXPECT_EQ(Clicks("UI/Button"), 1);
}

TEST_F(UiEventTest, RemovingCodeListenersKeepsTemplateBoundOnes) {
    Load(CanvasNode("UI", Json::array({Node("Menu", Json::array({{{"type", "CallProbe"}}}),
                                            Json::array({ButtonNode("Play", 0, 0, {{"onClick", Json::array({{{"target", "Menu"}, {"method", "Clicked"}}})}})}))})));
    // Paths in a template run from its root ("UI" here).
    auto* button = Get<Button>("UI/Menu/Play");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->onClick.GetPersistentEventCount(), 1);
    EXPECT_EQ(button->onClick.GetPersistentMethodName(0), "Clicked");
    // Separate counters show that RemoveListener takes away just the listener its token belongs
    // to: after the second tap a stays at 1 while b reaches 2.
    int a = 0, b = 0;
    EventToken ta = button->onClick.AddListener([&] { ++a; });
    button->onClick.AddListener([&] { ++b; });
    TapAt("UI/Menu/Play");
    EXPECT_EQ(Get<CallProbe>("UI/Menu")->calls, 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(button->onClick.RemoveListener(ta));
    TapAt("UI/Menu/Play");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    button->onClick.RemoveAllListeners();
    // ListenerCount covers code listeners alone, as it reads 0 here while the template's call is
    // still bound and runs at the next tap.
    EXPECT_EQ(button->onClick.ListenerCount(), 0u);
    TapAt("UI/Menu/Play");
    EXPECT_EQ(b, 2);
    // One call for each of the three taps so far, whatever was done to the code listeners in
    // between.
    EXPECT_EQ(Get<CallProbe>("UI/Menu")->calls, 3) << "the template's call survives RemoveAllListeners";
    // Persistent calls run before code listeners.
    g_log.clear();
    button->onClick.AddListener([] { g_log.push_back("code"); });
    TapAt("UI/Menu/Play");
    // The log was emptied just before, so it holds this tap alone, and the order of the two
    // entries is the order of the calls.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Menu Clicked", "code"}));
}

TEST_F(UiEventTest, BrokenTemplateBindingIsALoadError) {
    // Has to exist before Load, because the message is logged while the template is being loaded.
    LogCapture cap;
    GameObject* go = Load(CanvasNode("UI", Json::array({ButtonNode("Play", 0, 0, {{"onClick", Json::array({{{"target", "Nowhere"}, {"method", "Clicked"}}})}})})));
    // A binding whose target can't be found fails the whole load, not just the button, and the
    // message quotes the path.
    EXPECT_EQ(go, nullptr);
    EXPECT_TRUE(cap.ContainsSubstring("broken reference 'Nowhere'"));
}

TEST_F(UiEventTest, PointerOverUi) {
    Load(CanvasNode("UI", Json::array({ButtonNode("B")})));
    Vector2 c = Center("UI/B");
    // Moves without pressing: hovering is enough. The state is read after a frame has handled the
    // move, here and again below.
    Input::PointerMove(c.x, c.y);
    eng().Frame();
    EXPECT_TRUE(EventSystem::IsPointerOverUI());
    // Far outside the 300 x 120 button. The canvas covers this point too, but has no graphic
    // there, so it does not count as UI under the pointer.
    Input::PointerMove(5, 5);
    eng().Frame();
    EXPECT_FALSE(EventSystem::IsPointerOverUI());
}

// Loads a field with its text label and placeholder, plus a button elsewhere to press when an edit
// should end. Each notification is stored in order in changes or ends, so tests can check how many
// came as well as what they carried.
class UiInputFieldTest : public UiEventTest {
protected:
    void SetUp() override {
        UiEventTest::SetUp();
        Load(CanvasNode("UI", Json::array({Node("Field",
                                                Json::array({Centered(0, 0, 600, 100), {{"type", "Image"}},
                                                             {{"type", "InputField"}, {"textComponent", "Field/Text"}, {"placeholder", "Field/Hint"}}}),
                                                Json::array({Node("Text", Json::array({Centered(0, 0, 580, 90), {{"type", "Text"}}})),
                                                             Node("Hint", Json::array({Centered(0, 0, 580, 90), {{"type", "Text"}, {"text", "Password"}}}))})),
                                           ButtonNode("Elsewhere", 0, 400)})));
        field = Get<InputField>("UI/Field");
        // A fatal failure here leaves SetUp before field is used below, and gtest then skips the
        // test body.
        ASSERT_NE(field, nullptr);
        field->onValueChanged.AddListener([this](std::string s) { changes.push_back(s); });
        field->onEndEdit.AddListener([this](std::string s) { ends.push_back(s); });
    }
    // Sends the whole list and then runs one frame, so the field must handle mixed text and keys
    // in the order given. Entries that start with "text:" are typed and others are pressed as
    // named keys: "text:ab" types ab, "Left" presses the Left key.
    void Keys(std::initializer_list<const char*> keys) {
        for (auto* k : keys) {
            std::string s = k;
            // rfind with position 0 can match only at the start, which makes it a prefix test;
            // substr(5) drops the five characters of "text:".
            if (s.rfind("text:", 0) == 0) ui::TypeText(s.substr(5));
            else Input::KeyPress(s);
        }
        eng().Frame();
    }
    InputField* field = nullptr;
    std::vector<std::string> changes, ends;
};

TEST_F(UiInputFieldTest, TypingEditsTheTextAtTheCaret) {
    Keys({"text:zz"});
    EXPECT_EQ(field->text, "") << "keys go nowhere until the field is pressed";
    TapAt("UI/Field");
    ASSERT_TRUE(field->isFocused());
    // Step by step: ab, a, acd, then Left twice puts the caret after the a, so é makes aécd, and
    // End followed by ! gives aécd!. The é takes two bytes in UTF-8, so the caret has to move by
    // characters and not by bytes.
    Keys({"text:ab", "Backspace", "text:cd", "Left", "Left", "text:é", "End", "text:!"});
    EXPECT_EQ(field->text, "aécd!");
    EXPECT_EQ(Get<Text>("UI/Field/Text")->text, "aécd!");
    // Caret keys change no text and must not notify, so the list below has five entries for eight
    // inputs.
    EXPECT_FALSE(Get<Text>("UI/Field/Hint")->enabled()) << "the placeholder hides once there is text";
    // One change per text-input event, however many characters it brings.
    EXPECT_EQ(changes, (std::vector<std::string>{"ab", "a", "acd", "aécd", "aécd!"}));
    Keys({"Return"});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"aécd!"}));
    // Return has taken the focus away, so this text must be dropped.
    Keys({"text:x"});
    EXPECT_EQ(field->text, "aécd!");
}

TEST_F(UiInputFieldTest, PasswordMaskingLimitsAndFilters) {
    field->contentType = ContentType::Password;
    field->characterLimit = 5;
    TapAt("UI/Field");
    Keys({"text:secret!"});
    // The limit cuts seven characters to five. text keeps what was typed, and only the label gets
    // the asterisks.
    EXPECT_EQ(field->text, "secre");
    EXPECT_EQ(Get<Text>("UI/Field/Text")->text, "*****");
    // Pressing elsewhere ends the edit.
    TapAt("UI/Elsewhere");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"secre"}));

    field->contentType = ContentType::IntegerNumber;
    // A limit of 0 means no limit, not an empty field: five characters are accepted below.
    field->characterLimit = 0;
    // Empties the field before it is focused, so the empty string is what Escape has to bring
    // back.
    field->SetText("");
    TapAt("UI/Field");
    Keys({"text:-1a2-3.5"});
    // The minus is accepted only in front, so the second one is dropped along with the letter and
    // the dot: -1a2-3.5 becomes -1235.
    EXPECT_EQ(field->text, "-1235");
    EXPECT_EQ(Get<Text>("UI/Field/Text")->text, "-1235");
    // Escape puts back the text the edit started with.
    Keys({"Escape"});
    EXPECT_EQ(field->text, "");
    EXPECT_FALSE(field->isFocused());
}

TEST_F(UiInputFieldTest, SetTextNotifiesOnce) {
    field->SetText("abc");
    field->SetText("abc");
    field->SetTextWithoutNotify("xyz");
    // The first SetText changes the value and notifies, the second sets the same value and stays
    // silent, and SetTextWithoutNotify never reports. The label still follows the silent change,
    // without a frame in between.
    EXPECT_EQ(changes, (std::vector<std::string>{"abc"}));
    EXPECT_EQ(Get<Text>("UI/Field/Text")->text, "xyz");
}

TEST_F(UiEventTest, ToggleFlipsAndReports) {
    Load(CanvasNode("UI", Json::array({Node("Sound", Json::array({Centered(0, 0, 200, 200), {{"type", "Image"}}, {{"type", "Toggle"}, {"graphic", "Sound/Check"}}}),
                                            Json::array({Node("Check", Json::array({Centered(0, 0, 100, 100), {{"type", "Image"}}}))}))})));
    auto* t = Get<Toggle>("UI/Sound");
    ASSERT_NE(t, nullptr);
    std::vector<bool> seen;
    t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    eng().Frame();
    // The template does not set isOn, so this also shows that a toggle starts switched on, with
    // its graphic fully visible.
    EXPECT_FLOAT_EQ(Get<Image>("UI/Sound/Check")->crossAlpha(), 1.f);
    TapAt("UI/Sound");
    EXPECT_FALSE(t->isOn);
    EXPECT_FLOAT_EQ(Get<Image>("UI/Sound/Check")->crossAlpha(), 0.f);
    TapAt("UI/Sound");
    t->SetIsOnWithoutNotify(false);
    // The two taps give false and then true. The silent change to false adds no third entry.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(UiEventTest, DropdownOpensAListAndTakesTheChosenOption) {
    Load(CanvasNode("UI", Json::array({Node("AB",
                                            Json::array({Centered(0, 0, 400, 80), {{"type", "Image"}},
                                                         {{"type", "Dropdown"}, {"options", {"control", "A", "B"}}, {"captionText", "AB/Label"}}}),
                                            Json::array({Node("Label", Json::array({Centered(0, 0, 380, 70), {{"type", "Text"}}}))}))})));
    auto* d = Get<Dropdown>("UI/AB");
    ASSERT_NE(d, nullptr);
    std::vector<int> seen;
    d->onValueChanged.AddListener([&](int v) { seen.push_back(v); });
    eng().Frame();
    // No value is set in the template, so the caption shows option 0 after the first frame.
    EXPECT_EQ(Get<Text>("UI/AB/Label")->text, "control");
    TapAt("UI/AB");
    ASSERT_TRUE(d->IsExpanded());
    // The open list hangs under the canvas, not under the dropdown. Its items are named by index
    // and text, so B at index 2 is "Item 2: B".
    ASSERT_NE(Find("UI/Dropdown List/Item 2: B"), nullptr);
    TapAt("UI/Dropdown List/Item 2: B");
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(d->value, 2);
    EXPECT_EQ(d->SelectedText(), "B");
    EXPECT_EQ(Get<Text>("UI/AB/Label")->text, "B");
    EXPECT_EQ(seen, (std::vector<int>{2}));
    // Pressing outside the open list closes it without a change.
    TapAt("UI/AB");
    ASSERT_TRUE(d->IsExpanded());
    Tap({5, 5});
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(seen.size(), 1u);
    d->ClearOptions();
    d->AddOptions(std::vector<std::string>{"control", "3-A"});
    // Two options leave 1 as the highest index, so 7 becomes 1.
    d->SetValue(7);
    EXPECT_EQ(d->value, 1) << "values are clamped to the options";
}

TEST_F(UiEventTest, PanGestureReportsBeganExecutingEnded) {
    Make(1248, 2688);
    GameObject* go = world().CreateObject("Pan");
    // The object has no canvas and no graphic, so the gesture follows the pointer itself and does
    // not depend on hitting anything.
    auto* pan = go->AddComponent<PanGesture>();
    std::vector<std::string> seen;
    pan->onStateUpdated.Add([&](PanGesture* g) {
        seen.push_back(std::string(FieldCodec<GestureState>::NameOf(g->state())) + " " + P(g->focusPosition()));
    });
    Input::PointerDown(100, 2588);
    eng().Frame();
    Input::PointerMove(150, 2588);
    eng().Frame();
    Input::PointerMove(400, 2288);
    Input::PointerUp(400, 2288);
    eng().Frame();
    // Focus positions have y going up: 2688 - 2588 = 100 and 2688 - 2288 = 400. The last move and
    // the release share a frame, and each still gets its own entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"Began (100,100)", "Executing (150,100)", "Executing (400,400)", "Ended (400,400)"}));
    // The return to Possible after Ended is not reported, as the list above has no entry for it.
    EXPECT_EQ(pan->state(), GestureState::Possible);
    // With a threshold the pan begins only once the finger has moved that far.
    seen.clear();
    pan->minimumDistance = 50;
    Input::PointerDown(100, 100);
    // 20 pixels from the press is under the threshold of 50, and 200 is 100 away and passes it.
    // The pan therefore begins at (200, 2588), not at the press, and with the release next there
    // is no Executing entry. All four inputs are handled in one frame.
    Input::PointerMove(120, 100);
    Input::PointerMove(200, 100);
    Input::PointerUp(200, 100);
    eng().Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"Began (200,2588)", "Ended (200,2588)"}));
}

} // namespace
