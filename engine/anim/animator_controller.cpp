/*
 * Turns the JSON of an animator controller into an AnimatorController, then, on first use, into
 * the flat tables an Animator reads each step. A loader for ".json" files is registered at
 * start-up; it parses the text and hands it to FromJson, which runs one parser per section. Every
 * parser returns false on the first problem and leaves a message in a shared error string, so
 * nothing half-read reaches the caller. Later sections look up names from earlier ones, which
 * fixes the order of the parsers. Runtime() then builds its tables once from the finished lists
 * and keeps them.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

namespace {

// The initializer runs before main just for its side effect, the registration; nothing reads the
// bool, hence maybe_unused.
[[maybe_unused]] const bool kControllerLoader = [] {
    Resources::RegisterLoader<AnimatorController>({".json"}, [](const std::string& file, const std::string& path) -> std::shared_ptr<Asset> {
        std::string text;
        if (!ReadFile(file, text)) return nullptr;
        // With exceptions turned off, bad JSON comes back as a discarded value, which the next
        // test turns into a log line and a null asset.
        Json j = Json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            Log::Error("AnimatorController " + file + ": not a JSON object");
            return nullptr;
        }
        // "type" may be left out; only a different type is refused.
        if (j.contains("type") && j["type"] != "AnimatorController") {
            Log::Error("AnimatorController " + file + ": type is not AnimatorController");
            return nullptr;
        }
        std::string error;
        auto c = AnimatorController::FromJson(j, file, error);
        if (!c) {
            Log::Error("AnimatorController " + file + ": " + error);
            return nullptr;
        }
        // FromJson was given the file name so that errors can point at it; the asset itself keeps
        // the path it was requested by.
        c->path = path;
        return c;
    });
    return true;
}();

// A missing key is a success that leaves `out` untouched, so the default already in the struct
// stands. Only a value of the wrong type fails. Bool follows the same rule, and so does Str unless
// the key is required.
bool Num(const Json& o, const char* key, float& out, std::string& err, const std::string& where) {
    if (!o.contains(key)) return true;
    if (!o[key].is_number()) {
        err = where + ": \"" + key + "\" must be a number";
        return false;
    }
    out = o[key].get<float>();
    return true;
}

bool Bool(const Json& o, const char* key, bool& out, std::string& err, const std::string& where) {
    if (!o.contains(key)) return true;
    if (!o[key].is_boolean()) {
        err = where + ": \"" + key + "\" must be true or false";
        return false;
    }
    out = o[key].get<bool>();
    return true;
}

bool Str(const Json& o, const char* key, std::string& out, std::string& err, const std::string& where, bool required) {
    if (!o.contains(key)) {
        if (required) err = where + ": \"" + key + "\" is missing";
        return !required;
    }
    if (!o[key].is_string()) {
        err = where + ": \"" + key + "\" must be a text";
        return false;
    }
    out = o[key].get<std::string>();
    return true;
}

// Reads a clip from the "clips" list or from inside a state. A missing name passes here, because a
// state lends its own name to such a clip, while ParseClips insists on one. On failure `clip` may
// be partly filled, and the callers drop it.
bool ParseClip(const Json& c, AnimClip& clip, std::string& err, const std::string& where) {
    if (!c.is_object()) {
        err = where + ": a clip is an object";
        return false;
    }
    if (!Str(c, "name", clip.name, err, where, false) || !Num(c, "length", clip.length, err, where) || !Bool(c, "loop", clip.loop, err, where))
        return false;
    if (!(clip.length > 0.f)) {
        err = where + ": a clip's length must be above 0";
        return false;
    }
    if (c.contains("events")) {
        if (!c["events"].is_array()) {
            err = where + ": \"events\" must be a list";
            return false;
        }
        // Both ends of the clip are allowed: in a clip of length 1, an event at 0 or at 1 is
        // accepted and one at 1.1 is refused.
        for (auto& e : c["events"]) {
            AnimEventSpec ev;
            if (!e.is_object() || !Num(e, "time", ev.time, err, where + " event") || !Str(e, "function", ev.function, err, where + " event", true)) {
                // Num and Str have already written a message for a bad field; it is still empty
                // only when the event is not an object. The same test in the parsers below relies
                // on `err` being empty on entry.
                if (err.empty()) err = where + ": an event is {\"time\", \"function\"}";
                return false;
            }
            if (ev.time < 0.f || ev.time > clip.length) {
                err = where + ": event '" + ev.function + "' lies outside the clip";
                return false;
            }
            clip.events.push_back(ev);
        }
    }
    if (c.contains("pose")) {
        const Json& p = c["pose"];
        if (!p.is_object()) {
            err = where + ": \"pose\" must be an object";
            return false;
        }
        if (!Str(p, "kind", clip.pose.kind, err, where + " pose", false) || !Num(p, "amplitude", clip.pose.amplitude, err, where + " pose"))
            return false;
        // Apart from "none", these names must match the table in Runtime(). One added only here
        // would load without complaint but leave its clip with ClipPose's initial kind.
        static const char* kinds[] = {"none", "idle", "walk", "run", "attack", "hit", "death", "open", "tap", "spin"};
        bool known = false;
        for (auto* k : kinds) known = known || clip.pose.kind == k;
        if (!known) {
            err = where + ": unknown pose kind '" + clip.pose.kind + "'";
            return false;
        }
        if (p.contains("bones")) {
            if (!p["bones"].is_object()) {
                err = where + ": pose \"bones\" maps roles to paths";
                return false;
            }
            for (auto& [role, path] : p["bones"].items()) {
                if (!path.is_string()) {
                    err = where + ": bone '" + role + "' needs a path";
                    return false;
                }
                clip.pose.bones[role] = path.get<std::string>();
            }
        }
        // Other keys are kept unchecked as raw JSON. Runtime() picks out those it knows, such as
        // "swing" or "axis".
        for (auto& [k, v] : p.items())
            if (k != "kind" && k != "amplitude" && k != "bones") clip.pose.params[k] = v;
    }
    return true;
}

} // namespace

// Returns the index of the first match or -1. ParseTransition also uses -1 for "Any", so it has to
// tell the two apart itself.
int AnimatorController::FindState(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer goes into `parameters` and is good only until that vector changes. Runtime()
// subtracts the start of the vector from it to get an index.
const AnimParam* AnimatorController::FindParam(const std::string& name) const {
    for (auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

// Accepts any number, so a state of -1 gives null instead of reading outside the list.
const AnimClip* AnimatorController::ClipOf(int state) const {
    if (state < 0 || state >= static_cast<int>(states.size())) return nullptr;
    int c = states[state].clip;
    return c >= 0 && c < static_cast<int>(clips.size()) ? &clips[c] : nullptr;
}

namespace {
// A value that is missing or not a number gives the default.
float PoseParam(const PoseSpec& p, const char* key, float def) {
    auto it = p.params.find(key);
    return it != p.params.end() && it->is_number() ? it->get<float>() : def;
}
} // namespace

// Builds the tables on the first call and returns the same ones afterwards. They hold indices into
// `parameters` and pointers to the conditions inside `transitions`, so these lists must be
// complete before the first call and stay unchanged after it.
AnimRuntime& AnimatorController::Runtime() const {
    if (runtime_) return *runtime_;
    runtime_ = std::make_unique<AnimRuntime>();
    AnimRuntime& rt = *runtime_;
    auto paramIndex = [&](const std::string& n) {
        const AnimParam* p = FindParam(n);
        return p ? static_cast<int>(p - parameters.data()) : -1;
    };
    for (const AnimTransition& t : transitions) {
        // The conditions of all transitions lie in one array, and each transition gets a [begin,
        // end) range, in the order of `transitions`. Three transitions with 2, 0 and 1 conditions
        // give (0,2), (2,2) and (2,3); the empty range belongs to one with an exit time alone.
        uint32_t begin = static_cast<uint32_t>(rt.conditions.size());
        for (const AnimCondition& cond : t.conditions) {
            AnimRuntime::Condition k;
            k.param = paramIndex(cond.param);
            k.condition = &cond;
            k.trigger = k.param >= 0 && parameters[static_cast<size_t>(k.param)].type == AnimParam::Trigger;
            rt.conditions.push_back(k);
        }
        rt.transitionConditions.emplace_back(begin, static_cast<uint32_t>(rt.conditions.size()));
    }
    using Kind = AnimRuntime::PoseKind;
    static const std::pair<const char*, Kind> kinds[] = {{"idle", Kind::Idle},     {"walk", Kind::Walk}, {"run", Kind::Run},
                                                         {"attack", Kind::Attack}, {"hit", Kind::Hit},   {"death", Kind::Death},
                                                         {"open", Kind::Open},     {"tap", Kind::Tap},   {"spin", Kind::Spin}};
    // One entry per clip goes into clipPoses and into events, so a clip's index serves for all
    // three lists.
    for (const AnimClip& clip : clips) {
        const PoseSpec& p = clip.pose;
        AnimRuntime::ClipPose cp;
        for (auto& [name, kind] : kinds)
            if (p.kind == name) cp.kind = kind;
        cp.amplitude = p.amplitude;
        cp.swing = PoseParam(p, "swing", 35.f);
        cp.bob = PoseParam(p, "bob", 0.06f);
        cp.lunge = PoseParam(p, "lunge", 0.15f);
        cp.drop = PoseParam(p, "drop", 0.3f);
        cp.angle = PoseParam(p, "angle", 110.f);
        cp.turns = PoseParam(p, "turns", 1.f);
        // Cut to a whole number first, then held to 0..2 so that it can pick a vector component:
        // 1.9 gives 1, 5 gives 2 and -3 gives 0.
        cp.axis = std::clamp(static_cast<int>(PoseParam(p, "axis", 1.f)), 0, 2);
        rt.clipPoses.push_back(cp);
        rt.events.emplace_back(clip.events.size());
    }
    return rt;
}

namespace {

// Checks the top level only, so that a misspelled section is reported instead of being skipped as
// absent. "type" and "comment" are allowed but not read by FromJson.
bool KnownKeys(const Json& j, std::string& err) {
    for (auto& [k, _] : j.items()) {
        static const char* keys[] = {"type", "comment", "parameters", "clips", "states", "transitions", "defaultState"};
        bool ok = false;
        for (auto* key : keys) ok = ok || k == key;
        if (!ok) {
            err = "unknown key '" + k + "'";
            return false;
        }
    }
    return true;
}

// A parameter without a "type" is a Bool. Defaults of every type are stored as a float, true as 1
// and false as 0, and a number is accepted whatever the type.
bool ParseParameter(const Json& p, AnimParam& ap, std::string& err) {
    std::string type = "Bool";
    if (!p.is_object() || !Str(p, "name", ap.name, err, "parameter", true) || !Str(p, "type", type, err, "parameter " + ap.name, false)) {
        if (err.empty()) err = "a parameter is {\"name\", \"type\"}";
        return false;
    }
    if (type == "Bool") ap.type = AnimParam::Bool;
    else if (type == "Float") ap.type = AnimParam::Float;
    else if (type == "Int") ap.type = AnimParam::Int;
    else if (type == "Trigger") ap.type = AnimParam::Trigger;
    else { err = "parameter " + ap.name + ": unknown type '" + type + "'"; return false; }
    if (p.contains("default")) {
        if (p["default"].is_boolean()) ap.defaultValue = p["default"].get<bool>() ? 1.f : 0.f;
        else if (p["default"].is_number()) ap.defaultValue = p["default"].get<float>();
        else { err = "parameter " + ap.name + ": bad default"; return false; }
    }
    return true;
}

bool ParseParameters(const Json& j, AnimatorController& c, std::string& err) {
    if (!j.contains("parameters")) return true;
    if (!j["parameters"].is_array()) { err = "\"parameters\" must be a list"; return false; }
    for (auto& p : j["parameters"]) {
        AnimParam ap;
        if (!ParseParameter(p, ap, err)) return false;
        c.parameters.push_back(ap);
    }
    return true;
}

bool ParseClips(const Json& j, AnimatorController& c, std::string& err) {
    if (!j.contains("clips")) return true;
    if (!j["clips"].is_array()) { err = "\"clips\" must be a list"; return false; }
    for (auto& cj : j["clips"]) {
        AnimClip clip;
        if (!ParseClip(cj, clip, err, "clip")) return false;
        if (clip.name.empty()) { err = "a clip needs a \"name\""; return false; }
        c.clips.push_back(clip);
    }
    return true;
}

// A state plays a clip of its own, a listed clip by name, or (with none named
// and none of its name listed) a still clip of one second.
bool ParseState(const Json& sj, AnimatorController& c, std::string& err) {
    AnimState st;
    if (!sj.is_object() || !Str(sj, "name", st.name, err, "state", true) || !Num(sj, "speed", st.speed, err, "state " + st.name)) {
        if (err.empty()) err = "a state is {\"name\", \"clip\"}";
        return false;
    }
    // Transitions and "defaultState" find states by name, so a second state of the same name could
    // never be reached by them.
    if (c.FindState(st.name) >= 0) { err = "state '" + st.name + "' is defined twice"; return false; }
    std::string clipName = st.name;
    if (sj.contains("clip") && sj["clip"].is_object()) {
        AnimClip clip;
        if (!ParseClip(sj["clip"], clip, err, "state " + st.name)) return false;
        if (clip.name.empty()) clip.name = st.name;
        c.clips.push_back(clip);
        // States refer to clips by index, since a pointer would break when a later state adds a
        // clip and the vector moves.
        st.clip = static_cast<int>(c.clips.size()) - 1;
    } else {
        // Without a "clip" key, clipName keeps the state's own name, so a state "Walk" picks up a
        // listed clip "Walk" unasked.
        if (!Str(sj, "clip", clipName, err, "state " + st.name, false)) return false;
        // The search runs to the end, so of several clips with one name the last wins. Clips added
        // by earlier states are in the list too.
        for (size_t i = 0; i < c.clips.size(); ++i)
            if (c.clips[i].name == clipName) st.clip = static_cast<int>(i);
        if (st.clip < 0) {
            // A clip that was asked for by name must exist; only a state that names none falls
            // back to the still clip.
            if (sj.contains("clip")) { err = "state " + st.name + ": no clip '" + clipName + "'"; return false; }
            AnimClip clip;   // a still state: one second, no pose
            clip.name = st.name;
            c.clips.push_back(clip);
            st.clip = static_cast<int>(c.clips.size()) - 1;
        }
    }
    // The clip's loop setting is copied first, so that a "loop" on the state can override it. With
    // a non-looping clip, a state that says nothing does not loop either.
    st.loop = c.clips[st.clip].loop;
    if (!Bool(sj, "loop", st.loop, err, "state " + st.name)) return false;
    c.states.push_back(st);
    return true;
}

bool ParseStates(const Json& j, AnimatorController& c, std::string& err) {
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
        err = "\"states\" must list at least one state";
        return false;
    }
    for (auto& sj : j["states"])
        if (!ParseState(sj, c, err)) return false;
    // Looked up after all states are read, so any of them can be named, wherever it stands in the
    // list.
    if (j.contains("defaultState")) {
        if (!j["defaultState"].is_string() || c.FindState(j["defaultState"].get<std::string>()) < 0) {
            err = "\"defaultState\" must name a state";
            return false;
        }
        c.defaultState = c.FindState(j["defaultState"].get<std::string>());
    }
    return true;
}

bool ParseCondition(const Json& cj, const AnimatorController& c, AnimCondition& cond, std::string& err, const std::string& where) {
    std::string op = "If";
    // "value" may be true or false as well as a number. Num would refuse a boolean, so it is
    // detected first and stored below as 1 or 0.
    bool boolValue = cj.is_object() && cj.contains("value") && cj["value"].is_boolean();
    if (!cj.is_object() || !Str(cj, "param", cond.param, err, where, true) || !Str(cj, "op", op, err, where, false) ||
        (!boolValue && !Num(cj, "value", cond.value, err, where))) {
        if (err.empty()) err = where + ": a condition is {\"param\", \"op\", \"value\"}";
        return false;
    }
    if (boolValue) cond.value = cj["value"].get<bool>() ? 1.f : 0.f;
    static const std::pair<const char*, AnimCondition::Op> ops[] = {
        {"If", AnimCondition::If},       {"IfNot", AnimCondition::IfNot},   {"Greater", AnimCondition::Greater},
        {"Less", AnimCondition::Less},   {"Equals", AnimCondition::Equals}, {"NotEqual", AnimCondition::NotEqual}};
    bool known = false;
    for (auto& [n, o] : ops)
        if (op == n) { cond.op = o; known = true; }
    if (!known) { err = where + ": unknown op '" + op + "'"; return false; }
    // Parameters are read before transitions, so an unknown name here is a mistake in the file and
    // Runtime() finds an index for every parsed condition.
    if (!c.FindParam(cond.param)) { err = where + ": no parameter '" + cond.param + "'"; return false; }
    return true;
}

bool ParseTransition(const Json& tj, AnimatorController& c, std::string& err) {
    AnimTransition t;
    std::string from = "Any", to;
    if (!tj.is_object() || !Str(tj, "from", from, err, "transition", false) || !Str(tj, "to", to, err, "transition", true)) {
        if (err.empty()) err = "a transition is {\"from\", \"to\", \"conditions\"}";
        return false;
    }
    std::string where = "transition " + from + " -> " + to;
    // -1 stands for "from any state" but is also FindState's answer for an unknown name. The check
    // below therefore looks at the text again: "Any" with -1 passes, a misspelled "Wlak" with -1
    // is an error.
    t.from = (from == "Any" || from == "AnyState") ? -1 : c.FindState(from);
    t.to = c.FindState(to);
    if ((t.from < 0 && from != "Any" && from != "AnyState") || t.to < 0) { err = where + ": unknown state"; return false; }
    if (!Bool(tj, "hasExitTime", t.hasExitTime, err, where) || !Num(tj, "exitTime", t.exitTime, err, where) ||
        !Num(tj, "duration", t.duration, err, where) || !Bool(tj, "canTransitionToSelf", t.canTransitionToSelf, err, where))
        return false;
    if (tj.contains("conditions")) {
        if (!tj["conditions"].is_array()) { err = where + ": \"conditions\" must be a list"; return false; }
        for (auto& cj : tj["conditions"]) {
            AnimCondition cond;
            if (!ParseCondition(cj, c, cond, err, where)) return false;
            t.conditions.push_back(cond);
        }
    }
    // With neither conditions nor an exit time, nothing would say when to take the transition.
    if (t.conditions.empty() && !t.hasExitTime) { err = where + ": needs conditions or an exit time"; return false; }
    // File order is kept and matters, since an Animator takes the first transition that fits.
    c.transitions.push_back(t);
    return true;
}

bool ParseTransitions(const Json& j, AnimatorController& c, std::string& err) {
    if (!j.contains("transitions")) return true;
    if (!j["transitions"].is_array()) { err = "\"transitions\" must be a list"; return false; }
    for (auto& tj : j["transitions"])
        if (!ParseTransition(tj, c, err)) return false;
    return true;
}

} // namespace

// Parameters and clips first, then the states that name the clips, then the
// transitions between states on the parameters.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, const std::string& name, std::string& err) {
    auto c = std::make_shared<AnimatorController>();
    c->path = name;
    if (!j.is_object()) {
        err = "a controller is a JSON object";
        return nullptr;
    }
    // The chain stops at the first parser that fails; the partly filled controller is then
    // released and the caller gets null with the reason in `err`.
    if (!KnownKeys(j, err) || !ParseParameters(j, *c, err) || !ParseClips(j, *c, err) || !ParseStates(j, *c, err) ||
        !ParseTransitions(j, *c, err))
        return nullptr;
    return c;
}

} // namespace engine
