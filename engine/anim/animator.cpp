/*
 * Plays the states of an AnimatorController on a set of bones: parameters decide transitions,
 * transitions switch states, and the time in the current state drives events and a computed pose.
 * AnimatorSystem ticks the live animators; a tick tries the transitions without exit time,
 * advances the clock, fires the events it crossed, tries the exit-time transitions, moves the
 * blend on and writes the bones. Parameter lookups, event receivers and pose kinds come from
 * runtime tables reached through the controller, while values, bone slots and rest poses are kept
 * per animator. Prepare ties the two together and must run before those tables are indexed.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/live_list.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/codecs.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Animator, Component)

namespace {

constexpr float kPi = 3.14159265358979f;

// Eases from 0 to 1 with no slope at either end: 0.25 gives about 0.16 and 0.5 gives 0.5. The
// clamp lets callers pass a ratio above 1 to hold the end value.
float Smooth(float x) {
    x = std::clamp(x, 0.f, 1.f);
    return x * x * (3.f - 2.f * x);
}

} // namespace

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller)
        .Field("controllerData", &Animator::controllerData)
        .Field("speed", &Animator::speed)
        .Field("bones", &Animator::bones)
        .Field("applyPose", &Animator::applyPose)
        .Field("unscaledTime", &Animator::unscaledTime);
}

// An assigned controller wins over the one parsed from inline data.
const AnimatorController* Animator::Controller() const { return controller ? controller.get() : inline_.get(); }

// Inline data is parsed only when no controller is assigned. If parsing fails the error is logged
// and Controller() stays null, which makes Tick return at once.
void Animator::Awake() {
    if (!controller && !controllerData.is_null() && !controllerData.empty()) {
        std::string err;
        inline_ = AnimatorController::FromJson(controllerData, name() + " (inline)", err);
        if (!inline_) Log::Error("Animator " + transform()->Path() + ": " + err);
    }
    Rebind();
}

void Animator::OnEnable() {
    LiveList<Animator>::Add(this);
    // Coming back after being switched off starts over, parameters included.
    if (wasEnabled_) Rebind();
    // Set after the test above, so parameters written before the first enable are not wiped by it;
    // only later enables rebind.
    wasEnabled_ = true;
}

// Leaving the list is what tells AnimatorSystem, in the middle of a pass, that its snapshot can no
// longer be relied on. The bones go back to rest so that a disabled animator leaves no
// half-finished pose behind.
void Animator::OnDisable() {
    LiveList<Animator>::Remove(this);
    RestorePose();
}

void Animator::ResetParameters() {
    Prepare();
    otherValues_.clear();
    values_.assign(prepared_ ? prepared_->parameters.size() : 0, 0.f);
    if (prepared_)
        for (size_t i = 0; i < prepared_->parameters.size(); ++i) {
            const AnimParam& p = prepared_->parameters[i];
            // A trigger starts unset whatever default the controller gives it.
            values_[i] = p.type == AnimParam::Trigger ? 0.f : p.defaultValue;
        }
}

// Brings the per-animator tables in line with the current controller, and costs one pointer
// comparison when nothing changed. On a change, values are first gathered by name through the old
// parameter list, because an index means something only within its own controller. A value at
// index 2 before may land at index 0 now; a name the new controller lacks waits in otherValues_
// for a later one. A parameter with nothing to carry over starts at 0.
void Animator::Prepare() {
    const AnimatorController* c = Controller();
    if (c == prepared_) return;
    // Values carry over by name to the new controller's parameters.
    std::map<std::string, float> byName = otherValues_;
    if (prepared_)
        for (size_t i = 0; i < values_.size() && i < prepared_->parameters.size(); ++i) byName[prepared_->parameters[i].name] = values_[i];
    // Must be set before the loop below, since ParamIndex looks names up in prepared_.
    prepared_ = c;
    runtime_ = c ? &c->Runtime() : nullptr;
    values_.assign(c ? c->parameters.size() : 0, 0.f);
    otherValues_.clear();
    for (auto& [name, v] : byName) {
        int i = ParamIndex(name);
        if (i >= 0) values_[static_cast<size_t>(i)] = v;
        else otherValues_[name] = v;
    }
    // Clip numbers belong to one controller, so what was resolved per clip is dropped. The bone
    // slots are keyed by path and stay, with their rest poses.
    clipBones_.assign(c ? c->clips.size() : 0, ClipBones{});
    slotCache_[0].clip = slotCache_[1].clip = -1;
}

// The index is the distance from the start of the parameters array, so FindParam has to return a
// pointer into that array.
int Animator::ParamIndex(const std::string& name) const {
    if (!prepared_) return -1;
    const AnimParam* p = prepared_->FindParam(name);
    return p ? static_cast<int>(p - prepared_->parameters.data()) : -1;
}

namespace {
// Parameter names by number, for the whole run.
struct NameTable {
    // The two members mirror each other: names[ids[n]] is n. Entries are only appended, so a
    // number stays valid once given.
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};
// A function-local static is built on first use, so numbers can be requested while other files'
// globals are still being initialised.
NameTable& Names() {
    static NameTable t;
    return t;
}
} // namespace

// Hands out consecutive numbers rather than a hash: the first name gets 0, the next new one 1, and
// a repeated name its earlier number. The numbers depend on the order of calls, so they must not
// be stored from one run to the next.
int Animator::StringToHash(const std::string& name) {
    NameTable& t = Names();
    auto [it, added] = t.ids.emplace(name, static_cast<int>(t.names.size()));
    if (added) t.names.push_back(name);
    return it->second;
}

// Turns a name number into a parameter index through a table filled on demand: -2 means not looked
// up yet, -1 no such parameter. With a table of 3 entries, number 5 grows it to 6, does one lookup
// by name and stores the answer; later calls are a single array read.
int Animator::ParamIndex(int id) const {
    if (!runtime_ || id < 0) return -1;
    std::vector<int>& map = runtime_->paramOfName;
    if (static_cast<size_t>(id) >= map.size()) map.resize(static_cast<size_t>(id) + 1, -2);
    int& i = map[static_cast<size_t>(id)];
    if (i == -2) i = static_cast<size_t>(id) < Names().names.size() ? ParamIndex(Names().names[static_cast<size_t>(id)]) : -1;
    return i;
}

// A negative index sends the read to the values kept by name; a name that was never set reads as
// 0.
float Animator::Value(int index, const std::string& name) const {
    if (index >= 0 && static_cast<size_t>(index) < values_.size()) return values_[static_cast<size_t>(index)];
    auto it = otherValues_.find(name);
    return it != otherValues_.end() ? it->second : 0.f;
}

// Also drops a blend under way, and sets first_ so that an event at time 0 fires on the next tick.
void Animator::Rebind() {
    RestorePose();
    ResetParameters();
    const AnimatorController* c = Controller();
    state_ = c ? c->defaultState : -1;
    time_ = 0;
    first_ = true;
    prevState_ = -1;
    blendDuration_ = blendElapsed_ = 0;
}

// ---------------------------------------------------------------- parameters

bool Animator::HasParameter(const std::string& n) const {
    const AnimatorController* c = Controller();
    return c && c->FindParam(n);
}

namespace {
// Logs a line once per key. Callers prefix the key with p:, e: or b:, so a parameter, an event and
// a bone of the same name do not silence one another.
void Warn(std::map<std::string, bool>& warned, const std::string& key, const std::string& line) {
    if (warned[key]) return;
    warned[key] = true;
    Log::Warning(line);
}
}

// Each parameter type is stored as a float: bools and triggers as 0 or 1, integers exactly up to
// 16777216 in magnitude.
void Animator::SetBool(const std::string& n, bool v) { SetFloat(n, v ? 1.f : 0.f); }
bool Animator::GetBool(const std::string& n) const { return GetFloat(n) != 0.f; }
void Animator::SetFloat(const std::string& n, float v) {
    Prepare();
    int i = ParamIndex(n);
    if (i >= 0) {
        values_[static_cast<size_t>(i)] = v;
        return;
    }
    // The value is kept even so: GetFloat returns it, and Prepare moves it into place if a later
    // controller has the parameter.
    Warn(warned_, "p:" + n, "Animator " + transform()->Path() + ": parameter '" + n + "' does not exist");
    otherValues_[n] = v;
}
// Reads against the controller last prepared, the one values_ is laid out for.
float Animator::GetFloat(const std::string& n) const { return Value(ParamIndex(n), n); }
// The quick way in for per-frame callers, with no string lookup once the number has been resolved
// for this controller. A number StringToHash never gave out is ignored.
void Animator::SetValue(int id, float v) {
    Prepare();
    int i = ParamIndex(id);
    if (i >= 0) {
        values_[static_cast<size_t>(i)] = v;
        return;
    }
    // Not a parameter here: the named form warns and keeps it.
    if (id >= 0 && static_cast<size_t>(id) < Names().names.size()) SetFloat(Names().names[static_cast<size_t>(id)], v);
}
void Animator::SetBool(int id, bool v) { SetValue(id, v ? 1.f : 0.f); }
void Animator::SetFloat(int id, float v) { SetValue(id, v); }
// The trigger stays at 1 until a transition that tests it is taken or ResetTrigger clears it.
void Animator::SetTrigger(int id) { SetValue(id, 1.f); }
float Animator::GetFloat(int id) const {
    int i = ParamIndex(id);
    if (i >= 0 && static_cast<size_t>(i) < values_.size()) return values_[static_cast<size_t>(i)];
    // The lookup has already failed, so -1 goes straight to the values kept by name.
    return id >= 0 && static_cast<size_t>(id) < Names().names.size() ? Value(-1, Names().names[static_cast<size_t>(id)]) : 0.f;
}
bool Animator::GetBool(int id) const { return GetFloat(id) != 0.f; }
void Animator::SetInteger(const std::string& n, int v) { SetFloat(n, static_cast<float>(v)); }
// Rounds to the nearest integer, halves away from zero: 2.5 reads as 3.
int Animator::GetInteger(const std::string& n) const { return static_cast<int>(std::lround(GetFloat(n))); }
void Animator::SetTrigger(const std::string& n) { SetBool(n, true); }
// Unlike setting, clearing an unknown trigger gives no warning.
void Animator::ResetTrigger(const std::string& n) {
    Prepare();
    int i = ParamIndex(n);
    if (i >= 0) values_[static_cast<size_t>(i)] = 0.f;
    else otherValues_[n] = 0.f;
}

// ---------------------------------------------------------------- states

void Animator::Enter(int state, float duration, float normalizedTime) {
    const AnimatorController* c = Controller();
    if (!c || state < 0 || state >= static_cast<int>(c->states.size())) return;
    prevState_ = state_;
    prevStateTime_ = time_;
    blendDuration_ = std::max(0.f, duration);
    blendElapsed_ = 0;
    state_ = state;
    const AnimClip* clip = c->ClipOf(state);
    time_ = clip ? std::max(0.f, normalizedTime) * clip->length : 0.0;
    first_ = true;
}

void Animator::Play(const std::string& s, float normalizedTime) {
    const AnimatorController* c = Controller();
    int idx = c ? c->FindState(s) : -1;
    if (idx < 0) {
        Log::Warning("Animator " + transform()->Path() + ": no state '" + s + "'");
        return;
    }
    // Zero duration makes this a cut: Tick drops the previous state before posing.
    Enter(idx, 0.f, normalizedTime);
}

void Animator::CrossFade(const std::string& s, float duration) {
    const AnimatorController* c = Controller();
    int idx = c ? c->FindState(s) : -1;
    if (idx < 0) {
        Log::Warning("Animator " + transform()->Path() + ": no state '" + s + "'");
        return;
    }
    Enter(idx, duration, 0.f);
}

std::string Animator::currentStateName() const {
    const AnimatorController* c = Controller();
    return c && state_ >= 0 ? c->states[state_].name : std::string();
}

// The argument is ignored. normalizedTime is not wrapped, so 5 s into a looping 2 s clip it is
// 2.5: two full rounds and a half.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    AnimatorStateInfo info;
    const AnimatorController* c = Controller();
    if (!c || state_ < 0) return info;
    const AnimClip* clip = c->ClipOf(state_);
    info.name = c->states[state_].name;
    info.length = clip ? clip->length : 0.f;
    info.speed = c->states[state_].speed;
    info.loop = c->states[state_].loop;
    info.normalizedTime = clip && clip->length > 0 ? static_cast<float>(time_ / clip->length) : 0.f;
    return info;
}

bool Animator::IsInTransition(int) const { return prevState_ >= 0 && blendElapsed_ < blendDuration_; }

// All conditions must hold, and a transition with none passes, which is how one with only an exit
// time works. The pair is a half-open range into one flat array of conditions. Equals compares
// floats exactly, which suits bools and integers.
bool Animator::ConditionsHold(size_t transition) const {
    auto [begin, end] = runtime_->transitionConditions[transition];
    for (uint32_t k = begin; k < end; ++k) {
        const AnimRuntime::Condition& rt = runtime_->conditions[k];
        const AnimCondition& cond = *rt.condition;
        float v = Value(rt.param, cond.param);
        bool ok = false;
        switch (cond.op) {
            case AnimCondition::If: ok = v != 0.f; break;
            case AnimCondition::IfNot: ok = v == 0.f; break;
            case AnimCondition::Greater: ok = v > cond.value; break;
            case AnimCondition::Less: ok = v < cond.value; break;
            case AnimCondition::Equals: ok = v == cond.value; break;
            case AnimCondition::NotEqual: ok = v != cond.value; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Runs only once a transition is taken, so a trigger waits while its transition is still blocked.
// Triggers this transition does not test keep their value.
void Animator::ConsumeTriggers(size_t transition) {
    auto [begin, end] = runtime_->transitionConditions[transition];
    for (uint32_t k = begin; k < end; ++k)
        if (runtime_->conditions[k].trigger) values_[static_cast<size_t>(runtime_->conditions[k].param)] = 0.f;
}

// Takes at most one transition, the first that qualifies: any-state rules before those of the
// current state, and list order within each group. exitPass picks the rules with or without an
// exit time, and prevTime is the state's clock before this tick's advance.
bool Animator::TryTransitions(bool exitPass, double prevTime) {
    const AnimatorController* c = Controller();
    if (!c || state_ < 0) return false;
    const AnimClip* clip = c->ClipOf(state_);
    // Without a clip the length counts as 1, so exit times are then in seconds.
    double len = clip ? clip->length : 1.0;
    bool loop = c->states[state_].loop;
    for (int pass = 0; pass < 2; ++pass) {   // any-state rules first
        for (size_t ti = 0; ti < c->transitions.size(); ++ti) {
            const AnimTransition& t = c->transitions[ti];
            if ((pass == 0) != (t.from < 0)) continue;
            if (t.from >= 0 && t.from != state_) continue;
            // Otherwise an any-state rule on a bool that stays true would restart its own state
            // each tick.
            if (t.to == state_ && t.from < 0 && !t.canTransitionToSelf) continue;
            if (t.hasExitTime != exitPass) continue;
            if (t.hasExitTime) {
                double n0 = prevTime / len, n1 = time_ / len, e = t.exitTime;
                bool reached;
                // A state that does not loop stays past its exit time, so conditions may come true
                // later. A looping one must cross the point in this tick: once for an exit time of
                // 1 or more, once per round below that. With 0.75, going from 1.7 to 1.8 crosses,
                // as floor(1.05) is 1 and floor(0.95) is 0; going on to 1.9 does not.
                if (!loop) reached = n1 >= e;
                else if (e >= 1.0) reached = n0 < e && n1 >= e;
                else reached = std::floor(n1 - e) > std::floor(n0 - e);
                if (!reached) continue;
            }
            if (!ConditionsHold(ti)) continue;
            ConsumeTriggers(ti);
            Enter(t.to, t.duration, 0.f);
            return true;
        }
    }
    return false;
}

// Calls the event's method on the first component of this object that has
// it. Which method a component class answers with is found by name once per
// class and event, then remembered in the controller's tables.
bool Animator::SendEvent(int clip, size_t event) {
    const std::string& function = prepared_->clips[static_cast<size_t>(clip)].events[event].function;
    AnimRuntime::EventReceivers& receivers = runtime_->events[static_cast<size_t>(clip)][event];
    std::vector<Ref<Component>> comps;
    for (auto& comp : gameObject()->Components()) comps.emplace_back(comp.get());
    for (auto& r : comps) {
        Component* comp = r.Get();
        if (!comp) continue;
        const ComponentType* type = &comp->Type();
        AnimRuntime::Method fn = nullptr;
        bool known = false;
        for (auto& [t, m] : receivers.known)
            if (t == type) {
                fn = m;
                known = true;
                break;
            }
        if (!known) {
            fn = type->FindMethod(function);
            // A null result is stored too, so a class without the method is searched only once.
            receivers.known.emplace_back(type, fn);
        }
        if (fn) {
            (*fn)(comp);
            return true;
        }
    }
    return false;
}

// Fires the events in the window from t0, excluded, to t1, included, so one lying exactly between
// two ticks fires once. Events go in list order, each as many times as it was crossed.
void Animator::FireEvents(double t0, double t1, bool first) {
    const AnimatorController* c = prepared_;
    const AnimClip* clip = c ? c->ClipOf(state_) : nullptr;
    if (!clip || clip->events.empty() || t1 < t0) return;
    const int clipIndex = c->states[static_cast<size_t>(state_)].clip;
    double len = clip->length;
    bool loop = c->states[state_].loop;
    // Moves the start back a hair so that an event exactly at the entry point, such as time 0,
    // falls inside the first window.
    double from = first ? t0 - 1e-9 : t0;
    int stateAtStart = state_;
    for (size_t e = 0; e < clip->events.size(); ++e) {
        const AnimEventSpec& ev = clip->events[e];
        int count = 0;
        // State time is not wrapped, so the difference of rounds counts the crossings. In a 1 s
        // loop with an event at 0.25, going from 0.9 to 2.3 gives floor(2.05) - floor(0.65) = 2.
        if (loop) count = static_cast<int>(std::floor((t1 - ev.time) / len) - std::floor((from - ev.time) / len));
        else count = (from < ev.time && ev.time <= t1) ? 1 : 0;
        for (int k = 0; k < count; ++k) {
            if (!SendEvent(clipIndex, e))
                Warn(warned_, "e:" + ev.function, "Animator " + transform()->Path() + ": animation event '" + ev.function + "' has no receiver");
            // The event may have switched us off or changed the state.
            if (!isActiveAndEnabled() || state_ != stateAtStart) return;
        }
    }
}

void Animator::Tick(float dt) {
    const AnimatorController* c = Controller();
    if (!c || state_ < 0) return;
    Prepare();
    // Done before time moves, so a trigger set since the last tick acts in this one, and the rate
    // below is that of the new state.
    TryTransitions(false, time_);
    // Clamped at 0, so a negative speed stops the clock and the event window never runs backwards.
    float rate = std::max(0.f, speed * c->states[state_].speed);
    double prev = time_;
    time_ += static_cast<double>(dt) * rate;
    bool first = first_;
    FireEvents(prev, time_, first);
    // An event that disabled this animator has already put its bones back to rest; going on would
    // pose them again.
    if (!isActiveAndEnabled()) return;
    // Cleared before the exit-time pass, because Enter may set it again there for the new state's
    // first tick.
    first_ = false;
    // A blend started by an exit time begins at 0 in this tick; one already running moves on by
    // plain dt, whatever the speeds.
    if (!TryTransitions(true, prev) && prevState_ >= 0) blendElapsed_ += dt;
    if (prevState_ >= 0) {
        // The state being left keeps playing under the blend instead of freezing.
        prevStateTime_ += static_cast<double>(dt) * std::max(0.f, speed * c->states[prevState_].speed);
        if (blendElapsed_ >= blendDuration_) prevState_ = -1;
    }
    if (applyPose) ApplyPose();
}

// ---------------------------------------------------------------- poses

std::string Animator::BonePath(const AnimClip& clip, const std::string& role) const {
    if (bones.is_object()) {
        auto it = bones.find(role);
        if (it != bones.end() && it->is_string()) return it->get<std::string>();
    }
    auto it = clip.pose.bones.find(role);
    return it != clip.pose.bones.end() ? it->second : std::string();
}

// Gives each path one slot for good and records the bone's local transform at that moment as its
// rest pose, the base for all offsets. The path "." is the animator's own object. A bone that is
// not found still takes a slot, with an empty reference, so it is neither searched for nor
// reported again.
int Animator::BoneSlot(const std::string& path) {
    auto it = boneSlots_.find(path);
    if (it != boneSlots_.end()) return it->second;
    Bone b;
    Ref<GameObject> ref;
    Transform* t = path == "." ? transform() : transform()->Find(path);
    if (t) {
        ref.Reset(t->gameObject());
        b.restPos = t->localPosition();
        b.restRot = t->localRotation();
        b.restScale = t->localScale();
    } else {
        Warn(warned_, "b:" + path, "Animator " + transform()->Path() + ": no bone '" + path + "'");
    }
    int slot = static_cast<int>(bones_.size());
    bones_.push_back(b);
    boneRefs_.push_back(std::move(ref));
    // A value no version count is expected to reach, so the next ApplyPose runs CheckBones and
    // covers the new slot.
    bonesHierarchy_ = bonesWatch_ = ~uint64_t{0};
    boneSlots_[path] = slot;
    return slot;
}

// Which bones are still below the animator's object (and so alive while
// nothing below it is attached or detached).
void Animator::CheckBones() {
    Transform* self = transform();
    self->WatchHierarchy();
    for (size_t i = 0; i < bones_.size(); ++i) {
        GameObject* go = boneRefs_[i].Get();
        Transform* t = go ? go->transform() : nullptr;
        bones_[i].below = t && (t == self || t->IsChildOf(self));
        bones_[i].t = bones_[i].below ? t : nullptr;
    }
    bonesHierarchy_ = self->HierarchyVersion();
    bonesWatch_ = Transform::WatchedHierarchyChanges();
}

// The cached pointer is usable only while CheckBones is up to date with the hierarchy. A bone
// moved out from under the animator is reached through its reference, which gives null once the
// object is gone.
Transform* Animator::BoneTransform(Bone& b, size_t slot) {
    if (b.below) return b.t;
    GameObject* go = boneRefs_[slot].Get();
    return go ? go->transform() : nullptr;
}

namespace {
// The order must match kRoleNames, and the values index ClipBones::bone.
enum Role { Body, Head, ArmL, ArmR, LegL, LegR, Lid };
const char* const kRoleNames[] = {"body", "head", "armL", "armR", "legL", "legR", "lid"};
}

// Resolves a clip's roles to bone slots on first use only. It may add to bones_, so pose buffers
// sized earlier would be too short.
const Animator::ClipBones& Animator::ResolvedBones(int clipIndex) {
    ClipBones& cb = clipBones_[static_cast<size_t>(clipIndex)];
    if (cb.resolved) return cb;
    cb.resolved = true;
    const AnimClip& clip = prepared_->clips[static_cast<size_t>(clipIndex)];
    // Only the roles the kind moves are looked up, in the order it moves them.
    std::vector<Role> roles;
    switch (runtime_->clipPoses[static_cast<size_t>(clipIndex)].kind) {
        case PoseKind::None: break;
        case PoseKind::Idle: roles = {Body, Head}; break;
        case PoseKind::Walk:
        case PoseKind::Run: roles = {Body, ArmL, ArmR, LegL, LegR, Head}; break;
        case PoseKind::Attack: roles = {ArmR, ArmL, Body}; break;
        case PoseKind::Hit: roles = {Body, Head, ArmL, ArmR}; break;
        case PoseKind::Death: roles = {Body, ArmL, ArmR}; break;
        case PoseKind::Open: roles = {Lid, Body}; break;
        case PoseKind::Tap:
        case PoseKind::Spin: roles = {Body}; break;
    }
    for (Role r : roles) {
        std::string path = BonePath(clip, kRoleNames[r]);
        if (!path.empty()) cb.bone[r] = static_cast<int16_t>(BoneSlot(path));
    }
    return cb;
}

// Two entries are enough for a blend, which needs the current and the previous clip. A miss shifts
// the newest entry back and overwrites the first, so a returned reference must be used before the
// next call.
const Animator::ClipBones& Animator::SlotsOf(int clip) {
    if (slotCache_[0].clip == clip) return slotCache_[0].bones;
    if (slotCache_[1].clip == clip) return slotCache_[1].bones;
    slotCache_[1] = slotCache_[0];
    slotCache_[0].bones = ResolvedBones(clip);
    slotCache_[0].clip = clip;
    return slotCache_[0].bones;
}

// Adds the offsets of one state at one time to out, which must already be sized for every slot.
// Nothing is written to the bones here.
void Animator::ComputePose(int state, double time, Pose& out) {
    const AnimatorController* c = prepared_;
    const AnimClip* clip = c ? c->ClipOf(state) : nullptr;
    if (!clip) return;
    const int clipIndex = c->states[static_cast<size_t>(state)].clip;
    const AnimRuntime::ClipPose& p = runtime_->clipPoses[static_cast<size_t>(clipIndex)];
    if (p.kind == PoseKind::None) return;
    const ClipBones& slots = SlotsOf(clipIndex);
    float A = p.amplitude;
    double len = clip->length;
    // At 2.5 s in a 2 s clip, a looping state is at phase 0.25, while one that does not loop holds
    // its end at 1.
    float ph = c->states[state].loop ? static_cast<float>(std::fmod(time, len) / len) : static_cast<float>(std::clamp(time / len, 0.0, 1.0));
    // Asking for a bone also marks its slot as used, which makes ApplyPose write it. A role
    // without a bone gives null and is skipped.
    auto bone = [&](Role role) -> BoneOffset* {
        int slot = slots.bone[role];
        if (slot < 0) return nullptr;
        out.used[static_cast<size_t>(slot)] = 1;
        return &out.offsets[static_cast<size_t>(slot)];
    };
    float s = std::sin(2.f * kPi * ph);
    switch (p.kind) {
        case PoseKind::Idle:
            if (auto* b = bone(Body)) {
                b->pos.y += 0.02f * A * std::sin(2.f * kPi * ph);
                b->euler.x += 1.5f * A * s;
            }
            if (auto* b = bone(Head)) b->euler.x += 3.f * A * std::sin(2.f * kPi * ph + 1.f);
            break;
        case PoseKind::Walk:
        case PoseKind::Run: {
            bool run = p.kind == PoseKind::Run;
            float m = run ? 1.5f : 1.f;
            float swing = p.swing * A * m;
            if (auto* b = bone(Body)) {
                // The absolute value lifts the body twice per cycle, once for each step, while the
                // limbs swing once.
                b->pos.y += p.bob * A * m * std::fabs(s);
                b->euler.z += 3.f * A * s;
                if (run) b->euler.x += 10.f * A;
            }
            // Each arm swings with the opposite leg, the legs at 85 percent of the arms' angle.
            if (auto* b = bone(ArmL)) b->euler.x += swing * s;
            if (auto* b = bone(ArmR)) b->euler.x -= swing * s;
            if (auto* b = bone(LegL)) b->euler.x -= swing * 0.85f * s;
            if (auto* b = bone(LegR)) b->euler.x += swing * 0.85f * s;
            if (auto* b = bone(Head)) b->euler.y += 4.f * A * s;
            break;
        }
        case PoseKind::Attack: {
            // Wind forward fast, hold, pull back.
            float f = ph < 0.35f ? Smooth(ph / 0.35f) : ph < 0.55f ? 1.f : 1.f - Smooth((ph - 0.55f) / 0.45f);
            if (auto* b = bone(ArmR)) b->euler.x -= 90.f * A * f;
            if (auto* b = bone(ArmL)) b->euler.x -= 25.f * A * f;
            if (auto* b = bone(Body)) {
                b->euler.x += 12.f * A * f;
                b->pos.z += p.lunge * A * f;
            }
            break;
        }
        case PoseKind::Hit: {
            // Half a sine wave: at rest at both ends, strongest at mid-clip.
            float f = std::sin(kPi * ph);
            if (auto* b = bone(Body)) {
                b->euler.x -= 25.f * A * f;
                b->pos.z -= 0.12f * A * f;
            }
            if (auto* b = bone(Head)) b->euler.x -= 15.f * A * f;
            if (auto* b = bone(ArmL)) b->euler.z += 25.f * A * f;
            if (auto* b = bone(ArmR)) b->euler.z -= 25.f * A * f;
            break;
        }
        case PoseKind::Death: {
            // The fall is complete at 70 percent of the clip, and the clamp in Smooth keeps it
            // down for the rest.
            float f = Smooth(ph / 0.7f);
            if (auto* b = bone(Body)) {
                b->euler.x -= 90.f * A * f;
                b->pos.y -= p.drop * A * f;
            }
            if (auto* b = bone(ArmL)) b->euler.z += 40.f * A * f;
            if (auto* b = bone(ArmR)) b->euler.z -= 40.f * A * f;
            break;
        }
        case PoseKind::Open:
            if (auto* b = bone(Lid)) b->euler.x -= p.angle * A * Smooth(ph);
            // The swell is over by half of the clip: at amplitude 1 it peaks at 8 percent at phase
            // 0.25 and is gone from 0.5 on.
            if (auto* b = bone(Body)) b->scale *= 1.f + 0.08f * A * std::sin(kPi * std::min(1.f, ph * 2.f));
            break;
        case PoseKind::Tap:
            if (auto* b = bone(Body)) b->scale *= 1.f - 0.25f * A * std::sin(kPi * ph);
            break;
        case PoseKind::Spin:
            // Linear, so whole turns loop without a jump: with 2 turns, phase 0.25 is 180 degrees.
            // Amplitude has no part in it.
            if (auto* b = bone(Body)) b->euler[p.axis] += 360.f * p.turns * ph;
            break;
        case PoseKind::None: break;
    }
}

void Animator::ApplyPose() {
    const AnimatorController* c = prepared_;
    if (!c) return;
    bool blend = prevState_ >= 0 && blendDuration_ > 0.f;
    // Bones are resolved before the pose buffers are sized.
    if (c->ClipOf(state_)) SlotsOf(c->states[static_cast<size_t>(state_)].clip);
    if (blend && c->ClipOf(prevState_)) SlotsOf(c->states[static_cast<size_t>(prevState_)].clip);
    const size_t n = bones_.size();
    // Scratch shared by every animator (posing calls out to nobody), so that
    // a frame touches no pose memory of each animator's own.
    static Pose cur, prev;
    cur.Reset(n);
    prev.Reset(n);
    ComputePose(state_, time_, cur);
    float w = 1.f;
    if (blend) {
        ComputePose(prevState_, prevStateTime_, prev);
        // At 0.1 s of a 0.4 s blend w is 0.25, so an arm at 40 degrees before and 0 now is written
        // at 30.
        w = std::clamp(blendElapsed_ / blendDuration_, 0.f, 1.f);
    }
    // The count shared by all watched hierarchies is compared first, as it is cheap; only when it
    // moved is this animator's own version looked at, and the bones rechecked if that changed too.
    if (Transform::WatchedHierarchyChanges() != bonesWatch_) {
        bonesWatch_ = Transform::WatchedHierarchyChanges();
        if (transform()->HierarchyVersion() != bonesHierarchy_) CheckBones();
    }
    for (size_t i = 0; i < n; ++i) {
        Bone& b = bones_[i];
        const bool used = cur.used[i] || prev.used[i];
        // A bone posed last time but not now is written once more with no offset, which returns it
        // to rest. After that it is left alone and other code may move it.
        if (!used && !b.touched) continue;
        Transform* t = BoneTransform(b, i);
        if (!t) continue;
        const BoneOffset& a = prev.offsets[i];
        const BoneOffset& z = cur.offsets[i];
        BoneOffset o;
        o.pos = a.pos + (z.pos - a.pos) * w;
        o.euler = a.euler + (z.euler - a.euler) * w;
        o.scale = a.scale + (z.scale - a.scale) * w;
        t->SetLocalPosition(b.restPos + o.pos);
        // The offset is applied after the rest rotation, so its angles are about the bone's own
        // rested axes.
        t->SetLocalRotation(b.restRot * math::Euler(o.euler));
        t->SetLocalScale(b.restScale * o.scale);
        b.touched = used;
    }
}

// Writes only the bones the animator has posed, so those moved by other code keep their place.
void Animator::RestorePose() {
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        if (!b.touched) continue;
        if (GameObject* go = boneRefs_[i].Get()) {
            go->transform()->SetLocalPosition(b.restPos);
            go->transform()->SetLocalRotation(b.restRot);
            go->transform()->SetLocalScale(b.restScale);
        }
        b.touched = false;
    }
}

// Only hints to the cache, but the call reads the vectors' own members, so the animator must be
// alive. The last bone is fetched too, since the array may span several cache lines.
void Animator::PrefetchTables() const {
    __builtin_prefetch(values_.data());
    __builtin_prefetch(bones_.data());
    if (bones_.size() > 1) __builtin_prefetch(bones_.data() + bones_.size() - 1);
}

void Animator::PrefetchBones() const {
    // A bone's pointer may be stale here (it is checked before it is used); a
    // prefetch of it reads nothing.
    for (const Bone& b : bones_)
        if (b.below && b.touched) __builtin_prefetch(b.t, 1);
}

// ---------------------------------------------------------------- system

class AnimatorSystem : public EngineSystem {
public:
    // Ticks the animators live at the start of the pass. One that an event
    // switches off or destroys during the pass is skipped: while none has left
    // the list the snapshot is known good, otherwise each entry is checked
    // against the list (and its id) before it is touched.
    void OnAnimate() override {
        snapshot_.clear();
        const auto& live = LiveList<Animator>::Items();
        // Ticks may change the live list, so the pass walks a copy; an animator enabled during it
        // waits for the next. The id tells apart a new animator created at the address of a
        // destroyed one.
        for (Animator* a : live) snapshot_.push_back({a, a->InstanceId()});
        const uint64_t start = LiveList<Animator>::Removals();
        uint64_t indexed = start;
        const size_t n = snapshot_.size();
        for (size_t i = 0; i < n; ++i) {
            auto [a, id] = snapshot_[i];
            const uint64_t removals = LiveList<Animator>::Removals();
            // Thousands of animators are too many to find in cache: each asks
            // for its memory a few turns ahead, while all are known live.
            if (removals == start) {
                if (i + kTablesAhead < n) snapshot_[i + kTablesAhead].first->PrefetchTables();
                if (i + kBonesAhead < n) snapshot_[i + kBonesAhead].first->PrefetchBones();
            }
            if (removals != start) {
                // The set is rebuilt only when more animators have left since it was last filled,
                // so several removals within one tick cost one rebuild.
                if (indexed != removals) {
                    live_.clear();
                    live_.insert(live.begin(), live.end());
                    indexed = removals;
                }
                // Membership is tested first, because reading the id of a destroyed animator would
                // touch freed memory.
                if (!live_.count(a) || a->InstanceId() != id) continue;
            }
            if (a->isActiveAndEnabled()) a->Tick(a->unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
        }
        snapshot_.clear();
        live_.clear();
    }

private:
    // Tables are requested earlier than bones because PrefetchBones reads the bone array that
    // PrefetchTables asked for four turns before.
    static constexpr size_t kTablesAhead = 8, kBonesAhead = 4;
    std::vector<std::pair<Animator*, uint64_t>> snapshot_;   // kept so that no frame allocates it
    std::unordered_set<Animator*> live_;
};

ENGINE_REGISTER_SYSTEM(AnimatorSystem, 400)

} // namespace engine
