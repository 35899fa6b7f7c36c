// Particle systems: emission, bursts, lifetime, stop and play, gravity,
// colour over lifetime, template fields; and that they draw.
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/data/template.h"
#include "engine/render/particle_system.h"
#include "render_test_util.h"

using namespace engine;
using namespace rendertest;

namespace {

// Runs the particle systems without a renderer: a test sets module fields, moves time on with
// Frame or Advance, then reads the particle count, the state flags or the particles themselves.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        eng = std::make_unique<Engine>(EngineOptions{});   // headless, no GL
    }
    // The object stays inactive while the component is added and set up, because activation is
    // what starts a system with playOnAwake. Make(true) therefore returns one that is already
    // playing, and Make() one that waits for Play.
    ParticleSystem* Make(bool playOnAwake = false) {
        GameObject* go = eng->world().CreateObject("Fx");
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = playOnAwake;
        ps->main.startLifetime = 1.f;
        ps->main.startSpeed = 0.f;
        // No rate and no speed: particles come only from what a test asks for, and they stay where
        // they spawned unless it gives them motion.
        ps->emission.rateOverTime = 0.f;
        go->SetActive(true);
        return ps;
    }
    std::unique_ptr<Engine> eng;
};

TEST_F(ParticleTest, RateOverTimeEmitsInScaledTime) {
    ParticleSystem* ps = Make();
    ps->emission.rateOverTime = 30.f;
    // Longer than all the time this test runs, so no death can hide a wrong emission count. 30 a
    // second for one second gives 30, and the tolerance allows for one particle falling on either
    // side of a frame.
    ps->main.startLifetime = 10.f;
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    eng->Advance(1.0);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    Time::SetTimeScale(0);
    eng->Advance(1.0);
    EXPECT_NEAR(ps->particleCount(), 30, 1);   // stopped time: nothing new
    // Time must run again before emission is switched off. With the scale still at 0 the last
    // check would pass whatever emission.enabled did.
    Time::SetTimeScale(1);
    ps->emission.enabled = false;
    eng->Advance(0.5);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
}

TEST_F(ParticleTest, ParticlesDieAfterTheirLifetime) {
    ParticleSystem* ps = Make();
    // Equal ends make the lifetime exactly 0.5, so the checks at 0.4 and 0.6 seconds fall on
    // either side of it.
    ps->main.startLifetime = MinMax(0.5f, 0.5f);
    // Play is never called here: Emit adds its particles at once, and they age and die all the
    // same.
    ps->Emit(5);
    EXPECT_EQ(ps->particleCount(), 5);
    eng->Advance(0.4);
    EXPECT_EQ(ps->particleCount(), 5);
    eng->Advance(0.2);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, BurstsFireAtTheirTimesAndRepeatWhenLooping) {
    ParticleSystem* ps = Make();
    ps->main.duration = 1.f;
    ps->main.loop = true;
    // Nothing dies during the test, so each count below is the running total of all bursts so far.
    ps->main.startLifetime = 100.f;
    // The fields are time, count, number of firings and the gap between them. The second burst
    // gives 3 at 0.5 and 3 more at 0.7, so the totals go 10, 13 (at 0.55), 16 (at 0.75) and, past
    // the 1 second duration, 26.
    ps->emission.bursts = {{0.f, 10, 1, 0.f}, {0.5f, 3, 2, 0.2f}};
    ps->Play();
    eng->Frame();
    EXPECT_EQ(ps->particleCount(), 10);
    eng->Advance(0.55);
    EXPECT_EQ(ps->particleCount(), 13);
    eng->Advance(0.2);
    EXPECT_EQ(ps->particleCount(), 16);
    eng->Advance(0.3);   // the loop starts again: time-0 burst once more
    EXPECT_EQ(ps->particleCount(), 26);
}

TEST_F(ParticleTest, NonLoopingSystemsStopEmittingAfterTheirDuration) {
    ParticleSystem* ps = Make();
    ps->main.duration = 0.5f;
    ps->main.loop = false;
    ps->main.startLifetime = 1.f;
    ps->emission.rateOverTime = 20.f;
    ps->Play();
    // Just past the 0.5 second duration: 20 a second for half a second makes about 10, and the
    // first of them still has 0.4 seconds to live.
    eng->Advance(0.6);
    int n = ps->particleCount();
    EXPECT_NEAR(n, 10, 1);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());   // alive particles keep it playing
    // The last particle is born near 0.5 and dies near 1.5. The clock now reaches 1.7, so the
    // system has run empty and counts as stopped without a call to Stop.
    eng->Advance(1.1);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, StopKeepsOrClearsParticlesAndPlayRestarts) {
    ParticleSystem* ps = Make();
    ps->emission.rateOverTime = 60.f;
    ps->main.startLifetime = 5.f;
    ps->Play();
    eng->Advance(0.5);
    int n = ps->particleCount();
    EXPECT_GT(n, 20);
    // Without arguments Stop ends emission only. The oldest particle is one second old at the next
    // count, well short of its 5 seconds, so the number must match exactly.
    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    eng->Advance(0.5);
    EXPECT_EQ(ps->particleCount(), n);   // no new ones, the old ones live on
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    eng->Advance(0.5);
    EXPECT_GT(ps->particleCount(), 20);
    ps->Pause();
    int paused = ps->particleCount();
    // Twice the particles' lifetime: an unchanged count shows that a paused system stops ageing
    // its particles as well as emitting them.
    eng->Advance(10);
    EXPECT_EQ(ps->particleCount(), paused);
    EXPECT_TRUE(ps->isPaused());
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, PlayOnAwakePlaysWhenEnabledAndDeactivationClears) {
    ParticleSystem* ps = Make(true);
    EXPECT_TRUE(ps->isPlaying());
    ps->emission.rateOverTime = 30.f;
    eng->Advance(0.5);
    EXPECT_GT(ps->particleCount(), 0);
    // Deactivating drops the live particles at once, with no frame in between, and the activation
    // below starts the system again because playOnAwake is still set.
    ps->gameObject()->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->gameObject()->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticleTest, PlayAndStopReachChildSystems) {
    ParticleSystem* parent = Make();
    GameObject* child = eng->world().CreateObject("Smoke", parent->transform());
    auto* sub = child->AddComponent<ParticleSystem>();
    sub->main.playOnAwake = false;
    parent->Play();
    EXPECT_TRUE(sub->isPlaying());
    // Both systems must be stopped before the next call, or the child would still be playing from
    // the first Play and the last check could not tell whether Play(false) had left it alone.
    parent->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(sub->isPlaying());
    parent->Play(false);
    EXPECT_FALSE(sub->isPlaying());
}

TEST_F(ParticleTest, MotionGravityShapeAndColourOverLifetime) {
    ParticleSystem* ps = Make();
    // Away from the origin, so a particle that ignored the object's position would show up in the
    // first position check.
    ps->transform()->SetPosition({5, 0, 0});
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->main.startSpeed = 2.f;
    ps->main.gravityModifier = 1.f;
    ps->main.startLifetime = 2.f;
    ps->main.startColor = Color(1, 1, 1, 1);
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = Gradient::TwoColors(Color(1, 0, 0, 1), Color(0, 0, 1, 0));
    ps->shape.shapeType = ParticleSystemShapeType::Cone;
    // Zero radius and zero angle leave one spawn point and one direction, which makes the position
    // after a second predictable.
    ps->shape.radius = 0.f;
    ps->shape.angle = 0.f;   // straight along the object's forward (+Z)
    ps->Emit(1);
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_EQ(ps->particles()[0].position, Vector3(5, 0, 0));
    // One second at speed 2 gives z = 2, and gravity gives y = -0.5 * 9.81 = -4.9, with slack for
    // stepwise integration. It is also half of the 2 second lifetime, so red, blue and alpha each
    // stand midway, at 0.5.
    eng->Advance(1.0);
    const auto& p = ps->particles()[0];
    EXPECT_NEAR(p.position.x, 5.f, 1e-4);
    EXPECT_NEAR(p.position.z, 2.f, 0.05f);
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f, 0.2f);   // fell under gravity
    EXPECT_NEAR(p.color.r, 0.5f, 0.02f);
    EXPECT_NEAR(p.color.b, 0.5f, 0.02f);
    EXPECT_NEAR(p.color.a, 0.5f, 0.02f);

    // A sphere of radius 1 spawns inside it, moving outwards.
    ps->Clear();
    ps->main.gravityModifier = 0;
    ps->shape.shapeType = ParticleSystemShapeType::Sphere;
    ps->shape.radius = 1.f;
    ps->Emit(50);
    for (auto& q : ps->particles()) {
        EXPECT_LE(glm::distance(q.position, Vector3(5, 0, 0)), 1.0001f);
        EXPECT_NEAR(glm::length(q.velocity), 2.f, 1e-3);
    }
    // Emission stops at the cap.
    ps->main.maxParticles = 60;
    // The 50 from the sphere are still alive, so only 10 of these 100 fit under the cap of 60. The
    // request is cut short, not refused.
    ps->Emit(100);
    EXPECT_EQ(ps->particleCount(), 60);
}

TEST_F(ParticleTest, RandomRangesStayInsideAndDoNotUseTheGameGenerator) {
    ParticleSystem* ps = Make();
    ps->main.startSize = MinMax(0.5f, 1.5f);
    ps->main.startLifetime = MinMax(1.f, 2.f);
    // Queues one value in the game's generator. Had Emit drawn from it, that value would be used
    // up before the last line of the test reads it.
    Random::Script({0.25f});
    ps->Emit(200);
    // Both start outside the 0.5 to 1.5 range, so the first particle replaces them.
    float lo = 10, hi = 0;
    for (auto& p : ps->particles()) {
        lo = std::min(lo, p.size);
        hi = std::max(hi, p.size);
        EXPECT_GE(p.lifetime, 1.f);
        EXPECT_LE(p.lifetime, 2.f);
    }
    EXPECT_GE(lo, 0.5f);
    EXPECT_LE(hi, 1.5f);
    // Guards against a constant size, which would satisfy the two bounds above.
    EXPECT_GT(hi - lo, 0.5f);
    EXPECT_FLOAT_EQ(Random::value(), 0.25f);   // the scripted value is still there
}

TEST_F(ParticleTest, TemplateFields) {
    auto tpl = Template::FromJson(Json::parse(R"({
        "name": "Explosion",
        "components": [{"type": "ParticleSystem",
            "main": {"duration": 1, "loop": false, "startLifetime": [0.5, 1], "startSpeed": 4, "startSize": 0.3,
                     "startColor": "#FF8800FF", "gravityModifier": 0.5, "simulationSpace": "World", "playOnAwake": true},
            "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 25}]},
            "shape": {"shapeType": "Sphere", "radius": 0.5},
            "colorOverLifetime": {"enabled": true, "start": [1, 1, 1, 1], "end": [1, 1, 1, 0]}}]})"), "Explosion");
    GameObject* go = tpl->Instantiate(eng->world());
    ASSERT_NE(go, nullptr);
    auto* ps = go->GetComponent<ParticleSystem>();
    EXPECT_FALSE(ps->main.loop);
    EXPECT_FLOAT_EQ(ps->main.startLifetime.max, 1.f);
    EXPECT_EQ(ps->main.simulationSpace, ParticleSystemSimulationSpace::World);
    ASSERT_EQ(ps->emission.bursts.size(), 1u);
    EXPECT_EQ(ps->emission.bursts[0].count, 25);
    EXPECT_EQ(ps->shape.shapeType, ParticleSystemShapeType::Sphere);
    EXPECT_TRUE(ps->isPlaying());
    // One frame is enough for the burst at time 0, and with a rate of 0 nothing adds to its 25.
    eng->Frame();
    EXPECT_EQ(ps->particleCount(), 25);

    // Capturing starts before the template is read, so the message is caught whichever step logs
    // it. Text in a number field makes Instantiate return null, and the log names the field by its
    // full path.
    LogCapture cap;
    auto bad = Template::FromJson(Json::parse(R"({"name": "Bad", "components": [{"type": "ParticleSystem", "main": {"startSpeed": "fast"}}]})"), "Bad");
    EXPECT_EQ(bad->Instantiate(eng->world()), nullptr);
    EXPECT_TRUE(cap.ContainsSubstring("ParticleSystem.main.startSpeed"));
}

TEST_F(ParticleTest, GradientColoursFromTemplatesAndOverLifetime) {
    auto tpl = Template::FromJson(Json::parse(R"({
        "name": "Fx",
        "components": [{"type": "ParticleSystem",
            "main": {"startLifetime": 2, "startSpeed": 0, "playOnAwake": false,
                     "startColor": {"mode": "Gradient", "colorKeys": [{"color": [1, 0, 0, 1], "time": 0}, {"color": [0, 1, 0, 1], "time": 1}],
                                    "alphaKeys": [{"alpha": 0.5, "time": 0}]}},
            "colorOverLifetime": {"enabled": true, "color": {"mode": "Gradient",
                "colorKeys": [{"color": [1, 1, 1, 1], "time": 0}, {"color": [0, 0, 1, 1], "time": 0.5}, {"color": [0, 0, 0, 1], "time": 1}],
                "alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 0, "time": 1}]}}}]})"), "Fx");
    GameObject* go = tpl->Instantiate(eng->world());
    ASSERT_NE(go, nullptr);
    auto* ps = go->GetComponent<ParticleSystem>();
    ASSERT_EQ(ps->main.startColor.mode, MinMaxGradient::Mode::Gradient);
    ASSERT_EQ(ps->colorOverLifetime.color.gradient.colorKeys.size(), 3u);
    // Outside the keys the nearest holds; between them both parts interpolate.
    const Gradient& g = ps->colorOverLifetime.color.gradient;
    // Colour and alpha have separate keys. At 0.25 the colour is halfway from white at 0 to blue
    // at 0.5, giving (0.5, 0.5, 1), while alpha is a quarter of the way from 1 to 0, giving 0.75.
    struct Case { float t; Color want; } cases[] = {
        {-1, Color(1, 1, 1, 1)}, {0.25f, Color(0.5f, 0.5f, 1, 0.75f)}, {0.5f, Color(0, 0, 1, 0.5f)}, {2, Color(0, 0, 0, 0)}};
    for (auto& c : cases) {
        Color got = g.Evaluate(c.t);
        EXPECT_NEAR(got.r, c.want.r, 1e-5) << c.t;
        EXPECT_NEAR(got.g, c.want.g, 1e-5) << c.t;
        EXPECT_NEAR(got.b, c.want.b, 1e-5) << c.t;
        EXPECT_NEAR(got.a, c.want.a, 1e-5) << c.t;
    }
    // A start-colour gradient is read at the start of the cycle for a particle emitted then.
    ps->Play(false);
    // No time has passed since Play, so the gradient is read at 0: red, with the 0.5 that the
    // single alpha key holds everywhere.
    ps->Emit(1);
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_EQ(ps->particles()[0].startColor, Color(1, 0, 0, 0.5f));
    eng->Advance(1.0);   // half its life: blue, half transparent, times the start colour
    const auto& p = ps->particles()[0];
    // Red falls from 1 to 0 over the first half of life, so a step that ends slightly early leaves
    // a little of it; hence the wider tolerance. Alpha is 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(p.color.r, 0.f, 0.05f);
    EXPECT_NEAR(p.color.b, 0.f, 1e-5);   // the start colour has no blue
    EXPECT_NEAR(p.color.a, 0.25f, 0.02f);
}

// Built on RenderTest because these checks need drawn pixels and render statistics.
class ParticleRenderTest : public RenderTest {};

TEST_F(ParticleRenderTest, ParticlesDrawAsBillboardsInTheTransparentQueue) {
    MakeCamera({0, 0, -5}, Color(0, 0, 1, 1));
    GameObject* go = eng->world().CreateObject("Fx");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startSpeed = 0.f;
    ps->main.startSize = 3.f;
    ps->main.startLifetime = 10.f;
    ps->main.startColor = Color(1, 0, 0, 1);
    ps->shape.enabled = false;
    auto mat = Material::Create(Color::White());
    mat->SetFadeMode();
    // White texture and white material leave the particle's own start colour as the only tint, so
    // the centre pixel must be plain red.
    mat->mainTexture = Texture::Solid(Color::White());
    ps->material = mat;
    ps->Emit(1);
    auto f = Render();
    EXPECT_TRUE(Near(f->GetPixel(width / 2, height / 2), Color(1, 0, 0)));
    EXPECT_EQ(rs->Stats().particles, 1);
    // Half transparent over the background.
    mat->color.a = 0.5f;
    f = Render();
    // Half red over the blue background: (0.5, 0, 0.5).
    EXPECT_TRUE(Near(f->GetPixel(width / 2, height / 2), Color(0.5f, 0, 0.5f), 0.02f));
    // The default soft dot fades towards its edge.
    ps->material.reset();
    f = Render();
    Color centre = f->GetPixel(width / 2, height / 2);
    // The particle is 3 wide and so reaches x = 1.5; 1.3 is still inside it but near the edge. The
    // background has no red, so fading shows as a lower red value.
    Vector3 edge = Camera::main()->WorldToScreenPoint({1.3f, 0, 0});
    Color rim = f->GetPixel(static_cast<int>(edge.x), height / 2);
    EXPECT_GT(centre.r, 0.8f);
    EXPECT_LT(rim.r, centre.r);
}

} // namespace
