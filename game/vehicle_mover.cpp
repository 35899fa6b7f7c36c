/*
 * Turns stick input, read relative to the camera, into a speed ramp, a ground direction and a
 * bounded turn of the rigidbody. Move() runs one step: it adjusts speedPlayer, hands a direction
 * to the subclass's MovePosition(), turns through SteerRotation() when there is input, and ends in
 * AfterMove(). Init() must run for Game's state changes to reach the mover, since they set canMove
 * and release the stick. Move() does not test MayMove() itself, so that check belongs to its
 * callers.
 */
#include "game/vehicle_mover.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/cam.h"
#include "game/player.h"

namespace {
// Set every frame: by number, not by name.
int MovingParam() {
    static const int id = engine::Animator::StringToHash("Moving");
    return id;
}
} // namespace

using engine::Vector3;
namespace math = engine::math;

void VehicleMover::Reflect(engine::TypeBuilder<VehicleMover>& t) {
    t.Field("canMove", &VehicleMover::canMove)
        .Field("joystick", &VehicleMover::joystick)
        .Field("mvtAnimator", &VehicleMover::mvtAnimator)
        .Field("SPEED_ROTATION", &VehicleMover::SPEED_ROTATION)
        .Field("speedPlayer", &VehicleMover::speedPlayer)
        .Field("maxSpeed", &VehicleMover::maxSpeed)
        .Field("accelationFactor", &VehicleMover::accelationFactor)
        .Field("decelerateFactor", &VehicleMover::decelerateFactor)
        .Field("Engine", &VehicleMover::Engine)
        .Field("_oldDirection", &VehicleMover::_oldDirection);
}

void VehicleMover::Init() {
    Game* g = GAME.Get();
    if (!g) {
        engine::Log::Error(TypeName() + ": Game is not set; the mover does not follow the game state");
        return;
    }
    // The listener captures this, so the token is kept for OnDestroyNotQuitting() to remove it
    // before the mover is gone.
    stateToken_ = g->onStateChanged.Add(this, [this](Game::States s) { Game_onStateChanged(s); });
}

void VehicleMover::OnDestroyNotQuitting() {
    if (Game* g = GAME.Get(); g && stateToken_) g->onStateChanged.Remove(stateToken_);
    stateToken_ = 0;
}

void VehicleMover::Game_onStateChanged(Game::States state) {
    // Other states leave canMove as it is; MayMove() stops the vehicle there through its own
    // Playing() test.
    if (state == Game::States::Playing) {
        engine::Log::Info("Game Started ! from mvt Controller !  , canMove set to True");
        canMove = true;
        return;
    }
    // A mover whose stick is not known yet has nothing to release.
    if (engine::VirtualJoystick* j = joystick.Get()) j->Release();
}

bool VehicleMover::Playing() const {
    Game* g = GAME.Get();
    return g && g->state() == Game::States::Playing;
}

bool VehicleMover::MayMove() const {
    Player* p = PLAYER.Get();
    return canMove && Playing() && p && !p->isOut;
}

// Speed 10 of 20 gives 0.5. A maxSpeed of zero gives 0 instead of a division by zero.
float VehicleMover::SpeedRatio() const { return maxSpeed != 0.f ? std::clamp(speedPlayer / maxSpeed, 0.f, 1.f) : 0.f; }

void VehicleMover::Accelerate() { speedPlayer = std::min(maxSpeed, speedPlayer + accelationFactor); }
void VehicleMover::Decelerate() { speedPlayer = std::max(0.f, speedPlayer - decelerateFactor); }

// The ramp advances per call, not per second: with the default factors, speed climbs from 10 to 20
// in ten steps with input and falls from 20 to 0 in seven without.
void VehicleMover::Move() {
    Cam* cam = CAM.Get();
    engine::Camera* camera = cam ? cam->qxCamera.Get() : nullptr;
    engine::VirtualJoystick* stick = joystick.Get();
    if (!camera || !stick) {
        if (!reportedNoCamera_) engine::Log::Error(TypeName() + ": no camera or no joystick to steer by; the vehicle stays");
        // Latched so that a missing camera or stick is logged once, not at every step.
        reportedNoCamera_ = true;
        return;
    }
    engine::Transform* ct = camera->transform();
    Vector3 f = ct->forward(), r = ct->right();
    float v = stick->Vertical(), h = stick->Horizontal();
    // Height is dropped and d is not normalised, so its length follows both the stick's deflection
    // and the camera's pitch: full forward with the camera pitched 60 degrees down gives 0.5.
    Vector3 d(f.x * v + r.x * h, 0.f, f.z * v + r.z * h);
    // Compares a squared length, so the stick counts as idle below 1e-5. The vehicle then coasts
    // along the last steered direction while its speed runs down.
    if (glm::dot(d, d) < 1e-10f) {
        speedPlayer = std::max(0.f, speedPlayer - decelerateFactor);
        if (engine::Animator* a = mvtAnimator.Get()) a->SetBool(MovingParam(), false);
        MovePosition(_oldDirection);
        AfterMove(false, Vector3(0.f), h);
        return;
    }
    speedPlayer = std::min(maxSpeed, speedPlayer + accelationFactor);
    _oldDirection = d;
    MovePosition(d);
    // p stays in the stick's own axes because SteerYaw() applies the camera's rotation; passing d
    // would apply it twice.
    Vector3 p(h, 0.f, v);
    float len = glm::length(p);
    p = len > 1e-5f ? p / len : Vector3(0.f);
    SteerRotation(p);
    if (engine::Animator* a = mvtAnimator.Get()) a->SetBool(MovingParam(), true);
    AfterMove(true, p, h);
}

float VehicleMover::SteerYaw(const engine::Matrix4& m, const Vector3& panDirection) {
    // The zero fourth component keeps the camera's position out of the result, leaving a pure
    // direction.
    engine::Vector4 w4 = m * engine::Vector4(panDirection, 0.f);
    engine::Vector2 g(w4.x, w4.z);
    float len = glm::length(g);
    // Written as a negated comparison so that a NaN length also ends here.
    if (!(len * 1.f >= 1e-15f) || !std::isfinite(len)) return 0.f;
    float c = std::clamp(g.y / len, -1.f, 1.f);
    float angle = std::acos(c) * math::kRad2Deg;
    // acos only yields 0 to 180 degrees, so the side comes from x: a ground direction of (1, 0)
    // gives 90 and (-1, 0) gives -90.
    return g.x >= 0.f ? angle : -angle;
}

engine::Quaternion VehicleMover::TurnToward(const engine::Quaternion& current, const engine::Quaternion& target, float maxDegrees) {
    // q and -q are the same rotation, hence the absolute value.
    float d = std::fabs(glm::dot(current, target));
    float angle = d > 0.999999f ? 0.f : 2.f * std::acos(std::min(d, 1.f)) * math::kRad2Deg;
    // Near-equal rotations snap to the target, which also keeps zero out of the division below.
    // Otherwise, with 100 degrees left and a limit of 25, the slerp covers a quarter of the way;
    // with 10 left it arrives.
    if (angle == 0.f) return target;
    return glm::normalize(glm::slerp(current, target, std::min(1.f, maxDegrees / angle)));
}

void VehicleMover::SteerRotation(const Vector3& panDirection) {
    engine::Rigidbody* rb = _rb.Get();
    Cam* cam = CAM.Get();
    engine::Camera* camera = cam ? cam->qxCamera.Get() : nullptr;
    if (!rb || !camera) return;
    float yaw = SteerYaw(camera->transform()->localToWorldMatrix(), panDirection);
    // The target has yaw only, so turning also brings any pitch or roll back toward level.
    engine::Quaternion target = math::Euler(0.f, yaw, 0.f);
    rb->MoveRotation(TurnToward(glm::normalize(rb->rotation()), target, SPEED_ROTATION));
}

engine::Transform* VehicleMover::ClosestTarget() {
    Vector3 from = transform()->position();
    engine::Transform* best = nullptr;
    float bestDistance = 0.f;
    // The box keeps to the world axes and does not turn with the vehicle. It is centred on
    // SearchCentre(), yet distances are measured from the vehicle's own position to each object's
    // origin; on a tie the first one found stays.
    for (engine::Collider* c : engine::Physics::OverlapBox(SearchCentre(), kTargetBoxHalfExtents, math::Identity(), kTargetLayerMask)) {
        engine::Transform* t = c->gameObject()->transform();
        float dist = math::Distance(from, t->position());
        if (!best || dist < bestDistance) {
            best = t;
            bestDistance = dist;
        }
    }
    return best;
}

ENGINE_REGISTER_COMPONENT(VehicleMover, QXBehaviour)
