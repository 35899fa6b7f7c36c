/*
 * Builds and edits meshes on the CPU, from raw arrays, primitive generators or JSON files. The
 * setters replace one array at a time and raise the version that tells the renderer to upload
 * again. Triangles are checked against the vertices present at that moment, so vertices go in
 * first; the generators and the loader keep that order. Round shapes turn a profile around Y in a
 * common builder, which also settles the winding. Shared primitives are built once, cached and
 * linked to plainer forms.
 */
#include "engine/render/mesh.h"

#include <map>

#include "engine/core/log.h"

namespace engine {

namespace {
void (*g_meshRelease)(MeshGpu&) = nullptr;
// Returned by reference for a sub-mesh that does not exist, so it must outlive the call.
const std::vector<int> kNoTriangles;
}

void SetMeshReleaseHook(void (*hook)(MeshGpu&)) { g_meshRelease = hook; }

Mesh::~Mesh() {
    // Without a vertex array, or before a hook is installed, the release is skipped.
    if (gpu.vao && g_meshRelease) g_meshRelease(gpu);
}

// The gpu member keeps its defaults, so two meshes never hold the same buffers. The copy starts at
// version 1 against an uploaded version of 0, so it counts as changed.
std::shared_ptr<Mesh> Mesh::Clone() const {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->vertices_ = vertices_;
    m->normals_ = normals_;
    m->tangents_ = tangents_;
    m->colors_ = colors_;
    m->uv_ = uv_;
    m->subMeshes_ = subMeshes_;
    m->bounds_ = bounds_;
    return m;
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    colors_.clear();
    uv_.clear();
    // One empty sub-mesh stays, as in a new mesh, so the count never drops to 0.
    subMeshes_.assign(1, {});
    bounds_ = Bounds();
    MarkModified();
}

void Mesh::SetVertices(std::vector<Vector3> v) {
    vertices_ = std::move(v);
    RecalculateBounds();
    MarkModified();
}
void Mesh::SetNormals(std::vector<Vector3> v) { normals_ = std::move(v); MarkModified(); }
void Mesh::SetTangents(std::vector<Vector4> v) { tangents_ = std::move(v); MarkModified(); }
void Mesh::SetColors(std::vector<Color> v) { colors_ = std::move(v); MarkModified(); }
void Mesh::SetUVs(std::vector<Vector2> v) { uv_ = std::move(v); MarkModified(); }

// Every check comes before the first write, so a refused list leaves the mesh as it was. An empty
// list passes and empties the sub-mesh.
bool Mesh::SetTriangles(std::vector<int> t, int subMesh) {
    if (subMesh < 0) {
        Log::Error("Mesh " + name + ": sub-mesh index " + std::to_string(subMesh) + " out of range");
        return false;
    }
    if (t.size() % 3 != 0) {
        Log::Error("Mesh " + name + ": triangle list length " + std::to_string(t.size()) + " is not a multiple of 3");
        return false;
    }
    for (int i : t) {
        if (i < 0 || i >= vertexCount()) {
            Log::Error("Mesh " + name + ": triangle index " + std::to_string(i) + " is outside the " + std::to_string(vertexCount()) + " vertices");
            return false;
        }
    }
    // An index past the end also creates the sub-meshes between: 3 on a mesh with one gives four,
    // with 1 and 2 empty.
    if (subMesh >= subMeshCount()) subMeshes_.resize(subMesh + 1);
    subMeshes_[subMesh] = std::move(t);
    MarkModified();
    return true;
}

const std::vector<int>& Mesh::triangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) return kNoTriangles;
    return subMeshes_[subMesh];
}

std::vector<int> Mesh::AllTriangles() const {
    std::vector<int> out;
    for (auto& s : subMeshes_) out.insert(out.end(), s.begin(), s.end());
    return out;
}

// Shrinking drops the last sub-meshes with their triangles; 0 or less still leaves one.
void Mesh::SetSubMeshCount(int n) {
    subMeshes_.resize(std::max(1, n));
    MarkModified();
}

int Mesh::triangleCount() const {
    size_t n = 0;
    for (auto& s : subMeshes_) n += s.size();
    return static_cast<int>(n / 3);
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (auto& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

// Each triangle adds its unnormalised cross product to its corners. The length of that vector is
// twice the area, so larger faces weigh more: right-angled legs of 2 and 1 add length 2, legs of 1
// and 1 add length 1. Smoothing happens only across shared indices, not between duplicated
// vertices.
void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(vertices_.size(), Vector3(0.f));
    for (auto& s : subMeshes_) {
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            const Vector3& a = vertices_[s[i]];
            const Vector3& b = vertices_[s[i + 1]];
            const Vector3& c = vertices_[s[i + 2]];
            // Clockwise front faces: cross(b - a, c - a) points outwards.
            Vector3 f = glm::cross(b - a, c - a);
            n[s[i]] += f;
            n[s[i + 1]] += f;
            n[s[i + 2]] += f;
        }
    }
    // Vertices without triangles, or whose faces cancel out, have no direction, and normalising a
    // zero vector would give NaN; they point up instead.
    for (auto& v : n) v = math::IsZeroDirection(v) ? Vector3(0, 1, 0) : glm::normalize(v);
    normals_ = std::move(n);
    MarkModified();
}

// ------------------------------------------------------------------ primitives

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The v, n and uv arrays grow in step, so one index serves all three. A builder makes one mesh,
// since Finish moves its arrays out.
struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> t;

    int Add(const Vector3& p, const Vector3& normal, const Vector2& tex) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(tex);
        return static_cast<int>(v.size()) - 1;
    }
    // Adds a triangle wound clockwise seen from the side `outward` points to.
    void Tri(int a, int b, int c, const Vector3& outward) {
        Vector3 f = glm::cross(v[b] - v[a], v[c] - v[a]);
        // Callers may pass corners in either order. The plane's first triangle, (-5,0,-5),
        // (5,0,-5), (5,0,5), has the cross product (0,-100,0), which opposes up, so its last two
        // corners are swapped.
        if (glm::dot(f, outward) < 0) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    void Quad(int a, int b, int c, int d, const Vector3& outward) {
        Tri(a, b, c, outward);
        Tri(a, c, d, outward);
    }
    std::shared_ptr<Mesh> Finish(const char* name) {
        auto m = std::make_shared<Mesh>();
        m->name = name;
        // Vertices go before triangles, or SetTriangles would refuse every index as outside an
        // empty mesh.
        m->SetVertices(std::move(v));
        m->SetNormals(std::move(n));
        m->SetUVs(std::move(uv));
        m->SetTriangles(std::move(t));
        return m;
    }
};

// Expects perpendicular unit vectors; u runs to the texture's right and w to its top. With normal
// (0,0,-1), u (1,0,0) and w (0,1,0), i0 is (-0.5,-0.5,-0.5) and i2 is (0.5,0.5,-0.5).
void AddBoxFace(Builder& b, const Vector3& normal, const Vector3& u, const Vector3& w) {
    Vector3 c = normal * 0.5f;
    int i0 = b.Add(c - u * 0.5f - w * 0.5f, normal, {0, 0});
    int i1 = b.Add(c + u * 0.5f - w * 0.5f, normal, {1, 0});
    int i2 = b.Add(c + u * 0.5f + w * 0.5f, normal, {1, 1});
    int i3 = b.Add(c - u * 0.5f + w * 0.5f, normal, {0, 1});
    b.Quad(i0, i1, i2, i3, normal);
}

std::shared_ptr<Mesh> MakeBox() {
    // Each face has its own four vertices, 24 in all, because a shared corner could hold only one
    // normal and one texture coordinate.
    Builder b;
    AddBoxFace(b, {0, 0, -1}, {1, 0, 0}, {0, 1, 0});
    AddBoxFace(b, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0});
    AddBoxFace(b, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    AddBoxFace(b, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0});
    AddBoxFace(b, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
    AddBoxFace(b, {0, -1, 0}, {1, 0, 0}, {0, 0, -1});
    return b.Finish("Cube");
}

// A surface of revolution around Y from a profile of (radius, height) points
// with their normals in the (r, y) plane; smooth around the axis.
void Revolve(Builder& b, const std::vector<Vector2>& profile, const std::vector<Vector2>& normals, int segments, float vStart, float vEnd) {
    int rows = static_cast<int>(profile.size());
    int base = static_cast<int>(b.v.size());
    for (int r = 0; r < rows; ++r) {
        // The last column repeats the first in position, since the texture coordinate is 1 at the
        // start and 0 at the end. Sharing them would squeeze the whole texture backwards into the
        // final strip.
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * s / segments;
            float ca = std::cos(a), sa = std::sin(a);
            Vector3 p(profile[r].x * ca, profile[r].y, profile[r].x * sa);
            Vector3 n(normals[r].x * ca, normals[r].y, normals[r].x * sa);
            // The coordinate follows the row number, not the distance along the profile: the
            // default capsule has 10 rows, so its long straight side gets just a ninth of the
            // texture.
            float v = rows > 1 ? vStart + (vEnd - vStart) * r / (rows - 1) : vStart;
            b.Add(p, glm::normalize(n), {1.f - static_cast<float>(s) / segments, v});
        }
    }
    for (int r = 0; r + 1 < rows; ++r) {
        for (int s = 0; s < segments; ++s) {
            // A row holds segments + 1 vertices. With 16 segments and base 0, row 1 and column 2
            // give i0 = 19, i1 = 20, i2 = 36 and i3 = 37.
            int i0 = base + r * (segments + 1) + s;
            int i1 = i0 + 1;
            int i2 = i0 + segments + 1;
            int i3 = i2 + 1;
            Vector3 out = (b.n[i0] + b.n[i1] + b.n[i2] + b.n[i3]);
            // Pole rows collapse to a point: skip the degenerate triangle.
            if (profile[r].x > 1e-6f) b.Tri(i0, i1, i3, out);
            if (profile[r + 1].x > 1e-6f) b.Tri(i0, i3, i2, out);
        }
    }
}

std::shared_ptr<Mesh> MakeSphere(int rings = 10, int segments = 16) {
    std::vector<Vector2> prof, nor;
    for (int r = 0; r <= rings; ++r) {
        float phi = -kPi / 2 + kPi * r / rings;
        prof.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi)});
        nor.push_back({std::cos(phi), std::sin(phi)});
    }
    // The cosine of a rounded quarter turn is tiny but not zero; this puts both poles exactly on
    // the axis.
    prof.front().x = prof.back().x = 0;
    Builder b;
    Revolve(b, prof, nor, segments, 0, 1);
    return b.Finish("Sphere");
}

std::shared_ptr<Mesh> MakeCapsule(int cap = 4, int segments = 12) {
    // Height 2, radius 0.5 along Y: hemispheres centred at +-0.5.
    std::vector<Vector2> prof, nor;
    for (int r = 0; r <= cap; ++r) {
        float phi = -kPi / 2 + (kPi / 2) * r / cap;
        prof.push_back({0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi)});
        nor.push_back({std::cos(phi), std::sin(phi)});
    }
    // Both loops include angle 0, which gives two rows of radius 0.5, at heights -0.5 and 0.5. The
    // band between them is the capsule's straight side.
    for (int r = 0; r <= cap; ++r) {
        float phi = (kPi / 2) * r / cap;
        prof.push_back({0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
        nor.push_back({std::cos(phi), std::sin(phi)});
    }
    prof.front().x = prof.back().x = 0;
    Builder b;
    Revolve(b, prof, nor, segments, 0, 1);
    return b.Finish("Capsule");
}

// The rim does not reuse the side's vertices, because the disc's normals point along Y; this keeps
// the edge sharp. Its last vertex repeats the first, so the fan needs no wrap-around.
void AddDisc(Builder& b, float y, const Vector3& normal, int segments) {
    int c = b.Add({0, y, 0}, normal, {0.5f, 0.5f});
    int first = static_cast<int>(b.v.size());
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * s / segments;
        b.Add({0.5f * std::cos(a), y, 0.5f * std::sin(a)}, normal, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < segments; ++s) b.Tri(c, first + s, first + s + 1, normal);
}

std::shared_ptr<Mesh> MakeCylinder(int segments = 20) {
    Builder b;
    Revolve(b, {{0.5f, -1.f}, {0.5f, 1.f}}, {{1, 0}, {1, 0}}, segments, 0, 1);
    AddDisc(b, 1.f, {0, 1, 0}, segments);
    AddDisc(b, -1.f, {0, -1, 0}, segments);
    return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> MakePlane() {
    // 10 x 10 units on XZ, facing up.
    Builder b;
    int i0 = b.Add({-5, 0, -5}, {0, 1, 0}, {0, 0});
    int i1 = b.Add({5, 0, -5}, {0, 1, 0}, {1, 0});
    int i2 = b.Add({5, 0, 5}, {0, 1, 0}, {1, 1});
    int i3 = b.Add({-5, 0, 5}, {0, 1, 0}, {0, 1});
    b.Quad(i0, i1, i2, i3, {0, 1, 0});
    return b.Finish("Plane");
}

std::shared_ptr<Mesh> MakeQuad() {
    // 1 x 1 on XY, facing -Z (towards a camera that looks along +Z).
    Builder b;
    int i0 = b.Add({-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 0});
    int i1 = b.Add({0.5f, -0.5f, 0}, {0, 0, -1}, {1, 0});
    int i2 = b.Add({0.5f, 0.5f, 0}, {0, 0, -1}, {1, 1});
    int i3 = b.Add({-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1});
    b.Quad(i0, i1, i2, i3, {0, 0, -1});
    return b.Finish("Quad");
}

} // namespace

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Sphere: return MakeSphere();
        case PrimitiveType::Capsule: return MakeCapsule();
        case PrimitiveType::Cylinder: return MakeCylinder();
        case PrimitiveType::Cube: return MakeBox();
        case PrimitiveType::Plane: return MakePlane();
        case PrimitiveType::Quad: return MakeQuad();
    }
    return MakeBox();
}

namespace {

// The round primitives' plainer forms, each with the on-screen radius of
// their curves (in pixels) below which it may stand in for the one before
// it: where its outline strays from the true curve by under about a pixel,
// that is 1 - cos(half the widest angle between neighbouring edges, around
// or along), times the radius.
void AddCoarser(Mesh& m, PrimitiveType type) {
    struct Level { std::shared_ptr<Mesh> mesh; float belowPixels; };
    std::vector<Level> levels;
    switch (type) {
        // Ten segments turn 36 degrees per edge: 1 - cos(18 degrees) is 0.049, times 20 pixels
        // about 0.98. Six turn 60 degrees: 0.134 times 7.5 is about 1.
        case PrimitiveType::Sphere: levels = {{MakeSphere(6, 10), 20.f}, {MakeSphere(4, 6), 7.5f}}; break;
        case PrimitiveType::Capsule: levels = {{MakeCapsule(2, 8), 13.f}, {MakeCapsule(2, 6), 7.5f}, {MakeCapsule(1, 6), 3.4f}}; break;
        case PrimitiveType::Cylinder: levels = {{MakeCylinder(10), 20.f}, {MakeCylinder(6), 7.5f}}; break;
        default: return;
    }
    // Each mesh owns the next plainer one, with falling pixel limits; the last keeps a null
    // `coarser`, which ends the chain.
    Mesh* at = &m;
    for (auto& l : levels) {
        at->coarser = l.mesh;
        at->coarserBelowPixels = l.belowPixels;
        at->curveRadius = 0.5f;   // every round primitive's, around its axis and in its caps
        at = l.mesh.get();
    }
}

} // namespace

// The first request for a type builds it, and later ones get the same object, so a change would
// show wherever it is used. Plainer forms are attached here, so meshes from CreatePrimitive carry
// none.
std::shared_ptr<Mesh> Mesh::SharedPrimitive(PrimitiveType type) {
    static std::map<PrimitiveType, std::shared_ptr<Mesh>> cache;
    auto& m = cache[type];
    if (!m) {
        m = CreatePrimitive(type);
        AddCoarser(*m, type);
    }
    return m;
}

// "Meshes/X.json": { "vertices": [[x,y,z]...], "triangles": [...], optional
// "normals", "uv", "colors" }. Missing normals are computed.
namespace {
// The initialiser exists for its side effect, registering the loader during static initialisation.
[[maybe_unused]] const bool kMeshLoader = [] {
    Resources::RegisterLoader<Mesh>({".json"}, [](const std::string& file, const std::string& path) -> std::shared_ptr<Asset> {
        std::string text;
        if (!ReadFile(file, text)) return nullptr;
        // With exceptions off, bad syntax gives a discarded value, tested below. Missing keys and
        // wrong types throw later and end in the catch.
        Json j = Json::parse(text, nullptr, false);
        auto fail = [&](const std::string& why) -> std::shared_ptr<Asset> {
            Log::Error("Mesh " + file + ": " + why);
            return nullptr;
        };
        if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
        try {
            auto m = std::make_shared<Mesh>();
            m->name = path;
            std::vector<Vector3> v;
            for (auto& p : j.at("vertices")) v.emplace_back(p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<float>());
            m->SetVertices(std::move(v));
            if (j.contains("uv")) {
                std::vector<Vector2> uv;
                for (auto& p : j["uv"]) uv.emplace_back(p.at(0).get<float>(), p.at(1).get<float>());
                m->SetUVs(std::move(uv));
            }
            if (j.contains("colors")) {
                std::vector<Color> c;
                for (auto& p : j["colors"]) c.emplace_back(p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<float>(), p.size() > 3 ? p[3].get<float>() : 1.f);
                m->SetColors(std::move(c));
            }
            // Comes after the vertices, which the indices are checked against, and before the
            // normals, which may have to be computed from these triangles.
            if (!m->SetTriangles(j.at("triangles").get<std::vector<int>>())) return fail("bad triangles");
            if (j.contains("normals")) {
                std::vector<Vector3> n;
                for (auto& p : j["normals"]) n.emplace_back(p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<float>());
                m->SetNormals(std::move(n));
            } else {
                m->RecalculateNormals();
            }
            return m;
        } catch (const std::exception& e) {
            return fail(std::string("malformed (") + e.what() + ")");
        }
    });
    return true;
}();
}

} // namespace engine
