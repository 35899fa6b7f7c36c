// Canvas scaling, rect transform geometry, re-parenting, layout groups and
// screen templates.
#include <SDL_ttf.h>

#include <cmath>

#include "ui_fixture.h"

#include "engine/core/world.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"

using namespace engine;
using namespace uitest;

namespace {

class UiLayoutTest : public UiTest {};

// Compares the two axes separately. A failure is reported at a line inside this helper, so the
// text in what is needed to tell which call and case it came from.
void ExpectNear(const Vector2& a, const Vector2& b, float eps, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
}

TEST_F(UiLayoutTest, ScalerMapsReferenceCoordinatesToWindowPixels) {
    struct Case { int w, h; float match; };
    // Match 0 follows the width ratio and match 1 the height ratio. For 1080 x 1920 these are
    // 0.865 and 0.714, and match 0.5 gives their geometric mean, about 0.786.
    const Case cases[] = {{576, 1244, 0.f}, {576, 1244, 1.f}, {1080, 1920, 0.f}, {1080, 1920, 1.f}, {1080, 1920, 0.5f}};
    for (const Case& c : cases) {
        // The canvas is loaded anew after each change of window size, so no case starts from a
        // layout made for another size.
        Make(c.w, c.h);
        Load(CanvasNode("UI",
                        Json::array({Node("BottomLeft", Json::array({Rect({0, 0}, {0, 0}, {312, 672}, {100, 100}), {{"type", "Image"}}})),
                                     Node("TopRight", Json::array({Rect({1, 1}, {1, 1}, {-100, -200}, {50, 50}), {{"type", "Image"}}})),
                                     Node("Full", Json::array({Rect({0, 0}, {1, 1}, {0, 0}, {0, 0}), {{"type", "Image"}}}))}),
                        0, c.match));
        // Scale blends the width and height ratios in log space.
        float s = std::exp2(std::log2(c.w / 1248.f) * (1 - c.match) + std::log2(c.h / 2688.f) * c.match);
        std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match);
        EXPECT_NEAR(Get<Canvas>("UI")->scaleFactor(), s, 1e-5f) << what;
        // Canvas y runs up from the bottom while Center reports screen y running down, hence the
        // subtraction. For 576 x 1244 at match 0, s is 0.4615 and the centre lands at about (144,
        // 933.8).
        ExpectNear(Center("UI/BottomLeft"), {312 * s, c.h - 672 * s}, 0.01f, what);
        // This rect hangs from the top right corner, so its offsets are subtracted from the right
        // edge and read directly as a distance from the top.
        ExpectNear(Center("UI/TopRight"), {c.w - 100 * s, 200 * s}, 0.01f, what);
        ExpectNear(Center("UI/Full"), {c.w / 2.f, c.h / 2.f}, 0.01f, what);
        Vector3 corners[4];
        // World corners, unlike Center, keep y running up: index 0 is the bottom left corner and
        // index 2 the top right one.
        Get<RectTransform>("UI/Full")->GetWorldCorners(corners);
        ExpectNear(Vector2(corners[0]), {0, 0}, 0.01f, what + " bottom-left corner");
        ExpectNear(Vector2(corners[2]), {float(c.w), float(c.h)}, 0.01f, what + " top-right corner");
    }
}

TEST_F(UiLayoutTest, ReportedRenderSizeRelaysTheCanvas) {
    Load(CanvasNode("UI", Json::array({Node("Full", Json::array({Rect({0, 0}, {1, 1}, {0, 0}, {0, 0})}))})));
    // The canvas is already loaded when the size is reported, so the scale and the stretched rect
    // both have to be worked out again by the next frame. 1248 x 2688 is the reference size, which
    // gives a scale of 1.
    ui::SetScreenSize(1248, 2688);
    eng().Frame();
    EXPECT_NEAR(Get<Canvas>("UI")->scaleFactor(), 1.f, 1e-6f);
    ExpectNear(Center("UI/Full"), {624, 1344}, 0.01f, "after resize");
}

// A 1000 x 2000 canvas at scale 1 keeps the numbers readable.
class UiRectTest : public UiTest {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        Make(1000, 2000);
        // Panel has its pivot at its bottom left corner, so it spans (300, 400) to (500, 500).
        // Child's pivot is at (400, 450) + (10, 20) = (410, 470). Other hangs from the top right
        // corner with its centre at (900, 1900). The tests below take their expected numbers from
        // these places.
        Load(Node("UI",
                  Json::array({{{"type", "RectTransform"}}, {{"type", "Canvas"}}, {{"type", "CanvasScaler"}, {"uiScaleMode", "ConstantPixelSize"}}}),
                  Json::array({Node("Panel", Json::array({Rect({0, 0}, {0, 0}, {300, 400}, {200, 100}, {0, 0})}),
                                    Json::array({Node("Child", Json::array({Rect({0.5, 0.5}, {0.5, 0.5}, {10, 20}, {40, 30})}))})),
                               Node("Other", Json::array({Rect({1, 1}, {1, 1}, {-100, -100}, {100, 100})}))})));
    }
};

TEST_F(UiRectTest, AnchorsPivotAndOffsetsPlaceTheRect) {
    // cornerMin and cornerMax are world pixels; the other fields are the rect's own settings. In
    // the fourth case the anchors span the panel, so size is added to the panel's: 200 - 20 = 180
    // by 100 - 10 = 90, centred on (400, 450), which gives (310, 405) to (490, 495). The last case
    // stretches in x alone: the width is 200 + 0, but the height is the plain 30.
    struct Case { Vector2 amin, amax, pivot, pos, size; Vector2 cornerMin, cornerMax; };
    // Parent "Panel": 200 x 100 at (300, 400)..(500, 500) in world pixels.
    const Case cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20}, {380, 440}, {420, 460}},
        {{0, 0}, {0, 0}, {0, 0}, {10, 5}, {40, 20}, {310, 405}, {350, 425}},
        {{1, 1}, {1, 1}, {1, 1}, {-10, -5}, {40, 20}, {450, 475}, {490, 495}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {310, 405}, {490, 495}},
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 30}, {300, 410}, {500, 440}},
    };
    auto* rt = Get<RectTransform>("UI/Panel/Child");
    for (const Case& c : cases) {
        // The same rect serves all the cases, so anchors, pivot, size and position are all written
        // again; one left out would carry over from the case before.
        rt->SetAnchors(c.amin, c.amax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.size);
        rt->SetAnchoredPosition(c.pos);
        Vector3 w[4];
        // No frame runs between the setters and this read, so the corners must reflect the new
        // values without waiting for a layout pass.
        rt->GetWorldCorners(w);
        ExpectNear(Vector2(w[0]), c.cornerMin, 1e-3f, "min corner");
        ExpectNear(Vector2(w[2]), c.cornerMax, 1e-3f, "max corner");
        UIRect r = rt->rect();
        EXPECT_NEAR(r.width, c.cornerMax.x - c.cornerMin.x, 1e-3f);
        EXPECT_NEAR(r.height, c.cornerMax.y - c.cornerMin.y, 1e-3f);
    }
    // Offsets move one edge and keep the other.
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetPivot({0.5f, 0.5f});
    // With the anchors on the panel's corners and a zero size delta, the rect starts out equal to
    // the panel, (300, 400) to (500, 500).
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    // The offsets are distances from the anchors: the lower corner goes to (300 + 20, 400 + 10)
    // and the upper one to (500 - 50, 500 - 20). Both are read back at the end to show that
    // setting the second did not disturb the first.
    rt->SetOffsetMin({20, 10});
    rt->SetOffsetMax({-50, -20});
    Vector3 w[4];
    rt->GetWorldCorners(w);
    ExpectNear(Vector2(w[0]), {320, 410}, 1e-3f, "offsetMin");
    ExpectNear(Vector2(w[2]), {450, 480}, 1e-3f, "offsetMax");
    ExpectNear(rt->OffsetMin(), {20, 10}, 1e-4f, "read back min");
    ExpectNear(rt->OffsetMax(), {-50, -20}, 1e-4f, "read back max");
}

TEST_F(UiRectTest, MovingTheTransformRederivesTheAnchoredPosition) {
    auto* rt = Get<RectTransform>("UI/Panel/Child");
    Transform* t = rt->transform();
    // Parent centre is (400, 450); the child's pivot sits at centre + anchoredPosition.
    EXPECT_NEAR(t->position().x, 410, 1e-3f);
    EXPECT_NEAR(t->position().y, 470, 1e-3f);
    // The link works in both directions: moving the transform sets the anchored position to (450 -
    // 400, 300 - 450) = (50, -150), with no frame in between.
    t->SetPosition({450, 300, 0});
    ExpectNear(rt->AnchoredPosition(), {50, -150}, 1e-3f, "after SetPosition");
    // A direct field write wins at the next layout pass.
    rt->anchoredPosition = {0, 0};
    // A plain field write calls no setter, so the transform is checked after a frame has passed.
    eng().Frame();
    EXPECT_NEAR(t->position().x, 400, 1e-3f);
    EXPECT_NEAR(t->position().y, 450, 1e-3f);
}

TEST_F(UiRectTest, ReparentingKeepsTheWorldPosition) {
    auto* rt = Get<RectTransform>("UI/Panel/Child");
    Vector3 before = rt->transform()->position();
    Transform* other = Find("UI/Other")->transform();   // centre at (900, 1900)
    // Anchors and pivot stay as they were, so keeping the world place (410, 470) means deriving a
    // new anchored position from the new parent's centre: (-490, -1430).
    rt->transform()->SetParent(other);
    eng().Frame();
    Vector3 after = rt->transform()->position();
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
    ExpectNear(rt->AnchoredPosition(), {410 - 900, 470 - 1900}, 1e-3f, "relative to the new parent");
    // Moving the new parent's rect keeps the anchored position: the child follows its anchor.
    Get<RectTransform>("UI/Other")->SetPivot({1, 1});   // the rect's centre moves to (850, 1850)
    ExpectNear(rt->AnchoredPosition(), {410 - 900, 470 - 1900}, 1e-3f, "anchored position kept");
    EXPECT_NEAR(rt->transform()->position().x, 850 - 490, 1e-3f);
    EXPECT_NEAR(rt->transform()->position().y, 1850 - 1430, 1e-3f);
}

TEST_F(UiRectTest, ScaleAndRotationComeFromTheTransform) {
    auto* rt = Get<RectTransform>("UI/Panel/Child");
    rt->SetAnchoredPosition({0, 0});
    // Scale changes the world corners: the 40 x 30 rect now measures 80 x 60 in world pixels.
    rt->transform()->SetLocalScale({2, 2, 1});
    Vector3 w[4];
    rt->GetWorldCorners(w);
    EXPECT_NEAR(w[2].x - w[0].x, 80, 1e-3f);
    // The diagonal from corner 0 to corner 2 turns from (80, 60) to (-60, 80). Corner 2 now lies
    // to the left of corner 0, so the checks below compare absolute values.
    rt->transform()->SetLocalEulerAngles({0, 0, 90});
    rt->GetWorldCorners(w);
    // Rotated a quarter turn: the 80-wide side now runs vertically.
    EXPECT_NEAR(std::fabs(w[2].y - w[0].y), 80, 1e-3f);
    EXPECT_NEAR(std::fabs(w[2].x - w[0].x), 60, 1e-3f);
}

TEST_F(UiRectTest, LayoutGroupsPlaceActiveChildrenOnly) {
    Json kids = Json::array();
    for (int i = 0; i < 4; ++i) {
        Json n = Node("C" + std::to_string(i), Json::array({Centered(0, 0, 100, 50)}));
        // The child is inactive from the moment it is loaded, so the group has never given it a
        // place when it is activated later.
        if (i == 1) n["active"] = false;
        kids.push_back(n);
    }
    // The row's pivot is its bottom left corner at the canvas origin, so world positions equal
    // distances inside the row. The first padding value is the left one.
    Load(Node("Row",
              Json::array({Rect({0, 0}, {0, 0}, {0, 0}, {500, 100}, {0, 0}),
                           {{"type", "HorizontalLayoutGroup"}, {"spacing", 10}, {"padding", {20, 0, 0, 0}},
                            {"childAlignment", "MiddleLeft"}, {"childForceExpandWidth", false}}}),
              kids),
         world().Find("UI")->transform());
    eng().Frame();
    // A child's position is its pivot, here the centre, so the expected values end with half the
    // child's width, 50.
    auto x = [&](int i) { return Find("UI/Row/C" + std::to_string(i))->transform()->position().x; };
    auto y = [&](int i) { return Find("UI/Row/C" + std::to_string(i))->transform()->position().y; };
    EXPECT_NEAR(x(0), 20 + 50, 1e-3f);
    EXPECT_NEAR(x(2), 20 + 100 + 10 + 50, 1e-3f);   // C1 is inactive and takes no place
    EXPECT_NEAR(x(3), 20 + 2 * 110 + 50, 1e-3f);
    EXPECT_NEAR(y(0), 50, 1e-3f);

    // Activating the skipped child makes room for it at the next pass.
    Find("UI/Row/C1")->SetActive(true);
    eng().Frame();
    EXPECT_NEAR(x(1), 20 + 110 + 50, 1e-3f);
    EXPECT_NEAR(x(3), 20 + 3 * 110 + 50, 1e-3f);

    // Vertical, controlling and expanding: the children share the height.
    auto* row = Find("UI/Row");
    // The horizontal group has to be gone before the next pass, so that the vertical one alone
    // places the children.
    DestroyImmediate(row->GetComponent<HorizontalLayoutGroup>());
    auto* v = row->AddComponent<VerticalLayoutGroup>();
    // The new group has neither the old spacing nor the old padding. Four children, C1 now among
    // them, share the height: 100 / 4 = 25 each, with C0 at the top.
    v->childControlWidth = v->childControlHeight = true;
    v->childForceExpandWidth = v->childForceExpandHeight = true;
    eng().Frame();
    auto* c0 = Get<RectTransform>("UI/Row/C0");
    EXPECT_NEAR(c0->rect().width, 500, 1e-3f);
    EXPECT_NEAR(c0->rect().height, 25, 1e-3f);
    EXPECT_NEAR(c0->transform()->position().y, 100 - 12.5f, 1e-3f);
}

// With C1 inactive, four cells fill a row of three and start a second one. The first row's centre
// is at 400 - 25 = 375 and the next is 50 + 10 lower, at 315.
TEST_F(UiRectTest, AGridFillsRowsOfFixedCellsAndTakesInReturningChildren) {
    Json kids = Json::array();
    for (int i = 0; i < 5; ++i) {
        Json n = Node("C" + std::to_string(i), Json::array({Centered(0, 0, 30, 30)}));
        if (i == 1) n["active"] = false;
        kids.push_back(n);
    }
    Load(Node("Grid",
              Json::array({Rect({0, 0}, {0, 0}, {0, 0}, {500, 400}, {0, 0}),
                           {{"type", "GridLayoutGroup"}, {"cellSize", {100, 50}}, {"spacing", 10},
                            {"childAlignment", "UpperCenter"}, {"constraintCount", 3}}}),
              kids),
         world().Find("UI")->transform());
    eng().Frame();
    auto at = [&](const std::string& n) { return Vector2(Find("UI/Grid/" + n)->transform()->position()); };
    // Three cells of 100 and two gaps of 10, centred in 500: the block starts at 90.
    ExpectNear(at("C0"), {140, 375}, 1e-3f, "first cell");
    ExpectNear(at("C2"), {250, 375}, 1e-3f, "second cell (C1 is inactive)");
    ExpectNear(at("C3"), {360, 375}, 1e-3f, "third cell");
    // The alignment moves the block as a whole: the lone cell of the second row starts at the
    // block's left edge and is not centred on its own.
    ExpectNear(at("C4"), {140, 315}, 1e-3f, "second row");
    EXPECT_NEAR(Get<RectTransform>("UI/Grid/C0")->rect().width, 100, 1e-3f) << "children take the cell's size";
    // Three columns give 3 * 100 + 2 * 10 = 320, and two rows give 2 * 50 + 10 = 110. The grid's
    // own 500 x 400 rect plays no part.
    ExpectNear(ui::PreferredSize(Find("UI/Grid")), {320, 110}, 1e-3f, "preferred size: the block of four cells");

    // A child taken out and put back keeps its place until the next pass,
    // then takes the last cell.
    Transform* c0 = Find("UI/Grid/C0")->transform();
    c0->SetParent(world().Find("UI")->transform());
    c0->SetPosition({10, 10, 0});
    eng().Frame();
    ExpectNear(at("C2"), {140, 375}, 1e-3f, "the others move up");
    // SetParent appends the child after C4. It is then the fourth active one, which is the first
    // cell of the second row.
    c0->SetParent(Find("UI/Grid")->transform());
    EXPECT_NEAR(c0->position().x, 10, 1e-3f);
    eng().Frame();
    ExpectNear(Vector2(c0->position()), {140, 315}, 1e-3f, "back in the last cell");
}

TEST_F(UiLayoutTest, ScreenTemplatesBindWidgetFieldsByName) {
    GameObject* ui = Load(CanvasNode(
        "UI", Json::array({Node("Bar", Json::array({Centered(0, 0, 400, 40),
                                                    {{"type", "Image"}, {"imageType", "Filled"}, {"fillMethod", "Horizontal"}, {"fillAmount", 1.7},
                                                     {"color", "#FF000080"}}})),
                           Node("Label", Json::array({Centered(0, 100, 400, 80),
                                                      {{"type", "TextMeshProUGUI"}, {"text", "PLAY"}, {"alignment", "MiddleCenter"}, {"bold", true}}}))})));
    ASSERT_NE(ui, nullptr);
    auto* img = Get<Image>("UI/Bar");
    EXPECT_EQ(img->imageType, ImageType::Filled);
    EXPECT_EQ(img->fillMethod, FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1.f);   // clamped when read
    // Colours are written as RGBA in hex, so the last pair, 80, is the alpha: 128 of 255.
    EXPECT_NEAR(img->color.a, 128 / 255.f, 1e-6f);
    // The template names the type TextMeshProUGUI, yet the widget is found as a Text.
    auto* label = Find("UI/Label")->GetComponent<Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);

    // Scene dumps carry the widget fields, enums by name.
    Json dump = DumpWorld(world());
    // Without this flag the test would pass if the dump held no such object or no Image in it,
    // since the check inside the loops would never run.
    bool seen = false;
    for (auto& o : dump)
        if (o["path"] == "UI/Bar")
            for (auto& c : o["components"])
                if (c["type"] == "Image") {
                    EXPECT_EQ(c["fields"]["imageType"], "Filled");
                    seen = true;
                }
    EXPECT_TRUE(seen) << dump.dump(1);

    // The capture has to exist before the load, whose error it is meant to record.
    LogCapture cap;
    GameObject* bad = Load(CanvasNode("Bad", Json::array({Node("X", Json::array({Centered(0, 0, 1, 1), {{"type", "Image"}, {"imageType", "Round"}}}))})));
    // One enum name that is not known makes the whole load return null; the rest of the canvas is
    // not returned without the bad field.
    EXPECT_EQ(bad, nullptr);
    EXPECT_TRUE(cap.ContainsSubstring("Image.imageType")) << "the error names the field";
}

TEST_F(UiLayoutTest, ScreenCenterOfNeedsARectTransform) {
    GameObject* plain = world().CreateObject("Plain");
    Vector2 p;
    EXPECT_FALSE(ui::ScreenCenterOf(plain, p));
    // A null object gives the same false as an object without a RectTransform, so callers need one
    // check for both.
    EXPECT_FALSE(ui::ScreenCenterOf(nullptr, p));
}

// A font size nothing asks for any more is closed after a while; one asked
// for every frame stays open; text of a closed size draws again, the same,
// when its pixels are needed.
TEST_F(UiLayoutTest, FontsOfSizesNoLongerUsedAreClosedAndOpenAgainWhenNeeded) {
    Load(CanvasNode("UI", Json::array({Node("Big", Json::array({Centered(0, 0, 400, 100), {{"type", "Text"}, {"text", "Hello"}, {"fontSize", 40}}})),
                                       Node("Small", Json::array({Centered(0, 200, 400, 100), {{"type", "Text"}, {"text", "Hi"}, {"fontSize", 20}}}))})));
    eng().Frame();
    auto* big = Get<Text>("UI/Big");
    auto* small = Get<Text>("UI/Small");
    // Drawing the big label opens the font of size 40; measuring the small one below asks for size
    // 20.
    auto tex = big->Rasterize(1.f);
    ASSERT_TRUE(tex && tex->EnsurePixels());
    // This has to be a copy, because the texture gives up its own pixels further down.
    const std::vector<uint8_t> before = tex->rgba;
    const float width = small->MeasureWidth("Hi");
    EXPECT_GE(ui::OpenFontCount(), 2u);
    // Measuring counts as asking for a font, so size 20 stays in use in each of these frames. The
    // big label is shown but unchanged, and that alone does not keep size 40 open.
    for (int i = 0; i < 400; ++i) {
        eng().Frame();
        EXPECT_EQ(small->MeasureWidth("Hi"), width);
    }
    EXPECT_EQ(ui::OpenFontCount(), 1u) << "only the size asked for every frame stays open";
    // The pixels must be dropped first; while the texture still held them, EnsurePixels would have
    // no need of the closed font.
    tex->ReleasePixels();
    ASSERT_TRUE(tex->EnsurePixels()) << "drawn again with the font opened again";
    EXPECT_TRUE(tex->rgba == before) << "the same pixels";
    EXPECT_EQ(ui::OpenFontCount(), 2u);
    // New text cannot be answered from anything measured for the old one, so this shows that the
    // reopened font can also be used for measuring.
    big->text = "Hello again";
    EXPECT_GT(big->preferredWidth(), 40.f);
}

TEST_F(UiLayoutTest, FontsOpenedForTextAreClosedAtShutdown) {
    Load(CanvasNode("UI", Json::array({Node("Label", Json::array({Centered(0, 0, 400, 100), {{"type", "Text"}, {"text", "Hello"}, {"fontSize", 40}}}))})));
    // Asking for the height makes sure that a font has been opened. Without it the shutdown check
    // below could pass with nothing to close.
    EXPECT_GT(Get<Text>("UI/Label")->preferredHeight(), 0.f);
    EXPECT_GT(TTF_WasInit(), 0);
    // Destroys the engine in the middle of the test. Widget pointers taken before this must not be
    // used afterwards, which is why the label is looked up again below.
    engine_.reset();
    // SDL_ttf counts its initialisations, so zero means that every TTF_Init has been matched by a
    // TTF_Quit.
    EXPECT_EQ(TTF_WasInit(), 0) << "fonts left open";
    // A later engine opens them again.
    Make(576, 1244);
    Load(CanvasNode("UI", Json::array({Node("Label", Json::array({Centered(0, 0, 400, 100), {{"type", "Text"}, {"text", "Again"}, {"fontSize", 40}}}))})));
    EXPECT_GT(Get<Text>("UI/Label")->preferredHeight(), 0.f);
}

} // namespace
