// A screen drawn by the real renderer (offscreen): sliced sprites, filled
// images, text and a joystick end up where the layout puts them.
// SQUAD_UI_PNG=/tmp/ui.png writes the frame for a look.
#include <cstdlib>

#include "render_test_util.h"
#include "ui_fixture.h"

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

using namespace engine;
using namespace rendertest;
using uitest::Centered;
using uitest::Node;
using uitest::Rect;

namespace {

class UiRenderTest : public RenderTest {
protected:
    void SetUp() override {
        width = 576;
        height = 1244;
        RenderTest::SetUp();
    }
    GameObject* Load(const Json& j) { return Template::FromJson(j, "screen")->Instantiate(eng->world()); }
};

TEST_F(UiRenderTest, ScreenDrawsSpritesTextAndFills) {
    MakeCamera({0, 0, -10}, Color(0.1f, 0.1f, 0.15f, 1));
    Json children = Json::array({
        Node("Panel", Json::array({Centered(0, 300, 1000, 800), {{"type", "Image"}, {"sprite", "Sprites/UI/Panel"}, {"imageType", "Sliced"}}})),
        Node("Play", Json::array({Centered(0, -300, 700, 220), {{"type", "Image"}, {"sprite", "Sprites/UI/Buttons/ButtonGreen"}, {"imageType", "Sliced"}}, {{"type", "Button"}}}),
             Json::array({Node("Label", Json::array({Rect({0, 0}, {1, 1}, {0, 10}, {0, 0}),
                                                      {{"type", "Text"}, {"text", "PLAY"}, {"fontSize", 110}, {"bold", true}, {"alignment", "MiddleCenter"},
                                                       {"outlineWidth", 4}, {"outlineColor", {0, 0.3, 0, 1}}}}))})),
        Node("Bar", Json::array({Centered(0, 900, 800, 60), {{"type", "Image"}, {"color", {1, 0.8, 0, 1}}, {"imageType", "Filled"}, {"fillMethod", "Horizontal"}, {"fillAmount", 0.5}}})),
        Node("Cooldown", Json::array({Centered(-300, -800, 240, 240), {{"type", "Image"}, {"sprite", "Sprites/UI/Buttons/CircleRed"}, {"imageType", "Filled"}, {"fillAmount", 0.25}}})),
        Node("Title", Json::array({Centered(0, 300, 900, 400),
                                   {{"type", "Text"}, {"text", "Squad Patrol: a label long enough to wrap onto more lines"}, {"fontSize", 64},
                                    {"alignment", "MiddleCenter"}, {"color", {0.1, 0.2, 0.5, 1}}}})),
        Node("Stick", Json::array({Centered(300, -800, 400, 400), {{"type", "Image"}, {"sprite", "Sprites/UI/JoystickBase"}}}),
             Json::array({Node("Knob", Json::array({Centered(0, 0, 180, 180), {{"type", "Image"}, {"sprite", "Sprites/UI/JoystickKnob"}}}))})),
    });
    ASSERT_NE(Load(uitest::CanvasNode("UI", children)), nullptr);
    auto frame = Render();
    ASSERT_TRUE(frame);
    if (const char* png = std::getenv("SQUAD_UI_PNG")) rs->SaveScreenshot(png);

    float s = 576.f / 1248.f;
    auto at = [&](float ux, float uy) {   // canvas units from the centre -> pixel colour
        return frame->GetPixel(static_cast<int>(288 + ux * s), static_cast<int>(622 - uy * s));
    };
    Color bg(0.1f, 0.1f, 0.15f, 1);
    EXPECT_TRUE(Near(at(550, 1250), bg)) << Describe(at(550, 1250));
    Color play = at(-300, -300);   // inside the green button, away from its label
    EXPECT_GT(play.g, play.r + 0.2f) << Describe(play);
    // The bar is filled from the left to the middle.
    Color barLeft = at(-200, 900), barRight = at(200, 900);
    EXPECT_GT(barLeft.r, 0.9f) << Describe(barLeft);
    EXPECT_TRUE(Near(barRight, bg)) << Describe(barRight);
    // Some label pixels are white text on the button.
    int white = 0;
    for (int x = -200; x <= 200; x += 4)
        for (int y = -340; y <= -260; y += 4) {
            Color c = at(static_cast<float>(x), static_cast<float>(y));
            white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
        }
    EXPECT_GT(white, 20);
}

// A headless engine makes its context when first needed, its driver loading on
// a worker meanwhile: a screen whose images decode ahead (on other workers)
// while that goes on draws the same as one loaded once the context is there.
TEST(UiRenderStartUp, ScreenLoadedWhileTheDriverLoadsDrawsTheSame) {
    Log::SetConsole(false);
    auto draw = [](bool contextFirst) -> std::shared_ptr<Texture> {
        Engine eng(Options(288, 622));
        RenderSystem* rs = RenderSystem::Get();
        if (contextFirst && !rs->HasContext()) return nullptr;
        GameObject* go = eng.world().CreateObject("Main Camera");
        go->tag = "MainCamera";
        go->transform()->SetPosition({0, 0, -10});
        auto* cam = go->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color(0.1f, 0.1f, 0.15f, 1);
        Json children = Json::array();
        const char* sprites[] = {"Panel", "Buttons/ButtonGreen", "Buttons/CircleRed", "JoystickBase", "JoystickKnob"};
        float y = 900;
        for (const char* sprite : sprites) {
            children.push_back(Node(sprite, Json::array({Centered(0, y, 700, 300), {{"type", "Image"}, {"sprite", std::string("Sprites/UI/") + sprite}}})));
            y -= 450;
        }
        if (!Template::FromJson(uitest::CanvasNode("UI", children), "screen")->Instantiate(eng.world())) return nullptr;
        if (!rs->HasContext()) return nullptr;
        eng.Frame();
        return rs->CaptureFrame();
    };
    auto during = draw(false);
    if (!during) GTEST_SKIP() << "no OpenGL 3.3 context could be created (offscreen driver)";
    auto after = draw(true);
    ASSERT_TRUE(after);
    ASSERT_EQ(during->width, after->width);
    ASSERT_EQ(during->height, after->height);
    EXPECT_EQ(during->rgba, after->rgba);
    // Something of the images was drawn, not just the background.
    Color bg(0.1f, 0.1f, 0.15f, 1);
    int drawn = 0;
    for (int y = 0; y < after->height; y += 8) drawn += !Near(after->GetPixel(after->width / 2, y), bg);
    EXPECT_GT(drawn, 10);
}

// A label's pixels are dropped once the driver holds them and drawn again from
// its string when asked for: read back, they are what was drawn, and in a new
// context (the old one lost) the texture shows the same picture as a copy of
// those pixels.
TEST_F(UiRenderTest, LabelPixelsDroppedOnceUploadedAreDrawnAgainWhenNeeded) {
    MakeCamera({0, 0, -10}, Color(0.1f, 0.1f, 0.15f, 1));
    Json label = Node("Label", Json::array({Centered(0, 0, 1000, 300), {{"type", "Text"}, {"text", "Squad 42"}, {"fontSize", 120},
                                                                          {"horizontalOverflow", "Overflow"}}}));
    GameObject* root = Load(uitest::CanvasNode("UI", Json::array({label})));
    ASSERT_NE(root, nullptr);
    Text* text = root->transform()->Find("Label")->gameObject()->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    auto first = Render();
    ASSERT_TRUE(first);
    std::shared_ptr<Texture> tex = text->Rasterize(root->GetComponent<Canvas>()->scaleFactor());
    ASSERT_TRUE(tex);
    EXPECT_NE(tex->glHandle, 0u) << "the label was drawn with this texture";
    EXPECT_TRUE(tex->rgba.empty()) << "uploaded: the driver's copy is the only one";
    ASSERT_TRUE(tex->EnsurePixels());
    std::vector<uint8_t> pixels = tex->rgba;
    int inked = 0;
    for (size_t i = 3; i < pixels.size(); i += 4) inked += pixels[i] > 128;
    EXPECT_GT(inked, 200);
    EXPECT_EQ(Render()->rgba, first->rgba);

    tex->ReleasePixels();
    EXPECT_TRUE(tex->rgba.empty());
    eng.reset();   // the context, the fonts and the text cache go
    eng = std::make_unique<Engine>(Options(width, height, resourceRoot));
    rs = RenderSystem::Get();
    ASSERT_TRUE(rs && rs->HasContext());
    MakeCamera({0, 0, -10}, Color(0.1f, 0.1f, 0.15f, 1));
    Json image = Node("Image", Json::array({Centered(0, 0, 1000, 300), {{"type", "Image"}}}));
    GameObject* again = Load(uitest::CanvasNode("UI", Json::array({image})));
    ASSERT_NE(again, nullptr);
    Image* img = again->transform()->Find("Image")->gameObject()->GetComponent<Image>();
    ASSERT_NE(img, nullptr);
    img->SetSprite(Sprite::FromTexture(tex));
    auto restored = Render();
    EXPECT_NE(tex->glHandle, 0u) << "uploaded in the new context";
    ASSERT_TRUE(tex->EnsurePixels());
    EXPECT_EQ(tex->rgba, pixels) << "drawn again from the string, the same pixels";
    img->SetSprite(Sprite::FromTexture(Texture::FromRGBA(tex->width, tex->height, pixels)));
    EXPECT_EQ(Render()->rgba, restored->rgba);
}

} // namespace
