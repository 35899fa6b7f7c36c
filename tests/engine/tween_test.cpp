// Tweens: eases, loops, kills, punches, fills, rotations, sequences, timing
// and targets.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

using namespace engine;

namespace {

// Gives each test a fresh engine with one object to tween. Time moves only when a test calls Run
// or Frame, so values can be checked at exact moments. The pointers go and t belong to the
// engine's world and are not to be used once the object is destroyed.
class TweenTest : public ::testing::Test {
public:
    void SetUp() override {
        Log::SetConsole(false);
        engine_ = std::make_unique<Engine>();
        go = engine_->world().CreateObject("Target");
        t = go->transform();
    }
    void TearDown() override { engine_.reset(); }
    // Frames of exactly `dt` seconds.
    void Run(double seconds, double dt = 0.05) {
        // Rounds because the quotient can fall just short of a whole number: 0.15 / 0.05 gives
        // slightly less than 3 in doubles, and cutting it would lose a frame.
        int n = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) engine_->Frame(dt);
    }
    std::unique_ptr<Engine> engine_;
    GameObject* go = nullptr;
    Transform* t = nullptr;
};

TEST_F(TweenTest, EveryEaseStartsAtZeroAndEndsAtOneExactly) {
    for (auto& [name, e] : FieldCodec<Ease>::Names()) {
        EXPECT_EQ(EaseValue(e, 0.f), 0.f) << name;
        EXPECT_EQ(EaseValue(e, 1.f), 1.f) << name;
        // Input outside 0 to 1 is clamped, so a frame that runs past the end cannot push a value
        // beyond it.
        EXPECT_EQ(EaseValue(e, -0.5f), 0.f) << name;
        EXPECT_EQ(EaseValue(e, 1.5f), 1.f) << name;
    }
    struct Mid { Ease e; float t, v; };
    // Reference values by hand: OutBounce at 0.5 is 0.765625 and InBounce mirrors it as 1 -
    // 0.765625 = 0.234375; InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125.
    const Mid mids[] = {{Ease::Linear, 0.3f, 0.3f},       {Ease::OutQuad, 0.5f, 0.75f}, {Ease::InQuad, 0.5f, 0.25f},
                        {Ease::InOutSine, 0.5f, 0.5f},    {Ease::InSine, 0.5f, 1 - std::cos(3.14159265f / 4)},
                        {Ease::OutSine, 0.5f, std::sin(3.14159265f / 4)}, {Ease::InOutQuad, 0.25f, 0.125f},
                        {Ease::OutCubic, 0.5f, 0.875f},   {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f},
                        {Ease::InOutBounce, 0.5f, 0.5f}};
    for (auto& m : mids) EXPECT_NEAR(EaseValue(m.e, m.t), m.v, 1e-5f) << FieldCodec<Ease>::NameOf(m.e);
    // Overshooting eases pass their end and come back to it.
    float maxBack = 0, maxElastic = 0;
    // Only the inside of the range is sampled, since both ends are pinned to 0 and 1 above.
    for (int i = 1; i < 100; ++i) {
        maxBack = std::max(maxBack, EaseValue(Ease::OutBack, i / 100.f));
        maxElastic = std::max(maxElastic, EaseValue(Ease::OutElastic, i / 100.f));
    }
    EXPECT_GT(maxBack, 1.05f);
    EXPECT_GT(maxElastic, 1.05f);

    // Tweens land exactly on their end values, whatever the ease.
    for (auto& [name, e] : FieldCodec<Ease>::Names()) {
        float v = 0.1f;
        // The lambdas refer to the loop's local v, so the tween has to be finished before the
        // iteration ends; 0.4 s of frames covers its 0.3 s.
        Tweens::To<float>([&] { return v; }, [&](const float& x) { v = x; }, 0.7f, 0.3f).SetEase(e);
        Run(0.4);
        EXPECT_EQ(v, 0.7f) << name;
    }
    // Finished tweens no longer count as playing.
    EXPECT_EQ(Tweens::TotalPlaying(), 0);
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
    struct Case { int loops; LoopType type; float final; int steps; };
    // Yoyo ends where its last leg leads: two loops return to 0, three finish at 10. Incremental
    // adds the distance again for each loop, so two loops of 10 end at 20.
    const Case cases[] = {
        {1, LoopType::Restart, 10.f, 1}, {3, LoopType::Restart, 10.f, 3}, {2, LoopType::Yoyo, 0.f, 2},
        {3, LoopType::Yoyo, 10.f, 3},    {2, LoopType::Incremental, 20.f, 2},
    };
    for (const Case& c : cases) {
        float v = 0.f;
        int completes = 0, steps = 0;
        Tween tw = Tweens::To<float>([&] { return v; }, [&](const float& x) { v = x; }, 10.f, 1.f)
                       .SetEase(Ease::Linear)
                       .SetLoops(c.loops, c.type)
                       .OnStepComplete([&] { ++steps; })
                       .OnComplete([&] { ++completes; });
        Run(1.5);
        // At 1.5 s the second loop is half done: Restart has climbed back to 5, Yoyo has come down
        // to 5, Incremental stands at 10 + 5 = 15. A single loop already rests at 10.
        float mid = c.loops == 1 ? 10.f : c.type == LoopType::Yoyo ? 5.f : c.type == LoopType::Restart ? 5.f : 15.f;
        EXPECT_NEAR(v, mid, 1e-3f) << "loops " << c.loops << " type " << int(c.type) << " at 1.5 s";
        Run(c.loops + 1.0);
        EXPECT_EQ(v, c.final) << "loops " << c.loops << " type " << int(c.type);
        EXPECT_EQ(completes, 1);
        // The step callback also fires for the last loop, so steps equals the loop count while
        // OnComplete comes once.
        EXPECT_EQ(steps, c.steps);
        EXPECT_FALSE(tw.IsActive());
    }
    // Endless yoyo never completes and stays between its ends.
    float v = 1.f;
    int completes = 0;
    Tween endless = Tweens::To<float>([&] { return v; }, [&](const float& x) { v = x; }, 1.15f, 0.75f)
                        .SetEase(Ease::Linear)
                        .SetLoops(-1, LoopType::Yoyo)
                        .OnComplete([&] { ++completes; });
    float lo = 10, hi = -10;
    // 200 frames of 0.05 s make 10 s. A leg of 0.75 s takes 15 of them, so frames fall on the
    // turning points and lo and hi can reach both ends.
    for (int i = 0; i < 200; ++i) {
        engine_->Frame(0.05);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(endless.IsPlaying());
    EXPECT_NEAR(lo, 1.f, 1e-4f);
    EXPECT_NEAR(hi, 1.15f, 1e-4f);
    EXPECT_EQ(endless.CompletedLoops(), 13);   // 10 s / 0.75 s
}

TEST_F(TweenTest, KillByTargetStopsWithoutCompleting) {
    int completes = 0;
    tween::DOScale(t, 2.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
    tween::DOMoveX(t, 10.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
    Run(0.5);
    // Half of a 1 s linear tween from 1 to 2; the move from 0 to 10 stands at 5 in the same way.
    EXPECT_NEAR(t->localScale().x, 1.5f, 1e-4f);
    EXPECT_TRUE(Tweens::IsTweening(t));
    // The return value is the number of tweens killed, here the scale and the move.
    EXPECT_EQ(tween::DOKill(t), 2);
    Run(1.0);
    EXPECT_NEAR(t->localScale().x, 1.5f, 1e-4f) << "left where it was";
    EXPECT_NEAR(t->position().x, 5.f, 1e-4f);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(Tweens::IsTweening(t));

    // Killing with completion jumps to the end and reports it.
    tween::DOScale(t, 3.f, 1.f).OnComplete([&] { ++completes; });
    Run(0.1);
    // The second argument asks for completion: the end value is written and OnComplete runs,
    // unlike the plain kill above.
    EXPECT_EQ(Tweens::Kill(t, true), 1);
    EXPECT_EQ(t->localScale(), Vector3(3.f));
    EXPECT_EQ(completes, 1);
    // Other targets are not touched.
    GameObject* other = engine_->world().CreateObject("Other");
    Tween kept = tween::DOScale(other->transform(), 2.f, 1.f);
    tween::DOKill(t);
    EXPECT_TRUE(kept.IsActive());
}

TEST_F(TweenTest, PunchScaleReturnsExactlyToRest) {
    struct Case { Vector3 rest; Vector3 punch; float duration; int vibrato; float elasticity; };
    // The second case rests at a different scale on each axis, so a punch that returned to a
    // uniform 1 would fail.
    const Case cases[] = {{Vector3(1.f), Vector3(0.25f), 0.15f, 1, 1.f}, {Vector3(0.85f, 0.9f, 1.f), Vector3(0.3f), 0.5f, 10, 0.5f}};
    for (const Case& c : cases) {
        t->SetLocalScale(c.rest);
        float peak = 0;
        // The peak is measured as the distance above rest on z, the axis the check below compares
        // with the punch.
        tween::DOPunchScale(t, c.punch, c.duration, c.vibrato, c.elasticity).OnUpdate([&] { peak = std::max(peak, t->localScale().z - c.rest.z); });
        Run(c.duration + 0.1, 1.0 / 60.0);
        // Compared exactly: a small leftover would add up when punches follow one another.
        EXPECT_EQ(t->localScale(), c.rest);
        EXPECT_GT(peak, c.punch.z * 0.5f) << "it did swing out";
    }
    // The pop-in of the screens: a scale, then a punch from where it ended.
    t->SetLocalScale(Vector3(0.f));
    // The punch is created inside OnComplete, when the scale has reached 1, so that is the rest it
    // returns to. Both parts take 0.3 s, well within the 0.5 s run.
    tween::DOScale(t, Vector3(1.f), 0.15f).SetEase(Ease::Linear).OnComplete([this] { tween::DOPunchScale(t, Vector3(0.25f), 0.15f, 1, 1); });
    Run(0.5, 1.0 / 60.0);
    EXPECT_EQ(t->localScale(), Vector3(1.f));
}

TEST_F(TweenTest, FillTweensClampAndStartFromTheGivenValue) {
    auto* img = go->AddComponent<Image>();
    img->imageType = ImageType::Filled;
    struct Case { float from, to, end; };
    // Targets outside 0 to 1 end at the nearest bound: 1.2 stops at 1 and -2 at 0.
    const Case cases[] = {{0.3f, 1.2f, 1.f}, {0.f, 1.f, 1.f}, {0.9f, -2.f, 0.f}, {0.25f, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        // A fill amount is never negative, so -1 marks that no update has been seen yet.
        float first = -1;
        tween::DOFillAmount(img, c.from, c.to, 3.f).OnUpdate([&] {
            if (first < 0) first = img->fillAmount();
        });
        // Checked before any frame has run: creating the tween already writes the start value.
        EXPECT_FLOAT_EQ(img->fillAmount(), c.from) << "set at once";
        Run(3.5, 0.1);
        EXPECT_EQ(img->fillAmount(), c.end) << "exactly";
        // The curve runs to the clamped end, not the requested one. In the first case OutQuad at
        // 0.1 / 3 is about 0.0656, giving 0.3 + 0.7 * 0.0656 = 0.346; aiming at 1.2 would give
        // 0.359.
        EXPECT_NEAR(first, c.from + (c.end - c.from) * EaseValue(Ease::OutQuad, 0.1f / 3.f), 1e-4f) << "default ease from the start value";
    }
}

TEST_F(TweenTest, RotationBeyond360KeepsTurns) {
    float turned = 0, lastYaw = 0;
    bool completed = false;
    tween::DOLocalRotate(t, {0, 1080, 0}, 1.5f, RotateMode::FastBeyond360).SetEase(Ease::Linear).OnUpdate([&] {
        float yaw = t->localEulerAngles().y;
        // Yaw wraps at 360, so the turn is summed from signed steps. This works while a step stays
        // below 180 degrees; here 1080 degrees over 90 frames is 12 a frame.
        turned += math::DeltaAngle(lastYaw, yaw);
        lastYaw = yaw;
    }).OnComplete([&] { completed = true; });
    Run(2.0, 1.0 / 60.0);
    EXPECT_TRUE(completed);
    EXPECT_NEAR(turned, 1080.f, 0.5f) << "three full turns";
    // Three whole turns end at the starting orientation, which is why only the running sum can
    // prove that they happened.
    EXPECT_LT(math::Angle(t->localRotation(), math::Identity()), 0.05f);

    // The fast mode takes the short way: 0 -> 270 turns -90.
    turned = lastYaw = 0;
    // The sum, the last yaw and the rotation all go back to zero together, or the first step would
    // count a false turn.
    t->SetLocalRotation(math::Identity());
    tween::DOLocalRotate(t, {0, 270, 0}, 1.f, RotateMode::Fast).SetEase(Ease::Linear).OnUpdate([&] {
        float yaw = t->localEulerAngles().y;
        turned += math::DeltaAngle(lastYaw, yaw);
        lastYaw = yaw;
    });
    Run(1.2, 1.0 / 60.0);
    EXPECT_NEAR(turned, -90.f, 0.5f);
    EXPECT_NEAR(t->localEulerAngles().y, 270.f, 0.05f);
}

TEST_F(TweenTest, SequencesPlayStepsInOrder) {
    // A lever leaving its column through the neutral row: y, then x, then y.
    t->SetPosition({0, 0, 0});
    std::vector<std::string> log;
    Sequence s = tween::NewSequence();
    // The steps fall at: y from 0 to 0.1 s, x and scale together to 0.2 s, the callback at 0.2 s,
    // a pause to 0.3 s, and the last leg to 0.4 s. Join starts with the step before it and so adds
    // no length here.
    s.Append(tween::DOMoveY(t, 5.f, 0.1f).SetEase(Ease::Linear))
        .Append(tween::DOMoveX(t, 3.f, 0.1f).SetEase(Ease::Linear))
        .Join(tween::DOScale(t, 2.f, 0.1f).SetEase(Ease::Linear))
        .AppendCallback([&] { log.push_back("callback"); })
        .AppendInterval(0.1f)
        .Append(tween::DOMoveY(t, -2.f, 0.1f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("last leg"); }));
    s.OnComplete([&] { log.push_back("sequence"); });
    EXPECT_NEAR(s.Duration(), 0.4f, 1e-6f);
    Run(0.05, 0.05);
    EXPECT_NEAR(t->position().y, 2.5f, 1e-4f);
    EXPECT_NEAR(t->position().x, 0.f, 1e-4f);
    // The clock now stands at 0.15 s: the y leg is done and the x leg is halfway.
    Run(0.1, 0.05);
    EXPECT_NEAR(t->position().y, 5.f, 1e-4f);
    EXPECT_NEAR(t->position().x, 1.5f, 1e-4f);
    EXPECT_NEAR(t->localScale().x, 1.5f, 1e-4f) << "joined with the x leg";
    Run(0.1, 0.05);
    // At 0.25 s the sequence is inside the pause, so only the callback has run.
    EXPECT_EQ(log, (std::vector<std::string>{"callback"}));
    Run(0.1, 0.05);
    // At 0.35 s the last leg is halfway from 5 to -2, which is 1.5. Had it taken its start when
    // created, with y at 0, it would stand at -1.
    EXPECT_NEAR(t->position().y, 1.5f, 1e-4f) << "the last leg starts from where the first left y";
    Run(0.1, 0.05);
    EXPECT_EQ(t->position(), Vector3(3.f, -2.f, 0.f));
    // A step's own OnComplete runs before that of the sequence holding it.
    EXPECT_EQ(log, (std::vector<std::string>{"callback", "last leg", "sequence"}));
    EXPECT_FALSE(s.IsActive());

    // A looping sequence restarts its steps; Insert places one at a time.
    float a = 0, b = 0;
    Sequence loop = tween::NewSequence();
    // One pass lasts 1 s: a rises throughout, while b rises only in the second half.
    loop.Append(tween::DOFloat(0, 1, 1.f, [&](float v) { a = v; }).SetEase(Ease::Linear))
        .Insert(0.5f, tween::DOFloat(0, 1, 0.5f, [&](float v) { b = v; }).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Restart);
    Run(1.25, 0.05);
    EXPECT_NEAR(a, 0.25f, 1e-4f);
    // At 1.25 s the second pass is a quarter done, so b is back at its start and waits for its
    // turn at 0.5 s.
    EXPECT_EQ(b, 0.f);
    Run(1.0, 0.05);
    EXPECT_EQ(a, 1.f);
    EXPECT_EQ(b, 1.f);
}

TEST_F(TweenTest, TimingZeroDurationDelayAndUnscaledTime) {
    auto* img = go->AddComponent<Image>();
    // A 0 s fade sets the value at the next tween phase.
    bool done = false;
    tween::DOFade(img, 0.f, 0.f).OnComplete([&] { done = true; });
    // Even a tween of no length leaves the value alone until a frame runs.
    EXPECT_EQ(img->color.a, 1.f);
    engine_->Frame();
    EXPECT_EQ(img->color.a, 0.f);
    EXPECT_TRUE(done);

    // The start value is read when the delay is over.
    float v = 0.f;
    Tweens::To<float>([&] { return v; }, [&](const float& x) { v = x; }, 10.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
    Run(0.25);
    EXPECT_EQ(v, 0.f);
    // Changed from outside during the delay, to show when the start is read. After 1 s in all the
    // tween is halfway from 5 to 10, at 7.5; a start of 0 read at creation would give 5.
    v = 5.f;
    Run(0.75);
    EXPECT_NEAR(v, 5.f + 5.f * 0.5f, 1e-3f);

    // Time scale 0 holds scaled tweens; unscaled ones go on.
    Time::SetTimeScale(0);
    float scaled = 0, unscaled = 0;
    tween::DOFloat(0, 1, 1.f, [&](float x) { scaled = x; }).SetEase(Ease::Linear);
    // SetUpdate(true) makes this tween follow unscaled time, the only difference from the one
    // above.
    tween::DOFloat(0, 1, 1.f, [&](float x) { unscaled = x; }).SetEase(Ease::Linear).SetUpdate(true);
    Run(0.5);
    EXPECT_EQ(scaled, 0.f);
    EXPECT_NEAR(unscaled, 0.5f, 1e-4f);
    // Normal speed has to return before the delayed call, which runs on scaled time: it stays
    // silent at 0.25 s and has fired once by 0.35 s.
    Time::SetTimeScale(1);
    int fired = 0;
    tween::DelayedCall(0.3f, [&] { ++fired; });
    Run(0.25);
    EXPECT_EQ(fired, 0);
    Run(0.1);
    EXPECT_EQ(fired, 1);
}

TEST_F(TweenTest, TweensRunOnInactiveObjectsAndDieWithThem) {
    int completes = 0;
    Tween tw = tween::DOScale(t, 2.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
    go->SetActive(false);
    Run(0.5);
    EXPECT_NEAR(t->localScale().x, 1.5f, 1e-4f) << "inactive objects keep tweening";
    Destroy(go);
    Run(1.0);
    // The handle outlives its tween and can still be asked whether it is active.
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(completes, 0) << "a destroyed target ends its tweens silently";
    EXPECT_EQ(Tweens::TotalPlaying(), 0);
}

TEST_F(TweenTest, AnchoredPositionTweensAreTheTransformsTweens) {
    GameObject* canvas = engine_->world().CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* shine = engine_->world().CreateObject("Shine", canvas->transform());
    auto* rt = shine->AddComponent<RectTransform>();
    rt->SetAnchoredPosition({-200, 40});
    // A sweep that repeats from its start forever, like a shine effect.
    tween::DOAnchorPosX(rt, 1000.f, 1.f).SetLoops(-1, LoopType::Restart).SetEase(Ease::Linear);
    Run(1.5);
    // After 1.5 s the second sweep is halfway from -200 to 1000, and -200 + 600 = 400.
    EXPECT_NEAR(rt->AnchoredPosition().x, 400.f, 1e-2f);
    EXPECT_NEAR(rt->AnchoredPosition().y, 40.f, 1e-4f);
    // The tween was started through the RectTransform but is found through the object's transform:
    // both lead to one target. The check below kills by the RectTransform instead.
    EXPECT_EQ(tween::DOKill(shine->transform()), 1);
    tween::DOAnchorPosY(rt, 0.f, 1.f);
    EXPECT_EQ(tween::DOKill(rt), 1);
}

} // namespace
