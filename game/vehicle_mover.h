#pragma once
// What the car mover and the helicopter mover share: the stick read relative
// to the camera, the speed ramp (per physics step, no time factor), steering
// at a bounded rate, the state listener and the weapon-target search.
#include <memory>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/joystick.h"
#include "game/game.h"
#include "game/qx_behaviour.h"

class VehicleMover : public QXBehaviour {
public:
    bool canMove = false;
    engine::Ref<engine::VirtualJoystick> joystick;
    engine::Ref<engine::Animator> mvtAnimator;
    float SPEED_ROTATION = 25;   // degrees per physics step
    float speedPlayer = 10;      // distance per second
    float maxSpeed = 20;
    float accelationFactor = 1;  // per physics step
    float decelerateFactor = 3;  // per physics step
    engine::Ref<engine::AudioSource> Engine;
    engine::Vector3 _oldDirection{0.f};

    // Half extents of the weapon-target box.
    static constexpr engine::Vector3 kTargetBoxHalfExtents{12.5f, 2.5f, 25.f};
    static constexpr int kTargetLayerMask = 0x400;   // layer 10

    // Adds the state listener; called by the player when it is created.
    void Init();
    void Game_onStateChanged(Game::States state);
    // The transform of the nearest layer-10 object in the search box, or none.
    engine::Transform* ClosestTarget();

    void Accelerate();
    void Decelerate();
    void Move();
    virtual void MovePosition(const engine::Vector3& direction) = 0;
    void SteerRotation(const engine::Vector3& panDirection);
    virtual void SoundEngine() = 0;

    static void Reflect(engine::TypeBuilder<VehicleMover>& t);

    engine::Rigidbody* rigidbody() const { return _rb.Get(); }
    // The yaw (degrees) SteerRotation aims at for a pan direction seen from
    // the camera: 0 for a direction with no ground-plane part.
    static float SteerYaw(const engine::Matrix4& cameraLocalToWorld, const engine::Vector3& panDirection);
    // The bounded turn from `current` toward `target`.
    static engine::Quaternion TurnToward(const engine::Quaternion& current, const engine::Quaternion& target, float maxDegrees);

protected:
    virtual engine::Vector3 SearchCentre() const = 0;
    // Called at the end of Move(): with or without stick input, the
    // normalised stick direction p and the horizontal axis h.
    virtual void AfterMove(bool /*input*/, const engine::Vector3& /*p*/, float /*h*/) {}
    bool MayMove() const;
    // The engine sound's t = clamp(speed / maxSpeed, 0, 1).
    float SpeedRatio() const;
    bool Playing() const;
    void OnDestroyNotQuitting() override;

    engine::Ref<engine::Rigidbody> _rb;

private:
    engine::EventToken stateToken_ = 0;
    bool reportedNoCamera_ = false;
};
