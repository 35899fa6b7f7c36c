// Meshes built at run time and updated in place, primitives, mesh files.
#include "render_test_util.h"

using namespace engine;
using namespace rendertest;

namespace {

const Color kBlue{0, 0, 1, 1};

class RenderMeshTest : public RenderTest {
protected:
    // An object with its own empty mesh and an unlit vertex-coloured material.
    GameObject* MeshObject(std::shared_ptr<Material> mat = nullptr) {
        GameObject* go = eng->world().CreateObject("Built");
        auto* f = go->AddComponent<MeshFilter>();
        // The mesh is given to the filter directly, so writes through mesh() reach it and not a
        // copy of a shared primitive.
        f->SetMesh(std::make_shared<Mesh>());
        auto* r = go->AddComponent<MeshRenderer>();
        if (!mat) {
            mat = Material::Create();
            mat->unlit = true;
            mat->vertexColors = true;
        }
        r->SetSharedMaterial(mat);
        return go;
    }
    // Fills a rectangle on the z = 0 plane, in the same call order as the
    // skid-mark writer: vertices, normals, tangents, triangles, colours, uv.
    static void Rect(Mesh& m, float x0, float x1, float y0, float y1, const Color& c) {
        m.Clear();
        m.SetVertices({{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}});
        m.SetNormals(std::vector<Vector3>(4, Vector3(0, 0, -1)));
        m.SetTangents(std::vector<Vector4>(4, Vector4(1, 0, 0, 1)));
        // Indices are checked against the vertices present, so the vertices have to be set first.
        // A failed ASSERT here only leaves Rect; the calling test goes on.
        ASSERT_TRUE(m.SetTriangles({0, 2, 1, 2, 3, 1}));
        m.SetColors(std::vector<Color>(4, c));
        m.SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    }
    // Flips y, since screen points count up from the bottom and texture rows down from the top.
    // The world point has to be inside the view.
    Color At(const std::shared_ptr<Texture>& f, const Vector3& world) {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        return f->GetPixel(static_cast<int>(s.x), height - 1 - static_cast<int>(s.y));
    }
};

TEST_F(RenderMeshTest, BuiltMeshUpdatesInPlace) {
    MakeCamera({0, 0, -5}, kBlue);
    GameObject* go = MeshObject();
    auto mesh = go->GetComponent<MeshFilter>()->mesh();
    Rect(*mesh, -1.5f, -0.2f, -1, 1, Color(1, 0, 0, 1));
    auto f = Render();
    EXPECT_TRUE(Near(At(f, {-0.8f, 0, 0}), Color(1, 0, 0)));
    EXPECT_TRUE(Near(At(f, {0.8f, 0, 0}), kBlue));
    unsigned vao = mesh->gpu.vao;
    // A nonzero handle means that drawing has created the buffers; it is kept to compare after the
    // update.
    EXPECT_NE(vao, 0u);
    uint64_t v = mesh->version();

    Rect(*mesh, 0.2f, 1.5f, -1, 1, Color(0, 1, 0, 1));
    EXPECT_GT(mesh->version(), v);
    // The middle of the new x range: (0.2 + 1.5) / 2 = 0.85. The bounds follow the new vertices
    // without a separate call.
    EXPECT_NEAR(mesh->bounds().center.x, 0.85f, 1e-5);
    f = Render();
    EXPECT_TRUE(Near(At(f, {-0.8f, 0, 0}), kBlue));
    EXPECT_TRUE(Near(At(f, {0.8f, 0, 0}), Color(0, 1, 0)));
    EXPECT_EQ(mesh->gpu.vao, vao);   // same buffers, new contents
    EXPECT_EQ(go->GetComponent<MeshFilter>()->mesh(), mesh);

    mesh->Clear();
    f = Render();
    EXPECT_TRUE(Near(At(f, {0.8f, 0, 0}), kBlue));
    // A mesh with no triangles is not counted as a drawn object, though its GameObject is still
    // active.
    EXPECT_EQ(rs->Stats().objects, 0);
}

TEST_F(RenderMeshTest, VertexAlphaFadesMarksWithABlendedMaterial) {
    MakeCamera({0, 0, -5}, kBlue);
    auto mat = Material::Create();
    mat->unlit = true;
    mat->vertexColors = true;
    mat->SetFadeMode();
    GameObject* go = MeshObject(mat);
    auto mesh = go->GetComponent<MeshFilter>()->mesh();
    Rect(*mesh, -1, 1, -1, 1, Color(0, 0, 0, 0.5f));   // black at half intensity
    Color c = At(Render(), {0, 0, 0});
    // Black at alpha 0.5 adds nothing and keeps half of the blue: (0, 0, 0.5).
    EXPECT_TRUE(Near(c, Color(0, 0, 0.5f), 0.02f)) << Describe(c);
}

TEST_F(RenderMeshTest, InconsistentArraysAreRefusedOrSkippedWithALogLine) {
    MakeCamera({0, 0, -5}, kBlue);
    GameObject* go = MeshObject();
    auto mesh = go->GetComponent<MeshFilter>()->mesh();
    mesh->name = "Marks";
    Rect(*mesh, -1, 1, -1, 1, Color(1, 0, 0, 1));
    LogCapture cap;
    // With four vertices the valid indices are 0 to 3. A refused list returns false and changes
    // nothing.
    EXPECT_FALSE(mesh->SetTriangles({0, 1, 9}));
    EXPECT_TRUE(cap.Contains("Mesh Marks: triangle index 9 is outside the 4 vertices"));
    EXPECT_FALSE(mesh->SetTriangles({0, 1}));
    EXPECT_TRUE(cap.Contains("Mesh Marks: triangle list length 2 is not a multiple of 3"));
    EXPECT_EQ(mesh->triangles().size(), 6u);   // the old triangles stay
    EXPECT_TRUE(Near(At(Render(), {0, 0, 0}), Color(1, 0, 0)));

    // Vertices cut below what the triangles use: nothing drawn, no crash.
    mesh->SetVertices({{-1, -1, 0}, {1, -1, 0}});
    EXPECT_TRUE(Near(At(Render(), {0, 0, 0}), kBlue));
    EXPECT_TRUE(cap.Contains("Renderer: mesh 'Marks' has arrays of different lengths than its 2 vertices; missing entries use defaults") ||
                cap.Contains("Renderer: mesh 'Marks' has triangles outside its vertices; not drawn"));
    // Shorter colour array than vertices: drawn, with white for the rest.
    Rect(*mesh, -1, 1, -1, 1, Color(1, 0, 0, 1));
    mesh->SetColors({Color(1, 0, 0, 1)});
    // The sample lies near the top edge, whose two vertices have no colour of their own. Red and
    // white both have a red of 1 and the background has none, so a high value means the quad was
    // drawn.
    Color c = At(Render(), {0, 0.9f, 0});
    EXPECT_GT(c.r, 0.9f);
}

TEST_F(RenderMeshTest, PrimitivesHaveTheUsualSizesAndFaceOutwards) {
    struct Case { PrimitiveType type; Vector3 size; bool closed; };
    const std::vector<Case> cases = {
        {PrimitiveType::Cube, {1, 1, 1}, true},      {PrimitiveType::Sphere, {1, 1, 1}, true},
        {PrimitiveType::Capsule, {1, 2, 1}, true},   {PrimitiveType::Cylinder, {1, 2, 1}, true},
        {PrimitiveType::Plane, {10, 0, 10}, false},  {PrimitiveType::Quad, {1, 1, 0}, false},
    };
    for (auto& c : cases) {
        auto m = Mesh::CreatePrimitive(c.type);
        SCOPED_TRACE(m->name);
        EXPECT_NEAR(glm::distance(m->bounds().size(), c.size), 0, 1e-4);
        EXPECT_NEAR(glm::length(m->bounds().center), 0, 1e-4);
        ASSERT_EQ(m->normals().size(), m->vertices().size());
        ASSERT_EQ(m->uv().size(), m->vertices().size());
        auto& v = m->vertices();
        auto& t = m->triangles();
        ASSERT_GT(t.size(), 0u);
        int inward = 0;
        for (size_t i = 0; i < t.size(); i += 3) {
            Vector3 a = v[t[i]], b = v[t[i + 1]], d = v[t[i + 2]];
            Vector3 face = glm::cross(b - a, d - a);
            // The closed shapes are centred on the origin, so the middle of a triangle, taken as a
            // vector, points outwards. Flat shapes have no inside and are compared with their own
            // normal.
            Vector3 out = c.closed ? (a + b + d) / 3.f : m->normals()[t[i]];
            // Zero counts as a failure too, so a triangle without area is caught along with one
            // wound the wrong way.
            if (glm::dot(face, out) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0) << "triangles must wind clockwise seen from outside";
        for (size_t i = 0; i < v.size() && c.closed; ++i) EXPECT_GE(glm::dot(m->normals()[i], v[i]), 0.f);
    }
    EXPECT_EQ(Mesh::SharedPrimitive(PrimitiveType::Box), Mesh::SharedPrimitive(PrimitiveType::Cube));
}

TEST_F(RenderMeshTest, FrontFacesAreDrawnAndBackFacesCulled) {
    MakeCamera({0, 0, -5}, kBlue);
    auto mat = Material::Create(Color(1, 0, 0, 1));
    mat->unlit = true;
    GameObject* quad = CreatePrimitive(PrimitiveType::Quad, nullptr, mat);
    EXPECT_TRUE(Near(Render()->GetPixel(width / 2, height / 2), Color(1, 0, 0)));
    // The half turn points the quad's back at the camera, and back faces are culled by default, so
    // only the background is left.
    quad->transform()->SetRotation(math::Euler(0, 180, 0));   // seen from behind
    EXPECT_TRUE(Near(Render()->GetPixel(width / 2, height / 2), kBlue));
    mat->SetInt("_Cull", 0);   // double sided
    EXPECT_TRUE(Near(Render()->GetPixel(width / 2, height / 2), Color(1, 0, 0)));
}

TEST_F(RenderMeshTest, FilterMeshIsACopyOfTheSharedOne) {
    GameObject* go = CreatePrimitive(PrimitiveType::Cube);
    auto* f = go->GetComponent<MeshFilter>();
    auto shared = Mesh::SharedPrimitive(PrimitiveType::Cube);
    EXPECT_EQ(f->sharedMesh, shared);
    auto own = f->mesh();
    EXPECT_NE(own, shared);
    // Collapses the filter's own copy to a point; the shared cube has to keep its size of 1, or
    // every object using it would change.
    own->SetVertices(std::vector<Vector3>(24, Vector3(0.f)));
    EXPECT_EQ(shared->bounds().size(), Vector3(1.f));
    EXPECT_EQ(f->mesh(), own);
    auto* r = go->GetComponent<MeshRenderer>();
    go->transform()->SetPosition({10, 0, 0});
    // The renderer's bounds are in world space, so they follow the transform: local centre 0 plus
    // position 10.
    EXPECT_NEAR(r->bounds().center.x, 10, 1e-5);
}

TEST_F(RenderMeshTest, NormalsAreRecalculatedFromWinding) {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    m.SetTriangles({0, 1, 2});   // clockwise seen from -Z
    m.RecalculateNormals();
    // For a = (0, 0, 0), b = (0, 1, 0) and d = (1, 0, 0), the cross product of b - a and d - a is
    // (0, 0, -1), which points at the side from which the winding is clockwise.
    for (auto& n : m.normals()) EXPECT_NEAR(glm::distance(n, Vector3(0, 0, -1)), 0, 1e-5);
}

class RenderMeshFileTest : public RenderMeshTest {
protected:
    RenderMeshFileTest() : dir("mesh") {
        resourceRoot = dir.path.string();
        dir.Write("Meshes/Tri.json", R"({"vertices": [[0,0,0],[0,1,0],[1,0,0]], "triangles": [0,1,2], "colors": [[1,0,0],[1,0,0],[1,0,0]]})");
        // One vertex but three indices: 1 and 2 are out of range, so the whole file is refused.
        dir.Write("Meshes/Bad.json", R"({"vertices": [[0,0,0]], "triangles": [0,1,2]})");
    }
    TempDir dir;
};

TEST_F(RenderMeshFileTest, MeshFilesLoad) {
    auto m = Resources::Load<Mesh>("Meshes/Tri");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->vertexCount(), 3);
    EXPECT_EQ(m->triangleCount(), 1);
    // The file gives no normals, so the loader has to work them out from the winding, which here
    // faces -Z.
    EXPECT_NEAR(m->normals()[0].z, -1, 1e-5);
    LogCapture cap;
    EXPECT_EQ(Resources::Load<Mesh>("Meshes/Bad"), nullptr);
    EXPECT_TRUE(cap.ContainsSubstring("Meshes/Bad.json: bad triangles"));
}

} // namespace
