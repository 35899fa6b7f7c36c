// Police lights (flashing pattern, lamps, siren), spinning parts and the
// off-screen target indicator.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/template.h"
#include "engine/fx/police_light.h"
#include "engine/fx/spin.h"
#include "engine/hud/offscreen_indicator.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"

using namespace engine;
using Json = nlohmann::json;

namespace {

// Fixture with a fresh headless engine for each test. Objects are built from JSON templates at the
// root of its world, and raw component pointers taken from them are good only while those objects
// and the engine live.
class VehicleFxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        EngineOptions o;
        o.headless = true;
        engine_ = std::make_unique<Engine>(o);
    }
    void TearDown() override { engine_.reset(); }
    Engine& eng() { return *engine_; }
    World& world() { return engine_->world(); }
    GameObject* Load(const Json& j) { return Template::FromJson(j, "test")->Instantiate(world(), nullptr); }
    std::unique_ptr<Engine> engine_;
};

// Checks the pattern as a pure function of time and period, without an engine. Each half of 0.3 s
// splits into two slots of 0.15 s, lit for the first 0.12 s: red is on at 0.11, off at 0.13, on
// again at 0.16 and off at 0.28. The time wraps by the period, so 12.31 is 20 periods plus 0.31,
// which is blue. Apart from 0, the samples keep clear of the switching times, where float rounding
// could tip the result either way.
TEST(PoliceLightPattern, RedThenBlueTwoFlashesEach) {
    using S = PoliceLight::Side;
    struct Case {
        double t;
        S side;
    };
    // Period 0.6: red half 0..0.3, blue half 0.3..0.6; in each half two flashes of 40 %.
    for (Case c : {Case{0.0, S::Red}, Case{0.11, S::Red}, Case{0.13, S::None}, Case{0.16, S::Red}, Case{0.28, S::None},
                   Case{0.305, S::Blue}, Case{0.41, S::Blue}, Case{0.43, S::None}, Case{0.46, S::Blue}, Case{0.59, S::None},
                   Case{0.605, S::Red}, Case{12.31, S::Blue}}) {
        EXPECT_EQ(PoliceLight::SideAt(c.t, 0.6f), c.side) << c.t;
    }
}

// Follows one light bar through idle, active, switched off and hidden. The lights and lamps are
// children that the PoliceLight names by path relative to its own object.
TEST_F(VehicleFxTest, LightsFlashAndTheSirenLoopsOnlyWhileActive) {
    Load({{"name", "Bar"},
          {"components", {{{"type", "AudioSource"}, {"playOnAwake", false}},
                          {{"type", "PoliceLight"}, {"redLights", {"RedLight"}}, {"blueLights", {"BlueLight"}}, {"redLamps", {"Red"}},
                           {"blueLamps", {"Blue"}}, {"siren", ""}, {"flashPeriod", 0.6}, {"intensity", 5}}}},
          {"children", {{{"name", "RedLight"}, {"components", {{{"type", "Light"}}}}},
                        {{"name", "BlueLight"}, {"components", {{{"type", "Light"}}}}},
                        {{"name", "Red"}, {"components", {{{"type", "MeshFilter"}, {"primitive", "Box"}}, {{"type", "MeshRenderer"}}}}},
                        {{"name", "Blue"}, {"components", {{{"type", "MeshFilter"}, {"primitive", "Box"}}, {{"type", "MeshRenderer"}}}}}}}});
    auto* pl = world().Find("Bar")->GetComponent<PoliceLight>();
    auto* src = world().Find("Bar")->GetComponent<AudioSource>();
    // One second of mono audio at 44100 Hz, assigned directly so that the siren needs no asset.
    pl->sirenClip = AudioClip::Create("Siren", 44100, 1, 44100);
    auto* red = world().Find("Bar/RedLight")->GetComponent<Light>();
    auto* blue = world().Find("Bar/BlueLight")->GetComponent<Light>();
    // Looks the lamp up anew on each call and returns its emission colour; black means unlit.
    auto lamp = [&](const char* n) { return world().Find(std::string("Bar/") + n)->GetComponent<MeshRenderer>()->material()->emission; };

    // activeLight has not been set yet. At 60 frames a second ten frames end near 0.17 s, where
    // the pattern alone would show red, so dark lights here come from the switch and not from a
    // gap between flashes.
    eng().Frames(10);
    EXPECT_FALSE(red->enabled());
    EXPECT_FALSE(blue->enabled());
    EXPECT_FALSE(pl->sirenPlaying());
    EXPECT_EQ(lamp("Red"), Color::Black());

    pl->activeLight = true;
    int redFrames = 0, blueFrames = 0, both = 0;
    // At 60 frames a second, 72 frames last 1.2 s, two full periods of 0.6 s, so both sides get
    // their flashes.
    for (int i = 0; i < 72; ++i) {
        eng().Frame();
        // The expected side comes from the global game time after the frame, not from the moment
        // of activation. The component has to read the same clock, or its phase would drift from
        // this value.
        PoliceLight::Side expected = PoliceLight::SideAt(Time::timeD(), 0.6f);
        EXPECT_EQ(pl->litSide(), expected);
        redFrames += red->enabled();
        blueFrames += blue->enabled();
        both += red->enabled() && blue->enabled();
        EXPECT_EQ(red->enabled(), expected == PoliceLight::Side::Red);
        EXPECT_EQ(lamp("Blue") != Color::Black(), expected == PoliceLight::Side::Blue);
        EXPECT_TRUE(pl->sirenPlaying());
    }
    // Without these lower bounds the loop would also pass if the pattern stayed at None
    // throughout. Each side is lit for 0.24 s of every period, about 28 of 72 frames at 60 a
    // second.
    EXPECT_GT(redFrames, 10);
    EXPECT_GT(blueFrames, 10);
    EXPECT_EQ(both, 0);
    EXPECT_FLOAT_EQ(red->intensity, 5.f);
    EXPECT_TRUE(src->loop);
    EXPECT_EQ(src->clip, pl->sirenClip);

    pl->activeLight = false;
    eng().Frame();
    EXPECT_FALSE(red->enabled());
    EXPECT_FALSE(blue->enabled());
    EXPECT_FALSE(pl->sirenPlaying());
    EXPECT_EQ(lamp("Red"), Color::Black());
    EXPECT_EQ(lamp("Blue"), Color::Black());

    // A hidden vehicle goes dark and silent at once.
    pl->activeLight = true;
    eng().Frames(3);
    ASSERT_TRUE(pl->sirenPlaying());
    // No frame runs between this call and the checks, so the shutdown has to happen during
    // deactivation; waiting for the next update would leave the lights and siren on.
    world().Find("Bar")->SetActive(false);
    EXPECT_FALSE(red->enabled() || blue->enabled());
    EXPECT_FALSE(src->isPlaying());
}

// Half a second at 90 degrees a second gives 45 degrees. The forward vector starts along +z and
// turns toward +x, so atan2(x, z) reads the yaw directly.
TEST_F(VehicleFxTest, SpinTurnsAboutItsLocalAxisInGameTime) {
    GameObject* rotor = Load({{"name", "Rotor"}, {"components", {{{"type", "Spin"}, {"axis", {0, 1, 0}}, {"degreesPerSecond", 90}}}}});
    eng().Advance(0.5);
    Vector3 f = rotor->transform()->forward();
    EXPECT_NEAR(std::atan2(f.x, f.z) * math::kRad2Deg, 45.f, 1.0f);
    // With the time scale at 0, advancing the engine must leave the rotation as it was.
    Time::SetTimeScale(0);
    Quaternion q = rotor->transform()->rotation();
    eng().Advance(0.5);
    EXPECT_LT(math::Angle(q, rotor->transform()->rotation()), 1e-3f);
    // The time scale is static state, so it is put back to normal before the test ends.
    Time::SetTimeScale(1);
}

// Checks the placement arithmetic alone. The point is in screen units with its depth in z, and a
// negative z lies behind the camera. The 0.9 offset shrinks the half size of 300 by 600 to 270 by
// 540 around the centre (300, 600), which gives arrow limits of x 30 to 570 and y 60 to 1140.
// Angles are in degrees, counterclockwise from the right.
TEST(OffScreenPlacement, BoxesInViewArrowsAtTheEdge) {
    using K = OffScreenIndicator::Kind;
    const Vector2 screen(600, 1200);
    struct Case {
        const char* name;
        Vector3 point;
        bool box, arrow;
        K kind;
        Vector2 at;
        float angle;
    };
    // In the diagonal case the offset from the centre is (-600, -1200). Both axes need the factor
    // 0.45 to fit, giving (-270, -540) and so (30, 60), with the direction kept. In the case
    // behind the camera the offset (600, 0) is negated first, so the arrow lands on the left edge
    // at 30 and points to 180.
    const std::vector<Case> cases = {
        {"in view", {100, 900, 20}, true, true, K::Box, {100, 900}, 0},
        {"in view, no box", {100, 900, 20}, false, true, K::Hidden, {0, 0}, 0},
        {"right of the screen", {900, 600, 20}, true, true, K::Arrow, {570, 600}, 0},
        {"above", {300, 3000, 20}, true, true, K::Arrow, {300, 1140}, 90},
        {"below left, along the diagonal", {-300, -600, 20}, true, true, K::Arrow, {30, 60}, -116.56505f},
        {"behind: mirrored", {900, 600, -20}, true, true, K::Arrow, {30, 600}, 180},
        {"out, no arrow", {900, 600, 20}, true, false, K::Hidden, {0, 0}, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = OffScreenIndicator::Place(c.point, screen, 0.9f, c.box, c.arrow);
        EXPECT_EQ(m.kind, c.kind);
        // A hidden mark has no meaningful position or angle, so only its kind is compared.
        if (c.kind == K::Hidden) continue;
        EXPECT_NEAR(m.position.x, c.at.x, 1e-3f);
        EXPECT_NEAR(m.position.y, c.at.y, 1e-3f);
        // Compared as a wrapped difference, so that 180 and -180 count as the same direction.
        EXPECT_NEAR(math::DeltaAngle(m.angle, c.angle), 0.f, 1e-3f);
    }
}

// One target in front of the camera and one behind it give a box and an arrow. The camera keeps
// its default pose, so the target at z 10 projects to the middle of the screen at a distance of
// 10.
TEST_F(VehicleFxTest, IndicatorMarksLiveTargetsWithTheirSpriteAndDistance) {
    GameObject* camObj = world().CreateObject("Camera");
    camObj->tag = "MainCamera";
    camObj->AddComponent<Camera>();
    Load({{"name", "UI"},
          {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}}, {{"type", "CanvasScaler"}}}},
          {"children", {{{"name", "Indicator"},
                         {"components", {{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
                                         {{"type", "OffScreenIndicator"}, {"screenBoundOffset", 0.9}}}}}}}});
    auto* ind = world().Find("UI/Indicator")->GetComponent<OffScreenIndicator>();
    GameObject* ahead = Load({{"name", "Crowd"},
                              {"transform", {{"position", {0, 0, 10}}}},
                              {"components", {{{"type", "OffScreenTarget"}, {"isCrowd", true}, {"affectedByABMoney", true},
                                               {"targetColorMoney", {0, 0.5, 0, 1}}, {"cop", "Model"}}}},
                              {"children", {{{"name", "Model"}}}}});
    GameObject* behind = Load({{"name", "Pickup"},
                               {"transform", {{"position", {0, 0, -30}}}},
                               {"components", {{{"type", "OffScreenTarget"}, {"needDistanceText", false}, {"targetColor", {0, 1, 0, 1}}}}}});
    eng().Frame();
    auto* t1 = ahead->GetComponent<OffScreenTarget>();
    auto* t2 = behind->GetComponent<OffScreenTarget>();
    // Each target leaves out a different colour in its template, so these two checks read the
    // defaults.
    EXPECT_EQ(t1->targetColor, Color(1, 0, 0, 1)) << "opaque red by default";
    EXPECT_TRUE(t1->isCrowd);
    EXPECT_TRUE(t1->affectedByABMoney);
    EXPECT_EQ(t1->cop.Get(), world().Find("Crowd/Model"));
    EXPECT_EQ(t2->targetColorMoney, Color(0, 1, 0, 1)) << "opaque green by default";

    auto m1 = ind->MarkOf(t1);
    EXPECT_EQ(m1.kind, OffScreenIndicator::Kind::Box);
    Vector2 ui = ui::ScreenSize();
    EXPECT_NEAR(m1.position.x, ui.x / 2, 1.f);
    EXPECT_NEAR(m1.position.y, ui.y / 2, 1.f);
    EXPECT_EQ(m1.distance, 10);
    EXPECT_EQ(m1.text, "10m");
    auto m2 = ind->MarkOf(t2);
    EXPECT_EQ(m2.kind, OffScreenIndicator::Kind::Arrow);
    // Switching the distance text off empties the string only; the distance itself is still
    // measured.
    EXPECT_EQ(m2.text, "");
    EXPECT_EQ(m2.distance, 30);
    // Each visible mark is one child of the indicator, so the child count follows the number of
    // marks.
    EXPECT_EQ(world().Find("UI/Indicator")->transform()->childCount(), 2);

    // A target that goes away takes its mark with it.
    ahead->SetActive(false);
    eng().Frames(2);
    // The target is inactive but not destroyed, so t1 is still a valid pointer to ask about.
    EXPECT_EQ(ind->MarkOf(t1).kind, OffScreenIndicator::Kind::Hidden);
    EXPECT_EQ(world().Find("UI/Indicator")->transform()->childCount(), 1);
}

// Compares the two distance origins in a scene where they differ clearly. The car is at (0, 0, 40)
// and the camera settles at its offset, (0, 40, 20). The crowd at (3, 0, 40) is then 3 from the
// car but sqrt(9 + 1600 + 400), about 44.8, from the camera.
TEST_F(VehicleFxTest, IndicatorDistanceCanBeMeasuredFromWhatTheCameraFollows) {
    GameObject* camObj = world().CreateObject("Camera");
    camObj->tag = "MainCamera";
    camObj->AddComponent<Camera>();
    camObj->AddComponent<CameraBrain>();
    GameObject* car = world().CreateObject("Car");
    car->transform()->SetPosition({0, 0, 40});
    GameObject* vcam = Load({{"name", "VCam"},
          {"components", {{{"type", "VirtualCamera"}, {"priority", 10},
                           {"body", {{"followOffset", {0, 40, -20}}, {"xDamping", 0}, {"yDamping", 0}, {"zDamping", 0}}}}}}});
    // The template names no target, so the car is attached here, before the first frame runs.
    vcam->GetComponent<VirtualCamera>()->follow.Reset(car);
    // A want of 0 marks the case whose expected distance is worked out from the camera's position
    // in the loop.
    struct Case { const char* from; int want; } cases[] = {{"CameraTarget", 3}, {"Camera", 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.from);
        GameObject* ui = Load({{"name", std::string("UI") + c.from},
              {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}}, {{"type", "CanvasScaler"}}}},
              {"children", {{{"name", "Indicator"},
                             {"components", {{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
                                             {{"type", "OffScreenIndicator"}, {"distanceFrom", c.from}}}}}}}});
        // A crowd the car stands in reads a few metres, not the camera's height.
        GameObject* crowd = Load({{"name", "Crowd"}, {"transform", {{"position", {3, 0, 40}}}}, {"components", {{{"type", "OffScreenTarget"}}}}});
        eng().Frames(2);
        auto* ind = ui->transform()->Find("Indicator")->gameObject()->GetComponent<OffScreenIndicator>();
        auto m = ind->MarkOf(crowd->GetComponent<OffScreenTarget>());
        // Read after the frames, because the camera takes its followed position only while they
        // run. The result is rounded to whole metres, so 44.8 becomes 45.
        int want = c.want ? c.want : static_cast<int>(std::lround(math::Distance(camObj->transform()->position(), Vector3(3, 0, 40))));
        EXPECT_EQ(m.distance, want);
        EXPECT_GT(math::Distance(camObj->transform()->position(), Vector3(3, 0, 40)), 40.f);
        engine::Destroy(ui);
        engine::Destroy(crowd);
        // Runs a frame after the destroy calls so that the old canvas and crowd are gone before
        // the next case loads its own.
        eng().Frame();
    }
}

} // namespace
