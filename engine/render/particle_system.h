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
// "colorOverLifetime": {"enabled", "color"} (or the shortcut {"enabled", "start",
// "end"}, a two-key gradient), "sizeOverLifetime": {"enabled", "start", "end"},
// "material": "Materials/X".
// A random range is written [min, max]; a constant as a number. A colour field
// ("startColor", "colorOverLifetime.color") is a colour, or {"mode": "Gradient",
// "colorKeys": [{"color", "time"}], "alphaKeys": [{"alpha", "time"}]}, or
// {"mode": "TwoColors", "min", "max"}.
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

// Colour keys give red, green and blue, alpha keys the alpha, each at a time
// from 0 to 1; between keys both are interpolated, outside they hold.
struct Gradient {
    struct ColorKey {
        Color color;
        float time = 0.f;
        bool operator==(const ColorKey&) const = default;
    };
    struct AlphaKey {
        float alpha = 1.f;
        float time = 0.f;
        bool operator==(const AlphaKey&) const = default;
    };
    std::vector<ColorKey> colorKeys;
    std::vector<AlphaKey> alphaKeys;

    Color Evaluate(float t) const;
    // The colours at 0 and 1, alpha included.
    static Gradient TwoColors(const Color& from, const Color& to);
    bool operator==(const Gradient&) const = default;
};

// A colour setting: one colour, a gradient, or a random pick between two colours.
struct MinMaxGradient {
    enum class Mode { Color = 0, Gradient = 1, TwoColors = 2 };
    Mode mode = Mode::Color;
    engine::Color color = engine::Color::White();   // the single-colour value
    engine::Color colorMin = engine::Color::White(), colorMax = engine::Color::White();
    engine::Gradient gradient;

    MinMaxGradient() = default;
    MinMaxGradient(const engine::Color& c) : color(c) {}
    MinMaxGradient(const engine::Gradient& g) : mode(Mode::Gradient), gradient(g) {}
    // `t` places a gradient, `random` picks between two colours.
    engine::Color Evaluate(float t, float random) const;
};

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
        MinMaxGradient startColor = Color::White();   // a gradient is read along the cycle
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
        MinMaxGradient color = Gradient::TwoColors(Color::White(), Color::White());   // multiplies the start colour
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
        float colorRandom = 0;   // the pick of a two-colour setting over its life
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
