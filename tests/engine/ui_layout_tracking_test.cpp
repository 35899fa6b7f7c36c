// The layout pass lays out only what was marked since the last pass. Each kind
// of change that affects a layout must mark it: every case runs with the
// check that follows each tracked pass with a full one (which must move or
// resize nothing), and also shows that the change did take effect.
#include <functional>

#include "ui_fixture.h"

#include "engine/core/live_list.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "engine/ui/layout.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

using namespace engine;
using namespace uitest;

namespace {

// At 1000 x 2000 and scale 1: a row (its children sized by their preferred
// widths) with three children, a grid of four cells, a column whose children
// stretch, and a panel holding a hidden child.
class UiLayoutTrackingTest : public UiTest {
public:
    void SetUp() override {
        Log::SetConsole(false);
        Make(1000, 2000);
        // The check is a global switch and the list of misses is global too. Both are set here and
        // put back in TearDown, so that neither reaches tests that do not expect them.
        ui::SetLayoutCheck(true);
        ui::ClearLayoutCheckMisses();
        Json row = Json::array();
        // The row controls its children's widths, so the LayoutElement's 100 counts and the rect's
        // own 10 does not. B's centre is therefore at 100 + 10 + 25 = 135 before any change.
        row.push_back(Node("A", Json::array({Centered(0, 0, 10, 10), {{"type", "LayoutElement"}, {"preferredWidth", 100}}})));
        row.push_back(Node("B", Json::array({Centered(0, 0, 10, 10), {{"type", "LayoutElement"}, {"preferredWidth", 50}}})));
        // With horizontal overflow the text is not wrapped to its rect, so its preferred width
        // grows with the text and the font size.
        row.push_back(Node("Label", Json::array({Centered(0, 0, 10, 10), {{"type", "Text"}, {"text", "Hi"}, {"fontSize", 40},
                                                                            {"horizontalOverflow", "Overflow"}}})));
        Json grid = Json::array();
        // With cells of 100 x 50 and gaps of 10, the columns are centred at x 50, 160 and 270, and
        // G3 starts the second row. The grid cases below are worked out from these numbers.
        for (int i = 0; i < 4; ++i) grid.push_back(Node("G" + std::to_string(i), Json::array({Centered(0, 0, 30, 30)})));
        // The 40 x 40 sizes do not last: the column controls both directions, so each child
        // becomes 200 wide and 150 high.
        Json column = Json::array({Node("C0", Json::array({Centered(0, 0, 40, 40)})), Node("C1", Json::array({Centered(0, 0, 40, 40)}))});
        Json hidden = Node("Hidden", Json::array({Rect({0, 0}, {0, 0}, {0, 0}, {20, 20})}));
        // Hidden is loaded inactive under the panel, anchored to its bottom left corner. A change
        // to the panel therefore matters to it even while it is not shown.
        hidden["active"] = false;
        Load(Node("UI", Json::array({{{"type", "RectTransform"}}, {{"type", "Canvas"}}, {{"type", "CanvasScaler"}, {"uiScaleMode", "ConstantPixelSize"}}}),
                  Json::array({Node("Row",
                                    Json::array({Rect({0, 1}, {0, 1}, {0, 0}, {600, 100}, {0, 1}),
                                                 {{"type", "HorizontalLayoutGroup"}, {"spacing", 10}, {"childControlWidth", true},
                                                  {"childForceExpandWidth", false}, {"childAlignment", "MiddleLeft"}}}),
                                    row),
                               Node("Grid",
                                    Json::array({Rect({0, 0}, {0, 0}, {0, 0}, {500, 400}, {0, 0}),
                                                 {{"type", "GridLayoutGroup"}, {"cellSize", {100, 50}}, {"spacing", 10}, {"constraintCount", 3}}}),
                                    grid),
                               Node("Column",
                                    Json::array({Rect({1, 0}, {1, 0}, {0, 0}, {200, 300}, {1, 0}),
                                                 {{"type", "VerticalLayoutGroup"}, {"childControlWidth", true}, {"childControlHeight", true}}}),
                                    column),
                               Node("Panel", Json::array({Rect({0.5, 0.5}, {0.5, 0.5}, {0, 0}, {300, 200})}), Json::array({hidden}))})));
        // The first layout runs here, so the tests start from a finished one and see the effect of
        // their own change.
        eng().Frame();
    }
    void TearDown() override {
        // The switch is put back before the base class takes its own things down.
        ui::SetLayoutCheck(false);
        ui::ClearLayoutCheckMisses();
        UiTest::TearDown();
    }
    // The position is the rect's pivot and not always its centre. For Column the pivot is the
    // bottom right corner, so its x is the canvas's right edge.
    Vector2 At(const std::string& path) { return Vector2(Find("UI/" + path)->transform()->position()); }
    // Sizes are in canvas units, before the canvas scale: at scale 2 a window 1000 wide gives a
    // canvas 500 wide.
    Vector2 Size(const std::string& path) { return Get<RectTransform>("UI/" + path)->RectSize(); }
    RectTransform* R(const std::string& path) { return Get<RectTransform>("UI/" + path); }
    // Puts the recorded misses into the failure text and then clears them, so that one case's
    // misses are not blamed on the next.
    void ExpectNoMisses(const std::string& what) {
        std::string list;
        for (auto& m : ui::LayoutCheckMisses()) list += "\n  " + m;
        EXPECT_TRUE(ui::LayoutCheckMisses().empty()) << what << ": a full layout still moved" << list;
        ui::ClearLayoutCheckMisses();
    }
};

TEST_F(UiLayoutTrackingTest, EveryKindOfChangeIsLaidOutAsAFullLayoutWould) {
    struct Case {
        const char* what;
        // std::function is needed because one of the lambdas captures the sprite. The fixture is
        // passed in, which lets the other lambdas do without a capture.
        std::function<void(UiLayoutTrackingTest&)> change;
        std::function<void(UiLayoutTrackingTest&)> shows;   // the change took effect
    };
    // The buffer holds 64 * 32 pixels of 4 bytes. The width of 64 is what the image case expects
    // as its native width in the row.
    auto sprite = Sprite::FromTexture(Texture::FromRGBA(64, 32, std::vector<uint8_t>(64 * 32 * 4, 255)));
    const Case cases[] = {
        {"a child's size written directly (the row's other children move)",
         [](UiLayoutTrackingTest& t) { t.R("Row/A")->GetComponent<LayoutElement>()->preferredWidth = 200; },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.At("Row/B").x, 200 + 10 + 25, 1e-3f); }},
        {"a layout element left out of the layout",
         [](UiLayoutTrackingTest& t) { t.R("Row/A")->GetComponent<LayoutElement>()->ignoreLayout = true; },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.At("Row/B").x, 25, 1e-3f); }},
        {"a layout element switched off (its size falls back to none)",
         [](UiLayoutTrackingTest& t) { t.R("Row/A")->GetComponent<LayoutElement>()->SetEnabled(false); },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.Size("Row/A").x, 0, 1e-3f); }},
        {"the group's spacing and padding written directly",
         [](UiLayoutTrackingTest& t) {
             auto* g = t.Find("UI/Row")->GetComponent<HorizontalLayoutGroup>();
             // These are plain fields with no setter to report the write, so the pass itself has
             // to find the change. B moves to 5 + 100 + 30 + 25 = 160.
             g->spacing = 30;
             g->padding = {5, 0, 0, 0};
         },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.At("Row/B").x, 5 + 100 + 30 + 25, 1e-3f); }},
        {"the group's order reversed", [](UiLayoutTrackingTest& t) { t.Find("UI/Row")->GetComponent<HorizontalLayoutGroup>()->reverseArrangement = true; },
         [](UiLayoutTrackingTest& t) { EXPECT_GT(t.At("Row/A").x, t.At("Row/B").x); }},
        {"the group switched off and another added in its place",
         [](UiLayoutTrackingTest& t) {
             GameObject* row = t.Find("UI/Row");
             // The old group is switched off but stays on the object, so the layout has to ignore
             // it and use the new one.
             row->GetComponent<HorizontalLayoutGroup>()->SetEnabled(false);
             auto* v = row->AddComponent<VerticalLayoutGroup>();
             v->childControlHeight = true;
         },
         [](UiLayoutTrackingTest& t) { EXPECT_LT(t.At("Row/B").y, t.At("Row/A").y); }},
        {"the label's text, which sets its width in the row",
         [](UiLayoutTrackingTest& t) { t.Get<Text>("UI/Row/Label")->SetText("A much longer label"); },
         [](UiLayoutTrackingTest& t) { EXPECT_GT(t.Size("Row/Label").x, 200); }},
        {"the label's font size written directly", [](UiLayoutTrackingTest& t) { t.Get<Text>("UI/Row/Label")->fontSize = 80; },
         [](UiLayoutTrackingTest& t) { EXPECT_GT(t.Size("Row/Label").x, 60); }},
        {"a sprite given to an image in the row (its native width)",
         [sprite](UiLayoutTrackingTest& t) {
             // The text is switched off first so that it no longer gives the object a width; the
             // 64 can then come from the image alone.
             t.Get<Text>("UI/Row/Label")->SetEnabled(false);
             t.Find("UI/Row/Label")->AddComponent<Image>()->SetSprite(sprite);
         },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.Size("Row/Label").x, 64, 1e-3f); }},
        {"the grid's cells and columns written directly",
         [](UiLayoutTrackingTest& t) {
             auto* g = t.Find("UI/Grid")->GetComponent<GridLayoutGroup>();
             // With two columns, G2 moves from the end of the first row to the start of the
             // second, and the cells are 80 wide.
             g->cellSize = {80, 40};
             g->constraintCount = 2;
         },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.Size("Grid/G3").x, 80, 1e-3f); EXPECT_LT(t.At("Grid/G2").y, t.At("Grid/G0").y); }},
        {"a child hidden (the grid closes the gap)", [](UiLayoutTrackingTest& t) { t.Find("UI/Grid/G0")->SetActive(false); },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.At("Grid/G1").x, 50, 1e-3f); }},
        {"a child destroyed", [](UiLayoutTrackingTest& t) { Destroy(t.Find("UI/Grid/G1")); },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.At("Grid/G2").x, 160, 1e-3f); }},
        {"a child moved to the front", [](UiLayoutTrackingTest& t) { t.Find("UI/Grid/G3")->transform()->SetSiblingIndex(0); },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.At("Grid/G3").x, 50, 1e-3f); }},
        {"a child added", [](UiLayoutTrackingTest& t) { t.Load(Node("G4", Json::array({Centered(0, 0, 30, 30)})), t.Find("UI/Grid")->transform()); },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.At("Grid/G4").x, 160, 1e-3f); }},
        {"a child moved from one group to another",
         [](UiLayoutTrackingTest& t) { t.Find("UI/Grid/G0")->transform()->SetParent(t.Find("UI/Column")->transform()); },
         [](UiLayoutTrackingTest& t) {
             // Both parents have to be laid out again: the grid closes the gap, so G1 takes the
             // first cell at 50, and the column stretches the new child to its own width of 200.
             EXPECT_NEAR(t.At("Grid/G1").x, 50, 1e-3f);
             EXPECT_NEAR(t.Size("Column/G0").x, 200, 1e-3f);
         }},
        {"a child moved under a hidden parent (the grid closes the gap)",
         [](UiLayoutTrackingTest& t) { t.Find("UI/Grid/G0")->transform()->SetParent(t.Find("UI/Panel/Hidden")->transform()); },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.At("Grid/G1").x, 50, 1e-3f); }},
        {"a stretching column resized through a setter", [](UiLayoutTrackingTest& t) { t.R("Column")->SetSizeDelta({300, 600}); },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.Size("Column/C1").y, 300, 1e-3f); }},
        {"a parent resized directly while its child is hidden, then the child shown again",
         [](UiLayoutTrackingTest& t) {
             GameObject* hidden = t.Find("UI/Panel/Hidden");
             // The child is shown for one frame first, so that it has a real layout which can go
             // out of date while it is hidden.
             hidden->SetActive(true);
             t.eng().Frame();
             hidden->SetActive(false);
             // The panel's left edge moves from 500 - 150 = 350 to 500 - 250 = 250 while the child
             // is hidden. On being shown again, the child must land on the new edge and not on the
             // place it had before.
             t.R("Panel")->sizeDelta = {500, 400};
             t.eng().Frame();
             hidden->SetActive(true);
         },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.At("Panel/Hidden").x, 250, 1e-3f); }},
        {"anchors and pivot written directly",
         [](UiLayoutTrackingTest& t) {
             RectTransform* p = t.R("Panel");
             // All three are written directly. The anchored position is still zero, so the panel's
             // pivot ends up on the canvas's bottom left corner.
             p->anchorMin = p->anchorMax = {0, 0};
             p->pivot = {0, 0};
         },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.At("Panel").x, 0, 1e-3f); }},
        {"a transform moved (its anchored position follows)", [](UiLayoutTrackingTest& t) { t.Find("UI/Panel")->transform()->SetPosition({100, 200, 0}); },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.R("Panel")->anchoredPosition.x, 100 - 500, 1e-3f); }},
        {"the screen resized", [](UiLayoutTrackingTest& t) { ui::SetScreenSize(500, 1000); },
         [](UiLayoutTrackingTest& t) { EXPECT_NEAR(t.At("Column").x, 500, 1e-3f); }},
        {"the canvas scale changed through its scaler",
         [](UiLayoutTrackingTest& t) { t.Get<CanvasScaler>("UI")->scaleFactor = 2; },
         [](UiLayoutTrackingTest& t) {
             // Doubling the scale halves the canvas in its own units, 1000 / 2 = 500, while its
             // right edge stays at world x 1000.
             EXPECT_NEAR(t.Get<RectTransform>("UI")->RectSize().x, 500, 1e-3f);
             EXPECT_NEAR(t.At("Column").x, 1000, 1e-3f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilds the scene for each case, since the changes would otherwise add up. gtest has
        // already called SetUp once, so the first case builds it a second time.
        SetUp();
        // Starting without misses means that whatever is found further down belongs to the change
        // itself.
        ExpectNoMisses("after loading");
        c.change(*this);
        eng().Frame();
        eng().Frame();
        // Both frames have run before the list is read, so a miss recorded in either one counts
        // against this case.
        ExpectNoMisses(c.what);
        // This guards against a change that did nothing at all: the tracked and the full layout
        // would then agree, and the check alone would pass.
        c.shows(*this);
    }
}

TEST_F(UiLayoutTrackingTest, AStillFrameLaysOutNothingAndAChangeOnlyItsOwnPart) {
    // Two quiet frames let work left over from loading settle before the counts are read.
    eng().Frame();
    eng().Frame();
    EXPECT_EQ(ui::LaidOutLastPass(), 0u);
    EXPECT_EQ(ui::MarkedLayoutCount(), 0u);
    // The panel moved: it and its (hidden) child, nothing else.
    R("Panel")->anchoredPosition = {10, 0};
    eng().Frame();
    // The panel must be laid out, hence at least 1. The upper limit of 2 allows for its hidden
    // child but leaves no room for the row, the grid or the column.
    EXPECT_LE(ui::LaidOutLastPass(), 2u);
    EXPECT_GE(ui::LaidOutLastPass(), 1u);
    // Two quiet frames again: the change must not keep marking itself, or a still screen would go
    // on costing layout work.
    eng().Frame();
    eng().Frame();
    EXPECT_EQ(ui::LaidOutLastPass(), 0u);
    ExpectNoMisses("panel moved");
}

TEST_F(UiLayoutTrackingTest, EveryPassAFullOneWhenAskedGivesTheSameLayout) {
    // This is a global switch which TearDown does not put back, so the test has to turn it off
    // itself before it ends.
    ui::SetFullLayout(true);
    R("Row/A")->GetComponent<LayoutElement>()->preferredWidth = 150;
    eng().Frame();
    // B follows A's new width at 150 + 10 + 25 = 185, the same sum as under tracking.
    EXPECT_NEAR(At("Row/B").x, 150 + 10 + 25, 1e-3f);
    ui::SetFullLayout(false);
    // The first tracked pass after the full ones is followed by the check, which must find nothing
    // left to move.
    eng().Frame();
    ExpectNoMisses("back to tracking");
}

TEST_F(UiLayoutTrackingTest, TintsFollowTheInteractableFlagWrittenDirectly) {
    Load(Node("Button", Json::array({Centered(0, -300, 100, 50), {{"type", "Image"}}, {{"type", "Button"}}})), Find("UI")->transform());
    eng().Frame();
    auto* b = Get<Button>("UI/Button");
    auto* img = Get<Image>("UI/Button");
    EXPECT_EQ(img->tint().a, b->normalColor.a);
    // A plain field write again: no setter tells the button, so the next frame has to notice it
    // and set the disabled tint.
    b->interactable = false;
    eng().Frame();
    // One frame is enough for the final value to be reached, so the change does not fade in over
    // several frames.
    EXPECT_EQ(img->tint().a, b->disabledColor.a * b->colorMultiplier);
}

// Live lists keep the order in which their entries came, whatever leaves.
struct Item {};

TEST(LiveListTest, AddAndRemoveKeepTheOrderOfTheOthers) {
    using L = LiveList<Item>;
    // The struct is empty, but the elements of an array still have different addresses, and the
    // address is what the list tells entries apart by.
    Item items[6];
    for (auto& i : items) L::Add(&i);
    L::Add(&items[2]);   // a second add changes nothing
    EXPECT_EQ(L::Size(), 6u);
    uint64_t before = L::Removals();
    L::Remove(&items[1]);
    L::Remove(&items[4]);
    L::Remove(&items[4]);   // removing what is not there is harmless, and counted
    // The counter goes up by the number of calls and not by the entries that left: two real
    // removals and one that found nothing make 3.
    EXPECT_EQ(L::Removals(), before + 3);
    std::vector<Item*> want{&items[0], &items[2], &items[3], &items[5]};
    EXPECT_EQ(L::Items(), want);
    EXPECT_FALSE(L::Contains(&items[1]));
    // Back in, at the end.
    L::Add(&items[1]);
    want.push_back(&items[1]);
    EXPECT_EQ(L::Items(), want);
    // The list belongs to the type and outlives the test, while the items live on this stack
    // frame. They must all be taken out, or the next test would start with dangling pointers.
    for (auto& i : items) L::Remove(&i);
    EXPECT_TRUE(L::Items().empty());
}

TEST(LiveListTest, EntriesRemovedOrAddedDuringAWalk) {
    using L = LiveList<Item>;
    // Four are added now; the fifth is held back to be added during the walk.
    Item items[5];
    for (int i = 0; i < 4; ++i) L::Add(&items[i]);
    // Walking the list itself: one removed meanwhile reads as null there, the
    // others keep their places; one added meanwhile is seen at the end.
    std::vector<Item*> seen;
    // This is a reference to the live list and not a copy, which is what lets the loop see the
    // changes made while it runs.
    const auto& live = L::Items();
    // The size is read again on each turn, so the loop also reaches the entry added on the way. An
    // index stays good when adding makes the vector reallocate; an iterator would not.
    for (size_t i = 0; i < live.size(); ++i) {
        if (i == 0) {
            L::Remove(&items[2]);
            L::Add(&items[4]);
        }
        seen.push_back(live[i]);
    }
    EXPECT_EQ(seen, (std::vector<Item*>{&items[0], &items[1], nullptr, &items[3], &items[4]}));
    // Asking for the items again closes the gap: the null seen during the walk is gone and the
    // others keep their order.
    EXPECT_EQ(L::Items(), (std::vector<Item*>{&items[0], &items[1], &items[3], &items[4]}));
    // Walking a copy: the removal count tells that an entry may have gone.
    std::vector<Item*> copy = L::Items();
    uint64_t start = L::Removals();
    // The copy still holds the pointer after its entry has left the list. A changed count says
    // that something may have gone, and Contains then tells whether it was this entry.
    L::Remove(copy[1]);
    EXPECT_NE(L::Removals(), start);
    EXPECT_FALSE(L::Contains(copy[1]));
    // Removing the entry that has already left does no harm, so the whole array can be cleared in
    // one loop.
    for (auto& i : items) L::Remove(&i);
}

} // namespace
