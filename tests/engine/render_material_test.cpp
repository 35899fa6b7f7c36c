// Materials: transparency switches and queue order, blend modes, per-renderer
// instances, material files, PNG textures and sprites.
#include <SDL2/SDL_image.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "engine/data/template.h"
#include "render_test_util.h"

using namespace engine;
using namespace rendertest;

namespace {

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kGreen{0, 1, 0, 1};

class RenderMaterialTest : public RenderTest {
protected:
    GameObject* Quad(const Vector3& pos, std::shared_ptr<Material> m, float size = 2.f) {
        GameObject* go = CreatePrimitive(PrimitiveType::Quad, nullptr, std::move(m));
        go->transform()->SetPosition(pos);
        go->transform()->SetLocalScale(Vector3(size));
        return go;
    }
    static std::shared_ptr<Material> Fade(const Color& c) {
        auto m = Material::Create(c);
        m->unlit = true;
        m->SetFadeMode();
        return m;
    }
    Color Centre() { return Render()->GetPixel(width / 2, height / 2); }
};

TEST_F(RenderMaterialTest, TransparentQueueBlendsBackToFront) {
    MakeCamera({0, 0, -5}, Color::Black());
    // Made near first, so only sorting by distance gives the right order.
    Quad({0, 0, -1}, Fade(Color(1, 0, 0, 0.5f)));
    Quad({0, 0, 1}, Fade(Color(0, 0, 1, 0.5f)));
    // Far blue over black = (0, 0, .5); near red over that = (.5, 0, .25).
    Color c = Centre();
    EXPECT_TRUE(Near(c, Color(0.5f, 0, 0.25f), 0.02f)) << Describe(c);
    // Swapping the places swaps the result.
    auto quads = eng->world().Roots();
    quads[1]->transform()->SetPosition({0, 0, 1});
    quads[2]->transform()->SetPosition({0, 0, -1});
    c = Centre();
    EXPECT_TRUE(Near(c, Color(0.25f, 0, 0.5f), 0.02f)) << Describe(c);
}

TEST_F(RenderMaterialTest, TransparentQueueDrawsAfterOpaqueWhateverTheOrder) {
    MakeCamera({0, 0, -5}, Color::Black());
    // A transparent quad in front of an opaque one, the transparent made first.
    Quad({0, 0, -1}, Fade(Color(1, 0, 0, 0.5f)));
    auto opaque = Material::Create(kGreen);
    opaque->unlit = true;
    Quad({0, 0, 1}, opaque);
    Color c = Centre();
    EXPECT_TRUE(Near(c, Color(0.5f, 0.5f, 0), 0.02f)) << Describe(c);
}

TEST_F(RenderMaterialTest, BlendSwitchesAreHonoured) {
    struct Case {
        const char* name;
        Color color;
        std::function<void(Material&)> setup;
        Color expected;   // over a blue background
    };
    const std::vector<Case> cases = {
        {"opaque ignores alpha", Color(1, 0, 0, 0.3f), [](Material&) {}, kRed},
        {"fade", Color(1, 0, 0, 0.25f), [](Material& m) { m.SetFadeMode(); }, Color(0.25f, 0, 0.75f)},
        {"additive", Color(1, 0, 0, 1), [](Material& m) {
             m.SetInt("_SrcBlend", 1); m.SetInt("_DstBlend", 1); m.SetInt("_ZWrite", 0); m.SetRenderQueue(3000); }, Color(1, 0, 1)},
        {"premultiplied", Color(1, 0, 0, 0.5f), [](Material& m) {
             m.SetFadeMode(); m.SetInt("_SrcBlend", 1); m.EnableKeyword("_ALPHAPREMULTIPLY_ON"); }, Color(0.5f, 0, 0.5f)},
        {"alpha test cuts", Color(1, 0, 0, 0.3f), [](Material& m) { m.EnableKeyword("_ALPHATEST_ON"); }, kBlue},
        {"alpha test keeps", Color(1, 0, 0, 0.7f), [](Material& m) { m.EnableKeyword("_ALPHATEST_ON"); }, kRed},
        {"multiply", Color(0.5f, 0.5f, 0.5f, 1), [](Material& m) {
             m.SetInt("_SrcBlend", 2); m.SetInt("_DstBlend", 0); m.SetRenderQueue(3000); }, Color(0, 0, 0.5f)},
    };
    MakeCamera({0, 0, -5}, kBlue);
    auto m = Material::Create();
    m->unlit = true;
    GameObject* q = Quad({0, 0, 0}, m);
    for (auto& c : cases) {
        auto mat = Material::Create(c.color);
        mat->unlit = true;
        c.setup(*mat);
        q->GetComponent<MeshRenderer>()->SetSharedMaterial(mat);
        Color got = Centre();
        EXPECT_TRUE(Near(got, c.expected, 0.02f)) << c.name << ": " << Describe(got);
    }
}

TEST_F(RenderMaterialTest, DepthWriteSwitchDecidesWhetherLaterDrawsAreHidden) {
    MakeCamera({0, 0, -5}, Color::Black());
    // Both in the transparent queue: the far one is drawn first. With depth
    // writes on, it hides nothing behind; the near one is drawn over it.
    // Here the near quad is in a lower queue, so it is drawn first: with
    // depth writes it hides the far quad, without them the far one paints over.
    auto nearMat = Material::Create(kRed);
    nearMat->unlit = true;
    nearMat->SetRenderQueue(3000);
    auto farMat = Material::Create(kGreen);
    farMat->unlit = true;
    farMat->SetRenderQueue(3001);
    Quad({0, 0, -1}, nearMat);
    Quad({0, 0, 1}, farMat);
    EXPECT_TRUE(Near(Centre(), kRed));
    nearMat->SetInt("_ZWrite", 0);
    EXPECT_TRUE(Near(Centre(), kGreen));
}

TEST_F(RenderMaterialTest, RendererMaterialIsAnInstanceOfItsOwn) {
    MakeCamera({0, 0, -5}, kBlue);
    MakeSun();
    auto shared = Material::Create(kRed);
    GameObject* left = Box({-1.2f, 0, 0}, kRed);
    GameObject* right = Box({1.2f, 0, 0}, kRed);
    auto* lr = left->GetComponent<MeshRenderer>();
    auto* rr = right->GetComponent<MeshRenderer>();
    lr->SetSharedMaterial(shared);
    rr->SetSharedMaterial(shared);

    auto inst = lr->material();
    EXPECT_NE(inst, shared);
    EXPECT_EQ(lr->material(), inst);           // made once
    EXPECT_EQ(lr->sharedMaterial(), inst);     // the renderer now draws its instance
    EXPECT_EQ(rr->sharedMaterial(), shared);   // the other renderer is untouched
    EXPECT_EQ(inst->color, shared->color);

    // The building fade: switch the instance to transparent and lower its alpha.
    inst->SetOverrideTag("RenderType", "Transparent");
    inst->SetInt("_SrcBlend", static_cast<int>(BlendMode::SrcAlpha));
    inst->SetInt("_DstBlend", static_cast<int>(BlendMode::OneMinusSrcAlpha));
    inst->SetInt("_ZWrite", 0);
    inst->DisableKeyword("_ALPHATEST_ON");
    inst->EnableKeyword("_ALPHABLEND_ON");
    inst->DisableKeyword("_ALPHAPREMULTIPLY_ON");
    inst->SetRenderQueue(3000);
    inst->color.a = 0.5f;
    EXPECT_EQ(inst->GetTag("RenderType"), "Transparent");
    EXPECT_EQ(shared->GetTag("RenderType", "none"), "none");
    EXPECT_EQ(shared->renderQueue(), 2000);

    auto frame = Render();
    int y = height / 2;
    Camera* cam = Camera::main();
    int leftX = static_cast<int>(cam->WorldToScreenPoint({-1.2f, 0, -0.5f}).x);
    int rightX = static_cast<int>(cam->WorldToScreenPoint({1.2f, 0, -0.5f}).x);
    Color faded = frame->GetPixel(leftX, y), solid = frame->GetPixel(rightX, y);
    EXPECT_TRUE(Near(faded, Color(0.5f, 0, 0.5f), 0.03f)) << Describe(faded);
    EXPECT_TRUE(Near(solid, kRed)) << Describe(solid);

    // materials() makes instances of every slot; assigning a shared one drops the instance.
    auto all = rr->materials();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_NE(all[0], shared);
    rr->SetSharedMaterial(shared);
    EXPECT_EQ(rr->sharedMaterial(), shared);
    EXPECT_NE(rr->material(), shared);
}

TEST_F(RenderMaterialTest, PropertiesAndKeywordsReadBack) {
    Material m;
    EXPECT_EQ(m.GetInt("_SrcBlend"), 1);
    EXPECT_EQ(m.GetInt("_DstBlend"), 0);
    EXPECT_EQ(m.GetInt("_ZWrite"), 1);
    EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0.5f);
    EXPECT_EQ(m.GetInt("_Unknown"), 0);
    EXPECT_FALSE(m.blends());
    m.SetFadeMode();
    EXPECT_TRUE(m.blends());
    EXPECT_FALSE(m.zWrite());
    EXPECT_TRUE(m.IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_FALSE(m.IsKeywordEnabled("_ALPHATEST_ON"));
    EXPECT_EQ(m.renderQueue(), 3000);
    m.SetColor("_Color", Color(0.1f, 0.2f, 0.3f, 0.4f));
    m.SetColor("_EmissionColor", Color(1, 1, 0));
    EXPECT_EQ(m.color, Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color(1, 1, 0));
    auto copy = m.Clone();
    copy->SetInt("_ZWrite", 1);
    EXPECT_FALSE(m.zWrite());
    EXPECT_TRUE(copy->IsKeywordEnabled("_ALPHABLEND_ON"));
}

// ---------------------------------------------------------------- files

class RenderResourceTest : public RenderMaterialTest {
protected:
    RenderResourceTest() : dir("res") {
        resourceRoot = dir.path.string();
        dir.Write("Materials/Glass.json", R"({"color": "#FF000080", "transparent": true, "unlit": true})");
        dir.Write("Materials/Wall.json", R"({"color": [0, 1, 0], "unlit": true, "renderQueue": 2001, "ints": {"_Cull": 0},
                                            "keywords": ["_EXTRA"], "tags": {"RenderType": "Opaque"}})");
        dir.Write("Materials/Odd.json", R"({"color": [0, 0, 1], "shininess": 3, "unlit": "yes"})");
        dir.Write("Materials/Broken.json", "{ not json");
        dir.Write("Materials/Textured.json", R"({"texture": "Sprites/Split", "unlit": true})");
        dir.Write("Sprites/Corrupt.png", "this is no png");
        dir.Write("Sprites/slices.json", R"({"Sprites/Split": [1, 0, 0, 1], "Sprites/Odd": [1, 2]})");
        // 1 x 2 image: top row red, bottom row green.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 2, 32, SDL_PIXELFORMAT_RGBA32);
        auto* px = static_cast<uint8_t*>(s->pixels);
        const uint8_t top[4] = {255, 0, 0, 255}, bottom[4] = {0, 255, 0, 255};
        std::memcpy(px, top, 4);
        std::memcpy(px + s->pitch, bottom, 4);
        std::filesystem::create_directories(dir.path / "Sprites");
        IMG_SavePNG(s, (dir.path / "Sprites/Split.png").string().c_str());
        SDL_FreeSurface(s);
    }
    TempDir dir;
};

TEST_F(RenderResourceTest, MaterialFilesLoad) {
    auto glass = Resources::Load<Material>("Materials/Glass");
    ASSERT_TRUE(glass);
    EXPECT_NEAR(glass->color.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(glass->renderQueue(), 3000);
    EXPECT_EQ(glass->GetTag("RenderType"), "Transparent");
    EXPECT_EQ(glass->srcBlend(), BlendMode::SrcAlpha);
    auto wall = Resources::Load<Material>("Materials/Wall");
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->renderQueue(), 2001);
    EXPECT_EQ(wall->cullMode(), 0);
    EXPECT_TRUE(wall->IsKeywordEnabled("_EXTRA"));
    EXPECT_EQ(Resources::Load<Material>("Materials/Wall"), wall);   // cached

    LogCapture cap;
    auto odd = Resources::Load<Material>("Materials/Odd");
    ASSERT_TRUE(odd);   // bad fields are logged, the rest is kept
    EXPECT_EQ(odd->color, kBlue);
    EXPECT_FALSE(odd->unlit);
    EXPECT_TRUE(cap.ContainsSubstring("Materials/Odd.json: field 'shininess': unknown field"));
    EXPECT_TRUE(cap.ContainsSubstring("Materials/Odd.json: field 'unlit': expected a bool"));
    EXPECT_EQ(Resources::Load<Material>("Materials/Broken"), nullptr);
    EXPECT_TRUE(cap.ContainsSubstring("Materials/Broken.json: not a JSON object"));
    EXPECT_EQ(Resources::Load<Material>("Materials/Missing"), nullptr);
}

TEST_F(RenderResourceTest, TemplatesSetPrimitivesAndMaterials) {
    MakeCamera({0, 0, -5}, kBlue);
    auto tpl = Template::FromJson(Json::parse(R"({
        "name": "Wall",
        "components": [
            {"type": "MeshFilter", "primitive": "Box"},
            {"type": "MeshRenderer", "materials": ["Materials/Wall"]}
        ]})"), "Wall");
    GameObject* go = tpl->Instantiate(eng->world());
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetComponent<MeshFilter>()->sharedMesh, Mesh::SharedPrimitive(PrimitiveType::Cube));
    EXPECT_TRUE(Near(Centre(), kGreen));

    LogCapture cap;
    auto bad = Template::FromJson(Json::parse(R"({"name": "Bad", "components": [{"type": "MeshFilter", "primitive": "Teapot"}]})"), "Bad");
    EXPECT_EQ(bad->Instantiate(eng->world()), nullptr);
    EXPECT_TRUE(cap.ContainsSubstring("MeshFilter.primitive"));
    EXPECT_TRUE(cap.ContainsSubstring("expected one of: Sphere, Capsule, Cylinder, Box, Cube, Plane, Quad"));
}

TEST_F(RenderResourceTest, PngTexturesAndSprites) {
    auto tex = Resources::Load<Texture>("Sprites/Split");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width, 1);
    EXPECT_EQ(tex->height, 2);
    EXPECT_EQ(tex->GetPixel(0, 0), kRed);     // rows top to bottom
    EXPECT_EQ(tex->GetPixel(0, 1), kGreen);
    auto sprite = Resources::Load<Sprite>("Sprites/Split");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture, tex);
    EXPECT_EQ(sprite->size(), Vector2(1, 2));
    EXPECT_EQ(sprite->border, Vector4(1, 0, 0, 1));   // from the slices table
    EXPECT_EQ(Resources::List("Sprites", typeid(Sprite)), (std::vector<std::string>{"Sprites/Corrupt", "Sprites/Split"}));
    LogCapture cap;
    EXPECT_EQ(Resources::Load<Texture>("Sprites/Corrupt"), nullptr);
    EXPECT_TRUE(cap.ContainsSubstring("Sprites/Corrupt.png"));
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/None"), nullptr);
}

TEST_F(RenderResourceTest, TexturedQuadKeepsTheImageUpright) {
    MakeCamera({0, 0, -5}, kBlue);
    auto mat = Resources::Load<Material>("Materials/Textured");
    ASSERT_TRUE(mat && mat->mainTexture);
    mat->mainTexture->linearFilter = false;
    Quad({0, 0, 0}, mat, 2.f);
    auto frame = Render();
    Camera* cam = Camera::main();
    int top = height - 1 - static_cast<int>(cam->WorldToScreenPoint({0, 0.5f, 0}).y);
    int bottom = height - 1 - static_cast<int>(cam->WorldToScreenPoint({0, -0.5f, 0}).y);
    EXPECT_TRUE(Near(frame->GetPixel(width / 2, top), kRed)) << Describe(frame->GetPixel(width / 2, top));
    EXPECT_TRUE(Near(frame->GetPixel(width / 2, bottom), kGreen)) << Describe(frame->GetPixel(width / 2, bottom));
}

// Image files are read for their size at load and decoded when first drawn or
// read; once the driver holds them the CPU copy goes, unless it was written to.
TEST_F(RenderResourceTest, FileTexturesDecodeWhenNeededAndDropTheirCopyOnceUploaded) {
    MakeCamera({0, 0, -5}, kBlue);
    auto mat = Resources::Load<Material>("Materials/Textured");
    ASSERT_TRUE(mat && mat->mainTexture);
    Texture* tex = mat->mainTexture.get();
    EXPECT_EQ(tex->width, 1);
    EXPECT_EQ(tex->height, 2);
    EXPECT_TRUE(tex->rgba.empty()) << "nothing decoded before it is needed";
    tex->linearFilter = false;
    Quad({0, 0, 0}, mat, 2.f);
    Camera* cam = Camera::main();
    const int top = height - 1 - static_cast<int>(cam->WorldToScreenPoint({0, 0.5f, 0}).y);
    const int bottom = height - 1 - static_cast<int>(cam->WorldToScreenPoint({0, -0.5f, 0}).y);
    auto frame = Render();
    EXPECT_TRUE(Near(frame->GetPixel(width / 2, top), kRed)) << Describe(frame->GetPixel(width / 2, top));
    EXPECT_TRUE(tex->rgba.empty()) << "the driver's copy is the only one";
    EXPECT_EQ(tex->GetPixel(0, 0), kRed) << "decoded again when read";
    EXPECT_EQ(tex->GetPixel(0, 1), kGreen);

    // Written pixels cannot come back from the file: they stay after the upload.
    ASSERT_TRUE(tex->EnsurePixels());
    tex->rgba[0] = 0;
    tex->rgba[2] = 255;
    tex->version++;
    frame = Render();
    EXPECT_TRUE(Near(frame->GetPixel(width / 2, top), kBlue)) << Describe(frame->GetPixel(width / 2, top));
    EXPECT_TRUE(Near(frame->GetPixel(width / 2, bottom), kGreen));
    ASSERT_EQ(tex->rgba.size(), 8u);
    EXPECT_EQ(tex->GetPixel(0, 0), kBlue);

    // A file with a sound header and a broken body loads, logs when decoded and draws white.
    std::string png;
    {
        std::ifstream in(dir.path / "Sprites/Split.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(png.size(), 33u);
    dir.Write("Sprites/Broken.png", png.substr(0, 33) + "no image data here");
    auto broken = Resources::Load<Texture>("Sprites/Broken");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->height, 2);
    broken->linearFilter = false;
    mat->mainTexture = broken;
    LogCapture cap;
    frame = Render();
    EXPECT_TRUE(Near(frame->GetPixel(width / 2, top), Color::White())) << Describe(frame->GetPixel(width / 2, top));
    EXPECT_TRUE(cap.ContainsSubstring("Sprites/Broken.png"));
    EXPECT_EQ(broken->GetPixel(0, 0), Color::Clear());
}

// The driver's copy of a texture not drawn for a while is given back; drawn
// again it is uploaded again, decoded from its file or from its own pixels,
// and the frame is the same. A new context (as after a lost one) too.
TEST_F(RenderResourceTest, TexturesNotDrawnForAWhileGiveTheirDriverCopyBack) {
    MakeCamera({0, 0, -5}, kBlue);
    auto fileMat = Resources::Load<Material>("Materials/Textured");
    ASSERT_TRUE(fileMat && fileMat->mainTexture);
    std::shared_ptr<Texture> file = fileMat->mainTexture;
    file->linearFilter = false;
    auto own = Texture::FromRGBA(1, 2, {0, 0, 255, 255, 255, 255, 0, 255});
    own->linearFilter = false;
    auto ownMat = Material::Create(Color::White());
    ownMat->unlit = true;
    ownMat->mainTexture = own;
    auto kept = Texture::Solid(kGreen);
    auto keptMat = Material::Create(Color::White());
    keptMat->unlit = true;
    keptMat->mainTexture = kept;
    auto scene = [&] {
        std::vector<GameObject*> shown = {Quad({-1.2f, 0, 0}, fileMat, 1.f), Quad({0, 0, 0}, ownMat, 1.f)};
        Quad({1.2f, 0, 0}, keptMat, 1.f);
        return shown;
    };
    auto shown = scene();
    auto before = Render();

    for (GameObject* go : shown) go->SetActive(false);
    EXPECT_NE(Render()->rgba, before->rgba) << "the two quads are in the picture";
    for (int i = 0; i < 400; ++i) eng->Frame();
    EXPECT_EQ(file->glHandle, 0u) << "not drawn for 400 frames: the driver's copy went";
    EXPECT_TRUE(file->rgba.empty()) << "and the file holds the pixels";
    EXPECT_EQ(own->glHandle, 0u);
    EXPECT_EQ(own->rgba.size(), 8u) << "its own pixels stay: they are the only copy";
    EXPECT_NE(kept->glHandle, 0u) << "drawn every frame: kept";

    for (GameObject* go : shown) go->SetActive(true);
    auto again = Render();
    EXPECT_EQ(again->rgba, before->rgba);
    EXPECT_NE(file->glHandle, 0u);

    eng.reset();
    eng = std::make_unique<Engine>(Options(width, height, resourceRoot));
    rs = RenderSystem::Get();
    ASSERT_TRUE(rs && rs->HasContext());
    MakeCamera({0, 0, -5}, kBlue);
    scene();
    auto fresh = Render();
    EXPECT_EQ(fresh->rgba, before->rgba);
}

// Pixels decoded ahead on a worker thread are the file's; a failure is logged
// when they are asked for, on the asking thread.
TEST_F(RenderResourceTest, PrefetchedPixelsAreTheFilesOwn) {
    auto tex = Texture::FromFile((dir.path / "Sprites/Split.png").string(), 1, 2);
    tex->Prefetch();
    tex->Prefetch();   // once is enough
    EXPECT_EQ(tex->GetPixel(0, 0), kRed);
    EXPECT_EQ(tex->GetPixel(0, 1), kGreen);
    tex->Prefetch();   // the pixels are there: nothing to do
    EXPECT_EQ(tex->rgba.size(), 8u);

    dir.Write("Sprites/Truncated.png", "\x89PNG\r\n\x1a\n but nothing after");
    auto broken = Texture::FromFile((dir.path / "Sprites/Truncated.png").string(), 4, 4);
    broken->Prefetch();
    LogCapture cap;
    EXPECT_FALSE(broken->EnsurePixels());
    EXPECT_TRUE(cap.ContainsSubstring("Sprites/Truncated.png"));
    EXPECT_EQ(broken->GetPixel(0, 0), Color::Clear());
}

// The shipped sprites load with their sizes and nine-slice borders.
TEST(RenderShippedSprites, LoadWithBorders) {
    Log::SetConsole(false);
    Engine eng(EngineOptions{});
    auto panel = Resources::Load<Sprite>("Sprites/UI/Panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->size(), Vector2(240, 240));
    EXPECT_EQ(panel->border, Vector4(72, 80, 72, 72));
    auto coin = Resources::Load<Sprite>("Sprites/Icons/Coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->border, Vector4(0.f));
    EXPECT_GT(coin->texture->GetPixel(64, 64).a, 0.5f);
}

} // namespace
