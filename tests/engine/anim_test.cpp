// The animator: parameters and transitions, clip events per cycle, speed,
// and the procedural poses on the model's bones.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/codecs.h"
#include "engine/data/template.h"

using namespace engine;

namespace {

// File-wide because the relay is created from a template and has no link to the test. SetUp
// empties it, so hits do not carry over from one test to the next.
std::vector<double> g_hits;

// The relay a model carries: its clips call GiveDamage by name.
class HitRelay : public Component {
public:
    // Stores the game time and not just a count, so a test can also check when within the cycle
    // the event came.
    void GiveDamage() { g_hits.push_back(Time::timeD()); }
    // Binds the method to the string that the Attack clip's event carries; the animator finds it
    // by that name alone.
    static void Reflect(TypeBuilder<HitRelay>& t) { t.Method("GiveDamage", &HitRelay::GiveDamage); }
};

} // namespace

// Makes the type known by name, which the "type": "HitRelay" entries of the models below rely on.
ENGINE_REGISTER_COMPONENT(HitRelay, engine::Component)

namespace {

// A whole controller as data, built anew on each call so that a test may change its copy. The
// bad-controller test reaches into it by index: clips[0] is Idle, clips[2] is Attack and
// transitions[0] is the rule from Any to Death, so a new entry belongs at the end of its list.
Json Controller() {
    // Paths start below the object that carries the Animator: the arms hang under Body, the legs
    // directly under the model. The models in the tests must use the same names.
    Json bones = {{"body", "Body"}, {"armL", "Body/ArmL"}, {"armR", "Body/ArmR"}, {"legL", "LegL"}, {"legR", "LegR"}};
    return {
        {"parameters", Json::array({{{"name", "Moving"}, {"type", "Bool"}},
                                    {{"name", "Attacking"}, {"type", "Bool"}},
                                    {{"name", "Dead"}, {"type", "Bool"}},
                                    {{"name", "Idle"}, {"type", "Float"}, {"default", 0.5}},
                                    {{"name", "GetHit"}, {"type", "Trigger"}}})},
        {"clips", Json::array({{{"name", "Idle"}, {"length", 1.0}, {"pose", {{"kind", "idle"}, {"bones", bones}}}},
                               {{"name", "Walk"}, {"length", 0.8}, {"pose", {{"kind", "walk"}, {"bones", bones}}}},
                               {{"name", "Attack"}, {"length", 0.5}, {"events", Json::array({{{"time", 0.25}, {"function", "GiveDamage"}}})},
                                {"pose", {{"kind", "attack"}, {"bones", bones}}}},
                               {{"name", "Hit"}, {"length", 0.3}, {"loop", false}, {"pose", {{"kind", "hit"}, {"bones", bones}}}},
                               {{"name", "Death"}, {"length", 1.0}, {"loop", false}, {"pose", {{"kind", "death"}, {"bones", bones}}}}})},
        {"states", Json::array({{{"name", "Idle"}}, {{"name", "Walk"}}, {{"name", "Attack"}}, {{"name", "Hit"}}, {{"name", "Death"}}})},
        {"transitions",
         Json::array({{{"from", "Any"}, {"to", "Death"}, {"conditions", Json::array({{{"param", "Dead"}, {"op", "If"}}})}, {"duration", 0}},
                      {{"from", "Any"}, {"to", "Hit"}, {"conditions", Json::array({{{"param", "GetHit"}, {"op", "If"}}})}, {"duration", 0.05}},
                      {{"from", "Hit"}, {"to", "Idle"}, {"hasExitTime", true}, {"exitTime", 1}},
                      {{"from", "Idle"}, {"to", "Walk"}, {"conditions", Json::array({{{"param", "Moving"}, {"op", "If"}}})}},
                      {{"from", "Walk"}, {"to", "Idle"}, {"conditions", Json::array({{{"param", "Moving"}, {"op", "IfNot"}}})}},
                      {{"from", "Idle"}, {"to", "Attack"}, {"conditions", Json::array({{{"param", "Attacking"}, {"op", "If"}}})}, {"duration", 0}},
                      {{"from", "Attack"}, {"to", "Idle"}, {"conditions", Json::array({{{"param", "Attacking"}, {"op", "IfNot"}}})}}})},
        {"defaultState", "Idle"}};
}

// Each test gets its own engine and its own model, so parameters, states and destroyed bones do
// not reach the next test.
class AnimTest : public ::testing::Test {
public:
    void SetUp() override {
        Log::SetConsole(false);
        g_hits.clear();
        engine_ = std::make_unique<Engine>();
        Json model = {{"name", "Cop"},
                      {"components", Json::array({{{"type", "HitRelay"}}, {{"type", "Animator"}, {"controllerData", Controller()}}})},
                      {"children", Json::array({{{"name", "Body"},
                                                 {"transform", {{"position", {0, 1, 0}}}},
                                                 {"children", Json::array({{{"name", "ArmL"}}, {{"name", "ArmR"}}})}},
                                                {{"name", "LegL"}},
                                                {{"name", "LegR"}}})}};
        cop = Template::FromJson(model, "cop")->Instantiate(engine_->world());
        // A fatal failure in SetUp keeps the test body from running, so the tests use cop and anim
        // without checking them.
        ASSERT_NE(cop, nullptr);
        anim = cop->GetComponent<Animator>();
    }
    // cop and anim point into the engine's world and must not be used after this.
    void TearDown() override { engine_.reset(); }
    void Run(double seconds, double dt) {
        // Rounded, not cut: 0.15 / 0.05 comes out a hair below 3 in floating point, and a plain
        // cast would run two frames instead of three.
        int n = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) engine_->Frame(dt);
    }
    // Looks the path up on each call, so it gives null once the bone is destroyed or has moved to
    // another parent.
    Transform* Bone(const std::string& p) { return cop->transform()->Find(p); }
    std::unique_ptr<Engine> engine_;
    GameObject* cop = nullptr;
    Animator* anim = nullptr;
};

TEST_F(AnimTest, EventsFireOncePerClipCycleAtTheirTime) {
    // The hits follow from seconds * speed / 0.5: at speed 2, two seconds play 4 s of the clip,
    // which is 8 cycles, and at speed 0.5 they play 1 s, which is 2. A frame of 0.2 s at speed 2
    // moves the clip by 0.4 s of its 0.5 s.
    struct Case { float speed; double dt; double seconds; size_t hits; };
    // Attack lasts 0.5 s with its hit at 0.25 s; long frames cross several cycles at once.
    const Case cases[] = {{1.f, 0.01, 2.0, 4}, {2.f, 0.01, 2.0, 8}, {1.f, 0.2, 2.0, 4}, {2.f, 0.2, 2.0, 8}, {0.5f, 0.02, 2.0, 2}};
    for (const Case& c : cases) {
        // Puts the animator back in its default state, so each case enters Attack afresh and its
        // first cycle begins at start.
        anim->Rebind();
        anim->speed = c.speed;
        g_hits.clear();
        anim->SetBool("Attacking", true);
        double start = Time::timeD();
        Run(c.seconds, c.dt);
        EXPECT_EQ(g_hits.size(), c.hits) << "speed " << c.speed << " dt " << c.dt;
        // With long frames only the count is checked, because a hit carries the time of the frame
        // that crossed it and 0.2 s is too coarse to place it.
        if (c.dt <= 0.02) {
            // Each at its time within the cycle, to the frame.
            double period = 0.5 / c.speed;
            // The event sits at half the cycle, hence i + 0.5. At speed 2 the period is 0.25 s and
            // the hits are due at 0.125, 0.375, 0.625 and so on, each up to one frame off.
            for (size_t i = 0; i < g_hits.size(); ++i)
                EXPECT_NEAR(g_hits[i] - start, period * (i + 0.5), c.dt + 1e-9) << "hit " << i << " at speed " << c.speed;
        }
        anim->SetBool("Attacking", false);
        // Two frames in which the way back from Attack to Idle is taken, before the next case or
        // the check after the loop.
        Run(0.1, 0.05);
    }
    // Leaving the state stops its events.
    g_hits.clear();
    // Long enough for four Attack cycles, so an empty list shows that the clip has really stopped.
    Run(2.0, 0.05);
    EXPECT_TRUE(g_hits.empty());
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimTest, ParametersChooseTheState) {
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(anim->GetFloat("Idle"), 0.5f) << "defaults from the controller";
    anim->SetBool("Moving", true);
    engine_->Frame();
    EXPECT_EQ(anim->currentStateName(), "Walk");
    // A trigger takes the any-state rule once, then is used up.
    anim->SetTrigger("GetHit");
    engine_->Frame();
    EXPECT_EQ(anim->currentStateName(), "Hit");
    // A trigger reads as a bool: true while it waits, false once a transition has taken it. Left
    // set, it would send the model back into Hit through the any-state rule.
    EXPECT_FALSE(anim->GetBool("GetHit"));
    // Hit lasts 0.3 s and may leave only at its end. These 0.2 s stay short of it, and the next
    // 0.15 s go past it.
    Run(0.2, 0.05);
    EXPECT_EQ(anim->currentStateName(), "Hit");
    Run(0.15, 0.05);
    EXPECT_EQ(anim->currentStateName(), "Walk") << "Hit -> Idle at its end, then Idle -> Walk (still moving)";
    // Death wins from anywhere and stays.
    anim->SetBool("Dead", true);
    // Walk has no transition to Death of its own, so this goes through the rule from Any.
    engine_->Frame();
    EXPECT_EQ(anim->currentStateName(), "Death");
    Run(2.0, 0.05);
    EXPECT_EQ(anim->currentStateName(), "Death");
    AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Death"));
    // Dead stays true all the while, so the any-state rule still matches in Death. A time beyond 1
    // after two seconds of a one-second clip shows that the rule does not restart the state it is
    // already in.
    EXPECT_GT(info.normalizedTime, 1.f);
    EXPECT_FALSE(info.loop);
    // Play jumps straight to a state.
    anim->SetBool("Dead", false);
    anim->Play("Attack", 0.5f);
    // No frame runs after Play, so this reads exactly the start time that was passed in.
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 1e-6f);
    LogCapture cap;
    anim->Play("Fly");
    anim->SetBool("Flying", true);
    EXPECT_TRUE(cap.ContainsSubstring("no state 'Fly'"));
    EXPECT_TRUE(cap.ContainsSubstring("parameter 'Flying' does not exist"));
}

TEST_F(AnimTest, PosesMoveTheBones) {
    Vector3 bodyRest = Bone("Body")->localPosition();
    anim->SetBool("Moving", true);
    float minArm = 1e9, maxArm = -1e9, maxBob = 0;
    // Sixty frames make one second, more than the 0.8 s of a Walk cycle, so both ends of the swing
    // are seen.
    for (int i = 0; i < 60; ++i) {
        engine_->Frame(1.0 / 60.0);
        Vector3 e = Bone("Body/ArmL")->localEulerAngles();
        // Folds angles from 0..360 to -180..180: a backward swing that reads 330 becomes -30.
        // Without this a small swing across zero would look almost like a full turn.
        float x = e.x > 180 ? e.x - 360 : e.x;
        minArm = std::min(minArm, x);
        maxArm = std::max(maxArm, x);
        maxBob = std::max(maxBob, Bone("Body")->localPosition().y - bodyRest.y);
    }
    EXPECT_GT(maxArm - minArm, 50.f) << "arms swing while walking";
    EXPECT_GT(maxBob, 0.03f) << "the body bobs";
    // Attacking punches the right arm forward.
    anim->SetBool("Moving", false);
    anim->SetBool("Attacking", true);
    // Time to get from Walk through Idle into Attack before Play sets the exact moment.
    Run(0.5, 0.02);
    anim->Play("Attack", 0.45f);
    // One millisecond poses the bones but moves the 0.5 s clip only from 0.45 to 0.452 of its
    // length.
    engine_->Frame(0.001);
    // Turns the downward direction of a hanging arm by the bone's rotation. A z near 1 means that
    // the arm points forward.
    Vector3 fwd = Bone("Body/ArmR")->localRotation() * Vector3(0, -1, 0);
    EXPECT_GT(fwd.z, 0.9f) << "the arm points forward at the punch";
    // Death tips the body over and holds.
    anim->SetBool("Dead", true);
    // Half a second longer than the death clip, so the pose checked is the one held after its end.
    Run(1.5, 0.05);
    // The body's own up direction: a y near 0 means that it lies level, whichever way it fell.
    Vector3 up = Bone("Body")->localRotation() * Vector3(0, 1, 0);
    EXPECT_LT(std::fabs(up.y), 0.05f) << "lying down";
    // Switching the model off puts the bones back at rest; back on, it starts over.
    cop->SetActive(false);
    // Checked without a frame in between, so the rest pose must be restored by the switching off
    // itself.
    EXPECT_EQ(Bone("Body")->localPosition(), bodyRest);
    EXPECT_LT(math::Angle(Bone("Body")->localRotation(), math::Identity()), 1e-3f);
    cop->SetActive(true);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    // The parameters start over as well as the state: Dead was true when the model went off, and
    // left so it would lead straight back to Death.
    EXPECT_FALSE(anim->GetBool("Dead"));
}

// Bones may be destroyed or moved elsewhere while the model plays: a gone
// bone is skipped, one moved under another object is still posed until that
// object goes too.
TEST_F(AnimTest, BonesDestroyedOrMovedAwayKeepThePoseSound) {
    anim->SetBool("Moving", true);
    Run(0.2, 0.02);
    GameObject* stand = engine_->world().CreateObject("Stand");
    // Fetched before the move, since the path Body/ArmR no longer leads to the bone afterwards.
    Transform* armR = Bone("Body/ArmR");
    armR->SetParent(stand->transform());
    engine_->world().Destroy(Bone("LegL")->gameObject());
    // Plays 40 frames of 0.02 s, one whole Walk cycle of 0.8 s, and returns how far the bone
    // turned about x. A bone that is no longer posed gives about 0.
    auto swing = [&](Transform* t) {
        float lo = 1e9, hi = -1e9;
        for (int i = 0; i < 40; ++i) {
            engine_->Frame(0.02);
            Vector3 e = t->localEulerAngles();
            float x = e.x > 180 ? e.x - 360 : e.x;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        return hi - lo;
    };
    EXPECT_GT(swing(armR), 20.f) << "posed under its new parent";
    EXPECT_EQ(Bone("LegL"), nullptr);
    // Takes the right arm along as its child, so armR must not be used from here on.
    engine_->world().Destroy(stand);
    EXPECT_GT(swing(Bone("Body/ArmL")), 20.f) << "the others go on";
    EXPECT_GT(swing(Bone("LegR")), 20.f);
}

// Parameters set by number every frame behave as by name.
TEST_F(AnimTest, ParametersByNumberMatchParametersByName) {
    const int moving = Animator::StringToHash("Moving");
    EXPECT_EQ(Animator::StringToHash("Moving"), moving);
    EXPECT_NE(Animator::StringToHash("Attacking"), moving);
    // Set by number and read by name here, then the other way round below, which shows that both
    // reach the same value.
    anim->SetBool(moving, true);
    EXPECT_TRUE(anim->GetBool("Moving"));
    Run(0.1, 0.02);
    EXPECT_EQ(anim->currentStateName(), "Walk");
    anim->SetBool("Moving", false);
    EXPECT_FALSE(anim->GetBool(moving));
    anim->SetTrigger(Animator::StringToHash("GetHit"));
    // After 0.04 s the blend into Hit, 0.05 s long, is still under way, yet the state name is
    // already that of the target.
    Run(0.04, 0.02);
    EXPECT_EQ(anim->currentStateName(), "Hit");
    anim->SetFloat(Animator::StringToHash("Idle"), 2.5f);
    EXPECT_FLOAT_EQ(anim->GetFloat("Idle"), 2.5f);
    // A name the controller lacks warns once and is kept, as by name.
    LogCapture cap;
    const int flying = Animator::StringToHash("Flying");
    anim->SetBool(flying, true);
    // The second call must add no warning, or a parameter set every frame would flood the log. The
    // warning gives the name although only the number is passed.
    anim->SetBool(flying, true);
    EXPECT_TRUE(anim->GetBool(flying));
    int warnings = 0;
    for (auto& l : cap.Lines()) warnings += l.text.find("parameter 'Flying' does not exist") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(AnimTest, EventsWithoutReceiverAndBadControllers) {
    // Removed at once and not at the end of a frame, so even the first event finds no receiver.
    DestroyImmediate(cop->GetComponent<HitRelay>());
    LogCapture cap;
    anim->SetBool("Attacking", true);
    // Two Attack cycles and so two events without a receiver, but one warning.
    Run(1.0, 0.05);
    int warnings = 0;
    for (auto& l : cap.Lines()) warnings += l.text.find("'GiveDamage' has no receiver") != std::string::npos;
    EXPECT_EQ(warnings, 1) << "said once, not every cycle";

    // Each entry is a full controller with a single value spoiled, next to a part of the message
    // that must name the mistake.
    struct Bad { Json data; const char* error; };
    Json noOp = Controller();
    noOp["transitions"][0]["conditions"][0]["op"] = "Sometimes";
    Json noParam = Controller();
    noParam["transitions"][0]["conditions"][0]["param"] = "Asleep";
    Json late = Controller();
    // The Attack clip is 0.5 s long, so an event at 0.9 could not be reached.
    late["clips"][2]["events"][0]["time"] = 0.9;
    Json pose = Controller();
    pose["clips"][0]["pose"]["kind"] = "dance";
    const Bad bad[] = {{noOp, "unknown op 'Sometimes'"}, {noParam, "no parameter 'Asleep'"}, {late, "lies outside the clip"}, {pose, "unknown pose kind 'dance'"}};
    for (const Bad& b : bad) {
        // Declared inside the loop, so the message of one case cannot satisfy the next.
        std::string err;
        EXPECT_EQ(AnimatorController::FromJson(b.data, "bad", err), nullptr);
        EXPECT_NE(err.find(b.error), std::string::npos) << err;
    }
}

} // namespace

namespace {

TEST(AnimResourceTest, ControllersLoadByResourcePath) {
    Log::SetConsole(false);
    // The process id keeps test processes that run at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("squad-anim-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Animators");
    Json file = Controller();
    // A controller in a file of its own names its type, which the inline controllerData of the
    // other tests does without.
    file["type"] = "AnimatorController";
    std::ofstream(dir / "Animators" / "Unit.json") << file.dump();
    std::ofstream(dir / "Animators" / "Broken.json") << R"({"type": "AnimatorController", "states": []})";
    {
        // The engine lives in an inner block, so it is gone before its resource folder is deleted.
        EngineOptions o;
        o.resourceRoot = dir.string();
        Engine eng(o);
        // This model has no arms although the controller names them, and it must still be created
        // and play.
        Json model = {{"name", "Unit"},
                      {"components", Json::array({{{"type", "HitRelay"}}, {{"type", "Animator"}, {"controller", "Animators/Unit"}, {"speed", 2}}})},
                      {"children", Json::array({{{"name", "Body"}}, {{"name", "LegL"}}, {{"name", "LegR"}}})}};
        GameObject* go = Template::FromJson(model, "unit")->Instantiate(eng.world());
        ASSERT_NE(go, nullptr);
        auto* a = go->GetComponent<Animator>();
        // This is the component's own method, not the function above that builds the test data.
        ASSERT_NE(a->Controller(), nullptr);
        EXPECT_EQ(a->controller->path, "Animators/Unit");
        a->SetBool("Moving", true);
        eng.Frame();
        EXPECT_EQ(a->currentStateName(), "Walk");

        LogCapture cap;
        Json broken = {{"name", "X"}, {"components", Json::array({{{"type", "Animator"}, {"controller", "Animators/Broken"}}})}};
        // A component whose resource fails to load makes the whole instance fail. The log then
        // holds two lines: why the file was refused, and which resource the model was missing.
        EXPECT_EQ(Template::FromJson(broken, "x")->Instantiate(eng.world()), nullptr);
        EXPECT_TRUE(cap.ContainsSubstring("\"states\" must list at least one state"));
        EXPECT_TRUE(cap.ContainsSubstring("missing resource 'Animators/Broken'"));
    }
    std::filesystem::remove_all(dir);
}

} // namespace
