/*
 * Reads and writes particle settings as JSON, and runs the simulation that emits, moves, tints and
 * drops particles. RenderSystem::OnAnimate calls Step on each system in the live list, which
 * OnEnable joins and OnDisable leaves. Step first ages what is alive, then walks the cycle clock
 * and emits through Emit and EmitOne. Three flags steer it: playing_ lets it emit, paused_ freezes
 * it whole, and stopping_ marks a system that has ceased emitting but may still have particles to
 * fade out. Awake must seed the generator before the first emission for a system to get its own
 * random sequence.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/data/codecs.h"
#include "engine/core/live_list.h"

namespace engine {

// A bare number n becomes the range n to n. Other input reports a failure and leaves the range as
// it was.
template <> struct FieldCodec<MinMax> {
    static constexpr const char* kName = "range";
    static void Read(MinMax& o, const Json& v, LoadContext& ctx) {
        if (v.is_number()) { o = MinMax(v.get<float>()); return; }
        if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) { o = MinMax(v[0].get<float>(), v[1].get<float>()); return; }
        ctx.Fail("expected a number or [min, max]");
    }
    static Json Write(const MinMax& m) {
        // Equal ends collapse to one number, so [2, 2] is written back as 2 and reads in again as
        // the same range.
        if (m.min == m.max) return codec::Float(m.min);
        return Json::array({codec::Float(m.min), codec::Float(m.max)});
    }
};

namespace {
// The keys on either side of t (the nearest one alone outside them), and where t lies between.
template <class K> bool Around(const std::vector<K>& keys, float t, const K*& lo, const K*& hi, float& f) {
    // The keys need not be sorted, since the whole list is scanned. Where keys share a time, lo
    // takes the last of them and hi the first, which gives a hard step: with keys at 0, 0.5, 0.5
    // and 1, t = 0.4 blends towards the first 0.5 key and t = 0.6 blends away from the second.
    lo = hi = nullptr;
    for (auto& k : keys) {
        if (k.time <= t && (!lo || k.time >= lo->time)) lo = &k;
        if (k.time >= t && (!hi || k.time < hi->time)) hi = &k;
    }
    // Before the first key or after the last, the one found stands for both, so the value holds.
    // Both stay null only for an empty list.
    if (!lo) lo = hi;
    if (!hi) hi = lo;
    if (!lo) return false;
    // Keys at 0.2 and 0.6 with t = 0.3 give 0.1 / 0.4 = 0.25. The comparison also avoids dividing
    // by zero when both sides have the same time.
    f = hi->time > lo->time ? (t - lo->time) / (hi->time - lo->time) : 0.f;
    return true;
}
} // namespace

// Colour and alpha are looked up separately, each with its own keys; the alpha inside a colour key
// is ignored. A list without keys leaves its channels as they are in white.
Color Gradient::Evaluate(float t) const {
    Color out = Color::White();
    const ColorKey *c0, *c1;
    float f = 0;
    if (Around(colorKeys, t, c0, c1, f)) {
        Color c = Color::Lerp(c0->color, c1->color, f);
        out.r = c.r, out.g = c.g, out.b = c.b;
    }
    const AlphaKey *a0, *a1;
    if (Around(alphaKeys, t, a0, a1, f)) out.a = a0->alpha + (a1->alpha - a0->alpha) * f;
    return out;
}

Gradient Gradient::TwoColors(const Color& from, const Color& to) {
    Gradient g;
    // The alphas need keys of their own here, because Evaluate takes only red, green and blue from
    // colour keys.
    g.colorKeys = {{from, 0.f}, {to, 1.f}};
    g.alphaKeys = {{from.a, 0.f}, {to.a, 1.f}};
    return g;
}

Color MinMaxGradient::Evaluate(float t, float random) const {
    switch (mode) {
        case Mode::Gradient: return gradient.Evaluate(t);
        case Mode::TwoColors: return Color::Lerp(colorMin, colorMax, random);
        case Mode::Color: break;
    }
    return color;
}

using GColorKey = Gradient::ColorKey;
ENGINE_STRUCT_FIELDS(GColorKey, c.Field("color", &GColorKey::color).Field("time", &GColorKey::time);)
using GAlphaKey = Gradient::AlphaKey;
ENGINE_STRUCT_FIELDS(GAlphaKey, c.Field("alpha", &GAlphaKey::alpha).Field("time", &GAlphaKey::time);)

template <> struct FieldCodec<MinMaxGradient> {
    static constexpr const char* kName = "colour or gradient";
    static void Read(MinMaxGradient& o, const Json& v, LoadContext& ctx) {
        if (!v.is_object()) {
            Color c;
            FieldCodec<Color>::Read(c, v, ctx);
            o = MinMaxGradient(c);
            return;
        }
        // Filled apart and assigned whole at the end, so fields the object doesn't name get their
        // defaults rather than keeping what o held before.
        MinMaxGradient g;
        std::string mode = v.value("mode", std::string("Gradient"));
        // Nested readers report errors against currentField, so it is extended for each key and
        // must be put back afterwards for the caller.
        const std::string outer = ctx.currentField;
        for (auto& [k, x] : v.items()) {
            ctx.currentField = outer + "." + k;
            if (k == "mode") continue;
            if (k == "colorKeys") FieldCodec<std::vector<GColorKey>>::Read(g.gradient.colorKeys, x, ctx);
            else if (k == "alphaKeys") FieldCodec<std::vector<GAlphaKey>>::Read(g.gradient.alphaKeys, x, ctx);
            else if (k == "min") FieldCodec<Color>::Read(g.colorMin, x, ctx);
            else if (k == "max") FieldCodec<Color>::Read(g.colorMax, x, ctx);
            else if (k == "color") FieldCodec<Color>::Read(g.color, x, ctx);
            else ctx.Fail("unknown field");
        }
        ctx.currentField = outer;
        if (mode == "Gradient") g.mode = MinMaxGradient::Mode::Gradient;
        else if (mode == "TwoColors") g.mode = MinMaxGradient::Mode::TwoColors;
        else if (mode == "Color") g.mode = MinMaxGradient::Mode::Color;
        else ctx.Fail("unknown colour mode '" + mode + "'");
        o = g;
    }
    // Writes just the values the current mode uses; those set for other modes are lost on a round
    // trip.
    static Json Write(const MinMaxGradient& g) {
        switch (g.mode) {
            case MinMaxGradient::Mode::Gradient:
                return Json{{"mode", "Gradient"},
                            {"colorKeys", FieldCodec<std::vector<GColorKey>>::Write(g.gradient.colorKeys)},
                            {"alphaKeys", FieldCodec<std::vector<GAlphaKey>>::Write(g.gradient.alphaKeys)}};
            case MinMaxGradient::Mode::TwoColors:
                return Json{{"mode", "TwoColors"}, {"min", FieldCodec<Color>::Write(g.colorMin)}, {"max", FieldCodec<Color>::Write(g.colorMax)}};
            case MinMaxGradient::Mode::Color: break;
        }
        return FieldCodec<Color>::Write(g.color);
    }
};

ENGINE_STRUCT_FIELDS(ParticleBurst, c.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count)
                                        .Field("cycles", &ParticleBurst::cycles).Field("interval", &ParticleBurst::interval);)
using PSMain = ParticleSystem::MainModule;
ENGINE_STRUCT_FIELDS(PSMain, c.Field("duration", &PSMain::duration).Field("loop", &PSMain::loop)
                                 .Field("startLifetime", &PSMain::startLifetime).Field("startSpeed", &PSMain::startSpeed)
                                 .Field("startSize", &PSMain::startSize).Field("startColor", &PSMain::startColor)
                                 .Field("gravityModifier", &PSMain::gravityModifier).Field("simulationSpace", &PSMain::simulationSpace)
                                 .Field("playOnAwake", &PSMain::playOnAwake).Field("maxParticles", &PSMain::maxParticles);)
using PSEmission = ParticleSystem::EmissionModule;
ENGINE_STRUCT_FIELDS(PSEmission, c.Field("enabled", &PSEmission::enabled).Field("rateOverTime", &PSEmission::rateOverTime)
                                     .Field("bursts", &PSEmission::bursts);)
using PSShape = ParticleSystem::ShapeModule;
ENGINE_STRUCT_FIELDS(PSShape, c.Field("enabled", &PSShape::enabled).Field("shapeType", &PSShape::shapeType)
                                  .Field("radius", &PSShape::radius).Field("angle", &PSShape::angle);)
using PSColor = ParticleSystem::ColorOverLifetimeModule;
// "start" and "end" are the short form of a two-key gradient.
template <> struct FieldCodec<PSColor> {
    static constexpr const char* kName = "object";
    static void Read(PSColor& o, const Json& v, LoadContext& ctx) {
        if (!v.is_object()) { ctx.Fail("expected an object"); return; }
        const std::string outer = ctx.currentField;
        bool shortForm = false;
        // A short form with one end missing uses white for it: "start" alone fades from that
        // colour to white.
        Color from = Color::White(), to = Color::White();
        for (auto& [k, x] : v.items()) {
            ctx.currentField = outer + "." + k;
            if (k == "enabled") FieldCodec<bool>::Read(o.enabled, x, ctx);
            else if (k == "color") FieldCodec<MinMaxGradient>::Read(o.color, x, ctx);
            else if (k == "start") { FieldCodec<Color>::Read(from, x, ctx); shortForm = true; }
            else if (k == "end") { FieldCodec<Color>::Read(to, x, ctx); shortForm = true; }
            else ctx.Fail("unknown field");
        }
        ctx.currentField = outer;
        // Applied after the loop, so the short form wins over "color" whatever the order of the
        // keys.
        if (shortForm) o.color = Gradient::TwoColors(from, to);
    }
    static Json Write(const PSColor& m) {
        return Json{{"enabled", m.enabled}, {"color", FieldCodec<MinMaxGradient>::Write(m.color)}};
    }
};
using PSSize = ParticleSystem::SizeOverLifetimeModule;
ENGINE_STRUCT_FIELDS(PSSize, c.Field("enabled", &PSSize::enabled).Field("start", &PSSize::start).Field("end", &PSSize::end);)

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("main", &ParticleSystem::main)
        .Field("emission", &ParticleSystem::emission)
        .Field("shape", &ParticleSystem::shape)
        .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .Field("material", &ParticleSystem::material);
}

namespace {
// Moves on with each Awake, so a system's seed also depends on how many systems woke before it in
// this process.
uint64_t g_particleSeed = 0x9e3779b97f4a7c15ull;
}

void ParticleSystem::Awake() {
    // Each system draws from its own generator so effects never disturb the
    // game's random sequence (which tests seed and script).
    uint64_t seed = (Engine::Current() ? Engine::Current()->options().seed : 0) ^ (InstanceId() * 0x9e3779b97f4a7c15ull) ^ g_particleSeed;
    g_particleSeed += 0x632be59bd9b4e019ull;
    // The generator takes a 32-bit seed; folding the upper half in keeps those bits from being
    // lost.
    rng_.seed(static_cast<uint32_t>(seed ^ (seed >> 32)));
}

void ParticleSystem::OnEnable() {
    LiveList<ParticleSystem>::Add(this);
    // Only this system: child systems have their own OnEnable and their own playOnAwake.
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    LiveList<ParticleSystem>::Remove(this);
    // Clears the pause and the particles too, so that enabling again starts from an empty system
    // at time 0.
    Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
}

// The list hands out plain pointers that are stepped every frame, so none may outlive its system.
ParticleSystem::~ParticleSystem() { LiveList<ParticleSystem>::Remove(this); }

namespace {
// With children, the system itself is reached only as part of what GetComponentsInChildren
// returns; f is not called for it separately.
template <class F> void ForSystems(ParticleSystem* self, bool withChildren, F&& f) {
    if (!withChildren) { f(self); return; }
    for (auto* ps : self->gameObject()->GetComponentsInChildren<ParticleSystem>(false)) f(ps);
}
}

void ParticleSystem::Play(bool withChildren) {
    ForSystems(this, withChildren, [](ParticleSystem* p) {
        // Lifting a pause changes nothing else: clock, particles and emission go on from where
        // they were. Only a system neither paused nor playing starts at time 0, and it keeps
        // particles left from an earlier run.
        if (p->paused_) { p->paused_ = false; return; }
        if (p->playing_) return;
        p->playing_ = true;
        p->stopping_ = false;
        p->time_ = 0;
        p->emitAccumulator_ = 0;
        p->burstsDone_.assign(p->emission.bursts.size(), 0);
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForSystems(this, withChildren, [behavior](ParticleSystem* p) {
        bool wasPlaying = p->playing_ || p->paused_;
        p->playing_ = false;
        p->paused_ = false;
        // A second Stop must not lose the mark while particles are still fading, since isPlaying
        // relies on it.
        p->stopping_ = wasPlaying || p->stopping_;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
            p->particles_.clear();
            p->stopping_ = false;
        }
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSystems(this, withChildren, [](ParticleSystem* p) { p->paused_ = true; });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSystems(this, withChildren, [](ParticleSystem* p) { p->particles_.clear(); });
}

// Works on a stopped system too, as Step moves live particles before it looks at playing_. A count
// of zero or less emits nothing.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    ForSystems(this, withChildren, [t, restart](ParticleSystem* p) {
        if (restart) {
            p->particles_.clear();
            // Play would return early on a system that is playing or paused, so both flags are
            // dropped first.
            p->playing_ = false;
            p->paused_ = false;
            p->Play(false);
        }
        // Step does nothing while paused, so the pause is lifted for the run and set again at the
        // end; Play then resumes from the simulated moment.
        p->paused_ = false;
        const float step = 1.f / 60.f;
        // Steps of 1/60 s with a shorter last one: t = 0.04 runs as 0.0167, 0.0167 and 0.0067. The
        // small threshold ignores what float rounding leaves over.
        for (float left = t; left > 1e-6f; left -= step) p->Step(std::min(step, left));
        p->paused_ = true;
    });
}

float ParticleSystem::Rand01() { return std::uniform_real_distribution<float>(0.f, 1.f)(rng_); }

void ParticleSystem::EmitOne() {
    // A full system drops the particle before drawing any random number. A negative maximum counts
    // as zero.
    if (static_cast<int>(particles_.size()) >= std::max(0, main.maxParticles)) return;
    Vector3 pos(0.f), dir(0, 0, 1);
    // Picks points in a cube and keeps those inside the unit ball, so all directions are equally
    // likely; scaling every cube point to length 1 would crowd the corners. Very short vectors are
    // refused because of the division. About half the tries succeed, so falling back to +z after
    // 16 is very rare.
    auto randomUnit = [&] {
        for (int i = 0; i < 16; ++i) {
            Vector3 v(Rand01() * 2 - 1, Rand01() * 2 - 1, Rand01() * 2 - 1);
            float l = glm::length(v);
            if (l > 1e-3f && l <= 1.f) return v / l;
        }
        return Vector3(0, 0, 1);
    };
    if (shape.enabled) {
        switch (shape.shapeType) {
            case ParticleSystemShapeType::Sphere:
            case ParticleSystemShapeType::Hemisphere: {
                dir = randomUnit();
                if (shape.shapeType == ParticleSystemShapeType::Hemisphere && dir.z < 0) dir.z = -dir.z;
                // The cube root fills the volume evenly: half the radius encloses 1/8 of the
                // volume, and cbrt(1/8) is 1/2.
                pos = dir * (shape.radius * std::cbrt(Rand01()));
                break;
            }
            case ParticleSystemShapeType::Cone: {
                // The square root spreads points evenly over the disc, where a plain random radius
                // would crowd the centre.
                float a = Rand01() * 6.2831853f, r = std::sqrt(Rand01());
                Vector2 disc(std::cos(a) * r, std::sin(a) * r);
                pos = Vector3(disc * shape.radius, 0.f);
                // Tangent grows without bound towards 90 degrees, hence the limit of 89.
                float spread = std::tan(std::clamp(shape.angle, 0.f, 89.f) * math::kDeg2Rad);
                // With no radius the spread is random inside the cone.
                Vector2 tilt = shape.radius > 1e-6f ? disc : Vector2(std::cos(a), std::sin(a)) * std::sqrt(Rand01());
                // The tilt grows with distance from the axis: at 45 degrees a particle on the rim
                // leaves at 45 degrees, one halfway out at about 27, and one in the centre
                // straight along z.
                dir = glm::normalize(Vector3(tilt * spread, 1.f));
                break;
            }
        }
    }
    Particle p;
    // Range draws a number even when min equals max, so turning a constant into a range doesn't
    // shift later draws. Reordering the draws in this method would change every sequence.
    float speed = Range(main.startSpeed);
    // World particles are placed once and stay behind when the object moves; local ones remain in
    // the system's own space and follow it.
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
        p.position = transform()->TransformPoint(pos);
        p.velocity = transform()->TransformDirection(dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    // Step divides age by lifetime, so it must not be zero.
    p.lifetime = std::max(1e-3f, Range(main.startLifetime));
    p.startSize = p.size = Range(main.startSize);
    // Random picks only for two-colour settings, so other effects keep their sequences.
    using Mode = MinMaxGradient::Mode;
    float startPick = main.startColor.mode == Mode::TwoColors ? Rand01() : 0.f;
    p.colorRandom = colorOverLifetime.color.mode == Mode::TwoColors ? Rand01() : 0.f;
    // Step advances time_ only after emitting, so all particles of one pass read the gradient at
    // the pass's start.
    p.startColor = p.color = main.startColor.Evaluate(time_ / std::max(main.duration, 1e-3f), startPick);
    if (colorOverLifetime.enabled) {
        // The values for age 0 are applied at birth, because a new particle can be drawn before
        // its first Step.
        Color k = colorOverLifetime.color.Evaluate(0.f, p.colorRandom);
        p.color = Color(p.startColor.r * k.r, p.startColor.g * k.g, p.startColor.b * k.b, p.startColor.a * k.a);
    }
    if (sizeOverLifetime.enabled) p.size = p.startSize * sizeOverLifetime.start;
    particles_.push_back(p);
}

void ParticleSystem::Step(float dt) {
    if (paused_ || dt <= 0) return;
    Vector3 g(0, -9.81f * main.gravityModifier, 0);
    // Gravity points down in the world, so for local particles it is turned into the system's
    // space; otherwise it would tilt with the object.
    if (main.simulationSpace == ParticleSystemSimulationSpace::Local && main.gravityModifier != 0) g = transform()->InverseTransformDirection(g);
    // Survivors are packed towards the front in place. w never passes i, so no unread particle is
    // overwritten, and their order is kept.
    size_t w = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        // Velocity changes before position, so gravity acts within the same step: from rest, with
        // dt = 0.1 and a modifier of 1, a particle falls 0.0981.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        float t = p.age / p.lifetime;
        if (colorOverLifetime.enabled) {
            Color k = colorOverLifetime.color.Evaluate(t, p.colorRandom);
            p.color = Color(p.startColor.r * k.r, p.startColor.g * k.g, p.startColor.b * k.b, p.startColor.a * k.a);
        }
        if (sizeOverLifetime.enabled) p.size = p.startSize * math::LerpUnclamped(sizeOverLifetime.start, sizeOverLifetime.end, t);
        particles_[w++] = p;
    }
    particles_.resize(w);

    if (!playing_) return;
    // With a zero duration the loop below would use up no time and never end.
    const float duration = std::max(main.duration, 1e-3f);
    float left = dt;
    // One step may span several cycles. With a duration of 5, time_ at 4.9 and dt = 0.3, the first
    // pass covers 4.9 to 5 and, if looping, the second covers 0 to 0.2. Without looping the rest
    // is dropped.
    while (left > 0 && playing_) {
        float from = time_;
        float to = time_ + left;
        // Only a step that reaches the end of the cycle leaves time over.
        if (to >= duration) {
            to = duration;
            left = std::max(0.f, left - (to - from));
        } else {
            left = 0;
        }
        if (emission.enabled) {
            // A rate range is used as its average, not as a random pick.
            float rate = 0.5f * (emission.rateOverTime.min + emission.rateOverTime.max);
            // Carries the fraction between steps: a rate of 10 adds about 0.167 per 1/60 s step,
            // so a particle appears roughly every sixth step. Particles refused by a full system
            // are not made up later.
            emitAccumulator_ += rate * (to - from);
            int n = static_cast<int>(emitAccumulator_);
            emitAccumulator_ -= n;
            Emit(n);
            // The bursts may have been edited since Play, so the counters are matched to the list;
            // added ones start at 0.
            burstsDone_.resize(emission.bursts.size(), 0);
            for (size_t b = 0; b < emission.bursts.size(); ++b) {
                const ParticleBurst& burst = emission.bursts[b];
                int cycles = std::max(1, burst.cycles);
                while (burstsDone_[b] < cycles) {
                    // Time 1, interval 0.5 and 3 cycles fire at 1, 1.5 and 2. A long step can fire
                    // several at once, as does an interval of 0. A firing set beyond the duration
                    // doesn't happen.
                    float at = burst.time + burstsDone_[b] * std::max(burst.interval, 0.f);
                    // Fires once its time is reached; one set at the very end of
                    // the cycle fires with the last step.
                    if (at >= to && !(to >= duration && at <= duration)) break;
                    Emit(burst.count);
                    ++burstsDone_[b];
                }
            }
        }
        time_ = to;
        if (time_ >= duration) {
            if (main.loop) {
                time_ = 0;
                // Bursts fire afresh in each cycle, while the emission fraction carries over.
                burstsDone_.assign(emission.bursts.size(), 0);
            } else {
                playing_ = false;
                // Keeps isPlaying true until the last particle has died.
                stopping_ = true;
            }
        }
    }
}

Bounds ParticleSystem::bounds() const {
    // With nothing alive, the box is a single point at the object.
    if (particles_.empty()) return Bounds(transform()->position(), Vector3(0.f));
    Vector3 lo = particles_[0].position, hi = lo;
    float size = 0;
    for (auto& p : particles_) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
        size = std::max(size, p.size);
    }
    Bounds b;
    b.SetMinMax(lo - Vector3(size * 0.5f), hi + Vector3(size * 0.5f));
    // Local positions and the size margin are both in the system's space, so the finished box is
    // transformed as one; world particles need no change.
    if (main.simulationSpace == ParticleSystemSimulationSpace::Local) b = b.Transformed(transform()->localToWorldMatrix());
    return b;
}

ENGINE_REGISTER_COMPONENT(ParticleSystem, Component)

} // namespace engine
