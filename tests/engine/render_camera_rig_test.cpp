// The virtual-camera rig: choice by priority, blends, follow with damping,
// look-at, template fields. Needs no GL.
#include <gtest/gtest.h>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/data/template.h"
#include "engine/render/camera.h"

using namespace engine;

namespace {

// Moves its object in LateUpdate, as game code may.
class LateMover : public Component {
public:
    // Added once per LateUpdate. It starts at zero, so attaching the component moves nothing until
    // a test sets a step.
    Vector3 step{0.f};
    void LateUpdate() override { transform()->SetPosition(transform()->position() + step); }
};

} // namespace

ENGINE_REGISTER_COMPONENT(LateMover, Component)

namespace {

// Gives every test a fresh headless engine whose world holds one object carrying both the Camera
// and the CameraBrain. Tests add virtual cameras with VCam, run frames, and read the outcome from
// the real camera's transform and lens.
class CameraRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        // A fixed step of 1/60 s lets tests count time in frames: 60 frames are one second, 15 a
        // quarter.
        Make(1.0 / 60.0);
    }
    // May be called again within a test. The old engine is destroyed before the new one is built,
    // so two never exist at once. Every object pointer taken earlier, including those from VCam,
    // is dead afterwards; camera and brain are pointed at the new world.
    void Make(double frameDelta) {
        eng.reset();
        EngineOptions o;
        o.headless = true;
        o.frameDelta = frameDelta;
        eng = std::make_unique<Engine>(o);
        GameObject* cam = eng->world().CreateObject("Main Camera");
        camera = cam->AddComponent<Camera>();
        brain = cam->AddComponent<CameraBrain>();
    }
    // The component becomes active on creation, so among equal priorities the order of VCam calls
    // decides which was activated last.
    VirtualCamera* VCam(const std::string& name, int priority, const Vector3& pos, float fov = 60.f) {
        GameObject* go = eng->world().CreateObject(name);
        go->transform()->SetPosition(pos);
        auto* v = go->AddComponent<VirtualCamera>();
        v->priority = priority;
        v->lens.fieldOfView = fov;
        return v;
    }
    Vector3 CamPos() const { return camera->transform()->position(); }

    // Owns the world and everything in it; the two raw pointers below are borrowed and last only
    // until the next Make.
    std::unique_ptr<Engine> eng;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(CameraRigTest, ShowsTheHighestPriorityAndBlendsOnChange) {
    VirtualCamera* a = VCam("A", 10, {0, 0, 0}, 40);
    VirtualCamera* b = VCam("B", 20, {10, 0, 0}, 80);
    eng->Frame();
    // The first choice is a cut.
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(glm::distance(CamPos(), Vector3(10, 0, 0)), 0, 1e-5);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 80);

    VirtualCamera* from = nullptr;
    VirtualCamera* to = nullptr;
    // Added after the first frame, so the initial choice is not recorded and only the switch from
    // b to a fills the two pointers. The handler receives the new camera first, then the previous
    // one.
    brain->cameraActivated.Add([&](VirtualCamera* n, VirtualCamera* p) { to = n; from = p; });
    a->priority = 30;
    eng->Frames(60);   // 1 s of the default 2 s blend
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    EXPECT_EQ(to, a);
    EXPECT_EQ(from, b);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_NEAR(brain->BlendProgress(), 0.5f, 1e-3);
    // Ease in and out is symmetric: half time, half way.
    EXPECT_NEAR(CamPos().x, 5.f, 1e-2);
    EXPECT_NEAR(camera->fieldOfView, 60.f, 0.1f);
    eng->Frames(30);   // 1.5 s: past half way, not there yet
    EXPECT_GT(CamPos().x, 0.f);
    // At three quarters of the time a linear blend from 10 to 0 would stand at 2.5. Easing out is
    // already further along, so x must be below that.
    EXPECT_LT(CamPos().x, 5.f * (1 - 0.5f));
    // Brings the total to 151 frames, one more than the 2 s need, so rounding in the summed steps
    // cannot leave the blend unfinished.
    eng->Frames(31);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(CamPos().x, 0.f, 1e-5);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40);
}

TEST_F(CameraRigTest, EqualPrioritiesGoToTheLatestActivated) {
    VirtualCamera* a = VCam("A", 10, {0, 0, 0});
    VirtualCamera* b = VCam("B", 10, {10, 0, 0});
    brain->defaultBlend.style = BlendStyle::Cut;
    eng->Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    // Switching the object off and on counts as a new activation, which makes a the latest
    // although b was created after it.
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(true);
    eng->Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    EXPECT_NEAR(CamPos().x, 0.f, 1e-5);
    // Deactivating the shown one falls back to the other.
    a->gameObject()->SetActive(false);
    eng->Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    // Disabling the component counts too; with nothing live the camera stays.
    b->SetEnabled(false);
    eng->Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
    EXPECT_NEAR(CamPos().x, 10.f, 1e-5);
}

TEST_F(CameraRigTest, BlendStylesAndTimes) {
    // expectX is 12 times the eased progress. For EaseInOut at a quarter of the time, 3 * 0.25^2 -
    // 2 * 0.25^3 = 0.15625, giving x = 1.875 where Linear gives 3.
    struct Case { BlendStyle style; float time; int frames; float expectX; };
    // Switch from x = 0 to x = 12 and look after `frames` frames.
    const std::vector<Case> cases = {
        {BlendStyle::Cut, 2.f, 1, 12.f},
        {BlendStyle::Linear, 1.f, 15, 3.f},      // a quarter of the way
        {BlendStyle::EaseInOut, 1.f, 15, 12.f * 0.15625f},
        {BlendStyle::EaseInOut, 0.f, 1, 12.f},  // no time: a cut
        {BlendStyle::Linear, 0.5f, 30, 12.f},   // done
    };
    for (auto& c : cases) {
        // A new engine per case keeps one blend from leaking into the next. It must come before
        // defaultBlend is set, because it replaces the brain.
        Make(1.0 / 60.0);
        VirtualCamera* a = VCam("A", 20, {0, 0, 0});
        VirtualCamera* b = VCam("B", 10, {12, 0, 0});
        (void)a;
        brain->defaultBlend = {c.style, c.time};
        // Lets A be shown first; without this frame B would be the first choice and simply cut in.
        eng->Frame();
        b->priority = 30;
        // The switching frame already counts towards the blend: one frame of the 1 s Linear case
        // is worth 0.2 units, ten times the tolerance below.
        eng->Frames(c.frames);
        EXPECT_NEAR(CamPos().x, c.expectX, 0.02f) << static_cast<int>(c.style) << " " << c.time;
    }
}

TEST_F(CameraRigTest, SwitchingMidBlendStartsFromWhatIsShown) {
    VirtualCamera* a = VCam("A", 20, {0, 0, 0});
    VirtualCamera* b = VCam("B", 10, {10, 0, 0});
    VirtualCamera* c = VCam("C", 5, {0, 10, 0});
    brain->defaultBlend = {BlendStyle::Linear, 1.f};
    eng->Frame();
    b->priority = 30;
    eng->Frames(30);   // half way to B
    Vector3 mid = CamPos();
    EXPECT_NEAR(mid.x, 5.f, 0.05f);
    c->priority = 40;
    // One frame covers 1/60 of the roughly 11.2 units from (5, 0, 0) to C, about 0.19. Restarting
    // from A or B instead would jump about 5 units.
    eng->Frame();
    // Barely moved: the new blend starts from the mid-blend picture.
    EXPECT_LT(glm::distance(CamPos(), mid), 0.5f);
    eng->Frames(60);
    EXPECT_NEAR(glm::distance(CamPos(), Vector3(0, 10, 0)), 0, 1e-4);
    (void)a;
}

TEST_F(CameraRigTest, DampingZeroFollowsAtOnce) {
    GameObject* car = eng->world().CreateObject("Car");
    VirtualCamera* v = VCam("Follow", 10, {0, 0, 0});
    v->follow = car;
    v->body.followOffset = Vector3(0, 20, -10);
    v->body.bindingMode = BindingMode::WorldSpace;
    v->SetDamping(0, 0, 0);
    eng->Frame();
    for (int i = 1; i <= 10; ++i) {
        // For i = 1 the car is at (3, 0, 7) and the camera must be at (3, 20, -3) within the same
        // frame.
        car->transform()->SetPosition({i * 3.f, 0, i * 7.f});
        eng->Frame();
        EXPECT_NEAR(glm::distance(CamPos(), Vector3(i * 3.f, 20, i * 7.f - 10)), 0, 1e-4) << i;
    }
    // Moves made in the frame's late updates are seen the same frame.
    auto* mover = car->AddComponent<LateMover>();
    mover->step = Vector3(1, 0, 0);
    Vector3 before = car->transform()->position();
    eng->Frame();
    EXPECT_NEAR(glm::distance(CamPos(), before + Vector3(1, 20, -10)), 0, 1e-4);
}

TEST_F(CameraRigTest, DampingLagsPerAxisIndependentlyOfFrameRate) {
    // Builds a new world for each frame step, makes the car jump 10 units on every axis and
    // returns where the camera is after the given time.
    auto run = [&](double delta, float seconds) {
        Make(delta);
        GameObject* car = eng->world().CreateObject("Car");
        VirtualCamera* v = VCam("Follow", 10, {0, 0, 0});
        v->follow = car;
        v->body.followOffset = Vector3(0, 0, -10);
        v->body.bindingMode = BindingMode::WorldSpace;
        v->SetDamping(0, 1, 1);   // x at once, y and z over about a second
        eng->Frame();
        car->transform()->SetPosition({10, 10, 10});
        eng->Advance(seconds);
        return CamPos();
    };
    Vector3 at60 = run(1.0 / 60.0, 0.5f);
    Vector3 at30 = run(1.0 / 30.0, 0.5f);
    EXPECT_NEAR(at60.x, 10.f, 1e-4);   // no damping on x
    // An exponential approach that covers 99 % in 1 s leaves a tenth of the distance after 0.5 s,
    // so y would be near 9.
    EXPECT_GT(at60.y, 5.f);            // most of the way after half the time
    EXPECT_LT(at60.y, 9.99f);
    EXPECT_NEAR(at60.y, at30.y, 0.25f);
    EXPECT_NEAR(at60.z, at30.z, 0.25f);
    Vector3 later = run(1.0 / 60.0, 1.0f);
    EXPECT_NEAR(later.y, 10.f, 0.15f);   // 99 % after the damping time
    // Damp takes the distance left, the damping time and the frame step, and returns how much of
    // that distance to move now. Zero damping returns all of it.
    EXPECT_NEAR(VirtualCamera::Damp(1, 1, 1), 0.99f, 1e-4);
    EXPECT_FLOAT_EQ(VirtualCamera::Damp(5, 0, 0.016f), 5);
    EXPECT_FLOAT_EQ(VirtualCamera::Damp(5, 1, 0), 0);   // stopped time: no move
}

TEST_F(CameraRigTest, OffsetFollowsTheTargetHeadingAndLookAtAims) {
    GameObject* car = eng->world().CreateObject("Car");
    car->transform()->SetRotation(math::Euler(0, 90, 0));   // facing +X
    VirtualCamera* v = VCam("Follow", 10, {0, 0, 0});
    v->follow = car;
    v->lookAt = car;
    // No binding mode is set here, so the default one turns the offset with the car: at a yaw of
    // 90 degrees, 10 behind along -Z becomes 10 along -X.
    v->body.followOffset = Vector3(0, 5, -10);
    v->SetDamping(0, 0, 0);
    eng->Frame();
    // Behind the car means -X now.
    EXPECT_NEAR(glm::distance(CamPos(), Vector3(-10, 5, 0)), 0, 1e-4);
    Vector3 fwd = camera->transform()->forward();
    EXPECT_NEAR(glm::dot(fwd, glm::normalize(Vector3(10, -5, 0))), 1.f, 1e-4);
    // Without a look-at target the virtual camera keeps its own rotation.
    v->lookAt.Reset();
    v->transform()->SetRotation(math::Euler(60, 0, 0));
    eng->Frame();
    EXPECT_LT(math::Angle(camera->transform()->rotation(), math::Euler(60, 0, 0)), 0.01f);
}

TEST_F(CameraRigTest, TemplateFields) {
    auto tpl = Template::FromJson(Json::parse(R"({
        "name": "Rig",
        "children": [
            {"name": "Car"},
            {"name": "CarCam", "components": [{"type": "VirtualCamera", "priority": 20, "follow": "Car", "lookAt": "Car",
                "lens": {"fieldOfView": 35},
                "body": {"followOffset": [0, 30, -12], "xDamping": 0.5, "yDamping": 0, "zDamping": 2, "bindingMode": "WorldSpace"}}]},
            {"name": "Brain", "components": [{"type": "Camera"}, {"type": "CameraBrain", "defaultBlend": {"style": "Linear", "time": 0.75}}]}
        ]})"), "Rig");
    GameObject* root = tpl->Instantiate(eng->world());
    ASSERT_NE(root, nullptr);
    auto* v = root->transform()->Find("CarCam")->gameObject()->GetComponent<VirtualCamera>();
    EXPECT_EQ(v->priority, 20);
    // The JSON gives only the name "Car"; it must resolve to the object made by this same
    // instantiation.
    EXPECT_EQ(v->follow.Get(), root->transform()->Find("Car")->gameObject());
    EXPECT_FLOAT_EQ(v->lens.fieldOfView, 35);
    EXPECT_EQ(v->body.followOffset, Vector3(0, 30, -12));
    EXPECT_FLOAT_EQ(v->body.zDamping, 2);
    EXPECT_EQ(v->body.bindingMode, BindingMode::WorldSpace);
    auto* b = root->transform()->Find("Brain")->gameObject()->GetComponent<CameraBrain>();
    EXPECT_EQ(b->defaultBlend.style, BlendStyle::Linear);
    EXPECT_FLOAT_EQ(b->defaultBlend.time, 0.75f);

    // Created before the bad template is parsed and instantiated, so that the error is captured.
    LogCapture cap;
    auto bad = Template::FromJson(Json::parse(R"({"name": "Bad", "components": [{"type": "VirtualCamera", "lens": {"zoom": 2}}]})"), "Bad");
    // An unknown key inside a nested struct makes the whole instantiation return null, and the log
    // names the full path of component, struct and key.
    EXPECT_EQ(bad->Instantiate(eng->world()), nullptr);
    EXPECT_TRUE(cap.ContainsSubstring("VirtualCamera.lens.zoom"));
}

} // namespace
