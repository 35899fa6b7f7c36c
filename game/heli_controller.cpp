/*
 * Flies the helicopter once per physics step: engine sound, then movement if allowed, then the
 * tilt of the model. AfterMove turns the stick into the normalised hMove, and TiltProcess eases
 * hTilt, in degrees, toward it and applies the result to the first child, leaving the root's own
 * rotation alone.
 */
#include "game/heli_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/codecs.h"
#include "game/a_menu.h"

void HeliController::Reflect(engine::TypeBuilder<HeliController>& t) {
    t.Field("hMove", &HeliController::hMove)
        .Field("hTilt", &HeliController::hTilt)
        .Field("TurnTiltForce", &HeliController::TurnTiltForce)
        .Field("ForwardTiltForce", &HeliController::ForwardTiltForce)
        .Field("tiltFactor", &HeliController::tiltFactor)
        .Field("Missile", &HeliController::Missile)
        .Field("MissileLauncher", &HeliController::MissileLauncher);
}

void HeliController::Awake() {
    QXBehaviour::Awake();
    _rb.Reset(GetComponent<engine::Rigidbody>());
    Game* g = GAME.Get();
    AMenuGame* menu = g ? g->menuGame.Get() : nullptr;
    if (menu) joystick = menu->Joystick();
    else engine::Log::Error("HeliController: no in-game screen to take the joystick from");
}

void HeliController::FixedUpdate() {
    SoundEngine();
    if (MayMove()) Move();
    // Runs even when movement is barred, so the body goes on easing toward the last hMove instead
    // of freezing in mid-tilt.
    TiltProcess();
}

void HeliController::MovePosition(const engine::Vector3& direction) {
    if (engine::Rigidbody* rb = _rb.Get()) rb->MovePosition(rb->position() + direction * speedPlayer * engine::Time::deltaTime());
}

void HeliController::SoundEngine() {
    engine::AudioSource* e = Engine.Get();
    if (!e) return;
    float t = SpeedRatio();
    e->pitch = 1.f + 0.5f * t;
    // Heard in play like the car's engine; silent in every other state.
    e->volume = Playing() ? 0.1f + 0.4f * t : 0.f;
}

void HeliController::AfterMove(bool input, const engine::Vector3& p, float h) {
    float step = tiltFactor * engine::Time::fixedDeltaTime();
    // Default step with no turn: x moves back toward zero and settles within one step of it. With
    // tiltFactor 1 and a 0.02 s physics step, 0.5 becomes 0.48. A turn beyond the 0.4 dead zone
    // replaces this step below.
    float a = hMove.x > 0.f ? -step : (hMove.x < 0.f ? step : 0.f);
    if (input && glm::dot(p, p) > 0.f && std::fabs(h) > 0.4f) {
        if (h > 0.f) {
            a = step;
            engine::Log::Info("TURNING RIGHT !! ");
        } else {
            a = -step;
            engine::Log::Info("TRUNING LEFT !! ");
        }
    }
    // Forward tilt grows while there is input and sinks otherwise. With ForwardTiltForce 20 the
    // clamped range of -0.25 to 1 means a target pitch between -5 and 20 degrees.
    float b = input ? step : -step;
    hMove.x = std::clamp(hMove.x + a, -1.f, 1.f);
    hMove.y = std::clamp(hMove.y + b, -0.25f, 1.f);
}

void HeliController::TiltProcess() {
    // Used as the fraction of the remaining gap closed per step: from 0 toward 30 degrees, a 0.02
    // s step gives 0.6. The upper clamp keeps a long step from overshooting the target.
    float k = std::clamp(engine::Time::fixedDeltaTime(), 0.f, 1.f);
    hTilt.x = hTilt.x + (hMove.x * TurnTiltForce - hTilt.x) * k;
    hTilt.y = hTilt.y + (hMove.y * ForwardTiltForce - hTilt.y) * k;
    if (transform()->childCount() == 0) return;
    engine::Transform* body = transform()->GetChild(0);
    // The model's own yaw is read back and kept; pitch and roll are overwritten.
    float y = body->localEulerAngles().y;
    body->SetLocalRotation(engine::math::Euler(hTilt.y, y, -hTilt.x));
}

engine::Vector3 HeliController::SearchCentre() const { return transform()->position() + engine::Vector3(0.f, 0.f, kSearchOffsetZ); }

ENGINE_REGISTER_COMPONENT(HeliController, VehicleMover)
