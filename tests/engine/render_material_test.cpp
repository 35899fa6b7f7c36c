// Materials: transparency switches and queue order, blend modes, per-renderer
// instances, material files, PNG textures and sprites.
#include <SDL2/SDL_image.h>
#include <png.h>

#include <csetjmp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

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
    // The default size of 2 makes a quad that reaches 1 unit either side of pos. A quad faces -Z,
    // towards the cameras that these tests put at z = -5, so it needs no rotation to escape
    // back-face culling.
    GameObject* Quad(const Vector3& pos, std::shared_ptr<Material> m, float size = 2.f) {
        GameObject* go = CreatePrimitive(PrimitiveType::Quad, nullptr, std::move(m));
        go->transform()->SetPosition(pos);
        go->transform()->SetLocalScale(Vector3(size));
        return go;
    }
    // With lighting off the drawn colour is c itself, so the expected pixels follow from the blend
    // factors alone.
    static std::shared_ptr<Material> Fade(const Color& c) {
        auto m = Material::Create(c);
        m->unlit = true;
        m->SetFadeMode();
        return m;
    }
    // Renders a new frame on each call, so a change made to a material or transform between two
    // calls shows in the second result. Keep the returned colour in a variable if one frame is to
    // be tested twice.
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
    // Index 0 is the camera, which was made first; 1 is the red quad and 2 the blue one. Another
    // root object made before the quads would shift these indices.
    quads[1]->transform()->SetPosition({0, 0, 1});
    quads[2]->transform()->SetPosition({0, 0, -1});
    c = Centre();
    // Red is now the far one: red over black = (.5, 0, 0), then blue over that = (.25, 0, .5).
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
    // Green is drawn first and red covers half of it: (.5, .5, 0). In creation order the red quad
    // would come first, and as fade mode writes no depth, the green one would then paint over it
    // completely.
    EXPECT_TRUE(Near(c, Color(0.5f, 0.5f, 0), 0.02f)) << Describe(c);
}

TEST_F(RenderMaterialTest, BlendSwitchesAreHonoured) {
    struct Case {
        const char* name;
        Color color;
        std::function<void(Material&)> setup;
        Color expected;   // over a blue background
    };
    // The two alpha test cases lie either side of the default cutoff of 0.5: 0.3 is dropped and
    // leaves the background, 0.7 is kept and drawn solid. In the fade case alpha 0.25 gives 0.25
    // of red plus 0.75 of the blue behind it.
    const std::vector<Case> cases = {
        {"opaque ignores alpha", Color(1, 0, 0, 0.3f), [](Material&) {}, kRed},
        {"fade", Color(1, 0, 0, 0.25f), [](Material& m) { m.SetFadeMode(); }, Color(0.25f, 0, 0.75f)},
        {"additive", Color(1, 0, 0, 1), [](Material& m) {
             // Source and background are both taken whole and added: (1, 0, 0) + (0, 0, 1) = (1,
             // 0, 1).
             m.SetInt("_SrcBlend", 1); m.SetInt("_DstBlend", 1); m.SetInt("_ZWrite", 0); m.SetRenderQueue(3000); }, Color(1, 0, 1)},
        {"premultiplied", Color(1, 0, 0, 0.5f), [](Material& m) {
             // SetFadeMode has to come first, because it sets the source factor too and would undo
             // the line's second call. The keyword makes the colour arrive already multiplied by
             // alpha: 1 * 0.5 red, plus 1 - 0.5 of the blue.
             m.SetFadeMode(); m.SetInt("_SrcBlend", 1); m.EnableKeyword("_ALPHAPREMULTIPLY_ON"); }, Color(0.5f, 0, 0.5f)},
        {"alpha test cuts", Color(1, 0, 0, 0.3f), [](Material& m) { m.EnableKeyword("_ALPHATEST_ON"); }, kBlue},
        {"alpha test keeps", Color(1, 0, 0, 0.7f), [](Material& m) { m.EnableKeyword("_ALPHATEST_ON"); }, kRed},
        {"multiply", Color(0.5f, 0.5f, 0.5f, 1), [](Material& m) {
             // The result is the product of the two colours, 0.5 * (0, 0, 1) = (0, 0, 0.5), so red
             // and green stay at zero.
             m.SetInt("_SrcBlend", 2); m.SetInt("_DstBlend", 0); m.SetRenderQueue(3000); }, Color(0, 0, 0.5f)},
    };
    MakeCamera({0, 0, -5}, kBlue);
    auto m = Material::Create();
    m->unlit = true;
    GameObject* q = Quad({0, 0, 0}, m);
    for (auto& c : cases) {
        // A new material for each case keeps the switches of one case from leaking into the next;
        // only the quad is reused.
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
    // The queue number is compared before the distance, so 3000 draws ahead of 3001 although plain
    // back-to-front order would put the far quad first.
    nearMat->SetRenderQueue(3000);
    auto farMat = Material::Create(kGreen);
    farMat->unlit = true;
    farMat->SetRenderQueue(3001);
    Quad({0, 0, -1}, nearMat);
    Quad({0, 0, 1}, farMat);
    EXPECT_TRUE(Near(Centre(), kRed));
    // The material is changed in place and the next frame picks it up. The near quad now leaves
    // nothing in the depth buffer, so the far one, drawn second, passes the depth test.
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
    // Both renderers start on the same material object, so a change that leaked from the instance
    // into the shared material would show on the right box.
    lr->SetSharedMaterial(shared);
    rr->SetSharedMaterial(shared);

    // The first call to material() copies the shared material and puts the copy in the renderer's
    // slot; later calls return that same copy. Code that only wants to read should use
    // sharedMaterial(), which makes no copy.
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
    // The second argument comes back when the tag is not set, so "none" shows that the override
    // went to the instance only.
    EXPECT_EQ(shared->GetTag("RenderType", "none"), "none");
    EXPECT_EQ(shared->renderQueue(), 2000);

    auto frame = Render();
    int y = height / 2;
    Camera* cam = Camera::main();
    // The point is on the plane z = -0.5, nearer to the camera than the box centres. Under
    // perspective the same x lands on a different column at another depth.
    int leftX = static_cast<int>(cam->WorldToScreenPoint({-1.2f, 0, -0.5f}).x);
    int rightX = static_cast<int>(cam->WorldToScreenPoint({1.2f, 0, -0.5f}).x);
    Color faded = frame->GetPixel(leftX, y), solid = frame->GetPixel(rightX, y);
    // The left box at alpha 0.5 lets half of the blue background through: (.5, 0, .5).
    EXPECT_TRUE(Near(faded, Color(0.5f, 0, 0.5f), 0.03f)) << Describe(faded);
    EXPECT_TRUE(Near(solid, kRed)) << Describe(solid);

    // materials() makes instances of every slot; assigning a shared one drops the instance.
    auto all = rr->materials();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_NE(all[0], shared);
    rr->SetSharedMaterial(shared);
    EXPECT_EQ(rr->sharedMaterial(), shared);
    // After the instance has been dropped, material() makes a new copy of the shared material, so
    // the two pointers differ once more.
    EXPECT_NE(rr->material(), shared);
}

TEST_F(RenderMaterialTest, PropertiesAndKeywordsReadBack) {
    Material m;
    // The defaults describe an opaque material: the source is taken whole, nothing of the
    // background is kept, and depth is written.
    EXPECT_EQ(m.GetInt("_SrcBlend"), 1);
    EXPECT_EQ(m.GetInt("_DstBlend"), 0);
    EXPECT_EQ(m.GetInt("_ZWrite"), 1);
    EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0.5f);
    // A name that was never set reads as 0 and is not an error, so a misspelt property name goes
    // unnoticed here.
    EXPECT_EQ(m.GetInt("_Unknown"), 0);
    EXPECT_FALSE(m.blends());
    m.SetFadeMode();
    EXPECT_TRUE(m.blends());
    EXPECT_FALSE(m.zWrite());
    EXPECT_TRUE(m.IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_FALSE(m.IsKeywordEnabled("_ALPHATEST_ON"));
    EXPECT_EQ(m.renderQueue(), 3000);
    // "_Color" is another way to reach the color field, as the check on m.color shows;
    // "_EmissionColor" is read back by name.
    m.SetColor("_Color", Color(0.1f, 0.2f, 0.3f, 0.4f));
    m.SetColor("_EmissionColor", Color(1, 1, 0));
    EXPECT_EQ(m.color, Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color(1, 1, 0));
    // The clone takes over the values and keywords set so far but shares none of them: writing
    // _ZWrite on the copy leaves m as it was.
    auto copy = m.Clone();
    copy->SetInt("_ZWrite", 1);
    EXPECT_FALSE(m.zWrite());
    EXPECT_TRUE(copy->IsKeywordEnabled("_ALPHABLEND_ON"));
}

// ---------------------------------------------------------------- files

class RenderResourceTest : public RenderMaterialTest {
protected:
    RenderResourceTest() : dir("res") {
        // gtest runs the constructor before SetUp, so the resource root and the files written here
        // are in place by the time SetUp runs.
        resourceRoot = dir.path.string();
        dir.Write("Materials/Glass.json", R"({"color": "#FF000080", "transparent": true, "unlit": true})");
        dir.Write("Materials/Wall.json", R"({"color": [0, 1, 0], "unlit": true, "renderQueue": 2001, "ints": {"_Cull": 0},
                                            "keywords": ["_EXTRA"], "tags": {"RenderType": "Opaque"}})");
        // One unknown field and one of the wrong type beside a good colour: the load has to report
        // the two and still keep the blue.
        dir.Write("Materials/Odd.json", R"({"color": [0, 0, 1], "shininess": 3, "unlit": "yes"})");
        dir.Write("Materials/Broken.json", "{ not json");
        dir.Write("Materials/Textured.json", R"({"texture": "Sprites/Split", "unlit": true})");
        // This file has no PNG header at all, so even its size cannot be read.
        dir.Write("Sprites/Corrupt.png", "this is no png");
        // Only "Sprites/Split" has both four border numbers and an image. "Sprites/Odd" has two
        // numbers and no image, and must not turn up as a sprite.
        dir.Write("Sprites/slices.json", R"({"Sprites/Split": [1, 0, 0, 1], "Sprites/Odd": [1, 2]})");
        // 1 x 2 image: top row red, bottom row green.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 2, 32, SDL_PIXELFORMAT_RGBA32);
        auto* px = static_cast<uint8_t*>(s->pixels);
        const uint8_t top[4] = {255, 0, 0, 255}, bottom[4] = {0, 255, 0, 255};
        std::memcpy(px, top, 4);
        // Rows are pitch bytes apart, which may be more than the 4 bytes that one pixel needs, so
        // the second row is found through pitch and not through the width.
        std::memcpy(px + s->pitch, bottom, 4);
        std::filesystem::create_directories(dir.path / "Sprites");
        IMG_SavePNG(s, (dir.path / "Sprites/Split.png").string().c_str());
        SDL_FreeSurface(s);
    }
    // Built in the initialiser list, before the constructor body uses its path.
    TempDir dir;
};

TEST_F(RenderResourceTest, MaterialFilesLoad) {
    auto glass = Resources::Load<Material>("Materials/Glass");
    ASSERT_TRUE(glass);
    // The last two hex digits of "#FF000080" are the alpha: 0x80 = 128, so 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(glass->color.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(glass->renderQueue(), 3000);
    EXPECT_EQ(glass->GetTag("RenderType"), "Transparent");
    // "transparent": true in the file gives the tag, queue and blend factors of a see-through
    // material without naming them one by one.
    EXPECT_EQ(glass->srcBlend(), BlendMode::SrcAlpha);
    auto wall = Resources::Load<Material>("Materials/Wall");
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->renderQueue(), 2001);
    EXPECT_EQ(wall->cullMode(), 0);
    EXPECT_TRUE(wall->IsKeywordEnabled("_EXTRA"));
    EXPECT_EQ(Resources::Load<Material>("Materials/Wall"), wall);   // cached

    // The capture starts after the good files have loaded, so it holds only what the bad ones log.
    LogCapture cap;
    auto odd = Resources::Load<Material>("Materials/Odd");
    ASSERT_TRUE(odd);   // bad fields are logged, the rest is kept
    EXPECT_EQ(odd->color, kBlue);
    EXPECT_FALSE(odd->unlit);
    EXPECT_TRUE(cap.ContainsSubstring("Materials/Odd.json: field 'shininess': unknown field"));
    EXPECT_TRUE(cap.ContainsSubstring("Materials/Odd.json: field 'unlit': expected a bool"));
    // A file that cannot be parsed yields null, while one with single bad fields yields a
    // material. Callers therefore have to test the pointer even when the file exists.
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
    // The template names its material by resource path, so a green pixel shows that the path was
    // resolved and the cube drawn with it.
    EXPECT_TRUE(Near(Centre(), kGreen));

    LogCapture cap;
    auto bad = Template::FromJson(Json::parse(R"({"name": "Bad", "components": [{"type": "MeshFilter", "primitive": "Teapot"}]})"), "Bad");
    // FromJson still returns a template for the unknown shape name; it is Instantiate that gives
    // null, so its result has to be tested.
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
    // The sprite and the texture come from the same path and share one Texture object; the image
    // is not held twice.
    EXPECT_EQ(sprite->texture, tex);
    EXPECT_EQ(sprite->size(), Vector2(1, 2));
    EXPECT_EQ(sprite->border, Vector4(1, 0, 0, 1));   // from the slices table
    // The list goes by the image files present, not by whether they can be decoded, so Corrupt is
    // in it. Names carry no extension, and slices.json is left out.
    EXPECT_EQ(Resources::List("Sprites", typeid(Sprite)), (std::vector<std::string>{"Sprites/Corrupt", "Sprites/Split"}));
    LogCapture cap;
    // Loading needs the size from the header, so a file without one fails here at once and not at
    // its first draw.
    EXPECT_EQ(Resources::Load<Texture>("Sprites/Corrupt"), nullptr);
    EXPECT_TRUE(cap.ContainsSubstring("Sprites/Corrupt.png"));
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/None"), nullptr);
}

TEST_F(RenderResourceTest, TexturedQuadKeepsTheImageUpright) {
    MakeCamera({0, 0, -5}, kBlue);
    auto mat = Resources::Load<Material>("Materials/Textured");
    ASSERT_TRUE(mat && mat->mainTexture);
    // With linear filtering the pixels between the two texel centres would mix red and green.
    // Without it each half of the quad has one flat colour.
    mat->mainTexture->linearFilter = false;
    Quad({0, 0, 0}, mat, 2.f);
    auto frame = Render();
    Camera* cam = Camera::main();
    // WorldToScreenPoint counts y up from the bottom edge, while GetPixel counts rows down from
    // the top. With a height of 100, a y of 70 becomes row 100 - 1 - 70 = 29.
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
    // A borrowed pointer: mat->mainTexture keeps the texture alive. It is not used again after
    // that member is given another texture further down.
    Texture* tex = mat->mainTexture.get();
    EXPECT_EQ(tex->width, 1);
    EXPECT_EQ(tex->height, 2);
    // Looks at rgba directly because GetPixel would itself decode the file and hide what is being
    // tested.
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
    // Bytes 0 and 2 are the red and blue of the top pixel: (255, 0, 0, 255) becomes (0, 0, 255,
    // 255). The bottom pixel starts at byte 4 and stays green.
    tex->rgba[0] = 0;
    tex->rgba[2] = 255;
    // Writing to rgba does not tell the renderer anything; the raised version marks the driver's
    // copy as out of date, so the next frame uploads the new pixels.
    tex->version++;
    frame = Render();
    EXPECT_TRUE(Near(frame->GetPixel(width / 2, top), kBlue)) << Describe(frame->GetPixel(width / 2, top));
    EXPECT_TRUE(Near(frame->GetPixel(width / 2, bottom), kGreen));
    // 1 * 2 pixels of 4 bytes each = 8 bytes, still held after the upload.
    ASSERT_EQ(tex->rgba.size(), 8u);
    EXPECT_EQ(tex->GetPixel(0, 0), kBlue);

    // A file with a sound header and a broken body loads, logs when decoded and draws white.
    std::string png;
    {
        std::ifstream in(dir.path / "Sprites/Split.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(png.size(), 33u);
    // The first 33 bytes are the 8-byte PNG signature and the IHDR chunk: 4 for the length, 4 for
    // the type, 13 of data and 4 of checksum. The size can therefore be read, but no image data
    // follows.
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
    // The two fallbacks differ: a texture that cannot be decoded draws as white, yet reading a
    // pixel of it gives the clear colour.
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
    // A blue pixel above a yellow one, with no file behind them, so these bytes could not be
    // recovered if the texture dropped them.
    auto own = Texture::FromRGBA(1, 2, {0, 0, 255, 255, 255, 255, 0, 255});
    own->linearFilter = false;
    auto ownMat = Material::Create(Color::White());
    ownMat->unlit = true;
    ownMat->mainTexture = own;
    auto kept = Texture::Solid(kGreen);
    auto keptMat = Material::Create(Color::White());
    keptMat->unlit = true;
    keptMat->mainTexture = kept;
    // Returns only the two quads that are hidden later; the third stays visible throughout. The
    // materials are captured by reference and live outside the engine, so the lambda can build the
    // same scene again in a new one.
    auto scene = [&] {
        std::vector<GameObject*> shown = {Quad({-1.2f, 0, 0}, fileMat, 1.f), Quad({0, 0, 0}, ownMat, 1.f)};
        Quad({1.2f, 0, 0}, keptMat, 1.f);
        return shown;
    };
    auto shown = scene();
    auto before = Render();

    for (GameObject* go : shown) go->SetActive(false);
    EXPECT_NE(Render()->rgba, before->rgba) << "the two quads are in the picture";
    // Frames are run without looking at them; only the passing of frames in which the two textures
    // are not drawn matters here.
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

    // The old engine is destroyed before the new one is built. Assigning the new one directly
    // would construct it while the old one was still alive.
    eng.reset();
    eng = std::make_unique<Engine>(Options(width, height, resourceRoot));
    // rs pointed to the render system of the engine just destroyed, so it has to be fetched again
    // before use.
    rs = RenderSystem::Get();
    ASSERT_TRUE(rs && rs->HasContext());
    MakeCamera({0, 0, -5}, kBlue);
    // The world is new and empty, so the camera and quads are made afresh, but the textures are
    // the same objects as before. They have to be uploaded to the new context and not rely on what
    // the old one held.
    scene();
    auto fresh = Render();
    EXPECT_EQ(fresh->rgba, before->rgba);
}

// Pixels decoded ahead on a worker thread are the file's; a failure is logged
// when they are asked for, on the asking thread.
TEST_F(RenderResourceTest, PrefetchedPixelsAreTheFilesOwn) {
    // The caller passes the width and height; they have to match the file, which is 1 x 2.
    auto tex = Texture::FromFile((dir.path / "Sprites/Split.png").string(), 1, 2);
    tex->Prefetch();
    tex->Prefetch();   // once is enough
    EXPECT_EQ(tex->GetPixel(0, 0), kRed);
    EXPECT_EQ(tex->GetPixel(0, 1), kGreen);
    tex->Prefetch();   // the pixels are there: nothing to do
    EXPECT_EQ(tex->rgba.size(), 8u);

    // The eight signature bytes are right but no chunk follows. FromFile still returns a texture,
    // with the 4 x 4 it was told, and the failure appears only on decoding.
    dir.Write("Sprites/Truncated.png", "\x89PNG\r\n\x1a\n but nothing after");
    auto broken = Texture::FromFile((dir.path / "Sprites/Truncated.png").string(), 4, 4);
    broken->Prefetch();
    // The capture starts only after Prefetch, next to the call that is expected to log.
    LogCapture cap;
    EXPECT_FALSE(broken->EnsurePixels());
    EXPECT_TRUE(cap.ContainsSubstring("Sprites/Truncated.png"));
    EXPECT_EQ(broken->GetPixel(0, 0), Color::Clear());
}

// Many images decoded ahead at once, with and without alpha (the latter
// converted on the worker), each get their own file's pixels.
TEST_F(RenderResourceTest, ImagesDecodedAheadTogetherGetTheirOwnPixels) {
    struct Case {
        std::shared_ptr<Texture> tex;
        uint8_t r, g, b;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 24; ++i) {
        const bool alpha = i % 2;
        // The sizes differ from image to image, from 8 x 4 for i = 0 to 31 x 7 for i = 23, so
        // pixels handed to the wrong texture would also have the wrong length.
        const int w = 8 + i, h = 4 + i % 5;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, alpha ? 32 : 24, alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
        ASSERT_NE(s, nullptr);
        // All three values stay within a byte for i up to 23 (230, 25 and 161), so none wraps and
        // no two images share a colour.
        Case c{nullptr, static_cast<uint8_t>(10 * i), static_cast<uint8_t>(255 - 10 * i), static_cast<uint8_t>(7 * i)};
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, 255));
        const std::string file = (dir.path / ("Sprites/Many" + std::to_string(i) + ".png")).string();
        ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        c.tex = Texture::FromFile(file, w, h);
        cases.push_back(c);
    }
    // All the decodes are requested before the first result is asked for. Joining the two loops
    // would have each image waited for before the next was started.
    for (auto& c : cases) c.tex->Prefetch();
    for (auto& c : cases) {
        ASSERT_TRUE(c.tex->EnsurePixels()) << c.tex->source;
        const auto& px = c.tex->rgba;
        ASSERT_EQ(px.size(), static_cast<size_t>(c.tex->width) * c.tex->height * 4) << c.tex->source;
        // Each image has a single colour, so its first and last pixels are compared; the last one
        // would be wrong if the rows had not been filled to the end.
        const size_t last = px.size() - 4;
        EXPECT_EQ(std::vector<uint8_t>(px.begin() + last, px.end()), (std::vector<uint8_t>{c.r, c.g, c.b, 255})) << c.tex->source;
        EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 4), (std::vector<uint8_t>{c.r, c.g, c.b, 255})) << c.tex->source;
    }
}

// Pixels decoded ahead for an image that is then not drawn are given back
// after the keep time, and decoded again, the same, when asked for; a second
// look ahead after that decodes them ahead again.
TEST_F(RenderResourceTest, PixelsDecodedAheadAndNotAskedForAreGivenBack) {
    using namespace std::chrono_literals;
    // The keep time is static and so shared with other tests. The destructor sets it to 2000 ms
    // even when a failed ASSERT leaves the test early.
    struct KeepTime {
        KeepTime() { Texture::SetPrefetchKeepTime(50ms); }
        ~KeepTime() { Texture::SetPrefetchKeepTime(2000ms); }
    } keep;
    // Waits (within a generous limit) for the bytes held to meet `held`.
    auto waitFor = [](const std::function<bool(size_t)>& held) {
        // Polls up to 10000 times with a sleep of 1 ms, so a condition that is never met gives up
        // after ten seconds or a little more. The condition is then read once more, and the caller
        // gets false on a timeout.
        for (int i = 0; i < 10000 && !held(Texture::PrefetchedBytes()); ++i) std::this_thread::sleep_for(1ms);
        return held(Texture::PrefetchedBytes());
    };
    const std::string file = (dir.path / "Sprites/Split.png").string();
    for (bool lookAgain : {false, true}) {
        SCOPED_TRACE(lookAgain ? "looked ahead again" : "asked for after");
        // The byte count covers all textures, so it has to fall to 0 first; otherwise the exact 8
        // expected below could not be put down to this one.
        ASSERT_TRUE(waitFor([](size_t b) { return b == 0; })) << "what earlier tests left is given back";
        auto tex = Texture::FromFile(file, 1, 2);
        tex->Prefetch();
        ASSERT_TRUE(waitFor([](size_t b) { return b == 8; })) << "decoded ahead";
        ASSERT_TRUE(waitFor([](size_t b) { return b == 0; })) << "given back";
        if (lookAgain) {
            tex->Prefetch();
            ASSERT_TRUE(waitFor([](size_t b) { return b == 8; })) << "decoded ahead again";
        }
        // On the first pass nothing is held and the file is decoded on demand; on the second the
        // pixels decoded ahead can be taken over. The colours have to agree either way.
        EXPECT_EQ(tex->GetPixel(0, 0), kRed);
        EXPECT_EQ(tex->GetPixel(0, 1), kGreen);
        EXPECT_EQ(Texture::PrefetchedBytes(), 0u) << "taken";
    }
}

// The reference: what SDL_image reads, in RGBA rows.
bool DecodeWithSdlImage(const std::string& file, int& w, int& h, std::vector<uint8_t>& px) {
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    // The loaded surface is freed before the conversion is checked, so it does not leak on the
    // failing path.
    SDL_FreeSurface(s);
    if (!rgba) return false;
    w = rgba->w;
    h = rgba->h;
    px.resize(static_cast<size_t>(w) * h * 4);
    // Copied row by row because the surface may pad its rows: pitch can exceed w * 4, while px is
    // packed with no gaps.
    for (int y = 0; y < h; ++y)
        std::memcpy(&px[static_cast<size_t>(y) * w * 4], static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, w * 4);
    SDL_FreeSurface(rgba);
    return true;
}

// The defaults let a row of the table below name only what differs from a plain image. The fields
// are filled by position, so a new one belongs at the end.
struct PngCase {
    const char* name;
    int colourType, depth;
    bool interlaced = false;
    double gamma = 0;             // a gAMA chunk when above 0
    bool transparentColour = false;   // a tRNS chunk (grey and RGB)
};

// Writes a small picture of `c`'s kind: a gradient with a few odd pixels.
bool WritePng(const std::string& file, const PngCase& c) {
    const int w = 7, h = 5;
    const int channels = c.colourType == PNG_COLOR_TYPE_RGB ? 3 : c.colourType == PNG_COLOR_TYPE_RGBA ? 4
                        : c.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    // Depth has to be 8 or 16. A smaller one would make this 0 and leave the data empty.
    const int bytes = c.depth / 8;
    std::vector<uint8_t> data(static_cast<size_t>(w) * h * channels * bytes);
    // A fixed pattern that is the same on every run: byte 0 is 0, byte 1 is 37, and byte 5 is 185
    // + 1 = 186. The mask wraps larger values to a byte.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 37 + i / 5) & 0xff);
    // Palette pixels are indices, and the palette below has four entries, so the values are
    // brought into 0 to 3.
    if (c.colourType == PNG_COLOR_TYPE_PALETTE)
        for (auto& v : data) v %= 4;
    std::FILE* fp = std::fopen(file.c_str(), "wb");
    if (!fp) return false;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = p ? png_create_info_struct(p) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns nonzero. Failures
    // in the libpng calls below thus end in this one cleanup branch.
    if (!info || setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(p, fp);
    png_set_IHDR(p, info, w, h, c.depth, c.colourType, c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
    // Only the first two palette entries get an alpha: index 0 is fully transparent and 1 about
    // half. Entries past the end of a tRNS table count as opaque.
    png_byte paletteAlpha[2] = {0, 128};
    png_color_16 key{};
    // The key is taken from the first bytes of the data, so an 8-bit RGB image has at least its
    // first pixel, (0, 37, 74), matching it; in 8-bit grey that is the value 0.
    key.red = data[0];
    key.green = data[1 % data.size()];
    key.blue = data[2 % data.size()];
    key.gray = data[0];
    if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(p, info, palette, 4);
        if (c.transparentColour) png_set_tRNS(p, info, paletteAlpha, 2, nullptr);
    } else if (c.transparentColour) {
        png_set_tRNS(p, info, nullptr, 0, &key);
    }
    if (c.gamma > 0) png_set_gAMA(p, info, c.gamma);
    png_write_info(p, info);
    // PNG stores 16-bit samples high byte first. This changes how rows are written, so it is set
    // after the header chunks and before the image.
    if (bytes == 2) png_set_swap(p);   // rows below are little-endian 16-bit
    std::vector<png_bytep> rows(h);
    for (int y = 0; y < h; ++y) rows[y] = &data[static_cast<size_t>(y) * w * channels * bytes];
    // Takes all the rows at once, so libpng runs the several passes of an interlaced image itself.
    // The row pointers refer into data, which has to stay alive and unresized until this returns.
    png_write_image(p, rows.data());
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    // Closing writes out what is still buffered, so an error at this point also counts as a failed
    // write.
    return std::fclose(fp) == 0;
}

// Every image decodes to what SDL_image reads from it, whichever way it
// is decoded: the shipped ones, and files of every kind PNG allows.
TEST(ImageDecodeTest, PixelsAreWhatSdlImageReads) {
    Log::SetConsole(false);
    PrepareImageDecoding();
    std::vector<std::string> files;
    for (auto& e : std::filesystem::recursive_directory_iterator(std::string(SQUAD_SOURCE_DIR) + "/resources"))
        if (e.is_regular_file() && e.path().extension() == ".png") files.push_back(e.path().string());
    // Without this an empty or misplaced resource folder would let the test pass with no shipped
    // image compared.
    ASSERT_GT(files.size(), 20u);
    TempDir dir("png-kinds");
    const std::vector<PngCase> kinds = {
        {"rgba", PNG_COLOR_TYPE_RGBA, 8},
        {"rgb", PNG_COLOR_TYPE_RGB, 8},
        {"rgba interlaced", PNG_COLOR_TYPE_RGBA, 8, true},
        {"rgb interlaced", PNG_COLOR_TYPE_RGB, 8, true},
        {"rgba, sRGB gamma", PNG_COLOR_TYPE_RGBA, 8, false, 0.45455},
        {"rgba, linear gamma", PNG_COLOR_TYPE_RGBA, 8, false, 1.0},
        {"rgb, linear gamma", PNG_COLOR_TYPE_RGB, 8, false, 1.0},
        {"rgb with a transparent colour", PNG_COLOR_TYPE_RGB, 8, false, 0, true},
        {"rgba 16-bit", PNG_COLOR_TYPE_RGBA, 16},
        {"rgb 16-bit", PNG_COLOR_TYPE_RGB, 16},
        {"grey", PNG_COLOR_TYPE_GRAY, 8},
        {"grey with a transparent colour", PNG_COLOR_TYPE_GRAY, 8, false, 0, true},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8},
        {"palette with alpha", PNG_COLOR_TYPE_PALETTE, 8, false, 0, true},
    };
    for (size_t i = 0; i < kinds.size(); ++i) {
        // Files are named by their place in the table, so a later failure on kind4.png refers to
        // the fifth row, the one with sRGB gamma.
        std::string file = (dir.path / ("kind" + std::to_string(i) + ".png")).string();
        ASSERT_TRUE(WritePng(file, kinds[i])) << kinds[i].name;
        files.push_back(file);
    }
    for (const auto& file : files) {
        int w = 0, h = 0, rw = 0, rh = 0;
        std::vector<uint8_t> px, ref;
        ASSERT_TRUE(DecodeWithSdlImage(file, rw, rh, ref)) << file << ": " << IMG_GetError();
        std::string error;
        ASSERT_TRUE(DecodeImageFile(file, w, h, px, &error)) << file << ": " << error;
        EXPECT_EQ(w, rw) << file;
        EXPECT_EQ(h, rh) << file;
        // The match has to be exact: one channel off by one from rounding fails. Comparing inside
        // EXPECT_TRUE reports the file and not a run of byte values.
        EXPECT_TRUE(px == ref) << file << ": the pixels differ from SDL_image's";
    }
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
    // Reading a pixel forces the image to be decoded, so this covers its body as well as the size
    // in its header.
    EXPECT_GT(coin->texture->GetPixel(64, 64).a, 0.5f);
}

} // namespace
