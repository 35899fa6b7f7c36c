// Extension helpers that act on interface rectangles, renderers and the
// faded widgets of a screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/template.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/extensions.h"

using namespace engine;

namespace {

// Every test gets its own headless engine, made in SetUp and destroyed in TearDown, so the raw
// object and component pointers a test collects must not outlive its body.
class UiHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        EngineOptions o;
        o.headless = true;
        engine_ = std::make_unique<Engine>(o);
    }
    void TearDown() override { engine_.reset(); }
    World& world() { return engine_->world(); }
    GameObject* Load(const std::string& json) { return Template::FromJson(Json::parse(json), "test")->Instantiate(world()); }
    std::unique_ptr<Engine> engine_;
};

// A 1000 x 500 panel at the canvas centre, with a bar stretched across it.
constexpr const char* kPanel = R"({"name":"Canvas","components":[{"type":"Canvas"},
  {"type":"CanvasScaler","uiScaleMode":"ConstantPixelSize"}],
  "children":[{"name":"Panel","components":[{"type":"RectTransform","sizeDelta":[1000,500]}],
    "children":[{"name":"Bar","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],
                 "sizeDelta":[-40,-20],"anchoredPosition":[0,0]}]}]}]})";

// Each row applies one setter to a freshly loaded bar and compares all four offset components, so
// a setter that also moved the opposite edge or the other axis would show.
TEST_F(UiHelpersTest, EdgeSettersWriteOneOffsetAndKeepTheOther) {
    struct Case {
        const char* name;
        void (*set)(RectTransform*, float);
        float value;
        // Offsets are measured from the anchors, with right and up positive. An inset from the
        // right or top edge is therefore negative: SetTop with 30 leaves offsetMax.y at -30, while
        // SetLeft with 50 leaves offsetMin.x at 50.
        Vector2 offsetMin, offsetMax;
    };
    // The bar starts 20 in from the left and right, 10 from the top and bottom.
    const Case cases[] = {
        {"left", QxRectTransformExtensions::SetLeft, 50, {50, 10}, {-20, -10}},
        {"right 0", QxRectTransformExtensions::SetRight, 0, {20, 10}, {0, -10}},
        {"right -600 reaches past the anchor", QxRectTransformExtensions::SetRight, -600, {20, 10}, {600, -10}},
        {"top", QxRectTransformExtensions::SetTop, 30, {20, 10}, {-20, -30}},
        {"bottom", QxRectTransformExtensions::SetBottom, -5, {20, -5}, {-20, -10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* canvas = Load(kPanel);
        auto* bar = RectTransform::Of(canvas->transform()->Find("Panel/Bar"));
        ASSERT_NE(bar, nullptr);
        c.set(bar, c.value);
        EXPECT_FLOAT_EQ(bar->OffsetMin().x, c.offsetMin.x);
        EXPECT_FLOAT_EQ(bar->OffsetMin().y, c.offsetMin.y);
        EXPECT_FLOAT_EQ(bar->OffsetMax().x, c.offsetMax.x);
        EXPECT_FLOAT_EQ(bar->OffsetMax().y, c.offsetMax.y);
        // The rectangle follows: width = 1000 - left + right offset.
        EXPECT_FLOAT_EQ(bar->rect().width, 1000 - c.offsetMin.x + c.offsetMax.x);
        // No frame runs in this loop, so a deferred destruction would let the canvases of earlier
        // rows pile up in the world.
        DestroyImmediate(canvas);
    }
    LogCapture cap;
    QxRectTransformExtensions::SetRight(nullptr, 0);
    EXPECT_TRUE(cap.Contains("SetRight: no rect transform"));
}

// The plain helper returns the new object, the templated one returns the component it added; both
// must leave a RectTransform on the object.
TEST_F(UiHelpersTest, AddObjectRTMakesASizedRectAtTheParentsOrigin) {
    GameObject* canvas = Load(kPanel);
    GameObject* panel = canvas->transform()->Find("Panel")->gameObject();

    GameObject* go = QxObjectExtensions::AddObjectRT(panel, "Badge", 120, 80);
    ASSERT_NE(go, nullptr);
    auto* rt = RectTransform::Of(go);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(go->name, "Badge");
    EXPECT_EQ(go->transform()->parent(), panel->transform());
    EXPECT_EQ(go->transform()->localPosition(), Vector3(0.f));
    EXPECT_EQ(go->transform()->localScale(), Vector3(1.f));
    EXPECT_EQ(rt->SizeDelta(), Vector2(120, 80));
    // The width equals sizeDelta only when the anchors coincide; anchors stretched over the 1000
    // wide panel would make it 1120.
    EXPECT_FLOAT_EQ(rt->rect().width, 120);
    EXPECT_FLOAT_EQ(rt->rect().height, 80);

    struct Case { std::string name; std::string expected; };
    // An empty name falls back to the component's type name, a given one is used as it is.
    for (const Case& c : {Case{"", "Image"}, Case{"Icon", "Icon"}}) {
        Image* img = QxObjectExtensions::AddObjectRT<Image>(panel, c.name, 64, 64);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->gameObject()->name, c.expected);
        EXPECT_NE(RectTransform::Of(img->gameObject()), nullptr);
        EXPECT_EQ(RectTransform::Of(img->gameObject())->SizeDelta(), Vector2(64, 64));
    }
}

TEST_F(UiHelpersTest, RendererColoursActOnOwnCopiesOnly) {
    // One material serves both cubes, so a setter that wrote to it instead of to a copy would be
    // caught twice: in `shared` itself and in the opacity read through rb.
    auto shared = Material::Create(Color(0.2f, 0.4f, 0.6f, 1.f));
    GameObject* a = CreatePrimitive(PrimitiveType::Cube, nullptr, shared);
    GameObject* b = CreatePrimitive(PrimitiveType::Cube, nullptr, shared);
    auto* ra = a->GetComponent<Renderer>();
    auto* rb = b->GetComponent<Renderer>();
    ASSERT_TRUE(ra && rb);
    // Filling two slots with the same material makes sure the setters reach each slot and not just
    // the first.
    ra->SetSharedMaterials({shared, shared});   // two slots

    EXPECT_FLOAT_EQ(QxRendererExtensions::GetOpacity(ra), 1.f);
    QxRendererExtensions::SetOpacity(ra, 0.25f);
    for (auto& m : ra->sharedMaterials) {
        EXPECT_FLOAT_EQ(m->color.a, 0.25f);
        EXPECT_FLOAT_EQ(m->color.g, 0.4f) << "red, green and blue kept";
    }
    EXPECT_FLOAT_EQ(QxRendererExtensions::GetOpacity(ra), 0.25f);
    EXPECT_FLOAT_EQ(shared->color.a, 1.f) << "the shared material is not touched";
    EXPECT_FLOAT_EQ(QxRendererExtensions::GetOpacity(rb), 1.f);

    // Unlike SetOpacity, SetColor replaces the alpha along with the other channels.
    QxRendererExtensions::SetColor(ra, Color(1, 0, 0, 0.5f));
    for (auto& m : ra->sharedMaterials) EXPECT_EQ(m->color, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(shared->color, Color(0.2f, 0.4f, 0.6f, 1.f));

    auto replacement = Material::Create(Color::Black());
    QxRendererExtensions::ChangeAllMaterial(ra, replacement);
    ASSERT_EQ(ra->sharedMaterials.size(), 2u) << "same number of slots";
    for (auto& m : ra->sharedMaterials) EXPECT_EQ(m, replacement);

    // No materials: no opacity, and nothing to replace.
    GameObject* bare = world().CreateObject("Bare");
    auto* rn = bare->AddComponent<MeshRenderer>();
    EXPECT_FLOAT_EQ(QxRendererExtensions::GetOpacity(rn), 0.f);
    // The slot count is kept, so zero slots stay zero and the replacement is not added.
    QxRendererExtensions::ChangeAllMaterial(rn, replacement);
    EXPECT_TRUE(rn->sharedMaterials.empty());

    LogCapture cap;
    EXPECT_FLOAT_EQ(QxRendererExtensions::GetOpacity(nullptr), 0.f);
    QxRendererExtensions::SetOpacity(nullptr, 1);
    EXPECT_TRUE(cap.Contains("GetOpacity: no renderer") && cap.Contains("SetOpacity: no renderer"));
}

TEST_F(UiHelpersTest, ChangeAllMaterialOnAnObjectSkipsInactiveDescendants) {
    auto grey = Material::Create(Color(0.5f, 0.5f, 0.5f, 1));
    GameObject* root = CreatePrimitive(PrimitiveType::Cube, nullptr, grey);
    GameObject* on = CreatePrimitive(PrimitiveType::Sphere, root->transform(), grey);
    GameObject* off = CreatePrimitive(PrimitiveType::Sphere, root->transform(), grey);
    // Switched off before the call, as the helper goes by the active state at that time; the
    // root's own renderer is changed as well as its active child's.
    off->SetActive(false);

    auto red = Material::Create(Color(1, 0, 0, 1));
    QxObjectExtensions::ChangeAllMaterial(root, red);
    EXPECT_EQ(root->GetComponent<Renderer>()->sharedMaterial(), red);
    EXPECT_EQ(on->GetComponent<Renderer>()->sharedMaterial(), red);
    EXPECT_EQ(off->GetComponent<Renderer>()->sharedMaterial(), grey);
}

TEST_F(UiHelpersTest, FadeAllCompletesRunningTweensThenFadesActiveImagesAndTexts) {
    GameObject* root = Load(R"({"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"Panel","components":[{"type":"RectTransform"},{"type":"Image","color":[1,1,1,1]}],"children":[
           {"name":"Label","components":[{"type":"RectTransform"},{"type":"Text","text":"GO"}]},
           {"name":"Hidden","active":false,"components":[{"type":"RectTransform"},{"type":"Image"}]}]}]})");
    auto* panel = root->transform()->Find("Panel")->gameObject()->GetComponent<Image>();
    auto* label = root->transform()->Find("Panel/Label")->gameObject()->GetComponent<Text>();
    auto* hidden = root->transform()->Find("Panel/Hidden")->gameObject()->GetComponent<Image>();

    // A colour tween under way on the panel: it lands on its end before the fade.
    bool completed = false;
    // One frame covers little of five seconds, so `completed` can turn true only if FadeAll
    // finishes the tween. The callback writes to a local, which must live until then.
    tween::DOColor(panel, Color(0, 1, 0, 1), 5.f).OnComplete([&] { completed = true; });
    engine_->Frame();

    QxObjectExtensions::FadeAll(root, 0.f, 0.5f);
    EXPECT_TRUE(completed);
    EXPECT_EQ(panel->color.g, 1.f);
    // Red starts at 1 and ends at 0, so an exact 0 right after the call shows a tween carried to
    // its end; one merely stopped would leave red near 1.
    EXPECT_EQ(panel->color.r, 0.f);
    // Half of the 0.5 second fade. Only the open range is checked, so the result does not hang on
    // the easing curve.
    engine_->Advance(0.25);
    EXPECT_GT(panel->color.a, 0.f);
    EXPECT_LT(panel->color.a, 1.f);
    // That makes 0.25 + 0.5 = 0.75 seconds in total, past the end of the fade, so the alphas must
    // be exactly on target.
    engine_->Advance(0.5);
    EXPECT_FLOAT_EQ(panel->color.a, 0.f);
    EXPECT_FLOAT_EQ(label->color.a, 0.f);
    EXPECT_FLOAT_EQ(hidden->color.a, 1.f) << "inactive descendants are left alone";

    LogCapture cap;
    QxObjectExtensions::FadeAll(nullptr, 1, 1);
    EXPECT_TRUE(cap.Contains("FadeAll: no object"));
}

} // namespace
