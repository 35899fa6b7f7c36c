// The camera rig on the shipped scene: priorities, zoom cameras, follow
// damping by state, and buildings between the camera and the car fading out
// and back within half a second on their own materials.
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tweens.h"
#include "rig_fixture.h"

using engine::LogCapture;
using namespace rig_test;

namespace {

class CamTest : public RigTest {
protected:
    // Which cameras are switched on, regardless of priority. The literals in the tests follow this
    // order: car, helicopter, car zoom, helicopter zoom, on foot.
    struct Live {
        bool car, heli, carZoom, heliZoom, onFoot;
        bool operator==(const Live&) const = default;
    };
    Live LiveCams() {
        auto on = [](engine::VirtualCamera* v) { return v->gameObject()->activeInHierarchy(); };
        Cam* c = cam();
        return {on(c->vCamCar.Get()), on(c->vCamHelicopter.Get()), on(c->vCamCarZoom.Get()), on(c->vCamHeliZoom.Get()),
                on(c->vCamPlayer.Get())};
    }
    // Runs a frame before asking, so the brain has seen the latest priorities and switches;
    // calling it therefore moves the game on.
    engine::VirtualCamera* Shown() {
        eng().Frame();
        return cam()->qxCamera->GetComponent<engine::CameraBrain>()->ActiveVirtualCamera();
    }
    // A building standing on the street between the camera and the car, with
    // a roof on a second renderer and a material shared with a twin.
    engine::GameObject* Building(const std::string& name, const Vector3& at, std::shared_ptr<engine::Material> wall) {
        engine::GameObject* b = engine::CreatePrimitive(engine::PrimitiveType::Cube, nullptr, wall);
        b->name = name;
        b->tag = "Building";
        b->transform()->SetPosition(at);
        b->transform()->SetLocalScale({6, 24, 6});
        b->AddComponent<engine::BoxCollider>();
        engine::GameObject* roof = engine::CreatePrimitive(engine::PrimitiveType::Cube, b->transform(), engine::Material::Create({0.5f, 0.5f, 0.5f, 1}));
        // In the parent's scale 0.5 is half of 24, which puts the roof 12 above the centre, on top
        // of the building.
        roof->transform()->SetLocalPosition({0, 0.5f, 0});
        roof->transform()->SetLocalScale({0.9f, 0.05f, 0.9f});
        return b;
    }
    static std::vector<float> Alphas(engine::GameObject* b) {
        std::vector<float> out;
        for (auto* r : b->GetComponentsInChildren<engine::MeshRenderer>())
            for (auto& m : r->materials()) out.push_back(m->color.a);
        return out;
    }
    // An empty list fails, so a building without materials cannot pass as faded.
    static bool AllNear(const std::vector<float>& v, float a, float tol = 1e-3f) {
        for (float x : v)
            if (std::fabs(x - a) > tol) return false;
        return !v.empty();
    }
};

TEST_F(CamTest, PrioritiesChooseTheFollowCamera) {
    Boot(1);
    struct Case {
        const char* name;
        std::function<void(Cam*)> act;
        int car, heli, onFoot;
    };
    // The rows run in turn on one rig. Each setter has to raise its own camera to 20 and also put
    // the previous winner back to 10, which is why all three are compared.
    const std::vector<Case> cases = {
        {"SetHeliCamera", [](Cam* c) { c->SetHeliCamera(); }, 10, 20, 10},
        {"SetPlayerCamera", [](Cam* c) { c->SetPlayerCamera(); }, 10, 10, 20},
        {"SetCarCamera", [](Cam* c) { c->SetCarCamera(); }, 20, 10, 10},
        {"SetCamera(true)", [](Cam* c) { c->SetCamera(true); }, 10, 20, 10},
        {"SetCamera(false)", [](Cam* c) { c->SetCamera(false); }, 20, 10, 10},
    };
    int zoomCar = cam()->vCamCarZoom->priority, zoomHeli = cam()->vCamHeliZoom->priority;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(cam());
        EXPECT_EQ(cam()->vCamCar->priority, c.car);
        EXPECT_EQ(cam()->vCamHelicopter->priority, c.heli);
        EXPECT_EQ(cam()->vCamPlayer->priority, c.onFoot);
        EXPECT_EQ(cam()->vCamCarZoom->priority, zoomCar) << "zoom priorities are scene data";
        EXPECT_EQ(cam()->vCamHeliZoom->priority, zoomHeli);
    }
}

TEST_F(CamTest, ZoomSwapsTheFollowCamerasForTheCurrentVehiclesZoomCamera) {
    // Car level.
    Boot(1);
    EXPECT_EQ(LiveCams(), (Live{true, true, false, false, true})) << "priorities choose among the live follow cameras";
    cam()->CamZoom(true);
    EXPECT_EQ(LiveCams(), (Live{false, false, true, false, true})) << "the on-foot camera is not touched";
    EXPECT_EQ(Shown(), cam()->vCamCarZoom.Get());
    cam()->CamZoom(false);
    EXPECT_EQ(LiveCams(), (Live{true, true, false, false, true})) << "both follow cameras are switched on";
    EXPECT_EQ(Shown(), cam()->vCamCar.Get());

    // On foot: the on-foot camera keeps 20 and beats the zoom camera's scene priority.
    Play();
    // GoOut toggles: this call steps out of the car, the second one below goes back in.
    player()->GoOut();
    cam()->CamZoom(true);
    EXPECT_EQ(cam()->vCamPlayer->priority, 20);
    EXPECT_TRUE(cam()->vCamCarZoom->gameObject()->activeSelf());
    EXPECT_TRUE(cam()->vCamPlayer->gameObject()->activeSelf()) << "the on-foot camera is not touched";
    EXPECT_EQ(Shown(), cam()->vCamPlayer.Get());
    player()->GoOut();
    EXPECT_EQ(Shown(), cam()->vCamCarZoom.Get()) << "back in the car inside the zone";

    // Helicopter level: its own zoom camera.
    Boot(5);
    // The level decides which zoom camera is used; the car's stays off although the call is the
    // same as on level 1.
    cam()->CamZoom(true);
    EXPECT_FALSE(cam()->vCamCarZoom->gameObject()->activeSelf());
    EXPECT_TRUE(cam()->vCamHeliZoom->gameObject()->activeSelf());
    EXPECT_EQ(Shown(), cam()->vCamHeliZoom.Get());
    cam()->CamZoom(false);
    EXPECT_EQ(Shown(), cam()->vCamHelicopter.Get());
}

TEST_F(CamTest, TheLevelStartSwitchesTheZoomOff) {
    Boot(1);
    // Zoom is on when the level is lost. Without a reset at level start the new level would open
    // with both vehicle follow cameras off.
    cam()->CamZoom(true);
    Play();
    game()->SetState(States::Lose);
    game()->SetState(States::Home);
    eng().Frame();   // the new level's first frame
    EXPECT_EQ(LiveCams(), (Live{true, true, false, false, true}));
}

TEST_F(CamTest, OnlyTheCarCameraDampingFollowsTheState) {
    Boot(1);
    // Packs the three axes into one vector, so a single comparison covers them.
    auto damping = [](engine::VirtualCamera* v) { return Vector3(v->body.xDamping, v->body.yDamping, v->body.zDamping); };
    Vector3 heli = damping(cam()->vCamHelicopter.Get()), zoom = damping(cam()->vCamCarZoom.Get());
    EXPECT_EQ(damping(cam()->vCamCar.Get()), Vector3(0.f)) << "Home on the first frame";
    struct Step {
        States state;
        float damping;
    };
    // The order of the steps matters: None keeps what was there, so it expects 0 after Lose but 1
    // after Playing.
    for (Step s : {Step{States::Playing, 1}, Step{States::Win, 0}, Step{States::Home, 0}, Step{States::Playing, 1}, Step{States::Lose, 0},
                   Step{States::None, 0}, Step{States::Playing, 1}, Step{States::None, 1}}) {
        game()->SetState(s.state);
        EXPECT_EQ(damping(cam()->vCamCar.Get()), Vector3(s.damping)) << static_cast<int>(s.state);
        EXPECT_EQ(damping(cam()->vCamHelicopter.Get()), heli);
        EXPECT_EQ(damping(cam()->vCamCarZoom.Get()), zoom);
    }
    LogCapture cap;
    // Calls the handler directly with a value it does not accept. It must log and leave the
    // damping at the 1 the last step ended with.
    cam()->Game_onStateChanged(static_cast<States>(7));
    EXPECT_TRUE(cap.Contains("Cam: argument out of range, parameter name: state, actual value: 7"));
    EXPECT_EQ(damping(cam()->vCamCar.Get()), Vector3(1.f));
    cam()->SetCamFov(47);
    EXPECT_FLOAT_EQ(cam()->vCamCar->lens.fieldOfView, 47.f);
}

TEST_F(CamTest, ABuildingBetweenCameraAndCarFadesWithinHalfASecondAndBack) {
    Boot(1);
    Vector3 car = carControl()->transform()->position();
    // The camera looks down at 45 degrees. At the tower's near face, 18 before the car, the line
    // to the car is 18 up, well under the tower's 24, so the ray meets the wall.
    FixCamera(car + Vector3(0, 30, -30), {45, 0, 0});
    auto wall = engine::Material::Create({0.8f, 0.7f, 0.6f, 1});
    engine::GameObject* b = Building("Tower", car + Vector3(0, 12, -15), wall);
    // Stands 40 to the side, clear of the ray, and shares the wall material, so a fade on the
    // shared material would show on it.
    engine::GameObject* twin = Building("Twin", car + Vector3(40, 12, 0), wall);
    eng().Frame();
    EXPECT_EQ(cam()->test.Get(), b);
    EXPECT_FLOAT_EQ(cam()->WantedAlpha(b), 0.5f);

    // Linear over 0.5 s of game time, started once.
    eng().Advance(0.25);
    // Half the time gives half the way: 1 - 0.5 * 0.25 / 0.5 = 0.75. The fade moves 1 per second,
    // so the tolerance allows about 0.04 s of frame rounding.
    for (float a : Alphas(b)) EXPECT_NEAR(a, 0.75f, 0.04f);
    eng().Advance(0.27);
    EXPECT_TRUE(AllNear(Alphas(b), 0.5f)) << "faded within half a second";
    eng().Advance(1.0);
    EXPECT_TRUE(AllNear(Alphas(b), 0.5f)) << "and stays while it is hit";
    EXPECT_EQ(cam()->fadesStarted(), 1) << "no fade is restarted while the wanted alpha holds";
    EXPECT_LE(engine::Tweens::TotalPlaying(), 2);

    // Its own material instances, in transparent mode; the shared one untouched.
    for (auto* r : b->GetComponentsInChildren<engine::MeshRenderer>()) {
        auto m = r->materials()[0];
        EXPECT_NE(m.get(), wall.get());
        EXPECT_EQ(m->GetTag("RenderType"), "Transparent");
        EXPECT_EQ(m->GetInt("_SrcBlend"), 5);
        EXPECT_EQ(m->GetInt("_DstBlend"), 10);
        EXPECT_EQ(m->GetInt("_ZWrite"), 0);
        EXPECT_FALSE(m->IsKeywordEnabled("_ALPHATEST_ON"));
        EXPECT_TRUE(m->IsKeywordEnabled("_ALPHABLEND_ON"));
        EXPECT_FALSE(m->IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
        EXPECT_EQ(m->renderQueue(), 3000);
    }
    EXPECT_FLOAT_EQ(wall->color.a, 1.f);
    EXPECT_EQ(wall->renderQueue(), 2000);
    EXPECT_TRUE(AllNear(Alphas(twin), 1.f));

    // The ray now meets the car: back to 1 within half a second, still transparent mode.
    b->transform()->SetPosition(car + Vector3(-40, 12, 0));
    eng().Advance(0.52);
    EXPECT_TRUE(AllNear(Alphas(b), 1.f));
    EXPECT_EQ(b->GetComponent<engine::MeshRenderer>()->materials()[0]->renderQueue(), 3000);
    // One fade out and one back; holding still added none.
    EXPECT_EQ(cam()->fadesStarted(), 2);
    EXPECT_EQ(cam()->test.Get(), b) << "kept";

    // Nothing hit at all: what is faded stays so.
    b->transform()->SetPosition(car + Vector3(0, 12, -15));
    eng().Advance(0.6);
    ASSERT_TRUE(AllNear(Alphas(b), 0.5f));
    FixCamera(car + Vector3(0, 30, -30), {45, 0, 0});
    carControl()->transform()->SetPosition(car + Vector3(0, 0, 500));   // out of the ray's 100 m
    // The line from the camera to the car still crosses the building, but about 430 away, so it is
    // the ray's length that keeps it from being hit.
    b->transform()->SetPosition(car + Vector3(0, 12, 400));
    eng().Advance(0.6);
    // No hit differs from hitting the car: the car brings the building back to 1, no hit leaves it
    // at 0.5.
    EXPECT_TRUE(AllNear(Alphas(b), 0.5f));
}

TEST_F(CamTest, ACameraStandingOnTheCarLooksNowhereAndChangesNothing) {
    Boot(1);
    Vector3 car = carControl()->transform()->position();
    engine::GameObject* b = Building("Tower", car + Vector3(0, 12, -15), engine::Material::Create({1, 1, 1, 1}));
    // Camera and car share one point, so the direction between them has length zero and cannot be
    // normalized.
    FixCamera(car, {45, 0, 0});
    LogCapture cap;
    eng().Advance(0.3);
    EXPECT_EQ(cam()->test.Get(), nullptr);
    EXPECT_EQ(cam()->fadesStarted(), 0);
    EXPECT_TRUE(AllNear(Alphas(b), 1.f));
    for (auto& l : cap.Lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
}

TEST_F(CamTest, TwoBuildingsInTurnFadeTheFirstBackAndTheSecondOut) {
    Boot(1);
    Vector3 car = carControl()->transform()->position();
    FixCamera(car + Vector3(0, 30, -30), {45, 0, 0});
    // One material for both, so ending at 1 and 0.5 shows that each building fades on its own
    // copy.
    auto wall = engine::Material::Create({0.8f, 0.7f, 0.6f, 1});
    engine::GameObject* first = Building("First", car + Vector3(0, 12, -15), wall);
    engine::GameObject* second = Building("Second", car + Vector3(60, 12, 0), wall);
    eng().Advance(0.6);
    ASSERT_TRUE(AllNear(Alphas(first), 0.5f));
    // Both moves happen between two frames, so the ray goes straight from one building to the
    // other with no clear frame in between.
    first->transform()->SetPosition(car + Vector3(-60, 12, 0));
    second->transform()->SetPosition(car + Vector3(0, 12, -15));
    eng().Advance(0.6);
    EXPECT_TRUE(AllNear(Alphas(first), 1.f));
    EXPECT_TRUE(AllNear(Alphas(second), 0.5f));
    EXPECT_EQ(cam()->test.Get(), second);
    // A destroyed building counts as none.
    engine::Destroy(second);
    eng().Advance(0.1);
    // The reference must read as empty once its building is destroyed, without a new hit replacing
    // it.
    EXPECT_EQ(cam()->test.Get(), nullptr);
}

TEST_F(CamTest, TheFadeRayAimsAtTheCarAlsoOnHelicopterLevels) {
    Boot(5);
    Vector3 car = carControl()->transform()->position();
    FixCamera(car + Vector3(0, 30, -30), {45, 0, 0});
    engine::GameObject* b = Building("Tower", car + Vector3(0, 12, -15), engine::Material::Create({1, 1, 1, 1}));
    eng().Advance(0.6);
    // The car is switched off on this level, yet its transform remains the ray's target.
    EXPECT_FALSE(player()->car->activeSelf());
    EXPECT_EQ(cam()->test.Get(), b);
    EXPECT_TRUE(AllNear(Alphas(b), 0.5f));
}

TEST_F(CamTest, ShippedBuildingsFadeOnTheirOwnMaterials) {
    Boot(1);
    // The tallest building beside the start, between a low camera and the car.
    engine::GameObject* tower = nullptr;
    // Picks the building with the largest world height scale; the earlier one wins a tie because
    // the comparison is strict.
    for (auto* go : world().AllObjects())
        if (go->tag == "Building" && go->activeInHierarchy() && (!tower || go->transform()->lossyScale().y > tower->transform()->lossyScale().y))
            tower = go;
    ASSERT_NE(tower, nullptr);
    Vector3 t = tower->transform()->position();
    // Car and camera stand 20 to either side of the tower's centre on the x axis, and a yaw of 90
    // turns the camera toward +x.
    carControl()->transform()->SetPosition(Vector3(t.x + 20, 0, t.z));
    FixCamera(Vector3(t.x - 20, 2, t.z), {0, 90, 0});
    // Taken before the fade, while the renderer still uses the shared one, so the last line checks
    // the original material.
    auto shared = tower->GetComponent<engine::MeshRenderer>()->sharedMaterial();
    eng().Advance(0.55);
    EXPECT_EQ(cam()->test.Get(), tower);
    EXPECT_TRUE(AllNear(Alphas(tower), 0.5f));
    EXPECT_FLOAT_EQ(shared->color.a, 1.f) << "other buildings share that material and stay opaque";
}

} // namespace
