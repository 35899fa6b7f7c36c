// The shipped weapon and on-foot cop content: what the code relies on in each
// template, the effects that play (a smoke trail behind each projectile, the
// explosion's flash, fireball, debris and smoke within its half second), and
// a rendered frame of each. Screenshots go to the build folder
// (weapons_flight.png, weapons_blast.png).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/template.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "game/anim_trigger.h"
#include "game/cop_player.h"
#include "game/grenade.h"
#include "game/rocket.h"
#include "squad_harness.h"

using namespace engine;

namespace {

class WeaponsLook : public squad_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Start(squad_test::SourceResources(), false, render_);
        eng = engine_.get();
    }

    // A template instance whose game components stay idle (and whose body
    // stays put): only its look runs.
    GameObject* Show(const std::string& path, const Vector3& at, const Quaternion& rot = math::Identity()) {
        GameObject* go = Load(path);
        if (!go) return nullptr;
        for (auto* c : go->GetComponentsInChildren<Component>(true))
            if (dynamic_cast<Grenade*>(c) || dynamic_cast<Rocket*>(c) || dynamic_cast<CopPlayer*>(c)) c->SetEnabled(false);
        // The swing's impacts would reach the cop, which has no crowd here.
        for (auto* relay : go->GetComponentsInChildren<AnimTrigger>(true)) DestroyImmediate(relay);
        if (auto* rb = go->GetComponent<Rigidbody>()) rb->isKinematic = true;
        go->transform()->SetPositionAndRotation(at, rot);
        return go;
    }
    GameObject* Load(const std::string& path) {
        GameObject* go = InstantiateTemplate(path);
        EXPECT_NE(go, nullptr) << path;
        return go;
    }
    static ParticleSystem* Fx(GameObject* root, const std::string& child) {
        Transform* t = root->transform()->Find(child);
        return t ? t->gameObject()->GetComponent<ParticleSystem>() : nullptr;
    }

    bool render_ = false;
    Engine* eng = nullptr;
};

} // namespace

TEST_F(WeaponsLook, TemplatesCarryWhatTheWeaponsNeed) {
    auto explosion = Resources::Load<Template>("Weapons/Explosion");
    auto grenade = Resources::Load<Template>("Weapons/Grenade");
    auto missile = Resources::Load<Template>("Weapons/Missile");
    ASSERT_TRUE(explosion && grenade && missile);

    GameObject* blast = Load("Weapons/Explosion");
    EXPECT_EQ(blast->tag, "Explosion");
    auto* zone = blast->GetComponent<SphereCollider>();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->isTrigger);
    EXPECT_GT(zone->radius, 3.f);
    ASSERT_NE(blast->GetComponent<Rigidbody>(), nullptr);   // reports against static protesters too

    GameObject* g = Load("Weapons/Grenade");
    EXPECT_EQ(g->GetComponent<Grenade>()->Explosion, explosion);
    // Nothing solid: the grenade goes off only where its jump ends.
    for (auto* c : g->GetComponentsInChildren<Collider>(true)) EXPECT_TRUE(c->isTrigger) << c->gameObject()->name;

    GameObject* m = Load("Weapons/Missile");
    EXPECT_EQ(m->GetComponent<Rocket>()->Explosion, explosion);
    auto* body = m->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic);
    auto* hull = m->GetComponent<CapsuleCollider>();
    ASSERT_NE(hull, nullptr);
    EXPECT_FALSE(hull->isTrigger);
    EXPECT_EQ(hull->direction, 1);   // along the model, which lies on its y axis

    GameObject* cop = Load("Player/CopPlayer");
    auto* cp = cop->GetComponent<CopPlayer>();
    ASSERT_NE(cp, nullptr);
    EXPECT_GT(cp->speed, 0.f);
    EXPECT_GT(cp->stopDistance, 0.f);
    ASSERT_TRUE(cp->copAnimator);
    ASSERT_TRUE(cp->hitPosition);
    // The relay on the animator's object sends the impact to this cop only.
    auto* relay = cp->copAnimator->GetComponent<AnimTrigger>();
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(relay->copPlayer.Get(), cp);
    EXPECT_FALSE(relay->cop);
    auto* rb = cop->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FALSE(rb->isKinematic);   // driven by its velocity
}

TEST_F(WeaponsLook, AttackClipLoopsWithItsImpactOncePerSwing) {
    GameObject* cop = Show("Player/CopPlayer", {0, 0, 0});
    Animator* a = cop->GetComponent<CopPlayer>()->copAnimator.Get();
    const AnimatorController* c = a->Controller();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->FindParam("Attacking"));
    ASSERT_TRUE(c->FindParam("GetHit"));
    a->SetBool("Attacking", true);
    eng->Frame();
    EXPECT_EQ(a->currentStateName(), "Attack");
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo();
    EXPECT_TRUE(info.loop);
    int state = c->FindState("Attack");
    const AnimClip* clip = c->ClipOf(state);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->events.size(), 1u);
    EXPECT_EQ(clip->events[0].function, "GiveDamage");
    EXPECT_GT(clip->events[0].time, 0.f);
    EXPECT_LT(clip->events[0].time, clip->length);
    // Still swinging long after: the loop does not stop by itself.
    eng->Advance(5.0);
    EXPECT_EQ(a->currentStateName(), "Attack");
}

TEST_F(WeaponsLook, ExplosionEffectsPlayWithinItsHalfSecond) {
    GameObject* blast = Show("Weapons/Explosion", {0, 0, 0});
    eng->Advance(0.15);
    for (const char* part : {"Flash", "Fireball", "Debris", "Smoke"}) {
        ParticleSystem* ps = Fx(blast, part);
        ASSERT_NE(ps, nullptr) << part;
        EXPECT_GT(ps->particleCount(), 0) << part;
    }
    // Debris flies out and up, then falls.
    Bounds debris = Fx(blast, "Debris")->bounds();
    EXPECT_GT(debris.max().y, 0.5f);
    EXPECT_GT(debris.extents.x, 0.5f);
    // Everything has burnt out by the time the object goes.
    eng->Advance(0.37);
    for (const char* part : {"Flash", "Fireball", "Debris", "Smoke"}) EXPECT_EQ(Fx(blast, part)->particleCount(), 0) << part;
}

TEST_F(WeaponsLook, ProjectilesLeaveASmokeTrail) {
    GameObject* g = Show("Weapons/Grenade", {0, 0, 0});
    GameObject* m = Show("Weapons/Missile", {5, 0, 0}, math::Euler(90, 0, 0));
    for (int i = 0; i < 30; ++i) {
        g->transform()->SetPosition({0, 0, 0.3f * static_cast<float>(i)});
        m->transform()->SetPosition({5, 0, 0.5f * static_cast<float>(i)});
        eng->Frame();
    }
    for (auto [go, part] : {std::pair{g, "Trail"}, {m, "Trail"}, {m, "Flame"}}) {
        ParticleSystem* ps = Fx(go, part);
        ASSERT_NE(ps, nullptr) << go->name << "/" << part;
        EXPECT_GT(ps->particleCount(), 5) << go->name << "/" << part;
    }
    // The trails stay in the world: they stretch back along the path.
    EXPECT_GT(Fx(g, "Trail")->bounds().extents.z, 1.5f);
    EXPECT_GT(Fx(m, "Trail")->bounds().extents.z, 2.f);
    // The missile's trail streams out behind it (toward -z here).
    EXPECT_LT(Fx(m, "Trail")->bounds().center.z, m->transform()->position().z - 1.f);
}

namespace {

class WeaponsLookRendered : public WeaponsLook {
protected:
    WeaponsLookRendered() { render_ = true; }
    void SetUp() override {
        WeaponsLook::SetUp();
        rs = RenderSystem::Get();
        if (!rs || !rs->HasContext()) GTEST_SKIP() << "no OpenGL 3.3 context (offscreen driver); rendered look skipped";
        rs->ambientLight = Color(0.5f, 0.52f, 0.58f);
        GameObject* sun = eng->world().CreateObject("Sun");
        sun->transform()->SetRotation(math::LookRotation(math::Euler(50, -30, 0) * math::kForward));
        auto* l = sun->AddComponent<Light>();
        l->type = LightType::Directional;
        l->intensity = 0.9f;
        GameObject* ground = CreatePrimitive(PrimitiveType::Cube, nullptr, Material::Create(Color(0.30f, 0.31f, 0.34f)));
        ground->transform()->SetPosition({0, -0.05f, 10});
        ground->transform()->SetLocalScale({60, 0.1f, 80});
        GameObject* camGo = eng->world().CreateObject("Main Camera");
        camGo->tag = "MainCamera";
        camGo->transform()->SetPosition({0, 6, -3.5f});
        camGo->transform()->LookAt({0, 1.2f, 6});
        cam = camGo->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color(0.55f, 0.70f, 0.90f);
    }
    // Share of fire-coloured pixels (bright, red well above blue) in the frame.
    double FireShare() {
        auto frame = rs->CaptureFrame();
        int n = 0, total = 0;
        for (int y = 0; y < frame->height; y += 4)
            for (int x = 0; x < frame->width; x += 4) {
                Color c = frame->GetPixel(x, y);
                n += c.r > 0.75f && c.g > 0.3f && c.r > c.b + 0.35f;
                ++total;
            }
        return total ? static_cast<double>(n) / total : 0.0;
    }
    void Save(const char* name) { EXPECT_TRUE(rs->SaveScreenshot(std::string(SQUAD_BINARY_DIR) + "/" + name)); }

    RenderSystem* rs = nullptr;
    Camera* cam = nullptr;
};

} // namespace

TEST_F(WeaponsLookRendered, FlightAndBlastFrames) {
    // The on-foot cop mid-swing, a grenade and a missile in flight with their trails.
    GameObject* cop = Show("Player/CopPlayer", {-0.9f, 0, 3.f}, math::Euler(0, 150, 0));
    cop->GetComponent<CopPlayer>()->copAnimator->SetBool("Attacking", true);
    GameObject* g = Show("Weapons/Grenade", {0, 0, 0});
    GameObject* m = Show("Weapons/Missile", {0, 0, 0}, math::Euler(70, 20, 0));
    for (int i = 0; i < 40; ++i) {
        float t = static_cast<float>(i) / 40.f;
        g->transform()->SetPosition({0.2f + 1.2f * t, 0.8f + 2.5f * t * (1.f - t) * 4.f, 1.5f + 4.f * t});
        m->transform()->SetPosition({-2.f + 2.5f * t, 5.5f - 2.f * t, 4.f + 7.f * t});
        eng->Frame();
    }
    eng->Advance(0.15);   // part way through the swing
    Save("weapons_flight.png");
    double before = FireShare();

    GameObject* blast = Show("Weapons/Explosion", {0.8f, 0, 10});
    (void)blast;
    eng->Advance(0.08);
    Save("weapons_blast.png");
    double during = FireShare();
    // The flash and fireball light up a good part of the frame.
    EXPECT_GT(during, before + 0.01) << before << " -> " << during;
    std::printf("fire-coloured share of the frame %.3f -> %.3f\n", before, during);
}
