/*
 * Ties meshes and materials to game objects, sharing them until a caller asks for its own. Reading
 * mesh(), material() or materials() swaps the shared object for a private copy once and records
 * that in a flag, so later calls return the same copy. The shared setters for materials reset
 * those flags. Enabled renderers stay in a live list, and mesh renderers take their mesh from the
 * MeshFilter beside them.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/world.h"
#include "engine/data/codecs.h"
#include "engine/core/live_list.h"

namespace engine {

// ---------------------------------------------------------------- MeshFilter

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& t) {
    t.Field("mesh", &MeshFilter::sharedMesh).Field("primitive", &MeshFilter::primitive);
}

// A mesh already set wins over the primitive, which is looked up on first use and then kept. Null
// when neither is given.
Mesh* MeshFilter::DrawnMesh() {
    if (!sharedMesh && primitive.set) sharedMesh = Mesh::SharedPrimitive(primitive.type);
    return sharedMesh.get();
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
    // Resolves the primitive first; otherwise a filter with only a primitive set would get an
    // empty mesh.
    DrawnMesh();
    if (!ownMesh_) {
        sharedMesh = sharedMesh ? sharedMesh->Clone() : std::make_shared<Mesh>();
        ownMesh_ = true;
    }
    return sharedMesh;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> m) {
    sharedMesh = std::move(m);
    // The given mesh counts as owned, so mesh() returns it without cloning.
    ownMesh_ = sharedMesh != nullptr;
    // Otherwise DrawnMesh would bring the primitive back after the mesh was removed.
    if (!sharedMesh) primitive.set = false;
}

// ---------------------------------------------------------------- Renderer

void Renderer::Reflect(TypeBuilder<Renderer>& t) {
    t.Field("materials", &Renderer::sharedMaterials).Field("castShadows", &Renderer::castShadows);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty()) sharedMaterials.resize(1);
    sharedMaterials[0] = std::move(m);
    if (!own_.empty()) own_[0] = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    sharedMaterials = std::move(m);
    own_.clear();
}

std::shared_ptr<Material> Renderer::material() {
    if (sharedMaterials.empty()) sharedMaterials.resize(1);
    // New slots start as shared and old flags stay: one owned slot grown to three gives true,
    // false, false.
    own_.resize(sharedMaterials.size(), false);
    if (!own_[0]) {
        sharedMaterials[0] = sharedMaterials[0] ? sharedMaterials[0]->Clone() : Material::Create();
        own_[0] = true;
    }
    return sharedMaterials[0];
}

// The returned list is a copy, but its pointers lead to the renderer's own materials, so edits to
// those show.
std::vector<std::shared_ptr<Material>> Renderer::materials() {
    own_.resize(sharedMaterials.size(), false);
    for (size_t i = 0; i < sharedMaterials.size(); ++i) {
        if (own_[i]) continue;
        sharedMaterials[i] = sharedMaterials[i] ? sharedMaterials[i]->Clone() : Material::Create();
        own_[i] = true;
    }
    return sharedMaterials;
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    SetSharedMaterial(std::move(m));
    own_.resize(sharedMaterials.size(), false);
    // Must follow SetSharedMaterial, which clears this flag.
    own_[0] = true;
}

void Renderer::OnEnable() { LiveList<Renderer>::Add(this); }
void Renderer::OnDisable() { LiveList<Renderer>::Remove(this); }
Renderer::~Renderer() { LiveList<Renderer>::Remove(this); }

// ---------------------------------------------------------------- MeshRenderer

Mesh* MeshRenderer::RenderMesh() {
    auto* f = GetComponent<MeshFilter>();
    return f ? f->DrawnMesh() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    auto* f = GetComponent<MeshFilter>();
    Mesh* m = f ? f->DrawnMesh() : nullptr;
    // Without a mesh, the bounds are a zero-size box at the object's position.
    if (!m) return Bounds(transform()->position(), Vector3(0.f));
    return m->bounds().Transformed(transform()->localToWorldMatrix());
}

GameObject* CreatePrimitive(PrimitiveType type, Transform* parent, std::shared_ptr<Material> material) {
    World* w = World::Current();
    if (!w) return nullptr;
    // The order must match the numbers of PrimitiveType, as the value is the index.
    static const char* names[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};
    int i = static_cast<int>(type);
    GameObject* go = w->CreateObject(i >= 0 && i < 6 ? names[i] : "Primitive", parent);
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::SharedPrimitive(type);
    auto* r = go->AddComponent<MeshRenderer>();
    static std::shared_ptr<Material> white = [] {
        auto m = Material::Create(Color::White());
        m->name = "Default-Material";
        return m;
    }();
    r->SetSharedMaterial(material ? material : white);
    return go;
}

ENGINE_REGISTER_COMPONENT(MeshFilter, Component)
ENGINE_REGISTER_COMPONENT(Renderer, Component)
ENGINE_REGISTER_COMPONENT(MeshRenderer, Renderer)

} // namespace engine
