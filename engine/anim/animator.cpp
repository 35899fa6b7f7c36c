#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/codecs.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Animator, Component)

namespace {

std::vector<Animator*>& Live() {
    static std::vector<Animator*> v;
    return v;
}

constexpr float kPi = 3.14159265358979f;

float Smooth(float x) {
    x = std::clamp(x, 0.f, 1.f);
    return x * x * (3.f - 2.f * x);
}

float Param(const PoseSpec& p, const char* key, float def) {
    auto it = p.params.find(key);
    return it != p.params.end() && it->is_number() ? it->get<float>() : def;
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

const AnimatorController* Animator::Controller() const { return controller ? controller.get() : inline_.get(); }

void Animator::Awake() {
    if (!controller && !controllerData.is_null() && !controllerData.empty()) {
        std::string err;
        inline_ = AnimatorController::FromJson(controllerData, name() + " (inline)", err);
        if (!inline_) Log::Error("Animator " + transform()->Path() + ": " + err);
    }
    Rebind();
}

void Animator::OnEnable() {
    Live().push_back(this);
    // Coming back after being switched off starts over, parameters included.
    if (wasEnabled_) Rebind();
    wasEnabled_ = true;
}

void Animator::OnDisable() {
    auto& v = Live();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    RestorePose();
}

void Animator::ResetParameters() {
    values_.clear();
    if (const AnimatorController* c = Controller())
        for (auto& p : c->parameters) values_[p.name] = p.type == AnimParam::Trigger ? 0.f : p.defaultValue;
}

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
void Warn(std::map<std::string, bool>& warned, const std::string& key, const std::string& line) {
    if (warned[key]) return;
    warned[key] = true;
    Log::Warning(line);
}
}

void Animator::SetBool(const std::string& n, bool v) {
    if (!HasParameter(n)) Warn(warned_, "p:" + n, "Animator " + transform()->Path() + ": parameter '" + n + "' does not exist");
    values_[n] = v ? 1.f : 0.f;
}
bool Animator::GetBool(const std::string& n) const {
    auto it = values_.find(n);
    return it != values_.end() && it->second != 0.f;
}
void Animator::SetFloat(const std::string& n, float v) {
    if (!HasParameter(n)) Warn(warned_, "p:" + n, "Animator " + transform()->Path() + ": parameter '" + n + "' does not exist");
    values_[n] = v;
}
float Animator::GetFloat(const std::string& n) const {
    auto it = values_.find(n);
    return it != values_.end() ? it->second : 0.f;
}
void Animator::SetInteger(const std::string& n, int v) { SetFloat(n, static_cast<float>(v)); }
int Animator::GetInteger(const std::string& n) const { return static_cast<int>(std::lround(GetFloat(n))); }
void Animator::SetTrigger(const std::string& n) { SetBool(n, true); }
void Animator::ResetTrigger(const std::string& n) { values_[n] = 0.f; }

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

bool Animator::ConditionsHold(const AnimTransition& t) const {
    for (auto& cond : t.conditions) {
        float v = GetFloat(cond.param);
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

void Animator::ConsumeTriggers(const AnimTransition& t) {
    const AnimatorController* c = Controller();
    for (auto& cond : t.conditions)
        if (const AnimParam* p = c->FindParam(cond.param); p && p->type == AnimParam::Trigger) values_[cond.param] = 0.f;
}

bool Animator::TryTransitions(bool exitPass, double prevTime) {
    const AnimatorController* c = Controller();
    if (!c || state_ < 0) return false;
    const AnimClip* clip = c->ClipOf(state_);
    double len = clip ? clip->length : 1.0;
    bool loop = c->states[state_].loop;
    for (int pass = 0; pass < 2; ++pass) {   // any-state rules first
        for (auto& t : c->transitions) {
            if ((pass == 0) != (t.from < 0)) continue;
            if (t.from >= 0 && t.from != state_) continue;
            if (t.to == state_ && t.from < 0 && !t.canTransitionToSelf) continue;
            if (t.hasExitTime != exitPass) continue;
            if (t.hasExitTime) {
                double n0 = prevTime / len, n1 = time_ / len, e = t.exitTime;
                bool reached;
                if (!loop) reached = n1 >= e;
                else if (e >= 1.0) reached = n0 < e && n1 >= e;
                else reached = std::floor(n1 - e) > std::floor(n0 - e);
                if (!reached) continue;
            }
            if (!ConditionsHold(t)) continue;
            ConsumeTriggers(t);
            Enter(t.to, t.duration, 0.f);
            return true;
        }
    }
    return false;
}

void Animator::FireEvents(double t0, double t1, bool first) {
    const AnimatorController* c = Controller();
    const AnimClip* clip = c ? c->ClipOf(state_) : nullptr;
    if (!clip || clip->events.empty() || t1 < t0) return;
    double len = clip->length;
    bool loop = c->states[state_].loop;
    double from = first ? t0 - 1e-9 : t0;
    int stateAtStart = state_;
    for (auto& ev : clip->events) {
        int count = 0;
        if (loop) count = static_cast<int>(std::floor((t1 - ev.time) / len) - std::floor((from - ev.time) / len));
        else count = (from < ev.time && ev.time <= t1) ? 1 : 0;
        for (int k = 0; k < count; ++k) {
            bool called = false;
            std::vector<Ref<Component>> comps;
            for (auto& comp : gameObject()->Components()) comps.emplace_back(comp.get());
            for (auto& r : comps) {
                Component* comp = r.Get();
                if (comp && comp->CallMethod(ev.function)) {
                    called = true;
                    break;
                }
            }
            if (!called) Warn(warned_, "e:" + ev.function, "Animator " + transform()->Path() + ": animation event '" + ev.function + "' has no receiver");
            // The event may have switched us off or changed the state.
            if (!isActiveAndEnabled() || state_ != stateAtStart) return;
        }
    }
}

void Animator::Tick(float dt) {
    const AnimatorController* c = Controller();
    if (!c || state_ < 0) return;
    TryTransitions(false, time_);
    float rate = std::max(0.f, speed * c->states[state_].speed);
    double prev = time_;
    time_ += static_cast<double>(dt) * rate;
    bool first = first_;
    FireEvents(prev, time_, first);
    if (!isActiveAndEnabled()) return;
    first_ = false;
    if (!TryTransitions(true, prev) && prevState_ >= 0) blendElapsed_ += dt;
    if (prevState_ >= 0) {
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

Animator::Bone* Animator::FindBone(const std::string& path) {
    auto it = bones_.find(path);
    if (it != bones_.end()) return it->second.go ? &it->second : nullptr;
    Bone b;
    Transform* t = path == "." ? transform() : transform()->Find(path);
    if (t) {
        b.go.Reset(t->gameObject());
        b.restPos = t->localPosition();
        b.restRot = t->localRotation();
        b.restScale = t->localScale();
    } else {
        Warn(warned_, "b:" + path, "Animator " + transform()->Path() + ": no bone '" + path + "'");
    }
    auto& slot = bones_[path] = b;
    return slot.go ? &slot : nullptr;
}

void Animator::ComputePose(int state, double time, Pose& out) {
    const AnimatorController* c = Controller();
    const AnimClip* clip = c ? c->ClipOf(state) : nullptr;
    if (!clip || clip->pose.kind == "none") return;
    const PoseSpec& p = clip->pose;
    float A = p.amplitude;
    double len = clip->length;
    float ph = c->states[state].loop ? static_cast<float>(std::fmod(time, len) / len) : static_cast<float>(std::clamp(time / len, 0.0, 1.0));
    auto bone = [&](const char* role) -> BoneOffset* {
        std::string path = BonePath(*clip, role);
        if (path.empty()) return nullptr;
        return &out[path];
    };
    const std::string& k = p.kind;
    float s = std::sin(2.f * kPi * ph);
    if (k == "idle") {
        if (auto* b = bone("body")) {
            b->pos.y += 0.02f * A * std::sin(2.f * kPi * ph);
            b->euler.x += 1.5f * A * s;
        }
        if (auto* b = bone("head")) b->euler.x += 3.f * A * std::sin(2.f * kPi * ph + 1.f);
    } else if (k == "walk" || k == "run") {
        float m = k == "run" ? 1.5f : 1.f;
        float swing = Param(p, "swing", 35.f) * A * m;
        if (auto* b = bone("body")) {
            b->pos.y += Param(p, "bob", 0.06f) * A * m * std::fabs(s);
            b->euler.z += 3.f * A * s;
            if (k == "run") b->euler.x += 10.f * A;
        }
        if (auto* b = bone("armL")) b->euler.x += swing * s;
        if (auto* b = bone("armR")) b->euler.x -= swing * s;
        if (auto* b = bone("legL")) b->euler.x -= swing * 0.85f * s;
        if (auto* b = bone("legR")) b->euler.x += swing * 0.85f * s;
        if (auto* b = bone("head")) b->euler.y += 4.f * A * s;
    } else if (k == "attack") {
        // Wind forward fast, hold, pull back.
        float f = ph < 0.35f ? Smooth(ph / 0.35f) : ph < 0.55f ? 1.f : 1.f - Smooth((ph - 0.55f) / 0.45f);
        if (auto* b = bone("armR")) b->euler.x -= 90.f * A * f;
        if (auto* b = bone("armL")) b->euler.x -= 25.f * A * f;
        if (auto* b = bone("body")) {
            b->euler.x += 12.f * A * f;
            b->pos.z += Param(p, "lunge", 0.15f) * A * f;
        }
    } else if (k == "hit") {
        float f = std::sin(kPi * ph);
        if (auto* b = bone("body")) {
            b->euler.x -= 25.f * A * f;
            b->pos.z -= 0.12f * A * f;
        }
        if (auto* b = bone("head")) b->euler.x -= 15.f * A * f;
        if (auto* b = bone("armL")) b->euler.z += 25.f * A * f;
        if (auto* b = bone("armR")) b->euler.z -= 25.f * A * f;
    } else if (k == "death") {
        float f = Smooth(ph / 0.7f);
        if (auto* b = bone("body")) {
            b->euler.x -= 90.f * A * f;
            b->pos.y -= Param(p, "drop", 0.3f) * A * f;
        }
        if (auto* b = bone("armL")) b->euler.z += 40.f * A * f;
        if (auto* b = bone("armR")) b->euler.z -= 40.f * A * f;
    } else if (k == "open") {
        if (auto* b = bone("lid")) b->euler.x -= Param(p, "angle", 110.f) * A * Smooth(ph);
        if (auto* b = bone("body")) b->scale *= 1.f + 0.08f * A * std::sin(kPi * std::min(1.f, ph * 2.f));
    } else if (k == "tap") {
        if (auto* b = bone("body")) b->scale *= 1.f - 0.25f * A * std::sin(kPi * ph);
    } else if (k == "spin") {
        int axis = std::clamp(static_cast<int>(Param(p, "axis", 1.f)), 0, 2);
        if (auto* b = bone("body")) b->euler[axis] += 360.f * Param(p, "turns", 1.f) * ph;
    }
}

void Animator::ApplyPose() {
    Pose cur, prev;
    ComputePose(state_, time_, cur);
    float w = 1.f;
    if (prevState_ >= 0 && blendDuration_ > 0.f) {
        ComputePose(prevState_, prevStateTime_, prev);
        w = std::clamp(blendElapsed_ / blendDuration_, 0.f, 1.f);
    }
    std::set<std::string> paths;
    for (auto& [p, _] : cur) paths.insert(p);
    for (auto& [p, _] : prev) paths.insert(p);
    for (auto& [p, b] : bones_)
        if (b.touched) paths.insert(p);
    for (auto& path : paths) {
        Bone* b = FindBone(path);
        if (!b) continue;
        GameObject* go = b->go.Get();
        if (!go) continue;
        BoneOffset a, z;
        if (auto it = prev.find(path); it != prev.end()) a = it->second;
        if (auto it = cur.find(path); it != cur.end()) z = it->second;
        BoneOffset o;
        o.pos = a.pos + (z.pos - a.pos) * w;
        o.euler = a.euler + (z.euler - a.euler) * w;
        o.scale = a.scale + (z.scale - a.scale) * w;
        Transform* t = go->transform();
        t->SetLocalPosition(b->restPos + o.pos);
        t->SetLocalRotation(b->restRot * math::Euler(o.euler));
        t->SetLocalScale(b->restScale * o.scale);
        b->touched = cur.count(path) || prev.count(path);
    }
}

void Animator::RestorePose() {
    for (auto& [path, b] : bones_) {
        if (!b.touched) continue;
        if (GameObject* go = b.go.Get()) {
            go->transform()->SetLocalPosition(b.restPos);
            go->transform()->SetLocalRotation(b.restRot);
            go->transform()->SetLocalScale(b.restScale);
        }
        b.touched = false;
    }
}

// ---------------------------------------------------------------- system

class AnimatorSystem : public EngineSystem {
public:
    void OnAnimate() override {
        std::vector<Ref<Component>> snapshot;
        for (auto* a : Live()) snapshot.emplace_back(a);
        for (auto& r : snapshot) {
            auto* a = static_cast<Animator*>(r.Get());
            if (a && a->isActiveAndEnabled()) a->Tick(a->unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
        }
    }
};

ENGINE_REGISTER_SYSTEM(AnimatorSystem, 400)

} // namespace engine
