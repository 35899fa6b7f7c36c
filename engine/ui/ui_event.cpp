/*
 * Runs, loads and saves the calls that a template binds to a widget event. Loading has two phases:
 * the list is read at once, while target paths are resolved later through ctx.deferred. Until then
 * a call has no target and Invoke returns false without logging. Saving turns live targets back
 * into paths.
 */
#include "engine/ui/ui_event.h"

#include "engine/core/component.h"

namespace engine {

bool PersistentCall::Invoke() const {
    GameObject* go = target.Get();
    if (!go) {
        // A target that was never set fails silently; the warning is for one that was set and has
        // since gone.
        if (target.WasSet()) Log::Warning("UI event: the target of '" + method + "' is gone");
        return false;
    }
    // Snapshot: the call may add or remove components.
    std::vector<Ref<Component>> comps;
    for (auto& c : go->Components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.Get();
        if (!c) continue;
        // An exact type name passes at once; otherwise the registry lookup lets components derived
        // from the named type pass too.
        if (!component.empty() && !(c->Type().name == component || [&] {
                auto* t = ComponentRegistry::Get().Find(component);
                return t && c->Type().IsA(*t);
            }()))
            continue;
        // The first component to accept the call ends the search, so later ones with the same
        // method don't run it.
        if (c->CallMethod(method)) return true;
    }
    Log::Error("UI event: no method '" + method + "'" + (component.empty() ? "" : " on " + component) + " at '" + go->transform()->Path() + "'");
    return false;
}

namespace detail {

void ReadPersistentCalls(std::vector<PersistentCall>& out, const Json& v, LoadContext& ctx) {
    if (v.is_null()) { out.clear(); return; }
    if (!v.is_array()) { ctx.Fail("expected a list of {\"target\", \"method\"}"); return; }
    out.clear();
    // One slot per JSON entry: a rejected entry keeps its place without a target, so index i stays
    // valid for the deferred step.
    out.resize(v.size());
    std::vector<std::string> paths(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& e = v[i];
        if (!e.is_object() || !e.contains("method") || !e["method"].is_string()) {
            ctx.Fail("each call needs a \"method\"");
            continue;
        }
        out[i].method = e["method"].get<std::string>();
        if (e.contains("component")) {
            if (!e["component"].is_string()) { ctx.Fail("\"component\" must be a type name"); continue; }
            out[i].component = e["component"].get<std::string>();
            if (!ComponentRegistry::Get().Find(out[i].component)) ctx.Fail("unknown component type '" + out[i].component + "'");
        }
        for (auto& [k, _] : e.items())
            if (k != "target" && k != "method" && k != "component") ctx.Fail("unknown key '" + k + "' in a call");
        std::string path;
        if (e.contains("target")) {
            if (!e["target"].is_string()) { ctx.Fail("\"target\" must be an object path"); continue; }
            path = e["target"].get<std::string>();
        }
        std::string field = ctx.currentField;
        // Holds out by reference and the slot by index, so the vector must outlive this callback
        // and not shrink before it runs.
        ctx.deferred.push_back([&out, i, path, field, &ctx] {
            ctx.currentField = field;
            if (GameObject* g = ctx.ResolvePath(path)) out[i].target.Reset(g);
        });
    }
}

Json WritePersistentCalls(const std::vector<PersistentCall>& calls) {
    Json a = Json::array();
    for (auto& c : calls) {
        Json e = {{"method", c.method}};
        GameObject* g = c.target.Get();
        e["target"] = g ? Json(g->transform()->Path()) : Json(nullptr);
        if (!c.component.empty()) e["component"] = c.component;
        a.push_back(e);
    }
    return a;
}

} // namespace detail
} // namespace engine
