#pragma once
// Particle systems for effects, smoke and explosions: emission over time and
// in bursts, start lifetime, colour, size and speed (each a constant or a
// random range), colour over lifetime, gravity, a sphere or cone shape, world
// or local simulation. Particles are camera-facing quads drawn with the
// transparent queue. Simulated in scaled time after the frame's updates.
//
// Template fields: "main": {"duration", "loop", "startLifetime", "startSpeed",
// "startSize", "startColor", "gravityModifier", "simulationSpace": "World"|"Local",
// "playOnAwake", "maxParticles"}, "emission": {"enabled", "rateOverTime",
// "bursts": [{"time", "count", "cycles", "interval"}]}, "shape": {"enabled",
// "shapeType": "Sphere"|"Hemisphere"|"Cone", "radius", "angle"},
// "colorOverLifetime": {"enabled", "start", "end"}, "sizeOverLifetime":
// {"enabled", "start", "end"}, "material": "Materials/X".
// A random range is written [min, max]; a constant as a number.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/bounds.h"
#include "engine/render/field_codecs.h"
#include "engine/render/material.h"

namespace engine {

struct MinMax {
    float min = 0.f, max = 0.f;
    MinMax() = default;
    MinMax(float v) : min(v), max(v) {}
    MinMax(float lo, float hi) : min(lo), max(hi) {}
};

enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };
ENGINE_NAMED_ENUM(ParticleSystemSimulationSpace, {"Local", ParticleSystemSimulationSpace::Local}, {"World", ParticleSystemSimulationSpace::World})
enum class ParticleSystemShapeType { Sphere = 0, Hemisphere = 1, Cone = 4 };
ENGINE_NAMED_ENUM(ParticleSystemShapeType, {"Sphere", ParticleSystemShapeType::Sphere}, {"Hemisphere", ParticleSystemShapeType::Hemisphere}, {"Cone", ParticleSystemShapeType::Cone})
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

struct ParticleBurst {
    float time = 0.f;
    int count = 10;
    int cycles = 1;
    float interval = 0.01f;
};

class ParticleSystem : public Component {
public:
    struct MainModule {
        float duration = 5.f;
        bool loop = true;
        MinMax startLifetime{5.f};
        MinMax startSpeed{5.f};
        MinMax startSize{1.f};
        Color startColor = Color::White();
        float gravityModifier = 0.f;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        bool playOnAwake = true;
        int maxParticles = 1000;
    };
    struct EmissionModule {
        bool enabled = true;
        MinMax rateOverTime{10.f};
        std::vector<ParticleBurst> bursts;
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float radius = 1.f;
        float angle = 25.f;   // cone half angle, degrees
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Color start = Color::White();
        Color end = Color::White();
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        float start = 1.f, end = 1.f;   // multipliers of the start size
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    // Drawing material (colour tints, texture, blend); none: a soft round dot, alpha blended.
    std::shared_ptr<Material> material;

    static void Reflect(TypeBuilder<ParticleSystem>& t);

    // Play and Stop act on child systems too, as effect prefabs expect.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Emit(int count);
    // Runs the simulation forward (restarting first when asked).
    void Simulate(float t, bool withChildren = true, bool restart = true);

    // Emitting, or not emitting but with particles still alive.
    bool isPlaying() const { return !paused_ && (playing_ || (stopping_ && !particles_.empty())); }
    bool isEmitting() const { return playing_; }
    bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
    bool isPaused() const { return paused_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }

    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0, lifetime = 1;
        float size = 1;
        Color color;
        float startSize = 1;
        Color startColor;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    // World box of the live particles.
    Bounds bounds() const;

    // Engine: advances the simulation by dt (scaled time).
    void Step(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~ParticleSystem() override;

private:
    void EmitOne();
    float Rand01();
    float Range(const MinMax& m) { return m.min + (m.max - m.min) * Rand01(); }
    std::vector<Particle> particles_;
    bool playing_ = false, paused_ = false, stopping_ = false;
    float time_ = 0.f;
    float emitAccumulator_ = 0.f;
    std::vector<int> burstsDone_;
    std::mt19937 rng_;
};

} // namespace engine
