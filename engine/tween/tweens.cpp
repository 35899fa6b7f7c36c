/*
 * Runs tweens from one process-wide list of shared Core records, which Tweens::Update moves on
 * once per frame. A record waits out its delay, runs its startup, then has its value placed from
 * the time played, fires its callbacks and, with auto-kill on, dies at the end. Tween and Sequence
 * handles point at such a record, and their setters do nothing once it is inactive. A sequence is
 * a record whose items hold other records; an adopted tween leaves the main list and is placed by
 * its parent instead. Killing just marks a record, and the next Update drops it from the list.
 */
#include "engine/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

// ---------------------------------------------------------------- eases

float EaseValue(Ease e, float t) {
    // Written as a negation so that NaN also gives 0. Both ends are returned exactly because some
    // curves miss them: InExpo at 0 would give 2^-10, not 0.
    if (!(t > 0.f)) return 0.f;
    if (t >= 1.f) return 1.f;
    constexpr float pi = 3.14159265358979f;
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.f;
    constexpr float c4 = 2.f * pi / 3.f, c5 = 2.f * pi / 4.5f;
    // Four parabolas joined end to end, with low points at 0, 0.75, 0.9375 and 0.984375. For x =
    // 0.5 the second applies: 0.5 - 1.5/2.75 is about -0.0455, and 7.5625 times its square plus
    // 0.75 gives 0.765625.
    auto outBounce = [](float x) {
        const float n1 = 7.5625f, d1 = 2.75f;
        if (x < 1.f / d1) return n1 * x * x;
        if (x < 2.f / d1) { x -= 1.5f / d1; return n1 * x * x + 0.75f; }
        if (x < 2.5f / d1) { x -= 2.25f / d1; return n1 * x * x + 0.9375f; }
        x -= 2.625f / d1;
        return n1 * x * x + 0.984375f;
    };
    switch (e) {
        case Ease::Unset:
        case Ease::OutQuad: return 1.f - (1.f - t) * (1.f - t);
        case Ease::Linear: return t;
        case Ease::InSine: return 1.f - std::cos(t * pi / 2.f);
        case Ease::OutSine: return std::sin(t * pi / 2.f);
        case Ease::InOutSine: return -(std::cos(pi * t) - 1.f) / 2.f;
        case Ease::InQuad: return t * t;
        case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - std::pow(-2.f * t + 2.f, 2.f) / 2.f;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.f - std::pow(1.f - t, 3.f);
        case Ease::InOutCubic: return t < 0.5f ? 4.f * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 3.f) / 2.f;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1.f - std::pow(1.f - t, 4.f);
        case Ease::InOutQuart: return t < 0.5f ? 8.f * t * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 4.f) / 2.f;
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: return 1.f - std::pow(1.f - t, 5.f);
        case Ease::InOutQuint: return t < 0.5f ? 16.f * t * t * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 5.f) / 2.f;
        case Ease::InExpo: return std::pow(2.f, 10.f * t - 10.f);
        case Ease::OutExpo: return 1.f - std::pow(2.f, -10.f * t);
        case Ease::InOutExpo: return t < 0.5f ? std::pow(2.f, 20.f * t - 10.f) / 2.f : (2.f - std::pow(2.f, -20.f * t + 10.f)) / 2.f;
        case Ease::InCirc: return 1.f - std::sqrt(1.f - t * t);
        case Ease::OutCirc: return std::sqrt(1.f - (t - 1.f) * (t - 1.f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.f - std::sqrt(1.f - 4.f * t * t)) / 2.f : (std::sqrt(1.f - std::pow(-2.f * t + 2.f, 2.f)) + 1.f) / 2.f;
        // The elastic and back curves leave the 0..1 range on the way, so an apply function must
        // accept such factors.
        case Ease::InElastic: return -std::pow(2.f, 10.f * t - 10.f) * std::sin((t * 10.f - 10.75f) * c4);
        case Ease::OutElastic: return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * c4) + 1.f;
        case Ease::InOutElastic:
            return t < 0.5f ? -(std::pow(2.f, 20.f * t - 10.f) * std::sin((20.f * t - 11.125f) * c5)) / 2.f
                            : (std::pow(2.f, -20.f * t + 10.f) * std::sin((20.f * t - 11.125f) * c5)) / 2.f + 1.f;
        // At t = 0.5 this is about 0.338 - 0.425 = -0.088, a short move away from the target
        // first.
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1.f + c3 * std::pow(t - 1.f, 3.f) + c1 * std::pow(t - 1.f, 2.f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2.f * t, 2.f) * ((c2 + 1.f) * 2.f * t - c2)) / 2.f
                            : (std::pow(2.f * t - 2.f, 2.f) * ((c2 + 1.f) * (t * 2.f - 2.f) + c2) + 2.f) / 2.f;
        // The In form is the Out curve turned round, 1 - out(1 - t); the InOut form joins both at
        // half size.
        case Ease::InBounce: return 1.f - outBounce(1.f - t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1.f - outBounce(1.f - 2.f * t)) / 2.f : (1.f + outBounce(2.f * t - 1.f)) / 2.f;
    }
    return t;
}

// ---------------------------------------------------------------- core

namespace tween_detail {

// State of one tween or sequence, shared by the handles, the manager and a parent sequence's item,
// so it lives as long as one of them holds it. Being alive in memory says nothing about running;
// that is what active tells.
struct Core {
    uint64_t seq = 0;
    double duration = 0;   // one loop (sequences: the time line's length)
    double delay = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    bool autoKill = true;
    // Compared as an address for lookups and not dereferenced here; the lifetime check goes
    // through life.
    const void* target = nullptr;
    std::weak_ptr<LifeToken> life;
    // Tells "no owner was given" from "the owner is gone", which an empty weak pointer alone could
    // not.
    bool hasLife = false;
    std::string id;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
    std::function<void()> startup;
    // Takes the eased factor, the raw 0..1 time of the loop, and the number of earlier loops to
    // add up (0 unless the loop type is Incremental).
    std::function<void(float, float, int)> apply;

    bool active = true;     // not killed
    bool playing = true;
    bool started = false;
    bool delayDone = false;
    bool complete = false;
    bool inSequence = false;
    // Counted apart from position, so the time played starts at 0 when the delay ends.
    double delayElapsed = 0;
    double position = 0;    // time played, delay excluded, all loops
    int completedLoops = 0;

    bool isSequence = false;
    struct Item {
        std::shared_ptr<Core> tween;
        std::function<void()> callback;
        // Start time on the parent's time line; a step's own delay is counted from here.
        double at = 0;
    };
    std::vector<Item> items;
    // Where the latest appended step starts, which is where Join puts its tween.
    double lastAppendAt = 0;
    // -1 means "before the start", so that a callback placed at 0 still counts as crossed.
    double prevLocal = -1;   // sequence time line position of the last forward evaluation

    bool Infinite() const { return loops < 0; }
    double Total() const { return Infinite() ? std::numeric_limits<double>::infinity() : duration * loops; }
    // Length within a parent sequence (delay and all loops; endless counts once).
    double SpanInParent() const { return delay + duration * (Infinite() ? 1 : loops); }
    // A tween without an owner counts as alive. With one, both a released token and a cleared
    // alive flag mean the target is gone.
    bool TargetAlive() const {
        if (!hasLife) return true;
        auto l = life.lock();
        return l && l->alive;
    }
};

} // namespace tween_detail

using tween_detail::Core;

namespace {

// roots is what Update walks; pending collects tweens made while that walk runs, so that callbacks
// can create tweens without growing the list under it.
struct Manager {
    std::vector<std::shared_ptr<Core>> roots;
    std::vector<std::shared_ptr<Core>> pending;
    bool updating = false;
    uint64_t nextSeq = 1;
};
Manager& M() {
    static Manager m;
    return m;
}

void Add(const std::shared_ptr<Core>& c) {
    c->seq = M().nextSeq++;
    (M().updating ? M().pending : M().roots).push_back(c);
}

void SafeCall(const std::function<void()>& fn) {
    if (fn) {
        auto copy = fn;   // the callback may replace itself
        copy();
    }
}

// Declared early because the calls form a ring: Evaluate, SequenceMove, SequenceLocal, PlaceChild
// and back to Evaluate for nested sequences.
void KillCore(Core& c, bool callOnKill = true);
void Evaluate(Core& c, double pos);
void SequenceMove(Core& c, double from, double to);

// Runs once, after the delay, so startup sees the state of that moment and not of the tween's
// creation. The flag is set first, so a callback that leads back here does not start it twice.
void Startup(Core& c) {
    if (c.started) return;
    c.started = true;
    if (c.startup) c.startup();
    SafeCall(c.onStart);
}

// Places a plain tween at `pos` (delay excluded, all loops).
void GotoPlain(Core& c, double pos) {
    // Tweens with nothing to write, such as delayed calls, still go through the timing and the
    // callbacks.
    if (!c.apply) return;
    double D = c.duration;
    int loopIdx;
    float t;
    // No length to divide by, so the tween goes straight to the end of its last loop.
    if (D <= 0) {
        loopIdx = c.Infinite() ? 0 : c.loops - 1;
        t = 1.f;
    } else {
        loopIdx = static_cast<int>(std::floor(pos / D));
        // The exact end belongs to the last loop. With D = 2, three loops and pos = 6, floor gives
        // 3, which becomes 2; local is then 6 - 4 = 2 and t is 1, not the start of a fourth loop.
        if (!c.Infinite() && loopIdx >= c.loops) loopIdx = c.loops - 1;
        if (loopIdx < 0) loopIdx = 0;
        double local = std::clamp(pos - loopIdx * D, 0.0, D);
        t = static_cast<float>(local / D);
        if (local >= D) t = 1.f;
    }
    // Odd loops run backwards. Flipping t before easing makes the way back retrace the same curve:
    // 0.25 into loop 1 is eased as 0.75.
    if (c.loopType == LoopType::Yoyo && loopIdx % 2 == 1) t = 1.f - t;
    float e = EaseValue(c.ease, t);
    int inc = c.loopType == LoopType::Incremental ? loopIdx : 0;
    c.apply(e, t, inc);
}

void Evaluate(Core& c, double pos) {
    if (c.isSequence) SequenceMove(c, c.position, pos);
    else GotoPlain(c, pos);
    // Stored after the move, since SequenceMove needs the old position as the point it starts
    // from.
    c.position = pos;
}

// Puts a step of a sequence at its own time `pos` (its delay included).
void PlaceChild(Core& ch, double pos) {
    if (!ch.active) return;
    // The step dies without its onKill, and its setter is not called for a target that is gone.
    if (!ch.TargetAlive()) {
        KillCore(ch, false);
        return;
    }
    double eff = pos - ch.delay;
    // The parent stands before this step's start. A step that has moved is put back to its start
    // value once; position is then 0, so further calls leave the value alone. Clearing complete
    // lets the step finish again on the next loop.
    if (eff < 0) {
        if (ch.started && ch.position != 0) {
            Evaluate(ch, 0);
            ch.complete = false;
        }
        return;
    }
    double span = ch.duration * (ch.Infinite() ? 1 : ch.loops);
    eff = std::min(eff, span);
    // A finished step is left alone, so later writes to its value stand.
    if (ch.complete && eff >= span) return;
    if (!ch.started) Startup(ch);
    // onStart may have killed the step; the same check follows onUpdate below.
    if (!ch.active) return;
    Evaluate(ch, eff);
    SafeCall(ch.onUpdate);
    if (!ch.active) return;
    if (eff >= span) {
        if (!ch.complete) {
            ch.complete = true;
            SafeCall(ch.onComplete);
        }
    } else {
        // Moved back inside its span, as on a yoyo return, the step may report completion again
        // later.
        ch.complete = false;
    }
}

// One pass over the time line at local time s of the current loop.
void SequenceLocal(Core& c, double s, bool forward) {
    // Steps not reached go back to their start, latest first, so that the
    // earliest step's start value is the one left on a shared property.
    for (auto it = c.items.rbegin(); it != c.items.rend(); ++it)
        if (it->tween && s < it->at) PlaceChild(*it->tween, s - it->at);
    for (auto& it : c.items) {
        if (!c.active) return;
        if (it.callback) {
            // Fires for times after the last position up to and including s. A callback at 0.5
            // fires on a move from 0.4 to 0.5, and not on the next one, which starts from 0.5.
            // Backward passes fire none.
            if (forward && c.prevLocal < it.at && it.at <= s) it.callback();
            continue;
        }
        if (it.tween && s >= it.at) PlaceChild(*it.tween, s - it.at);
    }
    // After a backward pass the next forward one counts from before the start, so its callbacks
    // fire again.
    c.prevLocal = forward ? s : -1;
}

void SequenceMove(Core& c, double from, double to) {
    double D = c.duration;
    // Every step has zero span here, so a single pass at time 0 places them all.
    if (D <= 0) {
        SequenceLocal(c, 0, true);
        return;
    }
    double p = from;
    // Cuts the move at loop ends, so that each loop passed is played to its end. With D = 1 in an
    // endless restarting sequence, going from 0.8 to 2.3 evaluates local times 1, 1 and 0.3. The
    // guard bounds the passes of one call.
    for (int guard = 0; guard < 100000; ++guard) {
        // The small addend puts a position a rounding error short of a loop end into the next
        // loop.
        int k = static_cast<int>(std::floor(p / D + 1e-9));
        if (!c.Infinite() && k >= c.loops) k = c.loops - 1;
        double loopEnd = (k + 1) * D;
        double segEnd = std::min(to, loopEnd);
        double local = std::clamp(segEnd - k * D, 0.0, D);
        bool reversed = c.loopType == LoopType::Yoyo && k % 2 == 1;
        // On a backward loop the local time is mirrored: 0.3 into a loop of length 1 is evaluated
        // at 0.7.
        SequenceLocal(c, reversed ? D - local : local, !reversed);
        if (segEnd >= to || !c.active) return;
        // Into the next loop.
        if (c.loopType != LoopType::Yoyo) {
            // Time -1 lies before any step's start, so PlaceChild puts the started ones back.
            // Latest first leaves the earliest step's start value on a shared property. Yoyo skips
            // this, as its next loop begins where the last one ended.
            for (auto it = c.items.rbegin(); it != c.items.rend(); ++it)
                if (it->tween && it->tween->started) PlaceChild(*it->tween, -1.0);
            c.prevLocal = -1;
        }
        p = loopEnd;
    }
}

// Jumps to the end, skipping what is left of the delay but still running startup, which may set up
// the start value. It does not kill; the callers decide that.
void CompleteNow(Core& c) {
    if (!c.active || c.complete) return;
    if (!c.started) {
        c.delayDone = true;
        Startup(c);
    }
    double end = c.Total();
    // An endless tween has no end, so the end of the current loop is used: duration 1 at position
    // 2.5 goes to 3, and position 0 goes to 1.
    if (c.Infinite()) end = c.duration > 0 ? std::max(1.0, std::ceil(c.position / c.duration)) * c.duration : 0;
    Evaluate(c, end);
    c.complete = true;
    SafeCall(c.onComplete);
}

void KillCore(Core& c, bool callOnKill) {
    if (!c.active) return;
    // Cleared before anything is called, so an onKill that kills the same tween again returns at
    // once.
    c.active = false;
    // Steps die with their sequence, without their own onKill.
    for (auto& it : c.items)
        if (it.tween) KillCore(*it.tween, false);
    if (callOnKill) SafeCall(c.onKill);
}

void Advance(Core& c, double dt) {
    if (!c.delayDone) {
        c.delayElapsed += dt;
        if (c.delayElapsed + 1e-12 < c.delay) return;
        // Time beyond the delay is played in the same frame. With a delay of 0.5, 0.48 already
        // waited and a step of 0.04, the tween starts 0.02 in.
        dt = c.delayElapsed - c.delay;
        c.delayDone = true;
    }
    if (!c.started) {
        Startup(c);
        if (!c.active) return;
    }
    double total = c.Total();
    double newPos = c.position + dt;
    // Snaps onto the end, so rounding in the summed frame times does not cost an extra frame.
    if (!c.Infinite() && newPos >= total - 1e-9) newPos = total;
    int loopsBefore = c.completedLoops;
    Evaluate(c, newPos);
    // Evaluation can run sequence callbacks, and these may kill this tween. The checks after the
    // later callbacks are there for the same reason.
    if (!c.active) return;
    SafeCall(c.onUpdate);
    if (c.duration > 0) {
        int done = static_cast<int>(std::floor(newPos / c.duration + 1e-9));
        if (!c.Infinite()) done = std::min(done, c.loops);
        c.completedLoops = done;
    } else if (!c.Infinite()) {
        c.completedLoops = c.loops;
    }
    // One call for each loop finished in this frame: with duration 0.5, a long frame from 0.1 to
    // 1.2 makes two.
    for (int i = loopsBefore; i < c.completedLoops && c.active; ++i) SafeCall(c.onStepComplete);
    if (!c.active) return;
    if (!c.Infinite() && newPos >= total) {
        c.complete = true;
        SafeCall(c.onComplete);
        if (c.autoKill) KillCore(c, true);
    }
}

// Kills matching tweens, steps inside sequences included, and returns how many matched. With
// complete set, each is first brought to its end.
template <class F> int ForEachMatching(F&& match, bool complete) {
    // Matches are gathered before anything is called, because callbacks may add tweens to the
    // lists being walked. The shared pointers keep the records valid meanwhile.
    std::vector<std::shared_ptr<Core>> hits;
    auto visit = [&](auto& self, const std::shared_ptr<Core>& c) -> void {
        if (!c->active) return;
        if (match(*c)) hits.push_back(c);
        for (auto& it : c->items)
            if (it.tween) self(self, it.tween);
    };
    for (auto& list : {&M().roots, &M().pending})
        for (auto& c : *list)
            if (!c->inSequence) visit(visit, c);
    for (auto& c : hits) {
        if (complete) CompleteNow(*c);
        KillCore(*c, true);
    }
    return static_cast<int>(hits.size());
}

} // namespace

// ---------------------------------------------------------------- handle

#define TWEEN_LIVE() if (!core_ || !core_->active) return *this

Tween& Tween::SetEase(Ease e) {
    TWEEN_LIVE();
    // Unset takes the default ease of this moment; a later change of the default does not reach
    // this tween.
    core_->ease = e == Ease::Unset ? Tweens::defaultEase : e;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    TWEEN_LIVE();
    // 0 becomes one loop and any negative count becomes -1, the endless mark.
    core_->loops = loops == 0 ? 1 : (loops < 0 ? -1 : loops);
    core_->loopType = type;
    return *this;
}
Tween& Tween::SetDelay(float s) {
    TWEEN_LIVE();
    core_->delay = std::max(0.f, s);
    return *this;
}
Tween& Tween::SetUpdate(bool unscaled) {
    TWEEN_LIVE();
    core_->unscaled = unscaled;
    return *this;
}
// Without a lifeOwner just the lookup address changes, and an owner set earlier stays in force.
Tween& Tween::SetTarget(const void* target, const Object* lifeOwner) {
    TWEEN_LIVE();
    core_->target = target;
    if (lifeOwner) {
        core_->life = lifeOwner->Life();
        core_->hasLife = true;
    }
    return *this;
}
Tween& Tween::SetId(const std::string& id) {
    TWEEN_LIVE();
    core_->id = id;
    return *this;
}
Tween& Tween::SetAutoKill(bool a) {
    TWEEN_LIVE();
    core_->autoKill = a;
    return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
    TWEEN_LIVE();
    core_->onStart = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    TWEEN_LIVE();
    core_->onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
    TWEEN_LIVE();
    core_->onStepComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    TWEEN_LIVE();
    core_->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
    TWEEN_LIVE();
    core_->onKill = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!core_ || !core_->active) return;
    // Completing comes first, so onComplete runs before onKill.
    if (complete) CompleteNow(*core_);
    KillCore(*core_, true);
}
void Tween::Complete() {
    if (!core_ || !core_->active) return;
    CompleteNow(*core_);
    // With auto-kill off the tween stays active at its end value, unlike after Kill(true).
    if (core_->autoKill) KillCore(*core_, true);
}
void Tween::Pause() {
    if (core_) core_->playing = false;
}
void Tween::Play() {
    if (core_) core_->playing = true;
}
bool Tween::IsActive() const { return core_ && core_->active; }
bool Tween::IsPlaying() const { return IsActive() && core_->playing && !core_->complete; }
// Does not ask for an active tween, so a handle still reads true after a finished tween was
// auto-killed.
bool Tween::IsComplete() const { return core_ && core_->complete; }
float Tween::Duration(bool includeLoops) const {
    if (!core_) return 0.f;
    if (!includeLoops) return static_cast<float>(core_->duration);
    // -1 stands for endless.
    return core_->Infinite() ? -1.f : static_cast<float>(core_->Total());
}
float Tween::Elapsed(bool includeLoops) const {
    if (!core_) return 0.f;
    if (includeLoops || core_->duration <= 0) return static_cast<float>(core_->position);
    return static_cast<float>(std::fmod(core_->position, core_->duration));
}
int Tween::CompletedLoops() const { return core_ ? core_->completedLoops : 0; }
int Tween::Loops() const { return core_ ? core_->loops : 0; }
Ease Tween::ease() const { return core_ ? core_->ease : Ease::Unset; }
const void* Tween::target() const { return core_ ? core_->target : nullptr; }

// ---------------------------------------------------------------- sequences

namespace {
// Hands a tween over to a sequence, or refuses one that is dead, already taken or the sequence
// itself. On refusal the caller leaves the time line as it was.
bool Adopt(Core& seq, const Tween& t) {
    auto c = t.core();
    if (!c || !c->active || c.get() == &seq) return false;
    if (c->inSequence) {
        Log::Warning("Tween: a tween can be in one sequence only");
        return false;
    }
    if (c->Infinite()) {
        Log::Warning("Tween: an endless tween in a sequence plays once");
        // Makes the span finite, as the parent's length is built from it.
        c->loops = 1;
    }
    // From here Update skips the tween and later drops it from its list; the parent's item keeps
    // it alive.
    c->inSequence = true;
    return true;
}
}

#define SEQ_LIVE() if (!core_ || !core_->active || !core_->isSequence) return *this

Sequence& Sequence::Append(Tween t) {
    SEQ_LIVE();
    if (!Adopt(*core_, t)) return *this;
    // The current end, intervals included. After a 1 s append and a 2 s join the length is 2, so
    // the next append starts at 2.
    double at = core_->duration;
    core_->items.push_back({t.core(), nullptr, at});
    core_->lastAppendAt = at;
    core_->duration = std::max(core_->duration, at + t.core()->SpanInParent());
    return *this;
}
Sequence& Sequence::Join(Tween t) {
    SEQ_LIVE();
    if (!Adopt(*core_, t)) return *this;
    // Starts together with the last appended step, and lengthens the sequence only if it ends
    // later.
    double at = core_->lastAppendAt;
    core_->items.push_back({t.core(), nullptr, at});
    core_->duration = std::max(core_->duration, at + t.core()->SpanInParent());
    return *this;
}
Sequence& Sequence::Insert(float atPosition, Tween t) {
    SEQ_LIVE();
    if (!Adopt(*core_, t)) return *this;
    // Does not move lastAppendAt, so a following Join still goes with the last appended step.
    double at = std::max(0.f, atPosition);
    core_->items.push_back({t.core(), nullptr, at});
    core_->duration = std::max(core_->duration, at + t.core()->SpanInParent());
    return *this;
}
Sequence& Sequence::Prepend(Tween t) {
    SEQ_LIVE();
    if (!Adopt(*core_, t)) return *this;
    double span = t.core()->SpanInParent();
    // Everything moves back by the new step's span, lastAppendAt too, so Join keeps its partner.
    for (auto& it : core_->items) it.at += span;
    core_->lastAppendAt += span;
    core_->items.insert(core_->items.begin(), {t.core(), nullptr, 0.0});
    core_->duration += span;
    return *this;
}
Sequence& Sequence::AppendInterval(float s) {
    SEQ_LIVE();
    // Just the end moves. A following Append starts after the gap, while a Join still starts with
    // the earlier step.
    core_->duration += std::max(0.f, s);
    return *this;
}
Sequence& Sequence::PrependInterval(float s) {
    SEQ_LIVE();
    double d = std::max(0.f, s);
    for (auto& it : core_->items) it.at += d;
    core_->lastAppendAt += d;
    core_->duration += d;
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    SEQ_LIVE();
    // Items stay in the order they are stored, not sorted by time, so callbacks at the same time
    // run in that order.
    core_->items.push_back({nullptr, std::move(fn), core_->duration});
    return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
    SEQ_LIVE();
    core_->items.push_back({nullptr, std::move(fn), std::max(0.f, at)});
    core_->duration = std::max(core_->duration, static_cast<double>(std::max(0.f, at)));
    return *this;
}

// ---------------------------------------------------------------- manager

Tween Tweens::Make(std::function<void()> startup, std::function<void(float, float, int)> apply, float duration) {
    auto c = std::make_shared<Core>();
    c->startup = std::move(startup);
    c->apply = std::move(apply);
    // Infinite or NaN lengths become 0 and negative ones too, so the loop arithmetic works on a
    // finite length.
    c->duration = std::isfinite(duration) ? std::max(0.f, duration) : 0.0;
    c->ease = defaultEase == Ease::Unset ? Ease::OutQuad : defaultEase;
    // The tween is listed at once and runs without a Play call; setters chained on the returned
    // handle take effect before its first Update.
    Add(c);
    return Tween(c);
}

Tween Tweens::Float(float from, float to, float duration, std::function<void(float)> onValue) {
    return Make(nullptr,
                [from, to, onValue](float e, float, int k) {
                    if (!onValue) return;
                    // In the first loop the ends are passed through as given, without computing
                    // them. Later incremental loops need the blend, as their ends are shifted.
                    onValue(k == 0 && e == 1.f ? to : k == 0 && e == 0.f ? from : tween_detail::Blend(from, to, e, k));
                },
                duration);
}

Tween Tweens::DelayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale) {
    // The whole wait is the delay; the zero-length tween completes in the frame it ends. As fn is
    // the onComplete, killing with complete runs it early and a plain kill drops it.
    Tween t = Make(nullptr, nullptr, 0.f);
    t.SetDelay(delay).SetUpdate(ignoreTimeScale).OnComplete(std::move(fn));
    return t;
}

// Fill the sequence before its next Update: an empty one has length 0, so it completes there, and
// auto-kill then makes later appends do nothing.
Sequence Tweens::NewSequence() {
    auto c = std::make_shared<Core>();
    c->isSequence = true;
    c->ease = Ease::Linear;
    Add(c);
    return Sequence(c);
}

int Tweens::Kill(const void* target, bool complete) {
    // Null would otherwise match each tween that has no target.
    if (!target) return 0;
    return ForEachMatching([target](const Core& c) { return c.target == target; }, complete);
}

int Tweens::KillById(const std::string& id, bool complete) {
    if (id.empty()) return 0;
    return ForEachMatching([&id](const Core& c) { return c.id == id; }, complete);
}

int Tweens::KillAll(bool complete) {
    // Matches top-level tweens; steps die through their sequence and are not counted.
    return ForEachMatching([](const Core& c) { return !c.inSequence; }, complete);
}

int Tweens::Complete(const void* target) {
    if (!target) return 0;
    std::vector<std::shared_ptr<Core>> hits;
    // Steps inside sequences are left out, unlike in Kill. The hits are copied first because
    // completing runs callbacks that may add tweens.
    for (auto& list : {&M().roots, &M().pending})
        for (auto& c : *list)
            if (c->active && !c->inSequence && c->target == target) hits.push_back(c);
    for (auto& c : hits) Tween(c).Complete();
    return static_cast<int>(hits.size());
}

// Looks inside sequences as well, and counts paused, delayed and not yet reached tweens as
// tweening.
bool Tweens::IsTweening(const void* target) {
    bool found = false;
    auto visit = [&](auto& self, const std::shared_ptr<Core>& c) -> void {
        if (found || !c->active) return;
        if (c->target == target && !c->complete && c->TargetAlive()) found = true;
        for (auto& it : c->items)
            if (it.tween) self(self, it.tween);
    };
    for (auto& list : {&M().roots, &M().pending})
        for (auto& c : *list)
            if (!c->inSequence) visit(visit, c);
    return found;
}

// A sequence counts as one. Tweens still in their delay count, paused ones do not.
int Tweens::TotalPlaying() {
    int n = 0;
    for (auto& list : {&M().roots, &M().pending})
        for (auto& c : *list)
            if (c->active && !c->inSequence && c->playing && !c->complete) ++n;
    return n;
}

void Tweens::Update(float scaled, float unscaled) {
    auto& m = M();
    m.updating = true;
    for (size_t i = 0; i < m.roots.size(); ++i) {
        // The copy holds the record while its own callbacks run, even if one of them calls Clear
        // and empties the list.
        std::shared_ptr<Core> c = m.roots[i];
        if (!c->active || c->inSequence || !c->playing) continue;
        if (!c->TargetAlive()) {
            // No onKill for a tween whose target is gone, so none of its callbacks run any more.
            KillCore(*c, false);
            continue;
        }
        Advance(*c, c->unscaled ? unscaled : scaled);
    }
    // Removal waits until the walk is over, so the indexes above stay valid.
    m.roots.erase(std::remove_if(m.roots.begin(), m.roots.end(), [](const std::shared_ptr<Core>& c) { return !c->active || c->inSequence; }),
                  m.roots.end());
    m.updating = false;
    // Tweens made during the walk join now and first advance in the next Update. Those killed or
    // adopted in the meantime are left out.
    for (auto& c : m.pending)
        if (c->active && !c->inSequence) m.roots.push_back(c);
    m.pending.clear();
}

void Tweens::Clear() {
    auto& m = M();
    // Marking the records first turns handles held elsewhere dead; no callback runs.
    for (auto& c : m.roots) c->active = false;
    for (auto& c : m.pending) c->active = false;
    m.roots.clear();
    m.pending.clear();
    m.updating = false;
    defaultEase = Ease::OutQuad;
}

// ---------------------------------------------------------------- system

class TweenSystem : public EngineSystem {
public:
    void OnInit(const EngineOptions&) override { Tweens::Clear(); }
    // Both frame times are passed on, and each top-level tween picks one by its unscaled flag;
    // steps follow their sequence's time.
    void OnTweens() override { Tweens::Update(Time::deltaTime(), Time::unscaledDeltaTime()); }
    void OnShutdown() override { Tweens::Clear(); }
};

ENGINE_REGISTER_SYSTEM(TweenSystem, 500)

} // namespace engine
