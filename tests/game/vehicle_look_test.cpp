// Headless, with the offscreen renderer: the car on "Maps/Map0" seen close from
// above while its wheels steer and its back tyres slide, smoke and lay marks
// (build/car_look_steer.png, or the folder named by SQUAD_DRIVE_PNG_DIR).
#include <cstdlib>

#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "game/skidmarks.h"
#include "rig_fixture.h"

using namespace rig_test;

namespace {

using VehicleLookTest = RigTest;

TEST_F(VehicleLookTest, SteeredWheelsSmokeAndMarksSeenClose) {
    BootRendered();
    ASSERT_TRUE(engine::RenderSystem::Get()->HasContext());
    Play();
    mover()->SetEnabled(false);   // the wheels alone: they steer the car round
    VehicleControl* vc = carControl();
    // Throttle and steering set directly, so no stick is drawn over the car.
    vc->controlMode = VehicleControl::ControlMode::touch;
    vc->brake = false;   // touch mode leaves the brake as the stick's reading left it
    vc->accelFwd = 1;
    Steps(60);
    // Hard left: the front wheels turn, the back ones slide.
    vc->accelFwd = 0.5f;
    vc->steerAmount = -1;
    Steps(16);
    carBody()->SetVelocity(carBody()->velocity() + vc->transform()->right() * 6.f);
    Steps(4);
    // Seen from ahead and to the left, low: the turned front wheels, the smoke and marks behind.
    engine::Transform* t = vc->transform();
    Vector3 at = t->position() + Vector3(0, 0.4f, 0);
    Vector3 eye = at + t->forward() * 7.f - t->right() * 4.f + Vector3(0, 3.f, 0);
    FixCamera(eye, {0, 0, 0});
    cam()->qxCamera->transform()->SetRotation(engine::math::LookRotation(glm::normalize(at - eye)));
    eng().Frame(0.02);
    Shot("car_look_steer");
    float front = vc->wheels[0].rotation2;
    EXPECT_LT(front, -3.f) << "the front wheel models are turned to the left";
    EXPECT_GT(vc->speed, 5.f) << "on the move";
    EXPECT_FLOAT_EQ(vc->wheels[2].rotation2, 0.f) << "the back ones do not steer";
    EXPECT_GT(world().FindObjectOfType<Skidmarks>()->numMarks, 0);
}

} // namespace
