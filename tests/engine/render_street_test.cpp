// A street scene of the game's kind: road, sidewalks, buildings, trees, a
// police car with its lights, a crowd of capsules and smoke, framed by a
// virtual camera following the car. The screenshot goes to the file named
// by SQUAD_STREET_PNG, else to render_street.png in the build folder.
#include <cstdlib>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/render/particle_system.h"
#include "render_test_util.h"

using namespace engine;
using namespace rendertest;

namespace {

// Draws one large scene in a tall frame and checks the camera rig, the render statistics and one
// pixel of the car.
class StreetSceneTest : public RenderTest {
protected:
    // googletest calls SetUp only after construction, so set-up code already sees this size.
    StreetSceneTest() {
        width = 576;
        height = 1244;
    }
    // The size is applied as a scale, so it equals the real measurements only for a mesh one unit
    // across. Materials are passed in so that many blocks can share one.
    GameObject* Block(const Vector3& centre, const Vector3& size, const std::shared_ptr<Material>& m, PrimitiveType t = PrimitiveType::Cube) {
        GameObject* go = CreatePrimitive(t, nullptr, m);
        go->transform()->SetPosition(centre);
        go->transform()->SetLocalScale(size);
        return go;
    }
};

TEST_F(StreetSceneTest, StreetWithBuildingsCarAndCrowd) {
    World& w = eng->world();
    rs->ambientLight = Color(0.46f, 0.48f, 0.56f);
    rs->fog.enabled = true;
    rs->fog.color = Color(0.78f, 0.85f, 0.93f);
    rs->fog.start = 70;
    rs->fog.end = 190;
    MakeSun(math::Euler(52, -35, 0) * math::kForward, 0.85f);

    auto mat = [](float r, float g, float b) { return Material::Create(Color(r, g, b)); };
    auto grass = mat(0.46f, 0.64f, 0.36f), road = mat(0.27f, 0.28f, 0.31f), walk = mat(0.74f, 0.73f, 0.70f);
    auto paint = mat(0.95f, 0.95f, 0.9f), trunk = mat(0.45f, 0.32f, 0.22f), leaves = mat(0.30f, 0.58f, 0.30f);
    // The flat layers have different top heights, so no two surfaces coincide and flicker: grass
    // 0, road 0.07, cross street 0.08, paint 0.09, sidewalk 0.245.
    Block({0, -0.05f, 80}, {240, 0.1f, 300}, grass);
    Block({0, 0.02f, 80}, {10, 0.1f, 300}, road);
    for (float side : {-1.f, 1.f}) Block({side * 6.5f, 0.12f, 80}, {3, 0.25f, 300}, walk);
    for (float z = -30; z < 230; z += 6) Block({0, 0.08f, z}, {0.25f, 0.02f, 2.5f}, paint);
    // Cross street.
    Block({0, 0.03f, 46}, {240, 0.1f, 10}, road);

    const Color facade[] = {{0.93f, 0.82f, 0.66f}, {0.78f, 0.84f, 0.90f}, {0.95f, 0.66f, 0.52f}, {0.70f, 0.78f, 0.66f},
                            {0.97f, 0.93f, 0.84f}, {0.64f, 0.68f, 0.80f}, {0.88f, 0.72f, 0.78f}};
    std::vector<std::shared_ptr<Material>> walls, roofs;
    for (auto& c : facade) {
        walls.push_back(Material::Create(c));
        roofs.push_back(Material::Create(Color(c.r * 0.7f, c.g * 0.7f, c.b * 0.72f)));
    }
    auto glass = mat(0.35f, 0.45f, 0.58f);
    unsigned seed = 3;
    // A fixed seed gives the same street on every run, which the count limits at the end rely on.
    // Unsigned overflow wraps, and 16 middle bits are scaled to 0..1: seed 3 becomes 3310558080,
    // whose bits give 21275 / 65535, about 0.325, so the first building is about 8.6 deep.
    auto rnd = [&] { seed = seed * 1103515245u + 12345u; return (seed >> 8 & 0xffff) / 65535.f; };
    int n = 0;
    for (float side : {-1.f, 1.f}) {
        for (float z = -20; z < 220;) {
            // The three draws happen in this order, and before the cross street check, so a
            // skipped spot uses up three numbers too. This width is the building's and hides the
            // fixture's.
            float depth = 7 + rnd() * 5, width = 8 + rnd() * 6, h = 7 + rnd() * 22;
            // The loop header has no step, so z must be moved here or the continue would repeat
            // for ever. 54 lies beyond the cross street, which covers 41 to 51.
            if (z > 38 && z < 54) { z = 54; continue; }   // the cross street
            // Puts the street-side wall at 8.5 whatever the depth, half a unit behind the
            // sidewalk's edge at 8. The window bands, centred at 8.48 and 0.08 thick, therefore
            // stand 0.06 proud of it.
            float x = side * (8 + depth / 2 + 0.5f);
            int k = n++ % static_cast<int>(walls.size());
            Block({x, h / 2, z + width / 2}, {depth, h, width}, walls[k]);
            Block({x, h + 0.3f, z + width / 2}, {depth + 0.4f, 0.6f, width + 0.4f}, roofs[k]);
            // Window bands on the street side.
            for (float y = 2.5f; y < h - 1.5f; y += 3.2f)
                Block({x - side * (depth / 2 + 0.02f), y, z + width / 2}, {0.08f, 1.3f, width * 0.8f}, glass);
            z += width + 0.8f;
        }
    }
    for (float side : {-1.f, 1.f})
        for (float z = -16; z < 200; z += 11) {
            Block({side * 7.2f, 1.2f, z}, {0.35f, 1.2f, 0.35f}, trunk, PrimitiveType::Cylinder);
            Block({side * 7.2f, 3.2f, z}, {2.2f, 2.4f, 2.2f}, leaves, PrimitiveType::Sphere);
        }

    // The police car: a box body, a cabin, a light bar with red and blue lights.
    GameObject* car = w.CreateObject("Car");
    car->transform()->SetPosition({1.8f, 0, 8});
    auto body = mat(0.12f, 0.22f, 0.55f), cabin = mat(0.92f, 0.93f, 0.95f);
    // Parts are children of the car and placed in its local space, so moving the car moves them
    // all.
    auto part = [&](const Vector3& p, const Vector3& s, const std::shared_ptr<Material>& m) {
        GameObject* g = CreatePrimitive(PrimitiveType::Cube, car->transform(), m);
        g->transform()->SetLocalPosition(p);
        g->transform()->SetLocalScale(s);
        return g;
    };
    part({0, 0.65f, 0}, {2.0f, 0.8f, 4.4f}, body);
    part({0, 1.35f, -0.3f}, {1.8f, 0.65f, 2.2f}, cabin);
    auto red = Material::Create(Color(1, 0.1f, 0.1f)), blue = Material::Create(Color(0.1f, 0.3f, 1));
    red->emission = Color(0.8f, 0.05f, 0.05f);
    blue->emission = Color(0.05f, 0.15f, 0.8f);
    part({-0.45f, 1.77f, -0.3f}, {0.8f, 0.18f, 0.35f}, red);
    part({0.45f, 1.77f, -0.3f}, {0.8f, 0.18f, 0.35f}, blue);
    // Only the first element names std::pair; the list's type is deduced from it and the second
    // follows.
    for (auto [x, c] : {std::pair{-1.f, Color(1, 0.15f, 0.1f)}, {1.f, Color(0.15f, 0.35f, 1)}}) {
        GameObject* l = w.CreateObject("Siren", car->transform());
        // 1.5 to each side, while the body ends at 1, so the lights hang outside the bodywork.
        l->transform()->SetLocalPosition({x * 1.5f, 1.6f, -0.3f});
        auto* light = l->AddComponent<Light>();
        light->type = LightType::Point;
        light->color = c;
        light->intensity = 1.3f;
        light->range = 7;
    }

    // A crowd on the road ahead.
    const Color shirts[] = {{0.85f, 0.25f, 0.25f}, {0.95f, 0.8f, 0.25f}, {0.3f, 0.6f, 0.35f}, {0.9f, 0.5f, 0.2f}, {0.5f, 0.35f, 0.7f}, {0.9f, 0.9f, 0.9f}};
    std::vector<std::shared_ptr<Material>> crowdMats;
    for (auto& c : shirts) crowdMats.push_back(Material::Create(c));
    for (int i = 0; i < 90; ++i) {
        // The square root spreads the crowd evenly over the disc; a plain random radius would
        // crowd the middle. A draw of 0.25 gives half the full radius, which encloses a quarter of
        // the area.
        float a = rnd() * 6.283f, r = std::sqrt(rnd()) * 6.5f;
        Block({std::cos(a) * r * 0.8f, 0.9f, 26 + std::sin(a) * r}, {0.55f, 0.9f, 0.55f}, crowdMats[i % crowdMats.size()], PrimitiveType::Capsule);
    }
    GameObject* smokeGo = w.CreateObject("Smoke");
    smokeGo->transform()->SetPosition({-2.5f, 0.3f, 22});
    // Turns the object's forward axis (+Z) straight up.
    smokeGo->transform()->SetRotation(math::Euler(-90, 0, 0));
    auto* smoke = smokeGo->AddComponent<ParticleSystem>();
    smoke->main.startLifetime = MinMax(2.5f, 3.5f);
    smoke->main.startSpeed = MinMax(1.5f, 2.5f);
    smoke->main.startSize = MinMax(1.2f, 2.2f);
    smoke->main.startColor = Color(0.35f, 0.35f, 0.38f, 0.8f);
    smoke->main.simulationSpace = ParticleSystemSimulationSpace::World;
    // Two seconds at this rate make about 28 particles, and the shortest life is 2.5 seconds, so
    // none has died when the count is checked.
    smoke->emission.rateOverTime = 14;
    smoke->colorOverLifetime.enabled = true;
    smoke->colorOverLifetime.color = engine::Gradient::TwoColors(engine::Color::White(), engine::Color(1, 1, 1, 0));
    smoke->sizeOverLifetime.enabled = true;
    smoke->sizeOverLifetime.end = 2.2f;

    // The rig: the real camera's brain and a virtual camera behind and above the car.
    GameObject* camGo = w.CreateObject("Main Camera");
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::Skybox;
    cam->backgroundColor = Color(0.42f, 0.63f, 0.9f);
    cam->farClipPlane = 400;
    camGo->AddComponent<CameraBrain>();
    GameObject* vcamGo = w.CreateObject("CarCam");
    auto* vcam = vcamGo->AddComponent<VirtualCamera>();
    vcam->follow = car;
    vcam->body.bindingMode = BindingMode::WorldSpace;
    // In world space the offset does not turn with the car. From the car at (1.8, 0, 8) it puts
    // the camera at (1.8, 26, -9).
    vcam->body.followOffset = Vector3(0, 26, -17);
    vcam->lens.fieldOfView = 58;
    // Pitched 47 degrees down from a height of 26, the view centre meets the ground about 24
    // ahead. The car is only 17 ahead, so it appears below the centre.
    vcamGo->transform()->SetRotation(math::Euler(47, 0, 0));
    vcam->priority = 20;

    eng->Advance(2.0);   // the smoke builds up
    // Only the virtual camera was given a place, so this shows that the brain has carried the real
    // one there.
    EXPECT_NEAR(glm::distance(cam->transform()->position(), car->transform()->position() + Vector3(0, 26, -17)), 0, 1e-3);
    const char* env = std::getenv("SQUAD_STREET_PNG");
    std::string file = env && *env ? env : std::string(SQUAD_BINARY_DIR) + "/render_street.png";
    ASSERT_TRUE(rs->SaveScreenshot(file));
    const RenderStats& s = rs->Stats();
    EXPECT_GT(s.objects, 150);
    // With more than 150 objects, this limit can hold only if objects share draws.
    EXPECT_LT(s.drawCalls, 60);
    EXPECT_GT(s.particles, 10);
    // The car body sits in the lower middle of the frame.
    Vector3 carOnScreen = cam->WorldToScreenPoint(car->transform()->position() + Vector3(0, 0.7f, -1.5f));
    auto frame = rs->CaptureFrame();
    // Image rows run opposite to screen y, hence the flip: a screen y of 300 reads row 943. The
    // chosen point lies behind the cabin, whose rear is at -1.4, so the body is what shows.
    Color carPixel = frame->GetPixel(static_cast<int>(carOnScreen.x), height - 1 - static_cast<int>(carOnScreen.y));
    // Comparing channels, not an exact colour, leaves room for light and fog; the body paint has
    // far more blue than red.
    EXPECT_GT(carPixel.b, carPixel.r) << Describe(carPixel);
    std::printf("street: %d objects, %d culled, %d draw calls, %d triangles, %d particles -> %s\n", s.objects, s.culled, s.drawCalls,
                s.triangles, s.particles, file.c_str());
}

} // namespace
