#pragma once
// Tweens: values driven over time with eases, loops, delays, sequences and
// callbacks, run by the engine's tween phase (after LateUpdate).
//
//   Tween t = tween::DOScale(tr, 1.1f, 0.5f);          // engine/tween/shortcuts.h
//   t.SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([] { ... });
//   Tweens::Kill(tr);                                    // every tween of a target, not completed
//   Tweens::To<float>([&] { return v; }, [&](const float& x) { v = x; }, 1.f, 2.f);
//
// Semantics:
// - A tween starts at the first tween phase after its creation (its delay
//   first); its start value is read then, not when it is created, so a tween
//   in a sequence starts from where the previous step left the value. A
//   tween made in a callback during the tween phase starts at the next one.
// - Scaled time by default; SetUpdate(true) runs it on unscaled time.
// - Duration 0 completes at the next tween phase with the end value.
// - Eases: default OutQuad (Tweens::defaultEase); every ease gives exactly 0
//   at the start and 1 at the end, so end values are exact.
// - Loops: SetLoops(n) plays n times (-1 endless, never completes); Restart
//   jumps back to the start, Yoyo plays back and forth (an even count ends at
//   the start), Incremental adds the change each loop.
// - A tween tied to a target (SetTarget, or the shortcuts' transform,
//   graphic, ...) keeps running while its object is inactive and dies
//   silently, with no callbacks, once the object is destroyed.
// - Kill(complete=false) stops without callbacks (OnKill aside); with
//   complete=true it first jumps to the end and runs OnComplete.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/data/named_enum.h"

namespace engine {

enum class Ease {
    Unset, Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce
};
ENGINE_NAMED_ENUM(Ease, {"Unset", Ease::Unset}, {"Linear", Ease::Linear}, {"InSine", Ease::InSine}, {"OutSine", Ease::OutSine},
                  {"InOutSine", Ease::InOutSine}, {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad}, {"InOutQuad", Ease::InOutQuad},
                  {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic}, {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},
                  {"OutQuart", Ease::OutQuart}, {"InOutQuart", Ease::InOutQuart}, {"InQuint", Ease::InQuint}, {"OutQuint", Ease::OutQuint},
                  {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo}, {"OutExpo", Ease::OutExpo}, {"InOutExpo", Ease::InOutExpo},
                  {"InCirc", Ease::InCirc}, {"OutCirc", Ease::OutCirc}, {"InOutCirc", Ease::InOutCirc}, {"InElastic", Ease::InElastic},
                  {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic}, {"InBack", Ease::InBack}, {"OutBack", Ease::OutBack},
                  {"InOutBack", Ease::InOutBack}, {"InBounce", Ease::InBounce}, {"OutBounce", Ease::OutBounce}, {"InOutBounce", Ease::InOutBounce})

// Eased progress for t in 0..1: exactly 0 at t <= 0 and 1 at t >= 1.
float EaseValue(Ease e, float t);

enum class LoopType { Restart, Yoyo, Incremental };
ENGINE_NAMED_ENUM(LoopType, {"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}, {"Incremental", LoopType::Incremental})

namespace tween_detail {
struct Core;
// Value interpolation with an added whole number of changes (Incremental loops).
inline float Blend(float a, float b, float t, int k) { return a + (b - a) * (t + static_cast<float>(k)); }
template <class V> V BlendV(const V& a, const V& b, float t, int k) { return a + (b - a) * (t + static_cast<float>(k)); }
inline Vector2 Blend(const Vector2& a, const Vector2& b, float t, int k) { return BlendV(a, b, t, k); }
inline Vector3 Blend(const Vector3& a, const Vector3& b, float t, int k) { return BlendV(a, b, t, k); }
inline Vector4 Blend(const Vector4& a, const Vector4& b, float t, int k) { return BlendV(a, b, t, k); }
inline Color Blend(const Color& a, const Color& b, float t, int k) {
    float u = t + static_cast<float>(k);
    return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u, a.a + (b.a - a.a) * u};
}
}

// Handle to a tween (cheap to copy; an empty or finished handle ignores calls).
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<tween_detail::Core> c) : core_(std::move(c)) {}

    Tween& SetEase(Ease e);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    Tween& SetUpdate(bool unscaledTime);
    // Identity for Kill(target); `lifeOwner` (object or component) ends the tween when destroyed.
    Tween& SetTarget(const void* target, const Object* lifeOwner = nullptr);
    Tween& SetId(const std::string& id);
    Tween& SetAutoKill(bool autoKill);
    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnStepComplete(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnKill(std::function<void()> fn);

    void Kill(bool complete = false);
    void Complete();
    void Pause();
    void Play();
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // One loop's length (with includeLoops: all loops, -1 when endless), delay excluded.
    float Duration(bool includeLoops = true) const;
    float Elapsed(bool includeLoops = true) const;
    int CompletedLoops() const;
    int Loops() const;
    Ease ease() const;
    const void* target() const;
    explicit operator bool() const { return IsActive(); }

    const std::shared_ptr<tween_detail::Core>& core() const { return core_; }

protected:
    std::shared_ptr<tween_detail::Core> core_;
};

// Steps played in order. Append queues after everything so far, Join runs
// with the last appended step, Insert places at a time; intervals and
// callbacks take places on the same time line. The sequence's own ease is
// Linear; its steps keep theirs.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<tween_detail::Core> c) : Tween(std::move(c)) {}
    Sequence& Append(Tween t);
    Sequence& Join(Tween t);
    Sequence& Insert(float atPosition, Tween t);
    Sequence& Prepend(Tween t);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atPosition, std::function<void()> fn);
};

class Tweens {
public:
    // A tween of any value through a getter (read at start) and a setter.
    template <class T>
    static Tween To(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration) {
        auto start = std::make_shared<T>();
        return Make([getter, start] { *start = getter(); },
                    [setter, start, end](float e, float, int k) {
                        if (k == 0 && e == 1.f) setter(end);
                        else if (k == 0 && e == 0.f) setter(*start);
                        else setter(tween_detail::Blend(*start, end, e, k));
                    },
                    duration);
    }
    // A float from `from` to `to`, handed to `onValue` on each update.
    static Tween Float(float from, float to, float duration, std::function<void(float)> onValue);
    // Runs fn after `delay` seconds (real time unless told otherwise).
    static Tween DelayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale = true);
    static Sequence NewSequence();

    // Kills every tween with that target (also inside sequences); returns how many.
    static int Kill(const void* target, bool complete = false);
    static int KillById(const std::string& id, bool complete = false);
    static int KillAll(bool complete = false);
    static int Complete(const void* target);
    static bool IsTweening(const void* target);
    // Live tweens at the top level (sequences count once).
    static int TotalPlaying();

    static inline Ease defaultEase = Ease::OutQuad;

    // Building block of the shortcuts: `startup` reads start values, `apply`
    // gets (eased progress, raw progress, incremental loop count).
    static Tween Make(std::function<void()> startup, std::function<void(float, float, int)> apply, float duration);

    // Engine-internal.
    static void Update(float scaledDelta, float unscaledDelta);
    static void Clear();
};

} // namespace engine
