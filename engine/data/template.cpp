/*
 * Builds live object trees from JSON templates and scenes, and dumps a world back to JSON.
 * Building has phases whose order matters: NodeBuilder creates objects and reads their fields,
 * deferred references are resolved, and only a tree without errors is attached and activated. Each
 * template instance gets its own LoadContext, so its reference paths are looked up inside that
 * instance, while all contexts live until the references are resolved. Any failure, however deep,
 * destroys the whole result, and building still continues after most errors so that one run logs
 * many of them.
 */
#include "engine/data/template.h"

#include "engine/core/log.h"
#include "engine/data/codecs.h"

namespace engine {

namespace {

// Only the JSON syntax and the outer object are checked at load time. Wrong keys and fields show
// up on instantiation, which walks the stored JSON anew for every instance.
[[maybe_unused]] const bool kTemplateLoader = [] {
    Resources::RegisterLoader<Template>({".json"}, [](const std::string& file, const std::string& path) -> std::shared_ptr<Asset> {
        std::string text;
        if (!ReadFile(file, text)) return nullptr;
        Json j = Json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            Log::Error("Template " + file + ": not a JSON object");
            return nullptr;
        }
        auto t = std::make_shared<Template>();
        t->json = std::move(j);
        t->file = file;
        t->path = path;
        return t;
    });
    return true;
}();

// Any other key fails the load, which catches misspellings. "roots" is not among them, so a node
// that names a scene file as its template fails too.
const std::set<std::string> kNodeKeys = {"name", "tag", "layer", "active", "transform", "components", "children", "template", "overrides", "comment"};

void ApplyTransform(GameObject* go, const Json& t, LoadContext& ctx) {
    if (!t.is_object()) { ctx.Fail("transform must be an object"); return; }
    for (auto& [k, v] : t.items()) {
        ctx.currentField = "transform." + k;
        Vector3 val(0.f);
        if (k == "position") { if (codec::ReadFloats(v, &val.x, 3, ctx)) go->transform()->SetLocalPosition(val); }
        else if (k == "rotation") { if (codec::ReadFloats(v, &val.x, 3, ctx)) go->transform()->SetLocalRotation(math::Euler(val)); }
        else if (k == "scale") {
            // A single number scales all three axes: 2 becomes (2, 2, 2).
            if (v.is_number()) go->transform()->SetLocalScale(Vector3(v.get<float>()));
            else if (codec::ReadFloats(v, &val.x, 3, ctx)) go->transform()->SetLocalScale(val);
        } else ctx.Fail("unknown transform key");
    }
}

void ApplyFields(Component* c, const ComponentType& type, const Json& obj, LoadContext& ctx, bool allowMeta) {
    for (auto& [k, v] : obj.items()) {
        // Component nodes and overrides mix these keys with the fields; the callers deal with
        // "type" and "enabled", and "comment" is ignored.
        if (allowMeta && (k == "type" || k == "enabled" || k == "comment")) continue;
        ctx.currentField = type.name + "." + k;
        const FieldInfo* f = type.FindField(k);
        if (!f) { ctx.Fail("unknown field"); continue; }
        f->read(static_cast<void*>(c), v, ctx);
    }
}

// Keys that are absent leave the object as it is. An instance relies on this: its template has
// already set name, layer and transform, and the node changes only what it mentions.
void ApplyNodeHeader(GameObject* go, const Json& node, LoadContext& ctx) {
    if (node.contains("name")) { ctx.currentField = "name"; if (node["name"].is_string()) go->name = node["name"]; else ctx.Fail("name must be a string"); }
    if (node.contains("tag")) { ctx.currentField = "tag"; if (node["tag"].is_string()) go->tag = node["tag"]; else ctx.Fail("tag must be a string"); }
    if (node.contains("layer")) {
        ctx.currentField = "layer";
        if (node["layer"].is_number_integer() && node["layer"] >= 0 && node["layer"] < 32) go->layer = node["layer"];
        else ctx.Fail("layer must be an integer 0..31");
    }
    if (node.contains("active")) { ctx.currentField = "active"; if (node["active"].is_boolean()) go->SetActiveFlagForLoad(node["active"].get<bool>()); else ctx.Fail("active must be a bool"); }
    if (node.contains("transform")) ApplyTransform(go, node["transform"], ctx);
}

// The component an override key names: "Type" on the instance's root,
// "Child/Path/Type" on an object below it.
Component* OverrideTarget(GameObject* go, const std::string& key) {
    size_t slash = key.rfind('/');
    // The last slash splits the key: "Hand/Weapon/Sprite" gives the path "Hand/Weapon" and the
    // type "Sprite". A key without a slash is just a type on the instance's root.
    std::string typeName = slash == std::string::npos ? key : key.substr(slash + 1);
    GameObject* owner = go;
    if (slash != std::string::npos) {
        Transform* t = go->transform()->Find(key.substr(0, slash));
        owner = t ? t->gameObject() : nullptr;
    }
    const ComponentType* type = ComponentRegistry::Get().Find(typeName);
    if (!type || !owner) return nullptr;
    // The first match in component order wins, and IsA lets a key name a base type of the
    // component. An unknown type and a missing object both end as null.
    for (auto& c : owner->Components())
        if (c->Type().IsA(*type)) return c.get();
    return nullptr;
}

void ApplyOverrides(GameObject* go, const Json& node, LoadContext& ctx) {
    if (!node.contains("overrides")) return;
    ctx.currentField = "overrides";
    if (!node["overrides"].is_object()) { ctx.Fail("overrides must be an object"); return; }
    for (auto& [key, fields] : node["overrides"].items()) {
        ctx.currentField = "overrides." + key;
        Component* target = OverrideTarget(go, key);
        if (!target) { ctx.Fail("no such component on the instance"); continue; }
        if (fields.contains("enabled") && fields["enabled"].is_boolean()) target->SetEnabledFlagForLoad(fields["enabled"].get<bool>());
        // Uses the component's actual type, so fields of a derived class can be overridden even
        // when the key names its base. References read here go into the outer context: their paths
        // start at the root of the file holding the override, not at the instance.
        ApplyFields(target, target->Type(), fields, ctx, true);
    }
}

void AddComponent(GameObject* go, const Json& cj, LoadContext& ctx) {
    ctx.currentField = "components";
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) { ctx.Fail("a component needs a \"type\""); return; }
    std::string typeName = cj["type"];
    ctx.currentField = typeName;
    const ComponentType* t = ComponentRegistry::Get().Find(typeName);
    if (!t) { ctx.Fail("unknown component type '" + typeName + "'"); return; }
    // Abstract types are registered without a factory; they can serve as override keys but cannot
    // be created.
    if (!t->factory) { ctx.Fail("component type '" + typeName + "' is abstract"); return; }
    auto comp = t->factory();
    // Ownership moves to the object on the next line, so the plain pointer has to be fetched
    // first.
    Component* raw = comp.get();
    go->AddComponentRaw(std::move(comp), false);
    if (cj.contains("enabled")) {
        ctx.currentField = typeName + ".enabled";
        if (cj["enabled"].is_boolean()) raw->SetEnabledFlagForLoad(cj["enabled"].get<bool>());
        else ctx.Fail("enabled must be a bool");
    }
    ApplyFields(raw, *t, cj, ctx, true);
}

void AddComponents(GameObject* go, const Json& node, LoadContext& ctx) {
    if (!node.contains("components")) return;
    ctx.currentField = "components";
    if (!node["components"].is_array()) { ctx.Fail("components must be a list"); return; }
    for (auto& cj : node["components"]) AddComponent(go, cj, ctx);
}

// Builds the object nodes of one template or scene file into a world. A node
// is either an instance of another template (built from that template's file
// in a context of its own, then named, placed and overridden by the node) or a
// plain object with its components; either then gets the node's children.
struct NodeBuilder {
    World& world;
    // One context per template instance; their references resolve once the whole tree is built.
    std::vector<std::unique_ptr<LoadContext>>& nested;

    GameObject* Build(const Json& node, Transform* parent, LoadContext& ctx, int depth) {
        if (!CheckNode(node, ctx, depth)) return nullptr;
        // An instance takes its objects from the other template's file and then gets this node's
        // children in addition to the template's own.
        GameObject* go = node.contains("template") ? BuildInstance(node, parent, ctx, depth) : BuildObject(node, parent, ctx, depth);
        if (go) BuildChildren(go, node, ctx, depth);
        return go;
    }

private:
    static bool CheckNode(const Json& node, LoadContext& ctx, int depth) {
        // Depth grows with each child level and each template instance alike, so a template that
        // contains itself stops with an error at depth 65 instead of recursing until the stack
        // runs out.
        if (depth > 64) { ctx.Fail("templates nested too deeply"); return false; }
        if (!node.is_object()) { ctx.currentField = "children"; ctx.Fail("an object node must be a JSON object"); return false; }
        for (auto& [k, v] : node.items()) {
            // An unknown key marks the load as failed but does not stop it, so the rest of the
            // node is still checked.
            if (!kNodeKeys.count(k)) { ctx.currentField = k; ctx.Fail("unknown key of an object node"); }
        }
        return true;
    }

    GameObject* BuildInstance(const Json& node, Transform* parent, LoadContext& ctx, int depth) {
        ctx.currentField = "template";
        if (!node["template"].is_string()) { ctx.Fail("template must be a resource path"); return nullptr; }
        std::string path = node["template"];
        auto tpl = Resources::Load<Template>(path);
        if (!tpl) { ctx.Fail("missing template '" + path + "'"); return nullptr; }
        auto inner = std::make_unique<LoadContext>(&world, tpl->file);
        // The new context makes errors name the inner file and keeps its references apart from the
        // outer ones.
        GameObject* go = Build(tpl->json, parent, *inner, depth + 1);
        inner->root = go;
        // Passes build errors outward. Reference errors come later, when the deferred callbacks
        // run, and are collected by the final loops over nested.
        if (inner->failed) ctx.failed = true;
        // Stored even when the build returned nothing, and held by unique_ptr: the queued
        // callbacks keep the context's address, which must not change as the vector grows. Inner
        // instances are stored before the ones that contain them.
        nested.push_back(std::move(inner));
        if (!go) return nullptr;
        // Must follow the build, so that the node's values replace those the template has set.
        ApplyNodeHeader(go, node, ctx);
        ApplyOverrides(go, node, ctx);
        return go;
    }

    GameObject* BuildObject(const Json& node, Transform* parent, LoadContext& ctx, int depth) {
        GameObject* go = world.CreateDetached("GameObject");
        if (parent) world.AttachChildForLoad(go, parent);
        ApplyNodeHeader(go, node, ctx);
        // Nodes of a nested template have a depth of at least 1, so they never set a root here;
        // BuildInstance does that for them.
        if (!ctx.root && depth == 0) ctx.root = go;
        AddComponents(go, node, ctx);
        return go;
    }

    void BuildChildren(GameObject* go, const Json& node, LoadContext& ctx, int depth) {
        if (!node.contains("children")) return;
        ctx.currentField = "children";
        if (!node["children"].is_array()) { ctx.Fail("children must be a list"); return; }
        // A child that fails returns null and is skipped; the context remembers the failure.
        for (auto& ch : node["children"]) Build(ch, go->transform(), ctx, depth + 1);
    }
};

void RunDeferred(LoadContext& ctx) {
    // Deferred resolutions may not add more, but guard anyway.
    for (size_t i = 0; i < ctx.deferred.size(); ++i) ctx.deferred[i]();
    ctx.deferred.clear();
}

} // namespace

void LoadContext::Fail(const std::string& what) {
    // Only records and logs the error; the caller decides whether to go on, and the flag is
    // checked at the end of the load.
    failed = true;
    Log::Error("Template " + file + ": " + (currentField.empty() ? std::string() : "field '" + currentField + "': ") + what);
}

GameObject* LoadContext::ResolvePath(const std::string& path) {
    GameObject* found = nullptr;
    // In a scene the first part of the path names a root: "Canvas/Panel/Button" looks for
    // "Panel/Button" below "Canvas". When several roots share that name, the next one is tried if
    // the rest is not found. In a template the path starts below the root, which itself is "" or
    // ".".
    if (!sceneRoots.empty()) {
        std::string first = path.substr(0, path.find('/'));
        std::string rest = path.find('/') == std::string::npos ? "" : path.substr(path.find('/') + 1);
        for (auto* r : sceneRoots) {
            if (r->name != first) continue;
            if (rest.empty()) { found = r; break; }
            if (Transform* t = r->transform()->Find(rest)) { found = t->gameObject(); break; }
        }
    } else if (root) {
        if (path.empty() || path == ".") found = root;
        else if (Transform* t = root->transform()->Find(path)) found = t->gameObject();
    }
    if (!found) Fail("broken reference '" + path + "'");
    return found;
}

std::shared_ptr<Template> Template::FromJson(Json j, const std::string& name) {
    auto t = std::make_shared<Template>();
    t->json = std::move(j);
    t->file = name;
    t->path = name;
    return t;
}

GameObject* Template::Instantiate(World& world, Transform* parent) const { return Build(world, parent, nullptr, nullptr); }

GameObject* Template::InstantiateAt(World& world, Transform* parent, const Vector3& position, const Quaternion& rotation) const {
    return Build(world, parent, &position, &rotation);
}

GameObject* Template::Build(World& world, Transform* parent, const Vector3* position, const Quaternion* rotation) const {
    if (IsScene()) {
        Log::Error("Template " + file + ": a scene cannot be instantiated as an object");
        return nullptr;
    }
    LoadContext ctx(&world, file);
    std::vector<std::unique_ptr<LoadContext>> nested;
    // Built without the requested parent, so a failed load leaves nothing behind under it.
    GameObject* go = NodeBuilder{world, nested}.Build(json, nullptr, ctx, 0);
    // Needed when the top node is itself an instance: its objects were built in an inner context,
    // so this one has no root yet.
    if (go) ctx.root = go;
    // Nested contexts run first, innermost before outermost, and the outer one last. If a template
    // and an override both give a path for the same reference field, the override is therefore
    // written last and wins.
    for (auto& n : nested) RunDeferred(*n);
    RunDeferred(ctx);
    bool failed = ctx.failed;
    for (auto& n : nested) failed = failed || n->failed;
    if (!go || failed) {
        // Only after all callbacks have run, because they write into fields of this tree's
        // components.
        if (go) world.DestroyImmediate(go);
        return nullptr;
    }
    // Parent first, so creation steps see it; then the whole tree's steps.
    world.AttachLoaded(go, parent);
    // Set between attaching and activation. Null leaves the transform that the template gave the
    // root.
    if (position) go->transform()->SetPosition(*position);
    if (rotation) go->transform()->SetRotation(*rotation);
    world.ActivateTrees({go});
    return go;
}

bool Template::InstantiateScene(World& world) const {
    if (!IsScene() || !json["roots"].is_array()) {
        Log::Error("Template " + file + ": a scene needs a \"roots\" list");
        return false;
    }
    LoadContext ctx(&world, file);
    std::vector<std::unique_ptr<LoadContext>> nested;
    std::vector<GameObject*> roots;
    NodeBuilder builder{world, nested};
    for (auto& node : json["roots"]) {
        // Reset so that each root node is built as the top of its own tree, not against the
        // previous root.
        ctx.root = nullptr;
        GameObject* go = builder.Build(node, nullptr, ctx, 0);
        if (go) roots.push_back(go);
    }
    ctx.root = nullptr;
    // Paths of the scene file may cross from one root to another, so they resolve only when all
    // roots exist. Instances inside the scene keep their own context and still resolve within
    // themselves.
    ctx.sceneRoots = roots;
    for (auto& n : nested) RunDeferred(*n);
    RunDeferred(ctx);
    bool failed = ctx.failed;
    for (auto& n : nested) failed = failed || n->failed;
    // One broken root or reference discards the entire scene, including the roots that loaded
    // well.
    if (failed) {
        for (auto* r : roots) world.DestroyImmediate(r);
    } else {
        // Every root is attached before any is activated, so activation starts with the complete
        // scene in place.
        for (auto* r : roots) world.AttachLoaded(r, nullptr);
        world.ActivateTrees(roots);
    }
    // The templates the scene was built from (its screens, cameras, rigs)
    // are not needed once it stands; those a component keeps for later
    // (units to spawn, the level maps) are held there and stay.
    Resources::ReleaseUnused<Template>();
    return !failed;
}

GameObject* Instantiate(const std::shared_ptr<Template>& tpl, Transform* parent) {
    // Gives null without a message when there is no template or no current world.
    if (!tpl || !World::Current()) return nullptr;
    return tpl->Instantiate(*World::Current(), parent);
}

GameObject* Instantiate(const std::shared_ptr<Template>& tpl, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    if (!tpl || !World::Current()) return nullptr;
    // Place before the creation steps run, as an engine would.
    return tpl->InstantiateAt(*World::Current(), parent, position, rotation);
}

GameObject* InstantiateTemplate(const std::string& path, Transform* parent) {
    auto tpl = Resources::Load<Template>(path);
    if (!tpl) {
        Log::Error("Template not found: " + path);
        return nullptr;
    }
    return Instantiate(tpl, parent);
}

// Writes one entry per object, with its hierarchy path, state, transform and components. Field
// values go through the same codecs that read templates, so references appear as paths and named
// enums as names.
Json DumpWorld(const World& world) {
    Json out = Json::array();
    for (GameObject* go : world.AllObjects()) {
        Json o;
        o["path"] = go->transform()->Path();
        o["name"] = go->name;
        o["tag"] = go->tag;
        o["layer"] = go->layer;
        o["activeSelf"] = go->activeSelf();
        o["activeInHierarchy"] = go->activeInHierarchy();
        o["position"] = FieldCodec<Vector3>::Write(go->transform()->position());
        o["rotation"] = FieldCodec<Vector3>::Write(go->transform()->eulerAngles());
        o["scale"] = FieldCodec<Vector3>::Write(go->transform()->localScale());
        Json comps = Json::array();
        for (auto& c : go->Components()) {
            Json cj;
            cj["type"] = c->TypeName();
            cj["enabled"] = c->enabled();
            Json fields = Json::object();
            // Each write function expects a void* made from a Component*, which c.get() provides.
            for (auto* f : c->Type().AllFields()) fields[f->name] = f->write(static_cast<const void*>(c.get()));
            cj["fields"] = fields;
            comps.push_back(cj);
        }
        o["components"] = comps;
        out.push_back(o);
    }
    return out;
}

} // namespace engine
