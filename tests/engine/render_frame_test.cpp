// The frame: cameras, clear modes, lights, screenshots, resizing, overlays,
// and the headless mode without GL.
#include <SDL2/SDL_image.h>

#include "engine/render/overlay.h"
#include "engine/render/screen.h"
#include "render_test_util.h"

using namespace engine;
using namespace rendertest;

namespace {

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kGreen{0, 1, 0, 1};

class RenderFrameTest : public RenderTest {};

TEST_F(RenderFrameTest, RedBoxInFrontOfBlueBackground) {
    MakeCamera({0, 0, -5}, kBlue);
    MakeSun({0, 0, 1});
    Box({0, 0, 0}, kRed);
    auto frame = Render();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, width);
    EXPECT_EQ(frame->height, height);
    // Centre: the box face turned to the light and the camera.
    Color centre = frame->GetPixel(width / 2, height / 2);
    EXPECT_TRUE(Near(centre, kRed)) << Describe(centre);
    // Corners and the top and bottom edges: background.
    for (auto [x, y] : {std::pair{1, 1}, {width - 2, 1}, {1, height - 2}, {width - 2, height - 2}, {width / 2, 2}, {width / 2, height - 3}}) {
        Color c = frame->GetPixel(x, y);
        EXPECT_TRUE(Near(c, kBlue)) << x << "," << y << " " << Describe(c);
    }
    EXPECT_GE(rs->Stats().drawCalls, 1);
    EXPECT_EQ(rs->Stats().objects, 1);
}

TEST_F(RenderFrameTest, ScreenshotPngMatchesTheFrame) {
    MakeCamera({0, 0, -5}, kBlue);
    MakeSun();
    Box({0, 0, 0}, kRed);
    eng->Frame();
    TempDir dir("shot");
    std::string file = (dir.path / "frame.png").string();
    LogCapture cap;
    ASSERT_TRUE(rs->SaveScreenshot(file));
    EXPECT_TRUE(cap.Contains("Screenshot saved: " + file));
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, width);
    EXPECT_EQ(s->h, height);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    ASSERT_NE(rgba, nullptr);
    auto px = [&](int x, int y) {
        const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f);
    };
    EXPECT_TRUE(Near(px(width / 2, height / 2), kRed));
    EXPECT_TRUE(Near(px(2, 2), kBlue));
    EXPECT_EQ(px(2, 2).a, 1.f);   // screenshots are opaque
    SDL_FreeSurface(rgba);
    // A path that cannot be written fails with a log line, no crash.
    EXPECT_FALSE(rs->SaveScreenshot((dir.path / "missing" / "x.png").string()));
    EXPECT_TRUE(cap.ContainsSubstring("Screenshot " + (dir.path / "missing" / "x.png").string()));
}

TEST_F(RenderFrameTest, ScreenshotBeforeAnyFrameRendersOne) {
    MakeCamera({0, 0, -5}, kGreen);
    auto frame = rs->CaptureFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(Near(frame->GetPixel(3, 3), kGreen));
}

TEST_F(RenderFrameTest, NoCameraGivesBlack) {
    Box({0, 0, 0}, kRed);
    auto frame = Render();
    EXPECT_TRUE(Near(frame->GetPixel(width / 2, height / 2), Color::Black()));
}

TEST_F(RenderFrameTest, CamerasDrawInDepthOrderAndDepthOnlyClearDrawsOver) {
    // The game camera sees a red box; a showcase camera (higher depth,
    // clearing depth only, its own layer) draws a green box in front of it.
    Camera* game = MakeCamera({0, 0, -5}, kBlue);
    game->cullingMask = 1 << 0;
    MakeSun();
    Box({0, 0, 0}, kRed);
    GameObject* showcaseGo = eng->world().CreateObject("Showcase");
    showcaseGo->transform()->SetPosition({100, 0, -5});
    auto* showcase = showcaseGo->AddComponent<Camera>();
    showcase->depth = 5;
    showcase->clearFlags = CameraClearFlags::Depth;
    showcase->cullingMask = 1 << 8;
    GameObject* shown = Box({100, 0, 0}, kGreen, Vector3(0.6f));
    shown->layer = 8;
    // Another layer-8 box right in front of the game camera: only the
    // showcase camera may draw layer 8, and it looks elsewhere.
    Box({0, 0, -2}, kGreen, Vector3(0.2f))->layer = 8;
    auto frame = Render();
    EXPECT_TRUE(Near(frame->GetPixel(width / 2, height / 2), kGreen));   // showcase over the game
    EXPECT_TRUE(Near(frame->GetPixel(2, 2), kBlue));                    // game background kept
    EXPECT_EQ(rs->Stats().cameras, 2);
    // With the showcase at a lower depth the game camera clears over it.
    showcase->depth = -5;
    frame = Render();
    EXPECT_TRUE(Near(frame->GetPixel(width / 2, height / 2), kRed));
}

TEST_F(RenderFrameTest, ViewportRectLimitsTheCamera) {
    Camera* full = MakeCamera({0, 0, -5}, kBlue);
    (void)full;
    GameObject* go = eng->world().CreateObject("Inset");
    auto* inset = go->AddComponent<Camera>();
    inset->depth = 1;
    inset->clearFlags = CameraClearFlags::SolidColor;
    inset->backgroundColor = kGreen;
    inset->rect = Vector4(0.5f, 0.5f, 0.5f, 0.5f);   // top right quarter
    auto frame = Render();
    EXPECT_TRUE(Near(frame->GetPixel(width * 3 / 4, height / 4), kGreen));   // rows run top down
    EXPECT_TRUE(Near(frame->GetPixel(width / 4, height * 3 / 4), kBlue));
    EXPECT_FLOAT_EQ(inset->aspect(), static_cast<float>(width) / height);
    EXPECT_EQ(inset->pixelWidth(), width / 2);
}

TEST_F(RenderFrameTest, LightsShadeFacesAndDisabledLightsGiveNone) {
    MakeCamera({0, 0, -5}, kBlue);
    rs->ambientLight = Color(0.2f, 0.2f, 0.2f, 1);
    Light* sun = MakeSun({0, 0, 1}, 1.f);
    Box({0, 0, 0}, Color::White());
    Color lit = Render()->GetPixel(width / 2, height / 2);
    EXPECT_TRUE(Near(lit, Color::White())) << Describe(lit);
    sun->SetEnabled(false);
    Color ambientOnly = Render()->GetPixel(width / 2, height / 2);
    EXPECT_TRUE(Near(ambientOnly, Color(0.2f, 0.2f, 0.2f))) << Describe(ambientOnly);
    // A red point light just in front of the face.
    GameObject* lamp = eng->world().CreateObject("Lamp");
    lamp->transform()->SetPosition({0, 0, -1.5f});
    auto* point = lamp->AddComponent<Light>();
    point->type = LightType::Point;
    point->color = kRed;
    point->intensity = 2;
    point->range = 5;
    Color red = Render()->GetPixel(width / 2, height / 2);
    EXPECT_GT(red.r, 0.6f) << Describe(red);
    EXPECT_NEAR(red.g, 0.2f, 0.04f);
    lamp->SetActive(false);
    EXPECT_TRUE(Near(Render()->GetPixel(width / 2, height / 2), Color(0.2f, 0.2f, 0.2f)));
}

TEST_F(RenderFrameTest, FrustumCullingSkipsWhatIsOffScreen) {
    MakeCamera({0, 0, -5}, kBlue);
    Box({0, 0, 0}, kRed);
    Box({0, 0, -20}, kRed);    // behind the camera
    Box({500, 0, 0}, kRed);    // far to the side
    Box({0, 0, 5000}, kRed);   // beyond the far plane
    Render();
    EXPECT_EQ(rs->Stats().objects, 1);
    EXPECT_EQ(rs->Stats().culled, 3);
}

TEST_F(RenderFrameTest, RepeatedMeshesShareOneDrawCall) {
    // Orthographic, so that every box turns the same faces to the camera
    // (boxes seen from different sides go in different draws): the front,
    // and the four seen edge on, which are kept.
    Camera* cam = MakeCamera({0, 10, -30}, kBlue);
    cam->orthographic = true;
    cam->orthographicSize = 20;
    MakeSun();
    auto shared = Material::Create(kRed);
    for (int i = 0; i < 50; ++i) CreatePrimitive(PrimitiveType::Cube, nullptr, shared)->transform()->SetPosition({(i % 10) * 2.f - 9, 0, (i / 10) * 2.f});
    // A material that differs only in colour shares the draw, each box
    // keeping its own colour; one that glows does not.
    auto other = Material::Create(kGreen);
    for (int i = 0; i < 5; ++i) CreatePrimitive(PrimitiveType::Cube, nullptr, other)->transform()->SetPosition({i * 2.f - 4, 3, 0});
    auto glowing = Material::Create(kRed);
    glowing->emission = Color(0, 0, 0.5f);
    for (int i = 0; i < 5; ++i) CreatePrimitive(PrimitiveType::Cube, nullptr, glowing)->transform()->SetPosition({i * 2.f - 4, 6, 0});
    auto frame = Render();
    EXPECT_EQ(rs->Stats().objects, 60);
    EXPECT_EQ(rs->Stats().batches, 2);
    EXPECT_EQ(rs->Stats().drawCalls, 2);
    EXPECT_EQ(rs->Stats().triangles, 60 * 10);
    auto pixelAt = [&](const Vector3& p) {
        const Vector3 s = cam->WorldToScreenPoint(p);
        return frame->GetPixel(static_cast<int>(s.x), height - 1 - static_cast<int>(s.y));
    };
    for (int i = 0; i < 5; ++i) {
        const float x = i * 2.f - 4;
        EXPECT_TRUE(Near(pixelAt({x + 1, 0, -0.5f}), kRed)) << i << " " << Describe(pixelAt({x + 1, 0, -0.5f}));
        EXPECT_TRUE(Near(pixelAt({x, 3, -0.5f}), kGreen)) << i << " " << Describe(pixelAt({x, 3, -0.5f}));
        EXPECT_TRUE(Near(pixelAt({x, 6, -0.5f}), Color(1, 0, 0.5f))) << i << " " << Describe(pixelAt({x, 6, -0.5f}));
    }
}

TEST_F(RenderFrameTest, ResizeChangesTheFrameSize) {
    MakeCamera({0, 0, -5}, kBlue);
    rs->OnWindowResized(64, 80);
    EXPECT_EQ(rs->Width(), 64);
    EXPECT_EQ(Screen::height(), 80);
    auto frame = Render();
    EXPECT_EQ(frame->width, 64);
    EXPECT_EQ(frame->height, 80);
    EXPECT_TRUE(Near(frame->GetPixel(63, 79), kBlue));
}

TEST_F(RenderFrameTest, OverlaysDrawOnTopWithTexturesAndClip) {
    MakeCamera({0, 0, -5}, kBlue);
    auto tex = Texture::Solid(kGreen, 2, 2);
    int token = Overlays::Add(0, [&](OverlaySink& sink) {
        EXPECT_EQ(sink.ScreenWidth(), width);
        auto quad = [](float x, float y, float w, float h, const Color& c) {
            std::vector<OverlayVertex> v;
            OverlayVertex a{{x, y}, {0, 0}, c}, b{{x + w, y}, {1, 0}, c}, d{{x + w, y + h}, {1, 1}, c}, e{{x, y + h}, {0, 1}, c};
            v = {a, b, d, a, d, e};
            return v;
        };
        // Textured, over the whole screen but clipped to the top left 20 x 30.
        auto v = quad(0, 0, static_cast<float>(width), static_cast<float>(height), Color::White());
        ScreenRect clip{0, 0, 20, 30};
        sink.DrawTriangles(tex.get(), v.data(), v.size(), &clip);
        // Plain colour, half transparent red, bottom right.
        auto r = quad(width - 20.f, height - 20.f, 20, 20, Color(1, 0, 0, 0.5f));
        sink.DrawTriangles(nullptr, r.data(), r.size(), nullptr);
    });
    auto frame = Render();
    EXPECT_TRUE(Near(frame->GetPixel(5, 5), kGreen));
    EXPECT_TRUE(Near(frame->GetPixel(25, 5), kBlue));    // outside the clip
    EXPECT_TRUE(Near(frame->GetPixel(5, 35), kBlue));
    EXPECT_TRUE(Near(frame->GetPixel(width - 5, height - 5), Color(0.5f, 0, 0.5f), 0.03f));
    // New pixels with a new version are uploaded again.
    tex->rgba.assign(tex->rgba.size(), 255);
    tex->version++;
    frame = Render();
    EXPECT_TRUE(Near(frame->GetPixel(5, 5), Color::White()));
    Overlays::Remove(token);
    frame = Render();
    EXPECT_TRUE(Near(frame->GetPixel(5, 5), kBlue));
}

TEST_F(RenderFrameTest, SkyboxClearIsAGradientFromTheBackgroundColour) {
    Camera* c = MakeCamera({0, 0, -5}, Color(0.2f, 0.4f, 0.8f));
    c->clearFlags = CameraClearFlags::Skybox;
    auto frame = Render();
    Color top = frame->GetPixel(width / 2, 0), bottom = frame->GetPixel(width / 2, height - 1);
    EXPECT_TRUE(Near(top, Color(0.2f, 0.4f, 0.8f), 0.03f)) << Describe(top);
    EXPECT_GT(bottom.r, top.r + 0.2f);
}

TEST_F(RenderFrameTest, CameraPointConversionsRoundTrip) {
    Camera* cam = MakeCamera({0, 0, -5}, kBlue);
    Vector3 s = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(s.x, width / 2.f, 1e-3);
    EXPECT_NEAR(s.y, height / 2.f, 1e-3);
    EXPECT_NEAR(s.z, 5.f, 1e-4);
    Vector3 up = cam->WorldToScreenPoint({0, 1, 0});
    EXPECT_GT(up.y, s.y);   // screen y grows upwards
    Vector3 back = cam->ScreenToWorldPoint({10, 20, 7});
    Vector3 again = cam->WorldToScreenPoint(back);
    EXPECT_NEAR(again.x, 10, 1e-2);
    EXPECT_NEAR(again.y, 20, 1e-2);
    EXPECT_NEAR(again.z, 7, 1e-3);
    Vector3 o, d;
    cam->ScreenPointToRay({width / 2.f, height / 2.f}, o, d);
    EXPECT_NEAR(glm::distance(d, Vector3(0, 0, 1)), 0, 1e-4);
    EXPECT_EQ(Camera::main(), cam);
}

// Headless without rendering: no GL, nothing breaks.
TEST(RenderHeadless, NoContextWithoutRenderOption) {
    Log::SetConsole(false);
    EngineOptions o;
    o.headless = true;
    o.render = false;
    o.windowWidth = 100;
    o.windowHeight = 200;
    Engine eng(o);
    auto* rs = RenderSystem::Get();
    ASSERT_NE(rs, nullptr);
    EXPECT_FALSE(rs->HasContext());
    EXPECT_EQ(Screen::width(), 100);
    EXPECT_EQ(Screen::height(), 200);
    GameObject* cam = eng.world().CreateObject("Cam");
    cam->AddComponent<Camera>();
    CreatePrimitive(PrimitiveType::Cube);
    eng.Frames(3);
    EXPECT_EQ(rs->framesRendered(), 0);
    LogCapture cap;
    EXPECT_FALSE(rs->SaveScreenshot("/tmp/never.png"));
    EXPECT_TRUE(cap.Contains("Screenshot /tmp/never.png: no renderer (headless without rendering)"));
    EXPECT_EQ(rs->CaptureFrame(), nullptr);
}

} // namespace

namespace {

// The windowed path (window, blit to it, swap) under the offscreen video
// driver the tests run with: same picture as the headless frame buffer.
TEST(RenderWindowed, WindowedAndHeadlessFramesMatch) {
    Log::SetConsole(false);
    auto draw = [](bool headless) -> std::shared_ptr<Texture> {
        EngineOptions o = Options(96, 160);
        o.headless = headless;
        Engine eng(o);
        RenderSystem* rs = RenderSystem::Get();
        if (!rs->HasContext()) return nullptr;
        EXPECT_EQ(rs->IsWindowed(), !headless);
        GameObject* cam = eng.world().CreateObject("Cam");
        cam->transform()->SetPosition({0, 2, -5});
        cam->transform()->LookAt({0, 0, 0});
        cam->AddComponent<Camera>()->clearFlags = CameraClearFlags::Skybox;
        GameObject* sun = eng.world().CreateObject("Sun");
        sun->transform()->SetRotation(math::Euler(40, 20, 0));
        sun->AddComponent<Light>()->type = LightType::Directional;
        CreatePrimitive(PrimitiveType::Sphere, nullptr, Material::Create(Color(1, 0.5f, 0.2f)));
        CreatePrimitive(PrimitiveType::Plane, nullptr, Material::Create(Color(0.4f, 0.6f, 0.3f)))->transform()->SetPosition({0, -0.5f, 0});
        eng.Frames(2);
        return rs->CaptureFrame();
    };
    auto headless = draw(true);
    if (!headless) GTEST_SKIP() << "no OpenGL 3.3 context could be created (offscreen driver)";
    auto windowed = draw(false);
    if (!windowed) GTEST_SKIP() << "no window with an OpenGL 3.3 context under this video driver";
    ASSERT_EQ(windowed->width, headless->width);
    ASSERT_EQ(windowed->height, headless->height);
    EXPECT_EQ(windowed->rgba, headless->rgba);
}

} // namespace
