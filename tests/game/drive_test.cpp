// Headless, with the offscreen renderer: the car is driven with the joystick
// up the middle avenue of "Maps/Map0" and round the corner at the first
// crossing, and the follow camera's frames are saved as PNG files
// (build/drive_map0_*.png, or the folder named by SQUAD_DRIVE_PNG_DIR).
#include <cstdlib>

#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "rig_fixture.h"

using namespace rig_test;

namespace {

class DriveTest : public RigTest {
protected:
    // Shares of the frame that read as asphalt, as a light facade and as the car's blue.
    struct Look {
        float asphalt = 0, facade = 0, blue = 0;
    };
    static Look LookOf(const engine::Texture& t) {
        Look l;
        int n = 0;
        for (int y = 0; y < t.height; y += 4)
            for (int x = 0; x < t.width; x += 4) {
                engine::Color c = t.GetPixel(x, y);
                ++n;
                float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
                if (mx < 0.32f && mx - mn < 0.06f) l.asphalt += 1;
                else if (mx > 0.45f && mx - mn > 0.12f && !(c.b > c.r + 0.3f)) l.facade += 1;
                if (c.b > 0.45f && c.b > c.r + 0.3f && c.b > c.g + 0.15f) l.blue += 1;
            }
        l.asphalt /= n;
        l.facade /= n;
        l.blue /= n;
        return l;
    }
    void Drive(const Vector2& dir, double seconds) {
        ASSERT_TRUE(engine::VirtualJoystick::ScriptHold(dir)) << "the in-game screen's stick is on screen";
        double end = engine::Time::timeD() + seconds;
        while (engine::Time::timeD() < end) eng().Frame(1.0 / 30.0);
    }
};

TEST_F(DriveTest, TheCarDrivesUpMap0sAvenueAndRoundTheCornerSeenFromTheFollowCamera) {
    BootRendered();
    ASSERT_TRUE(engine::RenderSystem::Get()->HasContext());
    game()->SetState(States::Playing);
    eng().Frames(30);   // the camera settles behind the car
    engine::Transform* car = carControl()->transform();
    Vector3 start = car->position();
    Shot("drive_map0_0_start");
    Look first = LookOf(*engine::RenderSystem::Get()->CaptureFrame());
    EXPECT_GT(first.asphalt, 0.25f) << "the street fills the middle of the frame";
    EXPECT_GT(first.facade, 0.05f) << "buildings line it";
    EXPECT_GT(first.blue, 0.0005f) << "the car's blue panels";

    // Straight up the avenue (the speed ramps by 0.25 a step; the camera's
    // pitch leaves 0.45 of it along the ground).
    Drive({0, 1}, 2.5);
    Vector3 mid = car->position();
    EXPECT_GT(mid.z - start.z, 10.f);
    EXPECT_NEAR(mid.x, start.x, 1.f) << "it keeps to the avenue";
    EXPECT_NEAR(Yaw(car->rotation()), 0.f, 2.f);
    Shot("drive_map0_1_avenue");
    // The follow camera came along.
    Vector3 camAt = cam()->qxCamera->transform()->position();
    EXPECT_LT(std::fabs(camAt.z - (mid.z - 27)), 12.f);

    // Into the first crossing, then right onto the cross street.
    while (car->position().z < -1.f) Drive({0, 1}, 0.1);
    Drive({1, 0.15f}, 0.4);
    Drive({1, 0}, 0.4);
    // A building that came between the camera and the car is half transparent by now.
    Shot("drive_map0_2_corner");
    Drive({1, 0}, 0.6);
    Vector3 side = car->position();
    EXPECT_GT(side.x - mid.x, 10.f) << "now heading along +x";
    EXPECT_NEAR(Yaw(car->rotation()), 90.f, 12.f);
    EXPECT_LT(std::fabs(side.z), 7.f) << "on the cross street at z = 0";
    Shot("drive_map0_3_cross_street");
    Look last = LookOf(*engine::RenderSystem::Get()->CaptureFrame());
    EXPECT_GT(last.asphalt, 0.15f);
    EXPECT_GT(last.facade, 0.05f);

    engine::VirtualJoystick::ScriptRelease();
    eng().Frames(40);
    EXPECT_LT(mover()->speedPlayer, 1e-3f) << "it coasts to a stop once the finger is off";
}

} // namespace
