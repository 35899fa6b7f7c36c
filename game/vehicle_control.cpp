/*
 * Turns driver input into wheel torque, grip and steering once per physics step. Awake builds the
 * four colliders, and FixedUpdate then reads input, picks the gear and walks the wheels twice. The
 * first pass sets brakes and grip, runs the boost, poses the models and sums wheel speeds; the
 * second applies motor torque and steering, which need the engine speed taken from that sum.
 * `slip`, `slip2`, `wantedRPM` and `w_rotate` are shared by the four wheels, so each wheel in the
 * first pass sees what the one before it left. Collisions feed in through `slip2` of the other
 * car.
 */
#include "game/vehicle_control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/codecs.h"
#include "engine/physics/colliders.h"
#include "engine/render/field_codecs.h"
#include "game/player.h"

using engine::Vector3;
namespace math = engine::math;
using VC = VehicleControl;

namespace engine {
ENGINE_STRUCT_FIELDS(VC::ConnectWheel, c.Field("frontWheelDrive", &VC::ConnectWheel::frontWheelDrive)
                                            .Field("frontRight", &VC::ConnectWheel::frontRight)
                                            .Field("frontLeft", &VC::ConnectWheel::frontLeft)
                                            .Field("backWheelDrive", &VC::ConnectWheel::backWheelDrive)
                                            .Field("backRight", &VC::ConnectWheel::backRight)
                                            .Field("backLeft", &VC::ConnectWheel::backLeft);)
ENGINE_STRUCT_FIELDS(VC::WheelSetting, c.Field("Radius", &VC::WheelSetting::Radius)
                                            .Field("Weight", &VC::WheelSetting::Weight)
                                            .Field("Distance", &VC::WheelSetting::Distance);)
ENGINE_STRUCT_FIELDS(VC::CarWheels, c.Field("wheels", &VC::CarWheels::wheels).Field("setting", &VC::CarWheels::setting);)
ENGINE_STRUCT_FIELDS(VC::CarLights, c.Field("brakeLights", &VC::CarLights::brakeLights)
                                         .Field("reverseLights", &VC::CarLights::reverseLights);)
ENGINE_STRUCT_FIELDS(VC::CarParticles, c.Field("brakeParticlePerfab", &VC::CarParticles::brakeParticlePerfab)
                                            .Field("shiftParticle1", &VC::CarParticles::shiftParticle1)
                                            .Field("shiftParticle2", &VC::CarParticles::shiftParticle2)
                                            .Field("wheelParticle", &VC::CarParticles::wheelParticle);)
ENGINE_STRUCT_FIELDS(VC::HitGround, c.Field("tag", &VC::HitGround::tag)
                                         .Field("grounded", &VC::HitGround::grounded)
                                         .Field("brakeSound", &VC::HitGround::brakeSound)
                                         .Field("groundSound", &VC::HitGround::groundSound)
                                         .Field("brakeColor", &VC::HitGround::brakeColor);)
ENGINE_STRUCT_FIELDS(VC::CarSetting, c.Field("showNormalGizmos", &VC::CarSetting::showNormalGizmos)
                                          .Field("carSteer", &VC::CarSetting::carSteer)
                                          .Field("hitGround", &VC::CarSetting::hitGround)
                                          .Field("cameraSwitchView", &VC::CarSetting::cameraSwitchView)
                                          .Field("springs", &VC::CarSetting::springs)
                                          .Field("dampers", &VC::CarSetting::dampers)
                                          .Field("carPower", &VC::CarSetting::carPower)
                                          .Field("shiftPower", &VC::CarSetting::shiftPower)
                                          .Field("brakePower", &VC::CarSetting::brakePower)
                                          .Field("shiftCentre", &VC::CarSetting::shiftCentre)
                                          .Field("maxSteerAngle", &VC::CarSetting::maxSteerAngle)
                                          .Field("shiftDownRPM", &VC::CarSetting::shiftDownRPM)
                                          .Field("shiftUpRPM", &VC::CarSetting::shiftUpRPM)
                                          .Field("idleRPM", &VC::CarSetting::idleRPM)
                                          .Field("stiffness", &VC::CarSetting::stiffness)
                                          .Field("automaticGear", &VC::CarSetting::automaticGear)
                                          .Field("gears", &VC::CarSetting::gears)
                                          .Field("LimitBackwardSpeed", &VC::CarSetting::LimitBackwardSpeed)
                                          .Field("LimitForwardSpeed", &VC::CarSetting::LimitForwardSpeed);)
} // namespace engine

// `wheels`, `myRigidbody` and the smoke and audio handles are not listed, since Awake and
// MakeSmoke fill them at run time.
void VehicleControl::Reflect(engine::TypeBuilder<VehicleControl>& t) {
    t.Field("pleaseBreak", &VC::pleaseBreak)
        .Field("controlMode", &VC::controlMode)
        .Field("activeControl", &VC::activeControl)
        .Field("joystick", &VC::joystick)
        .Field("joystickControlled", &VC::joystickControlled)
        .Field("carWheels", &VC::carWheels)
        .Field("carLights", &VC::carLights)
        .Field("carParticles", &VC::carParticles)
        .Field("carSetting", &VC::carSetting)
        .Field("steer", &VC::steer)
        .Field("accel", &VC::accel)
        .Field("brake", &VC::brake)
        .Field("shifmotor", &VC::shifmotor)
        .Field("curTorque", &VC::curTorque)
        .Field("powerShift", &VC::powerShift)
        .Field("shift", &VC::shift)
        .Field("speed", &VC::speed)
        .Field("lastSpeed", &VC::lastSpeed)
        .Field("efficiencyTable", &VC::efficiencyTable)
        .Field("efficiencyTableStep", &VC::efficiencyTableStep)
        .Field("shiftDelay", &VC::shiftDelay)
        .Field("currentGear", &VC::currentGear)
        .Field("NeutralGear", &VC::NeutralGear)
        .Field("motorRPM", &VC::motorRPM)
        .Field("Backward", &VC::Backward)
        .Field("accelFwd", &VC::accelFwd)
        .Field("accelBack", &VC::accelBack)
        .Field("steerAmount", &VC::steerAmount)
        .Field("wantedRPM", &VC::wantedRPM)
        .Field("w_rotate", &VC::w_rotate)
        .Field("slip", &VC::slip)
        .Field("slip2", &VC::slip2)
        .Field("Particle", &VC::Particle)
        .Field("steerCurAngle", &VC::steerCurAngle);
}

namespace {

// Indices 0 and 1 are the front pair, 2 and 3 the back pair, as Awake fills them; braking and
// smoke both depend on that order.
bool IsBackWheel(int i) { return i >= 2; }

} // namespace

// Gear 0 is reverse: its default ratio of -10 makes the drive torque negative. A gear outside the
// table yields 0 and so no torque.
float VehicleControl::GearRatio(int gear) const {
    const auto& g = carSetting.gears;
    return gear >= 0 && gear < static_cast<int>(g.size()) ? g[static_cast<size_t>(gear)] : 0.f;
}

// With the default step of 250, 3100 rpm is band 12 (efficiency 0.6), and 5500 rpm would be band
// 22, which is clamped to the last entry, 21.
int VehicleControl::EfficiencyIndex(float rpm) const {
    if (efficiencyTable.empty()) return 0;
    float band = efficiencyTableStep != 0.f ? rpm / efficiencyTableStep : 0.f;
    int last = static_cast<int>(efficiencyTable.size()) - 1;
    // Tested before the cast, because converting an infinite or NaN float to int is undefined. NaN
    // fails the comparison and lands in band 0.
    if (!std::isfinite(band)) return band > 0 ? last : 0;
    return std::clamp(static_cast<int>(band), 0, last);
}

void VehicleControl::ReportOnce(bool& flag, const std::string& what) {
    if (flag) return;
    flag = true;
    engine::Log::Error("VehicleControl: " + what);
}

VehicleControl::WheelComponent VehicleControl::SetWheelComponent(engine::GameObject* wheel, float maxSteer, bool drive, float /*pos_y*/) {
    WheelComponent w;
    w.maxSteer = maxSteer;
    w.drive = drive;
    // A missing model leaves both refs empty, and the wheel loops skip such an entry instead of
    // failing.
    if (!wheel) return w;
    engine::Transform* car = transform();
    engine::GameObject* go = gameObject()->world()->CreateObject(wheel->name + "WheelCollider", car);
    // The collider takes the car's rotation, not the model's, because the model is spun and
    // steered every step while the collider must keep facing along the car.
    go->transform()->SetPositionAndRotation(wheel->transform()->position(), car->rotation());
    w.wheel.Reset(wheel);
    w.collider.Reset(go->AddComponent<engine::WheelCollider>());
    w.startPos = go->transform()->localPosition();
    w.pos_y = w.startPos.y;
    return w;
}

void VehicleControl::Awake() {
    // An automatic car must not start in neutral: its ShiftUp and ShiftDown never clear the flag,
    // and neutral holds the motor torque at 0.
    if (carSetting.automaticGear) NeutralGear = false;
    myRigidbody.Reset(GetComponent<engine::Rigidbody>());
    const ConnectWheel& cw = carWheels.wheels;
    auto model = [](const engine::Ref<engine::GameObject>& r) { return r.Get(); };
    wheels[0] = SetWheelComponent(model(cw.frontRight), carSetting.maxSteerAngle, cw.frontWheelDrive, 0);
    wheels[1] = SetWheelComponent(model(cw.frontLeft), carSetting.maxSteerAngle, cw.frontWheelDrive, 0);
    wheels[2] = SetWheelComponent(model(cw.backRight), 0, cw.backWheelDrive, 0);
    wheels[3] = SetWheelComponent(model(cw.backLeft), 0, cw.backWheelDrive, 0);
    for (auto& w : wheels)
        if (!w.wheel) engine::Log::Error("VehicleControl: a wheel model of " + gameObject()->name + " is not set; that wheel is left out");
    // The rest angles are kept so that each step can set the steering wheel from them rather than
    // add to its last pose.
    if (engine::GameObject* s = carSetting.carSteer.Get()) steerCurAngle = s->transform()->localEulerAngles();
    // Scene data may hold a shorter list; the smoke code indexes it by wheel number without a
    // check of its own.
    if (Particle.size() < wheels.size()) Particle.resize(wheels.size());

    const WheelSetting& ws = carWheels.setting;
    for (auto& w : wheels) {
        engine::WheelCollider* col = w.collider.Get();
        if (!col) continue;
        col->suspensionDistance = ws.Distance;
        col->suspensionSpring.spring = carSetting.springs;
        col->suspensionSpring.damper = carSetting.dampers;
        col->radius = ws.Radius;
        col->mass = ws.Weight;
        col->forwardFriction.asymptoteValue = 5000;
        col->forwardFriction.extremumSlip = 2;
        col->forwardFriction.asymptoteSlip = 20;
        // Only a starting value: FixedUpdate replaces both stiffness figures with the current
        // grip.
        col->forwardFriction.stiffness = carSetting.stiffness;
        col->sidewaysFriction.asymptoteValue = 7500;
        col->sidewaysFriction.asymptoteSlip = 2;
        col->sidewaysFriction.stiffness = carSetting.stiffness;
    }
}

// `shiftDelay` is the level time before which no shift is accepted, not a duration. A shift up
// blocks the next shift for 1 s, a shift down for 0.1 s. In the top gear, 5 with the default
// table, nothing happens and the delay is left alone.
void VehicleControl::ShiftUp() {
    float now = engine::Time::timeSinceLevelLoad();
    if (now < shiftDelay || currentGear >= static_cast<int>(carSetting.gears.size()) - 1) return;
    // Manual cars have neutral between reverse and first, both held as gear 0: the flag is false
    // in reverse and true in neutral. Going up therefore runs reverse, neutral, gear 1, with one
    // call for each move.
    if (!carSetting.automaticGear && currentGear == 0) {
        if (NeutralGear) {
            currentGear++;
            NeutralGear = false;
        } else {
            NeutralGear = true;
        }
    } else {
        currentGear++;
    }
    shiftDelay = now + 1.0f;
}

void VehicleControl::ShiftDown() {
    float now = engine::Time::timeSinceLevelLoad();
    // Gear 0 without the neutral flag is reverse, the lowest state, so there is nothing further
    // down.
    if (now < shiftDelay || (currentGear < 1 && !NeutralGear)) return;
    if (!carSetting.automaticGear) {
        // The mirror of ShiftUp: gear 1 drops to neutral, and neutral drops to reverse just by
        // clearing the flag.
        if (currentGear == 1) {
            if (!NeutralGear) {
                currentGear--;
                NeutralGear = true;
            }
        } else if (currentGear == 0) {
            NeutralGear = false;
        } else {
            currentGear--;
        }
    } else if (currentGear > 0) {
        currentGear--;
    }
    shiftDelay = now + 0.1f;
}

// Each path assigns `accel` afresh, which matters because FixedUpdate may flip its sign later in
// the step; a kept value would flip back and forth.
void VehicleControl::ReadInputs() {
    if (!activeControl) {
        brake = false;
        shift = false;
        steer = 0;
        accel = 0;
        return;
    }
    if (controlMode == ControlMode::touch) {
        // Forward wins when both pedals are non-zero. This mode returns before `brake` and `shift`
        // are touched, so they keep the values they had.
        accel = accelFwd != 0.f ? accelFwd : accelBack;
        // Steering moves by at most 0.07 a step, so going from 0 to 1 takes 15 steps.
        steer = math::MoveTowards(steer, steerAmount, 0.07f);
        return;
    }
    brake = false;
    shift = false;
    accel = 0;
    const ConnectWheel& cw = carWheels.wheels;
    // With no driven axle the throttle stays at 0 and `steer` keeps its last value.
    if (!cw.frontWheelDrive && !cw.backWheelDrive) return;
    if (joystickControlled) {
        engine::Vector2 stick(0.f);
        if (engine::VirtualJoystick* j = joystick.Get()) stick = j->Direction();
        else ReportOnce(reportedNoStick_, "no joystick is set; the stick reads as centred");
        // The stick is passed through the car's rotation, so the heading enters the result. For an
        // unrotated car, stick (0.5, 1) gives steer 0.5 and accel 1; after a half turn about the
        // vertical, the same stick gives -0.5 and -1.
        Vector3 v = transform()->TransformDirection(Vector3(-stick.x, 0.f, stick.y));
        steer = -v.x;
        accel = v.z;
    } else {
        steer = math::MoveTowards(steer, engine::Input::GetAxis("Horizontal"), 0.2f);
        accel = engine::Input::GetAxis("Vertical");
    }
    brake = pleaseBreak;
    shift = engine::Input::GetKey("Left Shift") || engine::Input::GetKey("Right Shift");
}

// Must run before FixedUpdate flips `accel` for reversing, since here a negative value still means
// that the driver asks to go backwards.
void VehicleControl::AutomaticGearbox() {
    if (!carSetting.automaticGear) return;
    // Changing between first and reverse waits until speed is below 5. Above that, this branch
    // takes the case and does nothing, so a negative throttle in first only brakes.
    if (currentGear == 1 && accel < 0.f) {
        if (speed < 5.f) ShiftDown();
    } else if (currentGear == 0 && accel > 0.f) {
        // The same rule on the way out of reverse. The shift delay still applies, so the change
        // may come some steps after the speed has dropped.
        if (speed < 5.f) ShiftUp();
    } else if (motorRPM > carSetting.shiftUpRPM && accel > 0.f && speed > 10.f && !brake) {
        ShiftUp();
    } else if (motorRPM < carSetting.shiftDownRPM && currentGear >= 2) {
        ShiftDown();
    }
}

// Moves each light by 0.5 per call, so 0 to 8 takes 16 steps. A light is disabled only once it has
// faded fully to 0.
void VehicleControl::Lights(const std::vector<engine::Ref<engine::Light>>& lights, float target) {
    for (const auto& r : lights) {
        engine::Light* l = r.Get();
        if (!l) continue;
        l->intensity = math::MoveTowards(l->intensity, target, 0.5f);
        bool on = l->intensity != 0.f;
        if (l->enabled() != on) l->SetEnabled(on);
    }
}

// `powerShift` is the boost reserve, 0 to 100. As this runs once for each wheel present, a car
// with four wheels drains 40 a second and refills 20: a full reserve lasts about 2.5 s and takes 5
// s to return.
void VehicleControl::Boost(float dt) {
    engine::ParticleSystem* p1 = carParticles.shiftParticle1.Get();
    engine::ParticleSystem* p2 = carParticles.shiftParticle2.Get();
    float k = math::Clamp01(10.f * dt);
    auto rate = [k](engine::ParticleSystem* p, float target) {
        if (!p) return;
        float r = math::Lerp(p->emission.rateOverTime.max, target, k);
        p->emission.rateOverTime = engine::MinMax(r);
    };
    if (shift && currentGear >= 2 && speed > 50.f && shifmotor && std::fabs(steer) < 0.2f) {
        // `shifmotor` locks the boost once the reserve is empty and is released only above 20,
        // about 1 s of refilling with four wheels. Without that gap the boost would flicker on and
        // off near 0. The exact comparison works because MoveTowards stops on its target.
        if (powerShift == 0.f) shifmotor = false;
        powerShift = math::MoveTowards(powerShift, 0.f, 10.f * dt);
        curTorque = powerShift > 0.f ? carSetting.shiftPower : carSetting.carPower;
        rate(p1, powerShift > 0.f ? 50.f : 0.f);
        rate(p2, powerShift > 0.f ? 50.f : 0.f);
    } else {
        if (powerShift > 20.f) shifmotor = true;
        powerShift = math::MoveTowards(powerShift, 100.f, 5.f * dt);
        curTorque = carSetting.carPower;
        rate(p1, 0.f);
        rate(p2, 0.f);
    }
}

// Runs when a wheel is on the ground without a smoke object. Storing the object in `Particle` is
// what stops the next step from making another.
void VehicleControl::MakeSmoke(int index, WheelComponent& w) {
    engine::Template* tpl = carParticles.brakeParticlePerfab.get();
    engine::GameObject* model = w.wheel.Get();
    if (!tpl || !model) return;
    engine::GameObject* go = tpl->InstantiateAt(*gameObject()->world(), nullptr, model->transform()->position(), math::Identity());
    if (!go) return;
    go->name = "WheelParticle";
    go->transform()->SetParent(transform());
    auto source = std::make_unique<engine::AudioSource>();
    source->playOnAwake = false;
    source->maxDistance = 50;
    source->spatialBlend = 1;
    source->dopplerLevel = 5;
    source->rolloffMode = engine::AudioRolloffMode::Custom;
    source->customRolloffCurve = {{0.f, 1.f}, {1.f, 0.f}};
    // Ownership passes to the object here, so only the returned pointer may be used afterwards.
    auto* audio = static_cast<engine::AudioSource*>(go->AddComponentRaw(std::move(source), true));
    Particle[static_cast<size_t>(index)].Reset(go);
    // If the template's object has no particle system this stays empty, and GroundEffects then
    // leaves the wheel without smoke or sound.
    smoke_[static_cast<size_t>(index)].Reset(go->GetComponent<engine::ParticleSystem>());
    smokeAudio_[static_cast<size_t>(index)].Reset(audio);
}

void VehicleControl::GroundEffects(int index, WheelComponent& w, const engine::WheelHit& hit, float dt) {
    const size_t i = static_cast<size_t>(index);
    if (carParticles.brakeParticlePerfab && !Particle[i]) MakeSmoke(index, w);
    engine::ParticleSystem* smoke = smoke_[i].Get();
    engine::AudioSource* audio = smokeAudio_[i].Get();
    // Without a smoke object there is no smoke and no tyre sound.
    if (!Particle[i] || !smoke || !audio) return;
    float side = std::fabs(hit.sidewaysSlip);
    bool surface = false;
    // Entries are matched by the tag of the collider under the wheel. If several match, the last
    // one decides `surface` and the smoke colour.
    for (const HitGround& g : carSetting.hitGround) {
        if (!hit.collider || !hit.collider->CompareTag(g.tag)) continue;
        surface = brake || g.grounded;
        if (side > 0.5f && speed > 1.f) {
            // The skid clip replaces the current one at once, while the ground clip below waits
            // until the source has stopped playing.
            if (audio->clip != g.brakeSound) audio->clip = g.brakeSound;
        } else if (audio->clip != g.groundSound && !audio->isPlaying()) {
            audio->clip = g.groundSound;
        }
        smoke->main.startColor = g.brakeColor;
    }
    auto on = [&](float volume) {
        smoke->emission.enabled = true;
        audio->volume = std::clamp(volume, 0.f, 1.f);   // a gain above 1 plays at full gain
        if (!audio->isPlaying() && audio->clip) audio->Play();
    };
    // A `grounded` surface gives smoke and half volume from mere driving above speed 5. Otherwise
    // it takes the brake or a sideways slip above 0.6, so a slip of 0.55 selects the skid clip
    // without starting smoke by itself.
    if (surface && speed > 5.f && !brake) {
        on(0.5f);
    } else if ((brake || side > 0.6f) && speed > 1.f) {
        // A front wheel that slides without negative throttle is left as it was: smoke is neither
        // started nor stopped, and the volume does not fade.
        if (accel < 0.f || IsBackWheel(index)) on(10.f);
    } else {
        smoke->emission.enabled = false;
        // The sound fades out over several steps instead of being cut off.
        audio->volume = math::Lerp(audio->volume, 0.f, math::Clamp01(10.f * dt));
    }
}

void VehicleControl::FixedUpdate() {
    Player* player = PLAYER.Get();
    if (!player) ReportOnce(reportedNoPlayer_, "no player; the car drives as if the player were aboard");
    // With the player out of the vehicle the whole step is skipped, so torque, brakes and steering
    // are not updated here.
    if (player && player->isOut) return;
    engine::Rigidbody* rb = myRigidbody.Get();
    if (!rb) ReportOnce(reportedNoBody_, "no rigid body on " + gameObject()->name + "; its speed reads as 0");
    const float dt = engine::Time::deltaTime();

    // A velocity of 10 gives a speed of 27; the speed limits and gear thresholds below are in this
    // scaled unit. It is a length, so it is never negative, even in reverse.
    speed = rb ? glm::length(rb->velocity()) * 2.7f : 0.f;
    // Losing more than 10 within one step counts as a crash and raises `slip`: from 90 it becomes
    // 6. `lastSpeed` must be updated after this test, or the drop would always read as 0.
    if (speed < lastSpeed - 10.f && slip < 10.f) slip = lastSpeed / 15.f;
    lastSpeed = speed;
    if (slip2 != 0.f) slip2 = math::MoveTowards(slip2, 0.f, 0.1f);
    if (rb) rb->SetCenterOfMass(carSetting.shiftCentre);

    ReadInputs();
    const ConnectWheel& cw = carWheels.wheels;
    // Needed for touch mode, where ReadInputs returns before its own check for a driven axle.
    if (!cw.frontWheelDrive && !cw.backWheelDrive) accel = 0;

    // Full steer turns the model 120 degrees from its rest angles, and steer 0.5 turns it 60.
    if (engine::GameObject* s = carSetting.carSteer.Get())
        s->transform()->SetLocalEulerAngles({steerCurAngle.x, steerCurAngle.y, steerCurAngle.z - 120.f * steer});

    AutomaticGearbox();

    // Set near standstill and kept for as long as gear 0 stays engaged.
    if (speed < 1.f) Backward = true;
    if (currentGear == 0 && Backward) {
        // In reverse the throttle sign is swapped, so pulling back counts as drive for all the
        // code below, and pushing forward counts as braking. With ratio -10 the limit is 100;
        // beyond it a backward throttle stays negative and brakes the car.
        if (speed < -10.f * GearRatio(0)) accel = -accel;
    } else {
        Backward = false;
    }

    // Uses the swapped `accel`, so reversing under power does not light the brake lights. They
    // also come on when the car stands, at speed below 1.
    Lights(carLights.brakeLights, (brake || accel < 0.f || speed < 1.f) ? 8.f : 0.f);
    Lights(carLights.reverseLights, (speed > 2.f && currentGear == 0) ? 8.f : 0.f);

    // A smoothed ceiling for wheel speed: full throttle gives 550 after the first step from 0 and
    // settles at 5500. Braking resets it to 0 in the wheel loop, and the motor is cut for a wheel
    // turning faster than it.
    wantedRPM = 0.9f * wantedRPM + 0.1f * 5500.f * accel;

    float rpmSum = 0.f;
    int driven = 0;
    const Vector3 up = transform()->up();
    const float scaleX = transform()->lossyScale().x;
    for (int i = 0; i < static_cast<int>(wheels.size()); ++i) {
        WheelComponent& w = wheels[static_cast<size_t>(i)];
        engine::WheelCollider* col = w.collider.Get();
        engine::GameObject* model = w.wheel.Get();
        if (!col || !model) continue;
        const bool back = IsBackWheel(i);

        if (w.drive) {
            // In neutral, or when braking in a gear below 2, the throttle stands in for the real
            // wheel speed: full throttle counts as 500 rpm by default.
            if (NeutralGear || (brake && currentGear < 2)) rpmSum += accel * carSetting.idleRPM;
            else rpmSum += col->rpm();
            ++driven;
        }

        if (!brake && accel >= 0.f) {
            // Lifting off the throttle or being in neutral brakes lightly with 1000, so the car
            // rolls to a stop.
            col->brakeTorque = (accel == 0.f || NeutralGear) ? 1000.f : 0.f;
            float target = speed <= 0.f ? 0.01f : speed <= 100.f ? 1.5f : std::fabs(steer) + 1.f;
            // `slip` is shared and this runs for each rolling wheel, so with four of them it
            // closes on the target four times per step, 2% each time.
            slip = math::Lerp(slip, target, 0.02f);
            // Remembers the angle of the last rolling wheel for the braking branch.
            w_rotate = w.rotation;
        } else if (accel < 0.f || back) {
            // Braking under throttle pushes `slip` towards 5, which loosens the grip. Other
            // braking draws it towards 1, ten times slower above speed 1 than near standstill.
            if (brake && accel > 0.f) slip = math::Lerp(slip, 5.f, math::Clamp01(accel * 0.01f));
            else slip = slip + (1.f - slip) * (speed > 1.f ? 0.002f : 0.02f);
            wantedRPM = 0;
            col->brakeTorque = carSetting.brakePower;
            // Puts the angle back each step, so a braked wheel looks locked instead of spinning
            // on; the update below adds just one step's turn to it.
            w.rotation = w_rotate;
        }
        // A front wheel braking without reverse throttle keeps its torque and grip.

        // Grip falls as the slip figures rise; the divisor never reaches 0.
        float grip = carSetting.stiffness / std::max(slip + slip2, 0.001f);
        col->forwardFriction.asymptoteValue = 5000;
        col->forwardFriction.extremumSlip = 2;
        col->forwardFriction.asymptoteSlip = 20;
        // With stiffness 2, a `slip` of 1.5 gives 1.33; a collision figure of 5 on top cuts it to
        // about 0.31.
        col->forwardFriction.stiffness = grip;
        col->sidewaysFriction.stiffness = grip;
        col->sidewaysFriction.extremumSlip = 0.2f + std::fabs(steer);

        // Once per wheel, as the boost always ran.
        Boost(dt);

        engine::Transform* mt = model->transform();
        // Converts turns per minute to degrees: 100 rpm is 600 degrees a second, or 12 in a step
        // of 0.02 s.
        w.rotation = math::Repeat360(w.rotation + dt * col->rpm() * 360.f / 60.f);
        // The model eases towards the collider's steer angle by 10% a step, which hides sudden
        // changes of the real angle.
        w.rotation2 = math::Lerp(w.rotation2, col->steerAngle, 0.1f);
        mt->SetLocalRotation(math::Euler(w.rotation, w.rotation2, 0.f));

        engine::WheelHit hit;
        if (col->GetGroundHit(hit)) {
            GroundEffects(i, w, hit, dt);
            Vector3 lp = mt->localPosition();
            // Height of the wheel centre above the contact point along the car's up axis, with the
            // car's scale divided out. With radius 0.4 and a height of 0.5, the model is lowered
            // by 0.1 to touch the ground, and it never rises above `w.pos_y`.
            float along = glm::dot(mt->position() - hit.point, up) / (scaleX != 0.f ? scaleX : 1.f);
            lp.y = std::clamp(lp.y - (along - col->radius), -10.f, w.pos_y);
            mt->SetLocalPosition(lp);
        } else {
            if (engine::ParticleSystem* smoke = smoke_[static_cast<size_t>(i)].Get()) smoke->emission.enabled = false;
            // Applied for each wheel in the air, so a car with all four off the ground is pushed
            // down with 20000.
            if (rb) rb->AddForce(Vector3(0.f, -kAirborneForce, 0.f));
            Vector3 lp = mt->localPosition();
            // Without contact the model hangs at the full suspension travel below its start
            // height.
            lp.y = w.startPos.y - carWheels.setting.Distance;
            mt->SetLocalPosition(lp);
        }
    }

    // The mean over the driven wheels; with one the sum already is the mean, and with none it is
    // 0.
    float rpm = driven >= 2 ? rpmSum / static_cast<float>(driven) : rpmSum;
    // Only 5% of the new reading enters each step, which smooths gear changes. The absolute value
    // keeps the engine speed positive despite the negative reverse ratio.
    motorRPM = 0.05f * std::fabs(rpm * GearRatio(currentGear)) + 0.95f * motorRPM;
    // Falling back to 5200 acts as a rev limiter. That is band 20 in the default table, where
    // efficiency is only 0.1.
    if (motorRPM > 5500.f) motorRPM = 5200.f;
    float efficiency = efficiencyTable.empty() ? 0.f : efficiencyTable[static_cast<size_t>(EfficiencyIndex(motorRPM))];
    // In gear 1 at 2000 rpm, 120 * 9 * 1.0 gives 1080; in reverse the ratio makes the result
    // negative.
    float drive = curTorque * GearRatio(currentGear) * efficiency;

    // A second pass, because the drive torque depends on the speeds of all driven wheels and on
    // the torque chosen by the boost.
    for (auto& w : wheels) {
        engine::WheelCollider* col = w.collider.Get();
        if (!col) continue;
        if (w.drive) {
            if (std::fabs(col->rpm()) > std::fabs(wantedRPM) || brake || accel == 0.f || NeutralGear) {
                col->motorTorque = 0;
            } else if ((speed < carSetting.LimitForwardSpeed && currentGear > 0) ||
                       (speed < carSetting.LimitBackwardSpeed && currentGear == 0)) {
                // Torque builds up over steps and levels off at ten times `drive`: a steady 1080
                // approaches 10800.
                col->motorTorque = 0.9f * col->motorTorque + drive;
            } else {
                col->motorTorque = 0;
                // At the speed limit the motor is cut and the wheel braked. The first pass of the
                // next step sets the brake torque again.
                col->brakeTorque = 2000;
            }
        }
        if (brake || slip2 > 2.f) {
            // While braking, or soon after a collision, steering closes only 2% of the gap per
            // step, so the car answers sluggishly.
            col->steerAngle += (steer * w.maxSteer - col->steerAngle) * 0.02f;
        } else {
            // Steering narrows with speed. With a maximum of 25, full steer still gives 25 degrees
            // up to speed 25, but at speed 100 the divisor is 4 and leaves 6.25. The inner max
            // keeps the clamp's bounds in order for a maximum below 1.
            float limit = std::clamp(speed / carSetting.maxSteerAngle, 1.f, std::max(1.f, carSetting.maxSteerAngle));
            col->steerAngle = steer * w.maxSteer / limit;
        }
    }
}

// Looks on the root of the other hierarchy, so a vehicle is recognised only if its controller sits
// on its topmost object.
VehicleControl* VehicleControl::OtherCar(const engine::Collision& c) {
    engine::Transform* t = c.transform;
    if (!t) return nullptr;
    engine::Transform* root = t->root();
    return root ? root->gameObject()->GetComponent<VehicleControl>() : nullptr;
}

void VehicleControl::OnCollisionEnter(const engine::Collision& c) {
    VehicleControl* other = OtherCar(c);
    if (!other) return;
    // Loosens the other car, not this one. The figure is capped at 10 and falls by 0.1 a step, so
    // a hard hit wears off in 100 steps.
    other->slip2 = std::min(glm::length(c.relativeVelocity), 10.f);
    if (engine::Rigidbody* rb = myRigidbody.Get()) {
        Vector3 a = rb->angularVelocity();
        // Halves the spin and reverses it on x and z, so an x spin of 2 becomes -1, which works
        // against tipping over. Halving the vertical speed below damps being thrown upwards.
        rb->SetAngularVelocity({-0.5f * a.x, 0.5f * a.y, -0.5f * a.z});
        Vector3 v = rb->velocity();
        rb->SetVelocity({v.x, 0.5f * v.y, v.z});
    }
}

void VehicleControl::OnCollisionStay(const engine::Collision& c) {
    // Held at 5 while contact lasts. Afterwards it takes about 30 steps to fall to 2, where normal
    // steering returns.
    if (VehicleControl* other = OtherCar(c)) other->slip2 = 5.f;
}

ENGINE_REGISTER_COMPONENT(VehicleControl, QXBehaviour)
