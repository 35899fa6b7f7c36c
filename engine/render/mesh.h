#pragma once
// Meshes: vertex arrays and triangle lists on the CPU side, uploaded by the
// renderer when their version changes. Built at run time (skid marks, roads)
// or taken from the primitive set (box, sphere, capsule, cylinder, plane, quad).
// Triangles wind clockwise seen from the front, as on the usual engines.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/data/resources.h"
#include "engine/core/bounds.h"
#include "engine/render/field_codecs.h"

namespace engine {

enum class PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5, Box = Cube };
ENGINE_NAMED_ENUM(PrimitiveType, {"Sphere", PrimitiveType::Sphere}, {"Capsule", PrimitiveType::Capsule},
                  {"Cylinder", PrimitiveType::Cylinder}, {"Box", PrimitiveType::Cube}, {"Cube", PrimitiveType::Cube},
                  {"Plane", PrimitiveType::Plane}, {"Quad", PrimitiveType::Quad})

// Renderer-owned buffers of a mesh (valid only for the context generation
// they were made in).
struct MeshGpu {
    unsigned vao = 0, vbo = 0, ibo = 0;
    uint64_t generation = 0;
    uint64_t uploadedVersion = 0;
    bool valid = false;   // last upload found the arrays consistent
    bool flatNormals = false;   // each triangle's three normals are one: lit alike per vertex and per pixel
    size_t instanceOffset = SIZE_MAX;   // where the vertex array's instance attributes point
    struct Range { uint32_t first = 0, count = 0; };
    std::vector<Range> subMeshes;
    // A small sub-mesh whose triangles lie on a few planes (a box's six
    // faces): each plane in the mesh's space, and for every set of planes the
    // index range of just their triangles, in their first order, so that
    // faces turned away from the camera need not be sent to the driver.
    struct Facets {
        static constexpr int kMaxPlanes = 6;
        static constexpr uint8_t kAll = 0xff;   // every plane: the sub-mesh's own range
        int planeCount = 0;                      // 0: not made of few planes
        Vector3 normal[kMaxPlanes];              // towards the side the triangles face
        Vector3 point[kMaxPlanes];               // one point on the plane
        Range byMask[1 << kMaxPlanes];
    };
    std::vector<Facets> facets;   // one per sub-mesh
};

class Mesh : public Asset {
public:
    Mesh() = default;
    ~Mesh() override;
    // A copy has its own arrays and no GPU buffers.
    std::shared_ptr<Mesh> Clone() const;

    std::string name;

    // Removes every array and sub-mesh.
    void Clear();

    void SetVertices(std::vector<Vector3> v);
    void SetNormals(std::vector<Vector3> v);
    void SetTangents(std::vector<Vector4> v);
    void SetColors(std::vector<Color> v);
    void SetUVs(std::vector<Vector2> v);
    // Indices into the vertices, three per triangle. Refused (logged) when
    // an index is outside the vertices or the count is not a multiple of 3.
    bool SetTriangles(std::vector<int> triangles, int subMesh = 0);

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector4>& tangents() const { return tangents_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<int>& triangles(int subMesh = 0) const;
    // Every sub-mesh's triangles, concatenated.
    std::vector<int> AllTriangles() const;
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int n);
    int triangleCount() const;

    // Bounds follow the vertices automatically; RecalculateBounds is there
    // for callers that expect to call it.
    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();

    // Bumped on every change; the renderer re-uploads when it differs.
    uint64_t version() const { return version_; }
    void MarkModified() { ++version_; }

    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);
    // Shared, read-only instances of the primitives (do not modify). The
    // round ones come with plainer forms for when they are drawn small.
    static std::shared_ptr<Mesh> SharedPrimitive(PrimitiveType type);

    // A plainer stand-in the renderer draws instead when the mesh's curves,
    // of radius `curveRadius` in its own space, come out under
    // `coarserBelowPixels` pixels' radius on screen. Copies do not keep it:
    // their arrays may change.
    std::shared_ptr<Mesh> coarser;
    float coarserBelowPixels = 0;
    float curveRadius = 0;

    mutable MeshGpu gpu;

private:
    std::vector<Vector3> vertices_, normals_;
    std::vector<Vector4> tangents_;
    std::vector<Color> colors_;
    std::vector<Vector2> uv_;
    std::vector<std::vector<int>> subMeshes_{1};
    Bounds bounds_;
    uint64_t version_ = 1;
};

// Called by the renderer so dying meshes free their buffers in the live context.
void SetMeshReleaseHook(void (*hook)(MeshGpu&));

} // namespace engine
