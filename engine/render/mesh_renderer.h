#pragma once
// Mesh filters hold the mesh of an object; renderers draw it with one
// material per sub-mesh. material() gives this renderer its own copy of the
// shared material (made once, on first use), so fading one building leaves
// the others alone; sharedMaterial() is the one shared by every renderer.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

// Template field "primitive": "Box" (absent or null: none).
struct PrimitiveField {
    bool set = false;
    PrimitiveType type = PrimitiveType::Cube;
};
template <> struct FieldCodec<PrimitiveField> {
    static constexpr const char* kName = "enum";
    static void Read(PrimitiveField& o, const Json& v, LoadContext& ctx) {
        if (v.is_null()) { o.set = false; return; }
        bool failedBefore = ctx.failed;
        FieldCodec<PrimitiveType>::Read(o.type, v, ctx);
        o.set = failedBefore || !ctx.failed;
    }
    static Json Write(const PrimitiveField& p) { return p.set ? FieldCodec<PrimitiveType>::Write(p.type) : Json(nullptr); }
};

class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh;
    PrimitiveField primitive;

    static void Reflect(TypeBuilder<MeshFilter>& t);
    // This filter's own mesh: the shared mesh is copied on first use unless
    // it was given with SetMesh (or made here).
    std::shared_ptr<Mesh> mesh();
    void SetMesh(std::shared_ptr<Mesh> m);
    // The mesh to draw (shared or own), resolving "primitive" if needed.
    Mesh* DrawnMesh();
    void Awake() override { DrawnMesh(); }

private:
    bool ownMesh_ = false;
};

class Renderer : public Component {
public:
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    // Unity-like flag kept for templates; shadows are not drawn.
    bool castShadows = true;

    static void Reflect(TypeBuilder<Renderer>& t);

    std::shared_ptr<Material> sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);
    // This renderer's own copies (made on first use; later calls return the same ones).
    std::shared_ptr<Material> material();
    std::vector<std::shared_ptr<Material>> materials();
    // Assigning counts as this renderer's own material.
    void SetMaterial(std::shared_ptr<Material> m);

    // World-space box of what is drawn.
    virtual Bounds bounds() const { return {}; }
    virtual Mesh* RenderMesh() { return nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    ~Renderer() override;

    // What the renderer last worked out for drawing this one: kept while its
    // transform and mesh stand still, as most of a scene does.
    struct WorldCache {
        uint64_t transformVersion = 0, meshVersion = 0;
        const Mesh* mesh = nullptr;
        Matrix4 model{1.f};
        glm::mat3 normal{1.f};
        Bounds bounds;
    };
    WorldCache worldCache;

private:
    std::vector<bool> own_;
};

class MeshRenderer : public Renderer {
public:
    static void Reflect(TypeBuilder<MeshRenderer>&) {}
    Bounds bounds() const override;
    Mesh* RenderMesh() override;
};

// Makes an object with a primitive mesh and a renderer (shared white material
// unless one is given), like the editor's "create primitive".
GameObject* CreatePrimitive(PrimitiveType type, Transform* parent = nullptr, std::shared_ptr<Material> material = nullptr);

} // namespace engine
