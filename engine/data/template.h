#pragma once
// Templates: object trees as JSON, instantiated through the component registry.
//   { "name", "tag", "layer", "active", "transform": {"position","rotation","scale"},
//     "components": [ {"type": "Name", "enabled": true, <fields>...} ],
//     "children": [ ... ] }
// A child may instead be an instance of another template:
//   { "template": "Units/Cop", "name"?, "tag"?, "layer"?, "active"?, "transform"?,
//     "overrides": { "ComponentType": { <fields> } }, "children"? }
// An override key "Child/Path/ComponentType" reaches a component of an object
// below the instance's root.
// A scene is { "scene": "Name", "roots": [ nodes ] }.
// Reference fields hold paths: inside a template, child names from its root
// ("" is the root itself); inside a scene, names from a scene root.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"

namespace engine {

class Template : public Asset {
public:
    Json json;
    std::string file;   // for error messages

    bool IsScene() const { return json.is_object() && json.contains("roots"); }
    // Builds and activates the tree under `parent` (or at the root). Returns
    // none, with an error logged naming the file and field, on a load error.
    GameObject* Instantiate(World& world, Transform* parent = nullptr) const;
    GameObject* InstantiateAt(World& world, Transform* parent, const Vector3& position, const Quaternion& rotation) const;
    bool InstantiateScene(World& world) const;

    static std::shared_ptr<Template> FromJson(Json j, const std::string& name);

private:
    GameObject* Build(World& world, Transform* parent, const Vector3* position, const Quaternion* rotation) const;
};

namespace codec {
// A JSON integer as a long long: false for anything else, or for one beyond
// a long long's range.
bool Integer(const Json& v, long long& out);
}

// Context of one template load: path resolution and deferred references.
class LoadContext {
public:
    LoadContext(World* w, std::string file) : world(w), file(std::move(file)) {}
    World* world;   // none for asset records
    std::string file;
    GameObject* root = nullptr;                 // template root
    std::vector<GameObject*> sceneRoots;        // when loading a scene
    std::string currentField;                   // "Type.field" for messages
    std::vector<std::function<void()>> deferred;
    bool failed = false;

    void Fail(const std::string& what);
    // Resolves a reference path in this context; none if not found (logged).
    GameObject* ResolvePath(const std::string& path);
};

// Instantiates a template asset by resource path, with an optional pose.
GameObject* Instantiate(const std::shared_ptr<Template>& tpl, Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<Template>& tpl, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr);
GameObject* InstantiateTemplate(const std::string& path, Transform* parent = nullptr);

// Scene dump: every object (survivors first) with path, name, tag, layer,
// active flags, world pose, and each component's type, enabled flag and fields.
Json DumpWorld(const World& world);

} // namespace engine
