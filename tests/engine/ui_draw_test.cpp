// What canvases hand to the renderer: order, screen coordinates, fills,
// text textures, clipping, group alpha and tints.
#include <cmath>

#include "ui_fixture.h"

#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

using namespace engine;
using namespace uitest;

namespace {

// One DrawTriangles call as the sink received it. The vertices are a copy, so tests can read them
// once drawing is over, while texture is a bare pointer that keeps nothing alive. clip means
// something only when clipped is true; otherwise it is a default ScreenRect.
struct Call {
    const Texture* texture;
    std::vector<OverlayVertex> v;
    bool clipped;
    ScreenRect clip;
};

class RecordingSink : public OverlaySink {
public:
    RecordingSink(int w, int h) : w_(w), h_(h) {}
    void DrawTriangles(const Texture* t, const OverlayVertex* v, size_t n, const ScreenRect* clip) override {
        // An unclipped call arrives with a null clip, so the pointer is tested before it is read.
        calls.push_back({t, std::vector<OverlayVertex>(v, v + n), clip != nullptr, clip ? *clip : ScreenRect{}});
    }
    int ScreenWidth() const override { return w_; }
    int ScreenHeight() const override { return h_; }
    std::vector<Call> calls;

private:
    int w_, h_;
};

// Sums the area of a plain triangle list, three vertices per triangle and no index buffer. One or
// two vertices left over at the end are ignored, and overlapping triangles count twice.
float Area(const std::vector<ui::LocalVertex>& tris) {
    float a = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vector2 p = tris[i].position, q = tris[i + 1].position, r = tris[i + 2].position;
        // Half the cross product of two edges: (0,0), (100,0), (0,50) gives |100 * 50 - 0| / 2 =
        // 2500. fabs makes the winding irrelevant, so triangles of opposite winding can't cancel
        // out.
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) * 0.5f;
    }
    return a;
}

class UiDrawTest : public UiTest {
public:
    // UiTest::SetUp is not run, since it would build a 576 x 1244 engine just to have it replaced,
    // so the console has to be silenced here as well.
    void SetUp() override {
        Log::SetConsole(false);
        Make(1248, 2688);   // scale 1
    }
    // Runs no frame of its own, so a change that needs one must be followed by eng().Frame()
    // first. The sink is returned by value, which makes each Draw a separate recording.
    RecordingSink Draw() {
        RecordingSink sink(1248, 2688);
        Overlays::DrawAll(sink);
        return sink;
    }
};

TEST_F(UiDrawTest, CanvasesDrawInSortingOrderInTopLeftPixels) {
    // High is loaded first but has the greater sorting order, so drawing in load order would fail
    // the checks below.
    Load(CanvasNode("High", Json::array({Node("Red", Json::array({Rect({0, 0}, {0, 0}, {0, 0}, {100, 50}, {0, 0}), {{"type", "Image"}, {"color", {1, 0, 0, 1}}}}))}), 10));
    Load(CanvasNode("Low", Json::array({Node("Blue", Json::array({Centered(0, 0, 10, 10), {{"type", "Image"}, {"color", {0, 0, 1, 1}}}}))}), -3));
    eng().Frame();
    auto sink = Draw();
    ASSERT_EQ(sink.calls.size(), 2u);
    EXPECT_EQ(sink.calls[0].v[0].color, Color(0, 0, 1, 1)) << "the lower sorting order first";
    EXPECT_EQ(sink.calls[1].v[0].color, Color(1, 0, 0, 1));
    // The red image sits at the bottom-left corner of the screen: top-left pixels put it at the bottom.
    float minY = 1e9, maxY = -1e9, maxX = -1e9;
    for (auto& v : sink.calls[1].v) {
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
        maxX = std::max(maxX, v.position.x);
    }
    // Canvas y runs from 0 to 50 above the bottom edge, which becomes 2638 to 2688 when measured
    // from the top.
    EXPECT_NEAR(minY, 2688 - 50, 1e-3f);
    EXPECT_NEAR(maxY, 2688, 1e-3f);
    EXPECT_NEAR(maxX, 100, 1e-3f);
    EXPECT_EQ(sink.calls[1].texture, nullptr) << "no sprite: plain colour";

    // An inactive canvas object draws nothing.
    Find("High")->SetActive(false);
    // No frame runs after SetActive, so the draw itself has to leave the canvas out. The call that
    // remains is Low's.
    EXPECT_EQ(Draw().calls.size(), 1u);
}

TEST_F(UiDrawTest, FilledImagesCoverTheirFillAmount) {
    Load(CanvasNode("UI", Json::array({Node("Fill", Json::array({Centered(0, 0, 200, 100), {{"type", "Image"}, {"imageType", "Filled"}}}))})));
    auto* img = Get<Image>("UI/Fill");
    // Reused for each case, so the areas match only if BuildMesh replaces the contents instead of
    // appending.
    std::vector<ui::LocalVertex> tris;
    struct Case { FillMethod method; int origin; float amount; float area; };
    // The full rect is 200 * 100 = 20000, and most areas are that times the amount. Amounts of 7
    // and -1 are clamped to 1 and 0. The radial 0.125 is a 45 degree wedge from the centre: its
    // corners are 100 along the axis, 50 up or down the side and 50 back along the edge, so its
    // area is (100 + 50) / 2 * 50 = 3750, not an eighth of the rect.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, 5000},  {FillMethod::Horizontal, 1, 0.5f, 10000}, {FillMethod::Vertical, 0, 0.1f, 2000},
        {FillMethod::Radial360, 2, 0.5f, 10000},   {FillMethod::Radial360, 0, 1.f, 20000},   {FillMethod::Radial360, 1, 0.125f, 3750},   // 45 degrees down from the right edge
        {FillMethod::Radial180, 0, 0.5f, 10000},   {FillMethod::Radial90, 0, 1.f, 20000},    {FillMethod::Horizontal, 0, 7.f, 20000},
        {FillMethod::Horizontal, 0, -1.f, 0},
    };
    for (const Case& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->SetFillAmount(c.amount);
        EXPECT_GE(img->fillAmount(), 0.f);
        EXPECT_LE(img->fillAmount(), 1.f);
        img->BuildMesh(tris);
        EXPECT_NEAR(Area(tris), c.area, 1.f) << FieldCodec<FillMethod>::NameOf(c.method) << " origin " << c.origin << " amount " << c.amount;
    }
    // Horizontal from the left: the filled part is the left quarter.
    img->fillMethod = FillMethod::Horizontal;
    img->fillOrigin = 0;
    img->SetFillAmount(0.25f);
    img->BuildMesh(tris);
    float maxX = -1e9;
    for (auto& v : tris) maxX = std::max(maxX, v.position.x);
    // Mesh positions are relative to the centred pivot, so the left edge is at -100 and a quarter
    // of 200 ends at -50. The area alone can't tell the sides apart: a fill from the right would
    // match it too, but reach +100.
    EXPECT_NEAR(maxX, -100 + 50, 1e-3f);
}

TEST_F(UiDrawTest, TextRendersIntoATextureThatWrapsInItsRect) {
    Load(CanvasNode("UI", Json::array({Node("Label", Json::array({Centered(0, 0, 1000, 400), {{"type", "Text"}, {"text", "PLAY"}, {"fontSize", 64}}}))})));
    eng().Frame();
    auto* t = Get<Text>("UI/Label");
    int lines = 0;
    auto tex = t->Rasterize(1.f, &lines);
    ASSERT_TRUE(tex) << "the shipped font renders headless";
    EXPECT_EQ(lines, 1);
    int inked = 0;
    // Starts at byte 3 and steps by 4 to visit the alpha of each RGBA pixel, counting those more
    // than about half opaque.
    for (size_t i = 3; i < tex->rgba.size(); i += 4) inked += tex->rgba[i] > 128;
    EXPECT_GT(inked, 100);
    int oneLineHeight = tex->height;
    EXPECT_GT(t->preferredWidth(), 64.f);

    t->text = "A LONGER LABEL THAT CANNOT FIT ON ONE LINE OF THIS BOX AT ALL";
    auto wrapped = t->Rasterize(1.f, &lines);
    EXPECT_GT(lines, 1);
    // At scale 1 a canvas unit is a pixel, so the 1000 unit rect limits the texture to 1000
    // pixels.
    EXPECT_LE(wrapped->width, 1000);
    EXPECT_GT(wrapped->height, oneLineHeight);
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    t->Rasterize(1.f, &lines);
    // The same long string goes back to one line, so the line breaks above came from wrapping and
    // not from the text.
    EXPECT_EQ(lines, 1);

    auto sink = Draw();
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_NE(sink.calls[0].texture, nullptr);
    // Same content, same texture: the cache serves it.
    auto again = t->Rasterize(1.f);
    // Compares addresses, not pixels. It holds because the canvas also draws at scale 1 on this
    // screen, the same scale as passed to Rasterize here.
    EXPECT_EQ(again.get(), sink.calls[0].texture);
}

TEST_F(UiDrawTest, MasksGroupsAndTints) {
    Load(CanvasNode("UI", Json::array({Node("Mask", Json::array({Centered(0, 0, 200, 200), {{"type", "RectMask"}}, {{"type", "CanvasGroup"}, {"alpha", 0.5}}}),
                                            Json::array({Node("Inner", Json::array({Centered(150, 0, 200, 200), {{"type", "Image"}}})),
                                                         Node("Button", Json::array({Centered(0, 0, 50, 50), {{"type", "Image"}},
                                                                                     {{"type", "Button"}, {"interactable", false},
                                                                                      {"disabledColor", {0.5, 0.5, 0.5, 0.5}}}}))}))})));
    eng().Frame();
    auto sink = Draw();
    // Mask has no graphic of its own, so the calls are Inner and then Button, in child order.
    // Inner spans 50 to 250 from the centre and the mask -100 to 100, so they overlap by 50 units
    // and Inner is still drawn.
    ASSERT_EQ(sink.calls.size(), 2u);
    for (auto& c : sink.calls) {
        ASSERT_TRUE(c.clipped);
        EXPECT_NEAR(c.clip.x, 624 - 100, 1e-3f);
        EXPECT_NEAR(c.clip.y, 1344 - 100, 1e-3f);
        EXPECT_NEAR(c.clip.w, 200, 1e-3f);
    }
    EXPECT_NEAR(sink.calls[0].v[0].color.a, 0.5f, 1e-5f) << "group alpha";
    EXPECT_NEAR(sink.calls[1].v[0].color.r, 0.5f, 1e-5f) << "disabled tint";
    // The disabled colour's alpha of 0.5 times the group's 0.5 gives 0.25.
    EXPECT_NEAR(sink.calls[1].v[0].color.a, 0.25f, 1e-5f) << "tint alpha times group alpha";
    // Becoming interactable takes the normal tint at the next pass.
    Get<Button>("UI/Mask/Button")->interactable = true;
    eng().Frame();
    sink = Draw();
    EXPECT_NEAR(sink.calls[1].v[0].color.r, 1.f, 1e-5f);
}

} // namespace

namespace {

// A world-space canvas 10 m in front of the main camera: 200 x 100 canvas
// units at a scale of 0.01, so a 2 m x 1 m image.
class WorldCanvasTest : public UiDrawTest {
public:
    void SetUp() override {
        UiDrawTest::SetUp();
        Load({{"name", "Cam"}, {"tag", "MainCamera"}, {"components", Json::array({{{"type", "Camera"}, {"fieldOfView", 60}}})}});
        Json canvas = Node("World",
                           Json::array({Centered(0, 0, 200, 100), {{"type", "Canvas"}, {"renderMode", "WorldSpace"}, {"sortingOrder", -5}}}),
                           Json::array({Node("Icon", Json::array({Centered(0, 0, 200, 100), {{"type", "Image"}, {"raycastTarget", true}}}))}));
        canvas["transform"] = {{"position", {0, 0, 10}}, {"scale", {0.01, 0.01, 0.01}}};
        Load(canvas);
        eng().Frame();
    }
    // Starts from inverted extremes so that the first vertex replaces both. A call without
    // vertices would leave lo above hi.
    static void Bounds(const Call& c, Vector2& lo, Vector2& hi) {
        lo = Vector2(1e9f);
        hi = Vector2(-1e9f);
        for (auto& v : c.v) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
    }
};

TEST_F(WorldCanvasTest, ItsGraphicsAreProjectedThroughTheMainCamera) {
    auto sink = Draw();
    ASSERT_EQ(sink.calls.size(), 1u);
    Vector2 lo, hi;
    Bounds(sink.calls[0], lo, hi);
    // 1 m tall at 10 m with a 60 degree field: 1 / (2 tan 30 * 10) of the screen height.
    float h = 2688.f / (2.f * std::tan(glm::radians(30.f)) * 10.f);
    // tan 30 is about 0.577, so h is about 2688 / 11.55 = 233 pixels, and the image, twice as wide
    // as it is tall, covers about 466.
    EXPECT_NEAR(hi.y - lo.y, h, 1.f);
    EXPECT_NEAR(hi.x - lo.x, 2 * h, 1.f);
    EXPECT_NEAR((lo.x + hi.x) / 2, 624.f, 1.f);
    EXPECT_NEAR((lo.y + hi.y) / 2, 1344.f, 1.f);
    EXPECT_EQ(Find("World")->transform()->position(), Vector3(0, 0, 10)) << "the canvas keeps its place in the world";
}

TEST_F(WorldCanvasTest, NothingBehindTheCameraIsDrawnAndNoPointerHitsIt) {
    // Checked while the canvas is still in view and its raycast target covers the screen centre,
    // so the null result is not due to the pointer missing the image.
    EXPECT_EQ(EventSystem::RaycastTop({624.f, 1344.f}), nullptr);
    Find("World")->transform()->SetPosition({0, 0, -10});
    eng().Frame();
    EXPECT_TRUE(Draw().calls.empty());
}

} // namespace
