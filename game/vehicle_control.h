#pragma once
// The car's wheel-collider controller: a wheel collider per wheel model, an
// automatic gearbox with engine speed, motor and brake torque per wheel,
// steering from the stick (or the keyboard axes), the boost, and the wheel
// models, steering wheel, brake and reverse lights, tyre smoke and tyre
// sounds that follow. It runs every physics step while the player is in a
// vehicle, in every game state; `pleaseBreak`, set by the player, is its only
// link to the game state. The car mover acts on the same rigid body.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/data/template.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/ui/joystick.h"
#include "game/qx_behaviour.h"

class VehicleControl : public QXBehaviour {
public:
    enum class ControlMode : int { simple = 1, touch = 2 };

    struct ConnectWheel {
        bool frontWheelDrive = true;
        engine::Ref<engine::GameObject> frontRight, frontLeft;
        bool backWheelDrive = true;
        engine::Ref<engine::GameObject> backRight, backLeft;
    };
    struct WheelSetting {
        float Radius = 0.4f;
        float Weight = 1000;    // wheel mass
        float Distance = 0.2f;  // suspension travel
    };
    struct CarWheels {
        ConnectWheel wheels;
        WheelSetting setting;
    };
    struct CarLights {
        std::vector<engine::Ref<engine::Light>> brakeLights, reverseLights;
    };
    struct CarParticles {
        std::shared_ptr<engine::Template> brakeParticlePerfab;   // the smoke of one wheel
        engine::Ref<engine::ParticleSystem> shiftParticle1, shiftParticle2;   // the boost
        std::vector<engine::Ref<engine::GameObject>> wheelParticle;           // not used
    };
    struct HitGround {
        std::string tag = "street";
        bool grounded = false;
        std::shared_ptr<engine::AudioClip> brakeSound, groundSound;
        engine::Color brakeColor = engine::Color::White();   // colour of the smoke
    };
    struct CarSetting {
        bool showNormalGizmos = false;
        engine::Ref<engine::GameObject> carSteer;   // steering-wheel model, optional
        std::vector<HitGround> hitGround;
        std::vector<engine::Ref<engine::GameObject>> cameraSwitchView;   // not used
        float springs = 25000;
        float dampers = 1500;
        float carPower = 120;
        float shiftPower = 150;
        float brakePower = 8000;
        engine::Vector3 shiftCentre{0.f, -0.8f, 0.f};   // centre of mass
        float maxSteerAngle = 25;
        float shiftDownRPM = 1500;
        float shiftUpRPM = 2500;
        float idleRPM = 500;
        float stiffness = 2;
        bool automaticGear = true;
        std::vector<float> gears{-10.f, 9.f, 6.f, 4.5f, 3.f, 2.5f};
        float LimitBackwardSpeed = 60;
        float LimitForwardSpeed = 220;
    };
    struct WheelComponent {
        engine::Ref<engine::GameObject> wheel;   // the model
        engine::Ref<engine::WheelCollider> collider;
        engine::Vector3 startPos{0.f};   // the collider object's local position
        float rotation = 0;              // spin angle
        float rotation2 = 0;             // displayed steer angle
        float maxSteer = 0;
        bool drive = false;
        float pos_y = 0;                 // the collider object's local height
    };

    bool pleaseBreak = false;
    ControlMode controlMode = ControlMode::simple;
    bool activeControl = false;
    engine::Ref<engine::VirtualJoystick> joystick;
    bool joystickControlled = false;
    CarWheels carWheels;
    CarLights carLights;
    CarParticles carParticles;
    CarSetting carSetting;
    float steer = 0;
    float accel = 0;
    bool brake = false;
    bool shifmotor = false;
    float curTorque = 100;
    float powerShift = 100;
    bool shift = false;
    float speed = 0;
    float lastSpeed = -10;
    std::vector<float> efficiencyTable{0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 1.0f, 1.0f, 0.95f, 0.8f,
                                       0.7f, 0.6f,  0.5f, 0.45f, 0.4f, 0.36f, 0.33f, 0.3f, 0.2f, 0.1f, 0.05f};
    float efficiencyTableStep = 250;
    float shiftDelay = 0;
    int currentGear = 0;
    bool NeutralGear = true;
    float motorRPM = 0;
    bool Backward = false;
    float accelFwd = 0, accelBack = 0, steerAmount = 0;   // touch mode, set from outside
    float wantedRPM = 0;
    float w_rotate = 0;
    float slip = 0;    // grip divisor from driving
    float slip2 = 0;   // grip divisor from collisions with other vehicles
    std::vector<engine::Ref<engine::GameObject>> Particle{4};   // one smoke object per wheel
    engine::Vector3 steerCurAngle{0.f};
    engine::Ref<engine::Rigidbody> myRigidbody;
    // Front right, front left, back right, back left.
    std::array<WheelComponent, 4> wheels;

    static constexpr float kAirborneForce = 5000.f;

    // A new child object named after the model + "WheelCollider", at the
    // model's position with the car's angles, carrying a wheel collider.
    WheelComponent SetWheelComponent(engine::GameObject* wheel, float maxSteer, bool drive, float pos_y);
    void ShiftUp();
    void ShiftDown();

    // The gear ratio of a gear; 0 for a gear the table lacks.
    float GearRatio(int gear) const;
    // The efficiency band of an engine speed, 0 .. the table's last.
    int EfficiencyIndex(float rpm) const;

    static void Reflect(engine::TypeBuilder<VehicleControl>& t);

protected:
    // Its own creation step in place of the service look-up.
    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& c) override;
    void OnCollisionStay(const engine::Collision& c) override;

private:
    void ReadInputs();
    void AutomaticGearbox();
    void Lights(const std::vector<engine::Ref<engine::Light>>& lights, float target);
    void Boost(float dt);
    // Smoke and tyre sound of a wheel on the ground.
    void GroundEffects(int index, WheelComponent& w, const engine::WheelHit& hit, float dt);
    void MakeSmoke(int index, WheelComponent& w);
    static VehicleControl* OtherCar(const engine::Collision& c);
    // Scene data that is missing is reported once.
    void ReportOnce(bool& flag, const std::string& what);

    std::array<engine::Ref<engine::ParticleSystem>, 4> smoke_;
    std::array<engine::Ref<engine::AudioSource>, 4> smokeAudio_;
    bool reportedNoStick_ = false, reportedNoPlayer_ = false, reportedNoBody_ = false;
};
