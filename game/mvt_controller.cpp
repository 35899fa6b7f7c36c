/*
 * Drives the car by setting its body's velocity in the physics step, after updating the engine
 * sound. Awake finds the body and the stick, and hides the saws until something switches them on.
 */
#include "game/mvt_controller.h"

#include "engine/data/codecs.h"
#include "game/player.h"

void MvtController::Reflect(engine::TypeBuilder<MvtController>& t) {
    t.Field("Grenade", &MvtController::Grenade).Field("Saws", &MvtController::Saws);
}

void MvtController::Awake() {
    QXBehaviour::Awake();
    _rb.Reset(GetComponent<engine::Rigidbody>());
    // A car template that leaves the stick unset steers with the player's.
    if (!joystick && PLAYER) joystick = PLAYER->joystick;
    if (engine::GameObject* s = Saws.Get()) s->SetActive(false);
}

void MvtController::FixedUpdate() {
    SoundEngine();
    if (MayMove()) Move();
}

void MvtController::MovePosition(const engine::Vector3& direction) {
    // Replaces the whole velocity, vertical part included, so speed gained from a fall or a
    // collision does not carry over. No time step is applied because the physics engine integrates
    // velocity itself.
    if (engine::Rigidbody* rb = _rb.Get()) rb->SetVelocity(direction * speedPlayer);
}

void MvtController::SoundEngine() {
    engine::AudioSource* e = Engine.Get();
    if (!e) return;
    float t = SpeedRatio();
    // A ratio of 0.5 gives volume 0.3 and pitch 1.5. The volume is overridden below outside
    // Playing, while the pitch keeps following the speed.
    e->volume = 0.1f + 0.4f * t;
    e->pitch = 1.f + t;
    if (!Playing()) e->volume = 0.f;
}

engine::Vector3 MvtController::SearchCentre() const { return transform()->position(); }

ENGINE_REGISTER_COMPONENT(MvtController, VehicleMover)
