// What the renderer leaves out of a frame to save the driver work: faces
// turned away from the camera, point lights that cannot reach an object, and
// detail too small to see. The first two must leave every pixel as it was.
#include "tests/engine/render_test_util.h"

#include <vector>

#include "engine/core/math.h"

using namespace rendertest;

namespace {

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

class RenderSavingsTest : public RenderTest {
protected:
    std::vector<Color> Pixels() {
        auto frame = Render();
        std::vector<Color> px;
        if (!frame) return px;
        for (int y = 0; y < frame->height; ++y)
            for (int x = 0; x < frame->width; ++x) px.push_back(frame->GetPixel(x, y));
        return px;
    }
    static int Differences(const std::vector<Color>& a, const std::vector<Color>& b) {
        if (a.size() != b.size()) return -1;
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b;
        return n;
    }
};

// The box with one more triangle of no area: drawn the same, but not made of
// planes alone, so every face of it reaches the driver.
std::shared_ptr<Mesh> WholeBox() {
    auto m = Mesh::SharedPrimitive(PrimitiveType::Cube)->Clone();
    auto t = m->triangles();
    t.insert(t.end(), {0, 0, 0});
    m->SetTriangles(t);
    return m;
}

struct FacingCase {
    const char* name;
    Vector3 camera, target;
    bool orthographic;
    Vector3 rotation, scale;
    int maxTriangles;   // of the box as sent; 12 when every face goes
};

TEST_F(RenderSavingsTest, FacesTurnedAwayAreLeftOutAndThePictureStaysTheSame) {
    const FacingCase cases[] = {
        {"face on", {0, 0, -5}, {0, 0, 0}, false, {0, 0, 0}, {1, 1, 1}, 2},
        {"from a corner, turned and stretched", {3, 4, -5}, {0, 0, 0}, false, {10, 30, 0}, {2, 0.5f, 1}, 6},
        {"close up from below", {0.4f, -1.2f, -1.1f}, {0, 0, 0}, false, {0, 45, 0}, {1, 1, 1}, 6},
        {"orthographic from above", {0, 6, 0.01f}, {0, 0, 0}, true, {0, 20, 0}, {1, 1, 1}, 10},
        {"mirrored", {3, 4, -5}, {0, 0, 0}, false, {0, 30, 0}, {-1, 1, 1}, 12},
        {"from inside", {0, 0, 0.2f}, {0, 0, 3}, false, {0, 0, 0}, {3, 3, 3}, 0},
    };
    Camera* cam = MakeCamera({0, 0, -5}, kBlue);
    MakeSun({0.3f, -0.5f, 1});
    GameObject* box = Box({0, 0, 0}, kRed);
    auto* filter = box->GetComponent<MeshFilter>();
    auto shared = filter->sharedMesh;
    auto whole = WholeBox();
    for (const FacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        cam->transform()->SetPosition(c.camera);
        cam->transform()->LookAt(c.target);
        cam->orthographic = c.orthographic;
        cam->orthographicSize = 2;
        box->transform()->SetRotation(math::Euler(c.rotation));
        box->transform()->SetLocalScale(c.scale);

        filter->sharedMesh = shared;
        std::vector<Color> left = Pixels();
        const int sent = rs->Stats().triangles;
        filter->sharedMesh = whole;
        std::vector<Color> everything = Pixels();

        ASSERT_FALSE(left.empty());
        EXPECT_EQ(Differences(left, everything), 0);
        EXPECT_LE(sent, c.maxTriangles);
        if (c.maxTriangles < 12) EXPECT_LT(sent, 12);
    }
}

TEST_F(RenderSavingsTest, LightsOutOfReachAddNothingAndObjectsNearLightsStillShareADraw) {
    const Vector3 centre(0, 0, 0);
    MakeCamera({0, 12, -12}, kBlue, &centre);
    MakeSun({0.2f, -1, 0.4f}, 0.6f);
    // A floor far larger than the lamp's reach, with the lamp over one corner:
    // the corner must be lit although the floor's centre is out of range.
    GameObject* floor = Box({0, -0.5f, 0}, kWhite, {16, 1, 16});
    (void)floor;
    auto near = Material::Create(kGreen);
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 3; ++i) {
        GameObject* b = CreatePrimitive(PrimitiveType::Cube, nullptr, near);
        b->transform()->SetPosition({-6.f + i * 1.2f, 0.5f, -6.f});
        boxes.push_back(b);
    }
    GameObject* far = Box({6, 0.5f, 6}, kRed);
    (void)far;
    std::vector<Color> dark = Pixels();

    GameObject* lamp = eng->world().CreateObject("Lamp");
    lamp->transform()->SetPosition({-7, 1, -7});
    auto* l = lamp->AddComponent<Light>();
    l->type = LightType::Point;
    l->color = Color(1, 0.2f, 1);
    l->intensity = 3;
    l->range = 4;
    std::vector<Color> lit = Pixels();
    EXPECT_EQ(rs->Stats().batches, 3) << "floor, the green boxes near the lamp, the red box";

    // Only pixels within the lamp's reach change, and some do: the floor's
    // corner and the green boxes.
    auto frame = Render();
    ASSERT_TRUE(frame);
    int changed = 0, changedFarSide = 0;
    for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x) {
            const size_t i = static_cast<size_t>(y * frame->width + x);
            if (dark[i].r == lit[i].r && dark[i].g == lit[i].g && dark[i].b == lit[i].b) continue;
            ++changed;
            if (x > frame->width / 2) ++changedFarSide;
        }
    EXPECT_GT(changed, 20);
    EXPECT_EQ(changedFarSide, 0) << "the lamp sits on the left; nothing on the right is in its reach";
}

// A mesh whose triangles each have one normal is lit per vertex, which for
// such faces is the same picture for much less work; a mesh whose normals
// bend across a triangle keeps its light worked out per pixel.
TEST_F(RenderSavingsTest, FlatFacesLitPerVertexLookTheSameAndCurvedOnesStayLitPerPixel) {
    const Vector3 centre(0, 0, 0);
    Camera* cam = MakeCamera({3, 4, -5}, kBlue, &centre);
    MakeSun({0.3f, -0.5f, 1}, 0.7f);
    MakeSun({-0.8f, -0.2f, 0.3f}, 0.5f)->color = Color(1, 0.8f, 0.5f);
    GameObject* box = Box({0, 0, 0}, Color(0.7f, 0.5f, 0.3f));
    box->transform()->SetRotation(math::Euler(10, 30, 0));
    box->transform()->SetLocalScale({2, 0.5f, 1});   // uneven, so the normals' own matrix counts
    std::vector<Color> perVertex = Pixels();
    // Drawn with both sides, its faces are lit per pixel.
    box->GetComponent<MeshRenderer>()->material()->SetInt("_Cull", 0);
    std::vector<Color> perPixel = Pixels();
    ASSERT_EQ(perVertex.size(), perPixel.size());
    int lit = 0, apart = 0;
    for (size_t i = 0; i < perVertex.size(); ++i) {
        if (Near(perPixel[i], kBlue, 0.01f)) continue;
        ++lit;
        if (!Near(perVertex[i], perPixel[i], 1.5f / 255)) ++apart;
    }
    EXPECT_GT(lit, 200);
    EXPECT_EQ(apart, 0);

    // A quad facing the camera and the light: with its normals bent outwards
    // at the sides, its middle still faces the light squarely, as a flat one's does.
    box->SetActive(false);
    cam->transform()->SetPosition({0, 0, -5});
    cam->transform()->LookAt(centre);
    auto quad = [&](float bend) {
        auto m = std::make_shared<Mesh>();
        m->SetVertices({{-2, -1, 0}, {2, -1, 0}, {-2, 1, 0}, {2, 1, 0}});
        const Vector3 left(-std::sin(bend), 0, -std::cos(bend)), right(std::sin(bend), 0, -std::cos(bend));
        m->SetNormals({left, right, left, right});
        EXPECT_TRUE(m->SetTriangles({0, 2, 1, 2, 3, 1}));
        return m;
    };
    GameObject* q = CreatePrimitive(PrimitiveType::Quad, nullptr, Material::Create(Color(0.4f, 0.4f, 0.4f)));
    auto* filter = q->GetComponent<MeshFilter>();
    filter->sharedMesh = quad(0);
    const Color flat = Render()->GetPixel(width / 2, height / 2);
    filter->sharedMesh = quad(glm::radians(60.f));
    const Color bent = Render()->GetPixel(width / 2, height / 2);
    EXPECT_FALSE(Near(flat, kBlue)) << Describe(flat);
    EXPECT_TRUE(Near(bent, flat, 0.02f)) << Describe(bent) << " against " << Describe(flat);
}

TEST_F(RenderSavingsTest, RoundShapesDrawnSmallUsePlainerMeshes) {
    Camera* cam = MakeCamera({0, 0, -4}, kBlue);
    MakeSun();
    GameObject* capsule = CreatePrimitive(PrimitiveType::Capsule, nullptr, Material::Create(kRed));
    const Mesh* full = Mesh::SharedPrimitive(PrimitiveType::Capsule).get();
    std::vector<const Mesh*> levels;
    for (const Mesh* m = full; m; m = m->coarser.get()) levels.push_back(m);
    ASSERT_EQ(levels.size(), 4u);

    // Its curves' radius on screen is about 69 pixels over the distance to
    // its nearest depth: 25 pixels at 4, 10 at 8, 4.8 at 15, 1.8 at 40.
    const struct { float distance; size_t level; } steps[] = {{4, 0}, {8, 1}, {15, 2}, {40, 3}};
    for (const auto& step : steps) {
        cam->transform()->SetPosition({0, 0, -step.distance});
        auto frame = Render();
        ASSERT_TRUE(frame);
        EXPECT_EQ(rs->Stats().objects, 1);
        EXPECT_EQ(rs->Stats().triangles, levels[step.level]->triangleCount()) << "at " << step.distance;
        if (step.distance < 20) {
            Color centre = frame->GetPixel(width / 2, height / 2);
            EXPECT_GT(centre.r, 0.5f) << Describe(centre);
            EXPECT_LT(centre.b, 0.3f) << Describe(centre);
        }
    }
    for (size_t i = 1; i < levels.size(); ++i) EXPECT_LT(levels[i]->triangleCount(), levels[i - 1]->triangleCount());
    EXPECT_GT(levels.back()->triangleCount(), 0) << "still drawn, only plainer";

    // Stretched, its caps' curves are as long as its longest axis, and it
    // keeps more detail at the same distance.
    capsule->transform()->SetLocalScale({1, 3, 1});
    Render();
    EXPECT_EQ(rs->Stats().triangles, levels[2]->triangleCount());
    capsule->transform()->SetLocalScale({1, 1, 1});

    // A copy of the mesh is the caller's own and keeps its detail.
    capsule->GetComponent<MeshFilter>()->SetMesh(full->Clone());
    Render();
    EXPECT_EQ(rs->Stats().triangles, full->triangleCount());
}

} // namespace
