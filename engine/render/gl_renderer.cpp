#include "engine/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <unordered_set>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/core/live_list.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/overlay.h"
#include "engine/render/particle_system.h"

namespace engine {

namespace {

uint64_t g_generation = 0;
bool g_contextAlive = false;

constexpr int kMaxDirLights = 2;
constexpr int kMaxPointLights = 8;
constexpr int kInstanceFloats = 29;   // model matrix (16), normal matrix (9), colour (4)
constexpr int kVertexFloats = 12;     // position 3, normal 3, uv 2, colour 4
constexpr int kStreamFloats = 9;      // position 3, uv 2, colour 4

// The lit shader is specialised per material feature and light count: each
// variant is compiled from this source with its own defines, so a pixel runs
// only what its material uses (no per-pixel branches on uniforms, light loops
// unrolled). The software rasteriser pays for every instruction per pixel.
// VERTEX_LIGHT lights each vertex instead, for faces that are the same
// either way: one normal per triangle, only front faces drawn (no side to
// turn per pixel), no point light in reach (whose light changes across a face).
const char* kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec3 iN0;
layout(location = 9) in vec3 iN1;
layout(location = 10) in vec3 iN2;
layout(location = 11) in vec4 iColor;
uniform mat4 uViewProj;
#ifdef VERTEX_LIGHT
uniform vec3 uAmbient;
#if DIR_COUNT > 0
uniform vec3 uDirDir[DIR_COUNT];
uniform vec3 uDirColor[DIR_COUNT];
#endif
#endif
#ifdef NEED_WORLD
out vec3 vWorld;
#endif
#ifdef NEED_NORMAL
out vec3 vNormal;
#endif
#ifdef TEXTURE
uniform vec4 uUVST;
out vec2 vUV;
#endif
#ifdef VERTEX_COLORS
out vec4 vColor;
#else
flat out vec4 vColor;
#endif
void main() {
    vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
#ifdef NEED_WORLD
    vWorld = w.xyz;
#endif
#ifdef NEED_NORMAL
    vNormal = mat3(iN0, iN1, iN2) * aNormal;
#endif
#ifdef TEXTURE
    vec2 uv = aUV * uUVST.xy + uUVST.zw;
    vUV = vec2(uv.x, 1.0 - uv.y);
#endif
#ifdef VERTEX_COLORS
    vColor = aColor * iColor;
#else
    vColor = iColor;
#endif
#ifdef VERTEX_LIGHT
    vec3 n = mat3(iN0, iN1, iN2) * aNormal;
    float nl = dot(n, n);
    n = nl > 1e-10 ? n * inversesqrt(nl) : vec3(0.0, 1.0, 0.0);
    vec3 light = uAmbient;
#if DIR_COUNT > 0
    for (int i = 0; i < DIR_COUNT; ++i) light += uDirColor[i] * max(dot(n, -uDirDir[i]), 0.0);
#endif
    vColor.rgb *= light;
#endif
    gl_Position = uViewProj * w;
}
)";

// ALPHA_TEST is its own variant since a shader that may discard loses the
// early depth test on the software rasteriser.
const char* kLitFS = R"(
#ifdef NEED_WORLD
in vec3 vWorld;
#endif
#ifdef NEED_NORMAL
in vec3 vNormal;
#endif
#ifdef TEXTURE
in vec2 vUV;
uniform sampler2D uTex;
#endif
#ifdef VERTEX_COLORS
in vec4 vColor;
#else
flat in vec4 vColor;
#endif
#ifdef ALPHA_TEST
uniform float uCutoff;
#endif
uniform vec3 uEmission;
#if !defined(UNLIT) && !defined(VERTEX_LIGHT)
uniform vec3 uAmbient;
#if DIR_COUNT > 0
uniform vec3 uDirDir[DIR_COUNT];
uniform vec3 uDirColor[DIR_COUNT];
#endif
#if POINT_COUNT > 0
uniform vec4 uPointPos[POINT_COUNT];   // xyz position, w = 1 / range
uniform vec3 uPointColor[POINT_COUNT];
#endif
#endif
#ifdef FOG
uniform vec3 uFog;           // start, 1 / (end - start)
uniform vec3 uFogColor;
uniform vec3 uCamPos;
#endif
out vec4 fragColor;
void main() {
    vec4 c = vColor;
#ifdef TEXTURE
    c *= texture(uTex, vUV);
#endif
#ifdef ALPHA_TEST
    if (c.a < uCutoff) discard;
#endif
    vec3 rgb = c.rgb;
#if !defined(UNLIT) && !defined(VERTEX_LIGHT)
    vec3 light = uAmbient;
#ifdef NEED_NORMAL
    float nl = dot(vNormal, vNormal);
    vec3 n = nl > 1e-10 ? vNormal * inversesqrt(nl) : vec3(0.0, 1.0, 0.0);
    if (!gl_FrontFacing) n = -n;
#endif
#if DIR_COUNT > 0
    for (int i = 0; i < DIR_COUNT; ++i) light += uDirColor[i] * max(dot(n, -uDirDir[i]), 0.0);
#endif
#if POINT_COUNT > 0
    for (int i = 0; i < POINT_COUNT; ++i) {
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float x = dist * uPointPos[i].w;
        float att = clamp(1.0 - x * x, 0.0, 1.0);
        att *= att;
        light += uPointColor[i] * att * max(dot(n, d / max(dist, 1e-4)), 0.0);
    }
#endif
    rgb *= light;
#endif
    rgb += uEmission;
#ifdef FOG
    float f = clamp((length(vWorld - uCamPos) - uFog.x) * uFog.y, 0.0, 1.0);
    rgb = mix(rgb, uFogColor, f);
#endif
#ifdef PREMULTIPLY
    rgb *= c.a;
#endif
    fragColor = vec4(rgb, c.a);
}
)";

// What a lit variant is compiled for.
namespace LitKey {
constexpr uint32_t Texture = 1, VertexColors = 2, Premultiply = 4, Unlit = 8, AlphaTest = 16, Fog = 32, VertexLight = 64;
constexpr int DirShift = 8, PointShift = 12;
}

std::string LitDefines(uint32_t key) {
    int dirs = static_cast<int>(key >> LitKey::DirShift & 0xf), points = static_cast<int>(key >> LitKey::PointShift & 0xf);
    bool unlit = key & LitKey::Unlit;
    std::string d = "#version 330 core\n";
    if (key & LitKey::Texture) d += "#define TEXTURE\n";
    if (key & LitKey::VertexColors) d += "#define VERTEX_COLORS\n";
    if (key & LitKey::Premultiply) d += "#define PREMULTIPLY\n";
    if (unlit) d += "#define UNLIT\n";
    if (key & LitKey::AlphaTest) d += "#define ALPHA_TEST\n";
    if (key & LitKey::Fog) d += "#define FOG\n";
    const bool vertexLight = !unlit && (key & LitKey::VertexLight);
    if (vertexLight) d += "#define VERTEX_LIGHT\n";
    if (!unlit && !vertexLight && (dirs > 0 || points > 0)) d += "#define NEED_NORMAL\n";
    if ((!unlit && points > 0) || (key & LitKey::Fog)) d += "#define NEED_WORLD\n";
    d += "#define DIR_COUNT " + std::to_string(unlit ? 0 : dirs) + "\n";
    d += "#define POINT_COUNT " + std::to_string(unlit ? 0 : points) + "\n";
    return d;
}

const char* kFlatVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uMVP;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

const char* kFlatFS = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uTint;
uniform int uPremultiply;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUV) * vColor * uTint;
    if (uPremultiply != 0) c.rgb *= c.a;
    fragColor = c;
}
)";

GLuint Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        Log::Error(std::string("Renderer: shader compile failed: ") + buf);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        Log::Error(std::string("Renderer: shader link failed: ") + buf);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLenum BlendFactor(BlendMode m) {
    switch (m) {
        case BlendMode::Zero: return GL_ZERO;
        case BlendMode::One: return GL_ONE;
        case BlendMode::DstColor: return GL_DST_COLOR;
        case BlendMode::SrcColor: return GL_SRC_COLOR;
        case BlendMode::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendMode::SrcAlpha: return GL_SRC_ALPHA;
        case BlendMode::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendMode::DstAlpha: return GL_DST_ALPHA;
        case BlendMode::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case BlendMode::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
        case BlendMode::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

void ReleaseMesh(MeshGpu& g) {
    if (!g_contextAlive || g.generation != g_generation) return;
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
    g.vao = g.vbo = g.ibo = 0;
}

// Textures the driver holds a copy of, by handle, with the frame each was
// last bound to draw. Those not drawn for a while (the screens not shown) give
// their copy back; they are uploaded again, from their own pixels or decoded
// from their file, when next drawn.
struct ResidentTexture {
    Texture* texture;
    uint64_t lastDrawn;
};
std::unordered_map<GLuint, ResidentTexture> g_resident;
constexpr uint64_t kEvictAfterFrames = 300;
constexpr uint64_t kEvictScanFrames = 30;

void ReleaseTexture(unsigned handle) {
    g_resident.erase(handle);
    if (!g_contextAlive) return;
    GLuint h = handle;
    glDeleteTextures(1, &h);
}

struct Plane {
    Vector3 n;
    float d;
};

struct Frustum {
    Plane p[6];
    explicit Frustum(const Matrix4& m) {
        auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        for (int i = 0; i < 6; ++i) {
            float l = glm::length(Vector3(raw[i]));
            if (l < 1e-12f) l = 1;
            p[i] = {Vector3(raw[i]) / l, raw[i].w / l};
        }
    }
    bool Visible(const Bounds& b) const {
        for (auto& pl : p) {
            float r = glm::dot(glm::abs(pl.n), b.extents);
            if (glm::dot(pl.n, b.center) + pl.d + r < 0) return false;
        }
        return true;
    }
    bool VisibleSphere(const Vector3& c, float radius) const {
        for (auto& pl : p)
            if (glm::dot(pl.n, c) + pl.d + radius < 0) return false;
        return true;
    }
};

// What a lit draw binds of its material: all of it but the colour, which
// goes with each instance, so that objects whose materials differ only in
// colour share draws. The driver sets its state up again in every screen
// tile a draw touches whenever the state changes, so fewer changes pay.
struct Look {
    const Material* material = nullptr;   // the first material seen with it: the one bound
    const Texture* texture = nullptr;
    Vector2 uvScale{1.f}, uvOffset{0.f};
    Color emission;
    int queue = 0, srcBlend = 0, dstBlend = 0, cull = 0;
    float cutoff = 0;
    bool vertexColors = false, unlit = false, zWrite = true, alphaTest = false, premultiply = false;

    static Look Of(const Material& m) {
        Look l;
        l.material = &m;
        l.texture = m.mainTexture.get();
        if (l.texture) {
            l.uvScale = m.mainTextureScale;
            l.uvOffset = m.mainTextureOffset;
        }
        l.emission = m.emission;
        l.queue = m.renderQueue();
        l.srcBlend = static_cast<int>(m.srcBlend());
        l.dstBlend = static_cast<int>(m.dstBlend());
        l.cull = m.cullMode();
        l.alphaTest = m.alphaTest();
        if (l.alphaTest) l.cutoff = m.cutoff();
        l.vertexColors = m.vertexColors;
        l.unlit = m.unlit;
        l.zWrite = m.zWrite();
        l.premultiply = m.premultiply();
        return l;
    }
    bool SameAs(const Look& o) const {
        return texture == o.texture && uvScale == o.uvScale && uvOffset == o.uvOffset && emission == o.emission && queue == o.queue &&
               srcBlend == o.srcBlend && dstBlend == o.dstBlend && cull == o.cull && cutoff == o.cutoff && vertexColors == o.vertexColors &&
               unlit == o.unlit && zWrite == o.zWrite && alphaTest == o.alphaTest && premultiply == o.premultiply;
    }
};

// A renderer seen this frame: its matrices and world box, computed once for
// every camera.
struct FrameObject {
    Renderer* renderer;
    Mesh* mesh;
    Matrix4 model;
    glm::mat3 normal;
    Bounds bounds;
    int layer;
};

struct DrawItem {
    const FrameObject* object = nullptr;   // none for particle systems
    ParticleSystem* particles = nullptr;
    Mesh* mesh = nullptr;
    int subMesh = 0;
    Material* material = nullptr;
    uint32_t look = 0;                           // its material's look in this camera's table
    int queue = 0;
    float distance = 0;
    uint8_t lights = 0;                          // the camera's point lights that can reach it, one bit each
    uint8_t facets = MeshGpu::Facets::kAll;      // the planes of its sub-mesh that may face the camera
};

// A vertex buffer written every frame. Its storage stays allocated across
// frames: each upload goes after the last one, unsynchronised, and the ring
// starts over (after the previous frame is done with it) once it is full, so
// neither the driver nor the allocator hand memory back and forth each frame.
class StreamRing {
public:
    void Create() { glGenBuffers(1, &id_); }
    void Destroy() {
        if (id_) glDeleteBuffers(1, &id_);
        if (fence_) glDeleteSync(fence_);
        id_ = 0;
        fence_ = nullptr;
    }
    GLuint id() const { return id_; }
    // Copies `bytes` into the buffer (bound to GL_ARRAY_BUFFER on return) at
    // an offset that is a multiple of `align`; returns the offset.
    size_t Upload(const void* data, size_t bytes, size_t align) {
        glBindBuffer(GL_ARRAY_BUFFER, id_);
        if (bytes == 0) return 0;
        size_t at = (head_ + align - 1) / align * align;
        if (at + bytes > capacity_) {
            if (bytes * 2 > capacity_ || frameBytes_ + bytes > capacity_ / 2) {
                // Grow so that a whole frame fits in half the ring.
                capacity_ = std::max<size_t>({capacity_ * 2, (frameBytes_ + bytes) * 4, 256 * 1024});
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
            } else if (fence_) {
                // What was written before this frame is read by the time the last frame's fence passes.
                glClientWaitSync(fence_, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
            }
            at = 0;
        }
        void* dst = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                                     GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        if (dst) {
            std::memcpy(dst, data, bytes);
            glUnmapBuffer(GL_ARRAY_BUFFER);
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
        }
        head_ = at + bytes;
        frameBytes_ += bytes + align;
        return at;
    }
    // Marks the end of a frame's uploads.
    void EndFrame() {
        if (fence_) glDeleteSync(fence_);
        fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        frameBytes_ = 0;
    }

private:
    GLuint id_ = 0;
    size_t capacity_ = 0, head_ = 0, frameBytes_ = 0;
    GLsync fence_ = nullptr;
};

// Opaque draws of one material and mesh are split into runs, so that the
// runs can go front to back across materials. A group of up to this many
// instances is one draw; a larger one spreads over the view and goes in
// short runs, which keep the order close to nearest first, so that the
// depth test rejects more hidden pixels before they are shaded.
constexpr size_t kMaxRunInstances = 64;
constexpr size_t kLongGroupRun = 16;

// The software rasteriser starts on a frame's pixels only when its draws are
// flushed to it, and sets the draws up on the thread that issues them. A
// camera's draws are handed over in two parts, so that its threads shade
// the first (nearest) half while the rest is set up; a small view goes in
// one part. More parts gain little on an idle machine and lose on a busy
// one: each hand-over wakes every thread, and a part is done only when the
// slowest of them is.
constexpr size_t kFlushParts = 2;
constexpr size_t kMinFlushTriangles = 8192;

// Facet tables cost one index list per set of planes; past this many
// triangles a sub-mesh keeps only its own range.
constexpr size_t kMaxFacetTriangles = 256;

// Fills `f` when the triangles of `tri` (indices into `v`, at `first` in
// the index buffer) lie on at most Facets::kMaxPlanes planes, appending the
// index list of every partial set of planes to `idx`; leaves it empty when
// they do not, or when a triangle has no area and so no side.
void BuildFacets(const std::vector<Vector3>& v, const std::vector<int>& tri, uint32_t first, MeshGpu::Facets& f, std::vector<uint32_t>& idx) {
    using Facets = MeshGpu::Facets;
    f.planeCount = 0;
    const size_t triangles = tri.size() / 3;
    if (triangles == 0 || triangles > kMaxFacetTriangles) return;
    float extent = 0;
    for (int i : tri) extent = std::max({extent, std::abs(v[i].x), std::abs(v[i].y), std::abs(v[i].z)});
    const float distanceTolerance = 1e-5f * std::max(extent, 1e-6f);
    std::vector<uint8_t> planeOf(triangles);
    int count = 0;
    for (size_t t = 0; t < triangles; ++t) {
        const Vector3 &a = v[tri[t * 3]], &b = v[tri[t * 3 + 1]], &c = v[tri[t * 3 + 2]];
        // Clockwise seen from the front, in this left-handed space: the
        // cross product points to the front.
        Vector3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        if (!(len > 1e-12f * std::max(extent * extent, 1e-12f))) return;
        n /= len;
        int p = 0;
        while (p < count && !(glm::dot(f.normal[p], n) > 1 - 1e-6f && std::abs(glm::dot(f.normal[p], a - f.point[p])) <= distanceTolerance)) ++p;
        if (p == count) {
            if (count == Facets::kMaxPlanes) return;
            f.normal[p] = n;
            f.point[p] = a;
            ++count;
        }
        planeOf[t] = static_cast<uint8_t>(p);
    }
    const unsigned all = (1u << count) - 1;
    for (unsigned mask = 0; mask < (1u << Facets::kMaxPlanes); ++mask) f.byMask[mask] = {};
    f.byMask[all] = {first, static_cast<uint32_t>(tri.size())};
    for (unsigned mask = 1; mask < all; ++mask) {
        MeshGpu::Range& r = f.byMask[mask];
        r.first = static_cast<uint32_t>(idx.size());
        for (size_t t = 0; t < triangles; ++t)
            if (mask >> planeOf[t] & 1)
                for (int k = 0; k < 3; ++k) idx.push_back(static_cast<uint32_t>(tri[t * 3 + k]));
        r.count = static_cast<uint32_t>(idx.size()) - r.first;
    }
    f.planeCount = count;
}

} // namespace

struct GlRenderer::Impl {
    GLuint flatProgram = 0;
    GLuint fbo = 0, colorTex = 0, depthRb = 0;
    StreamRing instances;
    GLuint streamVao = 0;
    StreamRing stream;
    GLuint whiteTex = 0;
    std::shared_ptr<Texture> particleDot;
    std::shared_ptr<Material> defaultMaterial, defaultParticleMaterial;
    std::vector<float> instanceData;
    std::vector<float> streamData;
    std::vector<FrameObject> objects;
    std::vector<DrawItem> items;
    struct Batch {
        size_t begin, end, firstInstance;
        float nearest;
    };
    std::vector<Batch> batches;
    std::vector<float> overlayVertices;
    bool baseInstance = false;   // draws can start at an instance (GL 4.2)
    std::vector<Light*> dirLights, pointLights;
    // The looks of this camera's materials, and which is bound.
    std::vector<Look> looks;
    std::unordered_map<const Material*, uint32_t> lookOf;
    static constexpr uint32_t kNoLook = UINT32_MAX;
    uint32_t boundLook = kNoLook;
    RenderStats* stats = nullptr;
    uint64_t frame = 0;   // frames rendered by this context
    std::unordered_set<const Mesh*> warnedMeshes;

    struct LitUniforms {
        GLint viewProj, tex, cutoff, emission, uvst, ambient, dirDir, dirColor, pointPos, pointColor, fog, fogColor, camPos;
    };
    struct LitProgram {
        GLuint id = 0;
        LitUniforms u{};
        uint64_t cameraSerial = 0;   // the camera whose uniforms it holds
        uint8_t lights = 0;          // and which of its point lights
    };
    std::unordered_map<uint32_t, LitProgram> litPrograms;
    LitProgram* currentLit = nullptr;
    uint64_t cameraSerial = 0;
    // What the current camera gives every lit variant.
    struct CameraUniforms {
        uint64_t serial = 0;
        Matrix4 viewProj{1.f};
        int dirCount = 0, pointCount = 0;
        float dirDir[kMaxDirLights * 3] = {}, dirColor[kMaxDirLights * 3] = {};
        float pointPos[kMaxPointLights * 4] = {}, pointColor[kMaxPointLights * 3] = {};
        Color ambient;
        FogSettings fog;
        Vector3 camPos{0.f};
    } camera;
    struct FlatUniforms {
        GLint mvp, tex, tint, premultiply;
    } flat{};

    // The variant for `key`, compiled on first use; none when it fails to build.
    LitProgram* Lit(uint32_t key) {
        auto it = litPrograms.find(key);
        if (it != litPrograms.end()) return it->second.id ? &it->second : nullptr;
        LitProgram& lp = litPrograms[key];
        std::string defs = LitDefines(key);
        std::string vs = defs + kLitVS, fs = defs + kLitFS;
        GLuint p = Link(vs.c_str(), fs.c_str());
        if (!p) return nullptr;
        auto L = [&](const char* n) { return glGetUniformLocation(p, n); };
        lp.id = p;
        lp.u = {L("uViewProj"), L("uTex"), L("uCutoff"), L("uEmission"), L("uUVST"), L("uAmbient"), L("uDirDir"),
                L("uDirColor"), L("uPointPos"), L("uPointColor"), L("uFog"), L("uFogColor"), L("uCamPos")};
        glUseProgram(p);
        glUniform1i(lp.u.tex, 0);
        currentLit = nullptr;
        return &lp;
    }

    // `vertexLight`: the mesh's triangles each have one normal and only
    // their front faces are drawn.
    uint32_t KeyOf(const Material& m, int pointCount, bool vertexLight) const {
        uint32_t k = vertexLight && pointCount == 0 && !m.unlit ? LitKey::VertexLight : 0;
        if (m.mainTexture) k |= LitKey::Texture;
        if (m.vertexColors) k |= LitKey::VertexColors;
        if (m.premultiply()) k |= LitKey::Premultiply;
        if (m.alphaTest()) k |= LitKey::AlphaTest;
        if (m.unlit) return k | LitKey::Unlit | (camera.fog.enabled ? LitKey::Fog : 0);
        if (camera.fog.enabled) k |= LitKey::Fog;
        return k | static_cast<uint32_t>(camera.dirCount) << LitKey::DirShift | static_cast<uint32_t>(pointCount) << LitKey::PointShift;
    }

    // Binds the material's variant for the point lights in `lights` (bits
    // over the camera's) with the camera's uniforms; false when it cannot be built.
    bool UseLit(const Material& m, uint8_t lights, bool vertexLight) {
        if (m.unlit) lights = 0;
        const int pointCount = std::popcount(lights);
        LitProgram* p = Lit(KeyOf(m, pointCount, vertexLight));
        if (!p) return false;
        if (p != currentLit) {
            glUseProgram(p->id);
            currentLit = p;
            boundLook = kNoLook;
        }
        if (p->cameraSerial == camera.serial && p->lights == lights) return true;
        const LitUniforms& u = p->u;
        const CameraUniforms& c = camera;
        if (pointCount > 0 && (p->cameraSerial != camera.serial || p->lights != lights)) {
            // In the camera's order, so that each pixel sums its lights as it
            // would with all of them (the others add exactly nothing there).
            float pos[kMaxPointLights * 4], color[kMaxPointLights * 3];
            int n = 0;
            for (int i = 0; i < c.pointCount; ++i) {
                if (!(lights >> i & 1)) continue;
                std::memcpy(pos + n * 4, c.pointPos + i * 4, 4 * sizeof(float));
                std::memcpy(color + n * 3, c.pointColor + i * 3, 3 * sizeof(float));
                ++n;
            }
            glUniform4fv(u.pointPos, n, pos);
            glUniform3fv(u.pointColor, n, color);
        }
        p->lights = lights;
        if (p->cameraSerial == camera.serial) return true;
        p->cameraSerial = camera.serial;
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &c.viewProj[0][0]);
        glUniform3f(u.ambient, c.ambient.r, c.ambient.g, c.ambient.b);
        if (c.dirCount > 0) {
            glUniform3fv(u.dirDir, c.dirCount, c.dirDir);
            glUniform3fv(u.dirColor, c.dirCount, c.dirColor);
        }
        float span = std::max(c.fog.end - c.fog.start, 1e-3f);
        glUniform3f(u.fog, c.fog.start, 1.f / span, 0);
        glUniform3f(u.fogColor, c.fog.color.r, c.fog.color.g, c.fog.color.b);
        glUniform3f(u.camPos, c.camPos.x, c.camPos.y, c.camPos.z);
        return true;
    }

    bool Init() {
        baseInstance = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");
        // The plainest variant proves the source compiles; the others come on first use.
        if (!Lit(1u << LitKey::DirShift)) return false;
        flatProgram = Link(kFlatVS, kFlatFS);
        if (!flatProgram) return false;
        auto F = [&](const char* n) { return glGetUniformLocation(flatProgram, n); };
        flat = {F("uMVP"), F("uTex"), F("uTint"), F("uPremultiply")};

        instances.Create();
        stream.Create();
        glGenVertexArrays(1, &streamVao);
        glBindVertexArray(streamVao);
        glBindBuffer(GL_ARRAY_BUFFER, stream.id());
        const GLsizei stride = kStreamFloats * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
        glBindVertexArray(0);

        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTex);
        glBindTexture(GL_TEXTURE_2D, whiteTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        // A soft round dot for particles without a texture of their own.
        const int n = 32;
        std::vector<uint8_t> px(n * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float a = std::clamp(1.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
                a = a * a * (3 - 2 * a);
                uint8_t* p = &px[(y * n + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(a * 255);
            }
        particleDot = Texture::FromRGBA(n, n, std::move(px));
        defaultMaterial = Material::Create(Color::White());
        defaultMaterial->name = "Default-Material";
        defaultParticleMaterial = Material::Create(Color::White());
        defaultParticleMaterial->name = "Default-Particle";
        defaultParticleMaterial->SetFadeMode();
        defaultParticleMaterial->mainTexture = particleDot;
        return true;
    }

    void Destroy() {
        for (auto& [key, l] : litPrograms)
            if (l.id) glDeleteProgram(l.id);
        litPrograms.clear();
        currentLit = nullptr;
        if (flatProgram) glDeleteProgram(flatProgram);
        DestroyTarget();
        instances.Destroy();
        glDeleteVertexArrays(1, &streamVao);
        stream.Destroy();
        glDeleteTextures(1, &whiteTex);
    }

    bool CreateTarget(int w, int h) {
        DestroyTarget();
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenTextures(1, &colorTex);
        glBindTexture(GL_TEXTURE_2D, colorTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0);
        glGenRenderbuffers(1, &depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("Renderer: frame buffer incomplete (" + std::to_string(status) + ")");
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }

    void DestroyTarget() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (colorTex) glDeleteTextures(1, &colorTex);
        if (depthRb) glDeleteRenderbuffers(1, &depthRb);
        fbo = colorTex = depthRb = 0;
    }

    // ------------------------------------------------------------ uploads

    GLuint TextureHandle(Texture* t) {
        if (!t || t->width <= 0 || t->height <= 0) return whiteTex;
        if (t->glGeneration != g_generation) {
            t->glHandle = 0;
            t->uploadedVersion = 0;
        }
        if (t->uploadedVersion != t->version && !t->EnsurePixels()) return whiteTex;
        if (!t->glHandle) {
            GLuint h = 0;
            glGenTextures(1, &h);
            t->glHandle = h;
            t->glGeneration = g_generation;
        }
        g_resident[t->glHandle] = {t, frame};
        glBindTexture(GL_TEXTURE_2D, t->glHandle);
        if (t->uploadedVersion != t->version) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
            t->ReleasePixels();   // the driver holds them now; a file-backed or generated texture makes them again if asked
            GLint filter = t->linearFilter ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            GLint wrap = t->wrapRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            t->uploadedVersion = t->version;
        }
        return t->glHandle;
    }

    // Gives back the driver's copy of every texture not drawn for a while.
    // Only textures that can be uploaded again unchanged go: their pixels
    // are kept, or their file decodes to the same pixels.
    void EvictIdleTextures() {
        if (++frame % kEvictScanFrames) return;
        for (auto it = g_resident.begin(); it != g_resident.end();) {
            Texture* t = it->second.texture;
            if (frame - it->second.lastDrawn < kEvictAfterFrames || !t->CanRestorePixels()) {
                ++it;
                continue;
            }
            GLuint h = it->first;
            glDeleteTextures(1, &h);
            t->glHandle = 0;
            t->uploadedVersion = 0;
            it = g_resident.erase(it);
        }
    }

    bool EnsureMesh(Mesh* m) {
        MeshGpu& g = m->gpu;
        if (g.generation != g_generation) g = MeshGpu{};
        if (g.vao && g.uploadedVersion == m->version()) return g.valid;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            g.generation = g_generation;
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            const GLsizei stride = kVertexFloats * sizeof(float);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            for (int a = 4; a <= 11; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribDivisor(a, 1);
            }
            glBindVertexArray(0);
        }
        const auto& v = m->vertices();
        const auto& n = m->normals();
        const auto& uv = m->uv();
        const auto& c = m->colors();
        const size_t count = v.size();
        if ((!n.empty() && n.size() != count) || (!uv.empty() && uv.size() != count) || (!c.empty() && c.size() != count)) {
            if (warnedMeshes.insert(m).second)
                Log::Warning("Renderer: mesh '" + m->name + "' has arrays of different lengths than its " + std::to_string(count) +
                             " vertices; missing entries use defaults");
        }
        std::vector<float> data(count * kVertexFloats);
        for (size_t i = 0; i < count; ++i) {
            float* d = &data[i * kVertexFloats];
            d[0] = v[i].x; d[1] = v[i].y; d[2] = v[i].z;
            Vector3 nn = i < n.size() ? n[i] : Vector3(0, 1, 0);
            d[3] = nn.x; d[4] = nn.y; d[5] = nn.z;
            Vector2 t = i < uv.size() ? uv[i] : Vector2(0.f);
            d[6] = t.x; d[7] = t.y;
            Color cc = i < c.size() ? c[i] : Color::White();
            d[8] = cc.r; d[9] = cc.g; d[10] = cc.b; d[11] = cc.a;
        }
        std::vector<uint32_t> idx;
        g.subMeshes.clear();
        bool ok = true;
        for (int s = 0; s < m->subMeshCount(); ++s) {
            const auto& tri = m->triangles(s);
            MeshGpu::Range r;
            r.first = static_cast<uint32_t>(idx.size());
            for (int i : tri) {
                if (i < 0 || static_cast<size_t>(i) >= count) { ok = false; break; }
                idx.push_back(static_cast<uint32_t>(i));
            }
            r.count = static_cast<uint32_t>(idx.size()) - r.first;
            g.subMeshes.push_back(r);
        }
        g.facets.assign(g.subMeshes.size(), {});
        if (!ok) {
            // Vertices shrank below what the triangles use: draw nothing
            // until the arrays agree again.
            if (warnedMeshes.insert(m).second)
                Log::Warning("Renderer: mesh '" + m->name + "' has triangles outside its vertices; not drawn");
            idx.clear();
            for (auto& r : g.subMeshes) r = {};
        } else {
            for (size_t s = 0; s < g.subMeshes.size(); ++s) BuildFacets(v, m->triangles(static_cast<int>(s)), g.subMeshes[s].first, g.facets[s], idx);
        }
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), data.empty() ? nullptr : data.data(), GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * sizeof(uint32_t), idx.empty() ? nullptr : idx.data(), GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        g.uploadedVersion = m->version();
        g.valid = ok && !idx.empty();
        // As uploaded: a missing normal is the default one.
        auto normalAt = [&](int i) { return static_cast<size_t>(i) < n.size() ? n[i] : Vector3(0, 1, 0); };
        g.flatNormals = ok;
        for (int s = 0; s < m->subMeshCount() && g.flatNormals; ++s) {
            const auto& tri = m->triangles(s);
            for (size_t t = 0; t + 2 < tri.size() && g.flatNormals; t += 3)
                g.flatNormals = normalAt(tri[t]) == normalAt(tri[t + 1]) && normalAt(tri[t]) == normalAt(tri[t + 2]);
        }
        return g.valid;
    }

    // ------------------------------------------------------------ state

    void ApplyBlendDepth(const Material& m) {
        if (m.blends()) {
            glEnable(GL_BLEND);
            glBlendFunc(BlendFactor(m.srcBlend()), BlendFactor(m.dstBlend()));
        } else {
            glDisable(GL_BLEND);
        }
        glDepthMask(m.zWrite() ? GL_TRUE : GL_FALSE);
    }

    // Binds a look: the state and uniforms of its first material, which
    // every other material of the look shares but for the colour.
    void ApplyLook(uint32_t look) {
        if (boundLook == look) return;
        boundLook = look;
        const Look& l = looks[look];
        const Material& m = *l.material;
        ApplyBlendDepth(m);
        switch (l.cull) {
            case 0: glDisable(GL_CULL_FACE); break;
            case 1: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
            default: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
        }
        const LitUniforms& lit = currentLit->u;
        if (lit.cutoff >= 0) glUniform1f(lit.cutoff, l.cutoff);
        glUniform3f(lit.emission, m.emission.r, m.emission.g, m.emission.b);
        if (lit.uvst >= 0) glUniform4f(lit.uvst, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x, m.mainTextureOffset.y);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m.mainTexture ? TextureHandle(m.mainTexture.get()) : whiteTex);
    }

    // The lights the camera sees, strongest and nearest first, into `camera`.
    void CollectLights(const Camera& cam, const Frustum& frustum, const FrameSettings& fs) {
        std::vector<Light*>& dirs = dirLights;
        std::vector<Light*>& points = pointLights;
        dirs.clear();
        points.clear();
        for (Light* l : LiveList<Light>::Items()) {
            if (l->intensity <= 0) continue;
            if (l->type == LightType::Directional) dirs.push_back(l);
            else if (frustum.VisibleSphere(l->transform()->position(), l->range)) points.push_back(l);
        }
        std::stable_sort(dirs.begin(), dirs.end(), [](Light* a, Light* b) { return a->intensity > b->intensity; });
        Vector3 camPos = cam.transform()->position();
        std::stable_sort(points.begin(), points.end(), [&](Light* a, Light* b) {
            return glm::distance(a->transform()->position(), camPos) < glm::distance(b->transform()->position(), camPos);
        });
        CameraUniforms& c = camera;
        c.dirCount = std::min<int>(kMaxDirLights, dirs.size());
        c.pointCount = std::min<int>(kMaxPointLights, points.size());
        for (int i = 0; i < c.dirCount; ++i) {
            Vector3 f = dirs[i]->transform()->forward();
            c.dirDir[i * 3] = f.x; c.dirDir[i * 3 + 1] = f.y; c.dirDir[i * 3 + 2] = f.z;
            Color col = dirs[i]->color;
            float k = dirs[i]->intensity;
            c.dirColor[i * 3] = col.r * k; c.dirColor[i * 3 + 1] = col.g * k; c.dirColor[i * 3 + 2] = col.b * k;
        }
        for (int i = 0; i < c.pointCount; ++i) {
            Vector3 p = points[i]->transform()->position();
            c.pointPos[i * 4] = p.x; c.pointPos[i * 4 + 1] = p.y; c.pointPos[i * 4 + 2] = p.z;
            c.pointPos[i * 4 + 3] = 1.f / std::max(points[i]->range, 1e-3f);
            Color col = points[i]->color;
            float k = points[i]->intensity;
            c.pointColor[i * 3] = col.r * k; c.pointColor[i * 3 + 1] = col.g * k; c.pointColor[i * 3 + 2] = col.b * k;
        }
        c.ambient = fs.ambient;
        c.fog = fs.fog;
        c.camPos = camPos;
    }

    void Draw(GLenum mode, GLsizei first, GLsizei count) {
        glDrawArrays(mode, first, count);
        ++stats->drawCalls;
    }

    // ------------------------------------------------------------ frame

    void GatherObjects() {
        objects.clear();
        for (Renderer* r : LiveList<Renderer>::Items()) {
            Mesh* m = r->RenderMesh();
            if (!m || m->vertexCount() == 0 || m->triangleCount() == 0) continue;
            Renderer::WorldCache& c = r->worldCache;
            const uint64_t version = r->transform()->Version();
            if (c.mesh != m || c.transformVersion != version || c.meshVersion != m->version()) {
                c.mesh = m;
                c.transformVersion = version;
                c.meshVersion = m->version();
                c.model = r->transform()->localToWorldMatrix();
                c.normal = glm::transpose(glm::inverse(glm::mat3(c.model)));
                c.bounds = m->bounds().Transformed(c.model);
            }
            FrameObject o;
            o.renderer = r;
            o.mesh = m;
            o.model = c.model;
            o.normal = c.normal;
            o.bounds = c.bounds;
            o.layer = r->gameObject()->layer & 31;
            objects.push_back(o);
        }
    }

    void DrawSky(const Color& bg) {
        // A vertical gradient: the background colour at the top, paler at the horizon.
        Color top = bg, bottom = Color::Lerp(bg, Color(1, 1, 1, 1), 0.45f);
        top.a = bottom.a = 1;
        float v[6][kStreamFloats];
        auto set = [&](int i, float x, float y, const Color& c) {
            float d[kStreamFloats] = {x, y, 0, 0, 0, c.r, c.g, c.b, c.a};
            std::memcpy(v[i], d, sizeof d);
        };
        set(0, -1, -1, bottom); set(1, 1, -1, bottom); set(2, 1, 1, top);
        set(3, -1, -1, bottom); set(4, 1, 1, top); set(5, -1, 1, top);
        glUseProgram(flatProgram);
        Matrix4 id(1.f);
        glUniformMatrix4fv(flat.mvp, 1, GL_FALSE, &id[0][0]);
        glUniform4f(flat.tint, 1, 1, 1, 1);
        glUniform1i(flat.premultiply, 0);
        glUniform1i(flat.tex, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, whiteTex);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        currentLit = nullptr;
        glBindVertexArray(streamVao);
        size_t at = stream.Upload(v, sizeof v, kStreamFloats * sizeof(float));
        Draw(GL_TRIANGLES, static_cast<GLsizei>(at / (kStreamFloats * sizeof(float))), 6);
        glBindVertexArray(0);
    }

    void DrawParticles(ParticleSystem* ps, const Matrix4& viewProj, const Camera& cam) {
        const auto& parts = ps->particles();
        if (parts.empty()) return;
        Material* mat = ps->material ? ps->material.get() : defaultParticleMaterial.get();
        Vector3 right = cam.transform()->right(), up = cam.transform()->up();
        bool local = ps->main.simulationSpace == ParticleSystemSimulationSpace::Local;
        Matrix4 toWorld = local ? ps->transform()->localToWorldMatrix() : Matrix4(1.f);
        streamData.resize(parts.size() * 6 * kStreamFloats);
        float* d = streamData.data();
        auto put = [&](const Vector3& p, float u, float v, const Color& c) {
            d[0] = p.x; d[1] = p.y; d[2] = p.z; d[3] = u; d[4] = v; d[5] = c.r; d[6] = c.g; d[7] = c.b; d[8] = c.a;
            d += kStreamFloats;
        };
        for (auto& p : parts) {
            Vector3 c = local ? Vector3(toWorld * Vector4(p.position, 1.f)) : p.position;
            Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            Vector3 a = c - r - u, b = c + r - u, e = c + r + u, f = c - r + u;
            put(a, 0, 1, p.color); put(b, 1, 1, p.color); put(e, 1, 0, p.color);
            put(a, 0, 1, p.color); put(e, 1, 0, p.color); put(f, 0, 0, p.color);
        }
        glUseProgram(flatProgram);
        glUniformMatrix4fv(flat.mvp, 1, GL_FALSE, &viewProj[0][0]);
        glUniform4f(flat.tint, mat->color.r, mat->color.g, mat->color.b, mat->color.a);
        glUniform1i(flat.premultiply, mat->premultiply() ? 1 : 0);
        glUniform1i(flat.tex, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureHandle(mat->mainTexture ? mat->mainTexture.get() : particleDot.get()));
        ApplyBlendDepth(*mat);
        glDisable(GL_CULL_FACE);
        currentLit = nullptr;
        glBindVertexArray(streamVao);
        size_t at = stream.Upload(streamData.data(), streamData.size() * sizeof(float), kStreamFloats * sizeof(float));
        Draw(GL_TRIANGLES, static_cast<GLsizei>(at / (kStreamFloats * sizeof(float))), static_cast<GLsizei>(parts.size() * 6));
        glBindVertexArray(0);
        stats->particles += static_cast<int>(parts.size());
        boundLook = kNoLook;
    }

    // One camera's view: its part of the target cleared, what it sees in draw
    // order, batched, its instance data uploaded, its lights, then the draws.
    void DrawCamera(Camera& cam, int fbW, int fbH, const FrameSettings& fs) {
        if (!SetViewport(cam, fbW, fbH)) return;
        ClearView(cam);
        Matrix4 viewProj = cam.projectionMatrix() * cam.worldToCameraMatrix();
        Frustum frustum(viewProj);
        camera.serial = ++cameraSerial;
        camera.viewProj = viewProj;
        CollectLights(cam, frustum, fs);
        CollectItems(cam, frustum);
        SortItems();
        BatchItems();
        const size_t instanceBase = UploadInstances();
        DrawBatches(cam, viewProj, instanceBase);
    }

    // The camera's pixel rectangle, clamped to the target, as viewport and
    // scissor; false when nothing of it is on the target.
    bool SetViewport(const Camera& cam, int fbW, int fbH) {
        Vector4 r = cam.pixelRect();
        int x = static_cast<int>(std::floor(r.x)), y = static_cast<int>(std::floor(r.y));
        int w = static_cast<int>(std::ceil(r.x + r.z)) - x, h = static_cast<int>(std::ceil(r.y + r.w)) - y;
        x = std::clamp(x, 0, fbW); y = std::clamp(y, 0, fbH);
        w = std::clamp(w, 0, fbW - x); h = std::clamp(h, 0, fbH - y);
        if (w <= 0 || h <= 0) return false;
        ++stats->cameras;
        glViewport(x, y, w, h);
        glScissor(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);
        return true;
    }

    void ClearView(const Camera& cam) {
        glDepthMask(GL_TRUE);
        switch (cam.clearFlags) {
            case CameraClearFlags::Skybox:
                DrawSky(cam.backgroundColor);
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::SolidColor:
                glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1.f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
            case CameraClearFlags::Nothing: break;
        }
    }

    // The objects and particle systems the camera sees: one item per
    // sub-mesh, with its material's queue and its distance.
    void CollectItems(const Camera& cam, const Frustum& frustum) {
        Vector3 camPos = cam.transform()->position();
        const Vector3 camForward = cam.transform()->forward();
        const Vector3 towardsOrthographicCamera = -camForward;
        // Pixels a unit covers at unit distance (or at any, looking orthographically).
        const float halfHeight = cam.pixelRect().w * 0.5f;
        const float pixelsPerUnit = cam.orthographic ? halfHeight / std::max(cam.orthographicSize, 1e-6f)
                                                     : halfHeight / std::tan(glm::radians(std::clamp(cam.fieldOfView, 1e-3f, 179.f)) * 0.5f);
        items.clear();
        looks.clear();
        lookOf.clear();
        const Material* lastMaterial = nullptr;
        uint32_t lastLook = 0;
        for (const FrameObject& o : objects) {
            if (!(cam.cullingMask & (1 << o.layer))) continue;
            if (!frustum.Visible(o.bounds)) {
                ++stats->culled;
                continue;
            }
            ++stats->objects;
            const auto& mats = o.renderer->sharedMaterials;
            float dist = glm::dot(o.bounds.center - camPos, o.bounds.center - camPos);
            Mesh* mesh = o.mesh;
            if (mesh->coarser) {
                // The curves' radius in the world: stretched at most by the
                // longest axis of the matrix (an ellipse strays from its chords
                // no more than a circle of its longest radius).
                const glm::mat3 m3(o.model);
                const float curve = mesh->curveRadius *
                                    std::sqrt(std::max({glm::dot(m3[0], m3[0]), glm::dot(m3[1], m3[1]), glm::dot(m3[2], m3[2])}));
                // Seen in perspective, at the object's nearest depth, and
                // stretched by the slant of its line of sight (distance over depth).
                const float depth = glm::dot(o.bounds.center - camPos, camForward);
                const float nearest = depth - glm::length(o.bounds.extents);
                if (cam.orthographic || nearest > 0) {
                    const float pixels = cam.orthographic ? curve * pixelsPerUnit : curve * pixelsPerUnit * std::sqrt(dist) / (depth * nearest);
                    while (mesh->coarser && pixels < mesh->coarserBelowPixels) mesh = mesh->coarser.get();
                }
            }
            int subs = std::max(1, mesh->subMeshCount());
            const uint8_t lights = LightsReaching(o.bounds);
            // A mirroring matrix turns the winding, and with it which side the driver culls.
            const bool facesKnown = glm::determinant(glm::mat3(o.model)) > 0 && EnsureMesh(mesh);
            for (int s = 0; s < subs; ++s) {
                Material* m = mats.empty() ? defaultMaterial.get() : mats[std::min<size_t>(s, mats.size() - 1)].get();
                if (!m) m = defaultMaterial.get();
                DrawItem it;
                it.object = &o;
                it.mesh = mesh;
                it.subMesh = s;
                it.material = m;
                if (m != lastMaterial) {
                    lastMaterial = m;
                    lastLook = LookIndex(m);
                }
                it.look = lastLook;
                it.queue = m->renderQueue();
                it.distance = dist;
                it.lights = m->unlit ? 0 : lights;
                if (facesKnown && static_cast<size_t>(s) < mesh->gpu.facets.size() && looks[it.look].cull == 2) {
                    const MeshGpu::Facets& f = mesh->gpu.facets[s];
                    if (f.planeCount > 0) {
                        it.facets = FacingPlanes(f, o, camPos, cam.orthographic ? &towardsOrthographicCamera : nullptr);
                        if (it.facets == 0) continue;   // every face turned away
                        if (it.facets == (1u << f.planeCount) - 1) it.facets = MeshGpu::Facets::kAll;
                    }
                }
                items.push_back(it);
            }
        }
        for (ParticleSystem* ps : LiveList<ParticleSystem>::Items()) {
            if (ps->particles().empty()) continue;
            if (!(cam.cullingMask & (1 << (ps->gameObject()->layer & 31)))) continue;
            Bounds b = ps->bounds();
            if (!frustum.Visible(b)) continue;
            DrawItem it;
            it.particles = ps;
            it.material = ps->material ? ps->material.get() : defaultParticleMaterial.get();
            it.look = LookIndex(it.material);
            it.queue = it.material->renderQueue();
            it.distance = glm::dot(b.center - camPos, b.center - camPos);
            items.push_back(it);
        }
    }

    // The camera's point lights for an object in `b`: all of them (bits over
    // the camera's) if any reaches into it, else none, since a light out of
    // range adds exactly nothing to its pixels. All rather than just those
    // that reach, so that objects near lights still batch together. A small
    // margin keeps a light whose range ends at the bounds, against rounding.
    uint8_t LightsReaching(const Bounds& b) const {
        const uint8_t all = static_cast<uint8_t>((1u << camera.pointCount) - 1);
        const Vector3 lo = b.min(), hi = b.max();
        for (int i = 0; i < camera.pointCount; ++i) {
            const Vector3 p(camera.pointPos[i * 4], camera.pointPos[i * 4 + 1], camera.pointPos[i * 4 + 2]);
            const float range = 1.f / camera.pointPos[i * 4 + 3];
            const Vector3 gap = glm::max(lo - p, glm::max(p - hi, Vector3(0.f)));
            const float reach = range * 1.001f + 1e-4f;
            if (glm::dot(gap, gap) <= reach * reach) return all;
        }
        return 0;
    }

    // The look of `m` in this camera's table, added on first sight.
    uint32_t LookIndex(const Material* m) {
        auto [at, added] = lookOf.try_emplace(m, 0);
        if (!added) return at->second;
        const Look look = Look::Of(*m);
        uint32_t i = 0;
        while (i < looks.size() && !looks[i].SameAs(look)) ++i;
        if (i == looks.size()) looks.push_back(look);
        at->second = i;
        return i;
    }

    // Bits over the facet planes that may face the camera (at `camPos`, or
    // along `towardsCamera` for an orthographic one), worked out in the
    // mesh's own space: a plane's side is the same there as in the world.
    // A plane counts as turned away only when the camera sits behind it by a
    // clear angle (about two degrees, more under uneven scale), so that
    // the driver, after its rounding, would have culled all of it anyway.
    static uint8_t FacingPlanes(const MeshGpu::Facets& f, const FrameObject& o, const Vector3& camPos, const Vector3* towardsCamera) {
        // The model's inverse is the transpose of the normal matrix, so that
        // world offsets come back as `toLocal * offset`.
        const glm::mat3 toLocal = glm::transpose(o.normal);
        const glm::mat3 linear(o.model);
        // How far a length can stretch between the spaces, both ways.
        auto norm = [](const glm::mat3& m) { return std::sqrt(glm::dot(m[0], m[0]) + glm::dot(m[1], m[1]) + glm::dot(m[2], m[2])); };
        const float margin = 0.01f * norm(o.normal) * norm(linear);
        const Vector3 eye = towardsCamera ? toLocal * *towardsCamera : toLocal * (camPos - Vector3(o.model[3]));
        uint8_t bits = 0;
        for (int i = 0; i < f.planeCount; ++i) {
            const Vector3 to = towardsCamera ? eye : eye - f.point[i];
            if (glm::dot(f.normal[i], to) >= -margin * glm::length(to)) bits |= static_cast<uint8_t>(1u << i);
        }
        return bits;
    }

    // Opaque queues: grouped by material and mesh (for instancing), near to
    // far inside a group. Transparent queues: far to near.
    void SortItems() {
        std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.queue != b.queue) return a.queue < b.queue;
            if (a.queue >= RenderQueue::Transparent) {
                if (a.distance != b.distance) return a.distance > b.distance;
                return a.look < b.look;
            }
            if (a.look != b.look) return a.look < b.look;
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
            if (a.lights != b.lights) return a.lights < b.lights;
            if (a.facets != b.facets) return a.facets < b.facets;
            return a.distance < b.distance;
        });
    }

    // Runs of equal mesh, sub-mesh and material share one instanced draw.
    void BatchItems() {
        batches.clear();
        for (size_t i = 0; i < items.size();) {
            size_t j = i + 1;
            size_t run = SIZE_MAX;
            if (!items[i].particles) {
                while (j < items.size() && !items[j].particles && items[j].mesh == items[i].mesh && items[j].subMesh == items[i].subMesh &&
                       items[j].look == items[i].look && items[j].lights == items[i].lights && items[j].facets == items[i].facets)
                    ++j;
                if (items[i].queue < RenderQueue::Transparent && j - i > kMaxRunInstances) run = kLongGroupRun;
            }
            for (; i < j; i += std::min(run, j - i)) batches.push_back({i, i + std::min(run, j - i), 0, items[i].distance});
        }
        // Opaque runs front to back within their queue, so that the depth test
        // rejects hidden pixels before they are shaded.
        for (size_t i = 0; i < batches.size();) {
            size_t j = i + 1;
            const int queue = items[batches[i].begin].queue;
            while (j < batches.size() && items[batches[j].begin].queue == queue) ++j;
            if (queue < RenderQueue::Transparent)
                std::stable_sort(batches.begin() + static_cast<std::ptrdiff_t>(i), batches.begin() + static_cast<std::ptrdiff_t>(j),
                                 [](const Batch& x, const Batch& y) { return x.nearest < y.nearest; });
            i = j;
        }
    }

    // Instance data in draw order; returns its offset in the instance buffer.
    size_t UploadInstances() {
        instanceData.clear();
        size_t instanceCount = 0;
        for (Batch& b : batches) {
            if (items[b.begin].particles) continue;
            b.firstInstance = instanceCount;
            for (size_t k = b.begin; k < b.end; ++k) {
                const FrameObject& o = *items[k].object;
                const float* mm = &o.model[0][0];
                instanceData.insert(instanceData.end(), mm, mm + 16);
                const float* nm = &o.normal[0][0];
                instanceData.insert(instanceData.end(), nm, nm + 9);
                const Color& c = items[k].material->color;
                instanceData.insert(instanceData.end(), {c.r, c.g, c.b, c.a});
            }
            instanceCount += b.end - b.begin;
        }
        const GLsizei stride = kInstanceFloats * sizeof(float);
        return instances.Upload(instanceData.data(), instanceData.size() * sizeof(float), stride);
    }

    // The index range a batch draws; none when its mesh cannot be drawn.
    const MeshGpu::Range* RangeOf(const Batch& b) {
        const DrawItem& it = items[b.begin];
        if (!EnsureMesh(it.mesh)) return nullptr;
        const auto& subs = it.mesh->gpu.subMeshes;
        const size_t s = std::min<size_t>(it.subMesh, subs.size() - 1);
        const MeshGpu::Range& r = it.facets != MeshGpu::Facets::kAll && s < it.mesh->gpu.facets.size() && it.mesh->gpu.facets[s].planeCount > 0
                                      ? it.mesh->gpu.facets[s].byMask[it.facets]
                                      : subs[s];
        return r.count ? &r : nullptr;
    }

    void DrawBatches(const Camera& cam, const Matrix4& viewProj, size_t instanceBase) {
        const GLsizei stride = kInstanceFloats * sizeof(float);
        size_t viewTriangles = 0;
        for (const Batch& b : batches)
            if (!items[b.begin].particles)
                if (const MeshGpu::Range* r = RangeOf(b)) viewTriangles += r->count / 3 * (b.end - b.begin);
        const size_t part = std::max(kMinFlushTriangles, viewTriangles / kFlushParts + 1);
        size_t sinceFlush = 0;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW);
        currentLit = nullptr;
        for (auto& b : batches) {
            DrawItem& it = items[b.begin];
            if (it.particles) {
                DrawParticles(it.particles, viewProj, cam);
                continue;
            }
            const MeshGpu::Range* r = RangeOf(b);
            if (!r) continue;
            const MeshGpu::Range& range = *r;
            if (!UseLit(*it.material, it.lights, it.mesh->gpu.flatNormals && looks[it.look].cull == 2)) continue;
            ApplyLook(it.look);
            MeshGpu& g = it.mesh->gpu;
            glBindVertexArray(g.vao);
            // With a base instance, a mesh's instance attributes are pointed
            // at the frame's instance data once, not for every draw: the
            // driver sets up its vertex fetch again whenever they move.
            const size_t base = instanceBase + (baseInstance ? 0 : b.firstInstance * stride);
            if (g.instanceOffset != base) {
                glBindBuffer(GL_ARRAY_BUFFER, instances.id());
                for (int c = 0; c < 4; ++c)
                    glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
                for (int c = 0; c < 3; ++c)
                    glVertexAttribPointer(8 + c, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + (16 + c * 3) * sizeof(float)));
                glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + 25 * sizeof(float)));
                g.instanceOffset = base;
            }
            GLsizei n = static_cast<GLsizei>(b.end - b.begin);
            const void* indices = reinterpret_cast<void*>(range.first * sizeof(uint32_t));
            if (baseInstance)
                glDrawElementsInstancedBaseInstance(GL_TRIANGLES, range.count, GL_UNSIGNED_INT, indices, n, static_cast<GLuint>(b.firstInstance));
            else
                glDrawElementsInstanced(GL_TRIANGLES, range.count, GL_UNSIGNED_INT, indices, n);
            ++stats->drawCalls;
            ++stats->batches;
            stats->triangles += static_cast<int>(range.count / 3) * n;
            sinceFlush += range.count / 3 * (b.end - b.begin);
            if (sinceFlush >= part) {
                glFlush();
                sinceFlush = 0;
            }
        }
        glBindVertexArray(0);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        boundLook = kNoLook;
    }
};

// ---------------------------------------------------------------- overlays

namespace {

class GlOverlaySink : public OverlaySink {
public:
    GlOverlaySink(GlRenderer::Impl& impl, int w, int h, std::function<GLuint(const Texture*)> tex)
        : impl_(impl), w_(w), h_(h), tex_(std::move(tex)), pending_(impl.overlayVertices) {
        pending_.clear();
    }

    void DrawTriangles(const Texture* texture, const OverlayVertex* v, size_t count, const ScreenRect* clip) override {
        count -= count % 3;
        if (!count) return;
        bool hasClip = clip != nullptr;
        ScreenRect c = clip ? *clip : ScreenRect{};
        if (!pending_.empty() && (texture != texture_ || hasClip != hasClip_ ||
                                  (hasClip && (c.x != clip_.x || c.y != clip_.y || c.w != clip_.w || c.h != clip_.h))))
            Flush();
        texture_ = texture;
        hasClip_ = hasClip;
        clip_ = c;
        for (size_t i = 0; i < count; ++i) {
            const OverlayVertex& o = v[i];
            float d[kStreamFloats] = {o.position.x, o.position.y, 0, o.uv.x, o.uv.y, o.color.r, o.color.g, o.color.b, o.color.a};
            pending_.insert(pending_.end(), d, d + kStreamFloats);
        }
    }
    int ScreenWidth() const override { return w_; }
    int ScreenHeight() const override { return h_; }

    void Flush() {
        if (pending_.empty()) return;
        if (hasClip_) {
            int x = static_cast<int>(std::floor(clip_.x)), y = static_cast<int>(std::floor(clip_.y));
            int x2 = static_cast<int>(std::ceil(clip_.x + clip_.w)), y2 = static_cast<int>(std::ceil(clip_.y + clip_.h));
            glEnable(GL_SCISSOR_TEST);
            glScissor(x, h_ - y2, std::max(0, x2 - x), std::max(0, y2 - y));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex_(texture_));
        const size_t vertexBytes = kStreamFloats * sizeof(float);
        size_t at = impl_.stream.Upload(pending_.data(), pending_.size() * sizeof(float), vertexBytes);
        impl_.Draw(GL_TRIANGLES, static_cast<GLsizei>(at / vertexBytes), static_cast<GLsizei>(pending_.size() / kStreamFloats));
        pending_.clear();
    }

private:
    GlRenderer::Impl& impl_;
    int w_, h_;
    std::function<GLuint(const Texture*)> tex_;
    std::vector<float>& pending_;   // the renderer's, kept across frames
    const Texture* texture_ = nullptr;
    bool hasClip_ = false;
    ScreenRect clip_;
};

} // namespace

// ---------------------------------------------------------------- renderer

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() {
    impl_->Destroy();
    g_resident.clear();
    g_contextAlive = false;
    SetMeshReleaseHook(nullptr);
    SetTextureReleaseHook(nullptr);
}

uint64_t GlRenderer::Generation() { return g_generation; }

bool GlRenderer::Init(int width, int height) {
    ++g_generation;
    g_contextAlive = true;
    g_resident.clear();   // handles of an older context died with it
    SetTextureGLGeneration(g_generation);
    SetMeshReleaseHook(&ReleaseMesh);
    SetTextureReleaseHook(&ReleaseTexture);
    if (!impl_->Init()) return false;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    return impl_->CreateTarget(width_, height_);
}

void GlRenderer::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    impl_->CreateTarget(width_, height_);
}

void GlRenderer::RenderFrame(const FrameSettings& fs, RenderStats& stats) {
    auto t0 = std::chrono::steady_clock::now();
    stats = RenderStats{};
    Impl& m = *impl_;
    m.stats = &stats;
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    m.GatherObjects();
    for (Camera* cam : Camera::allCameras()) m.DrawCamera(*cam, width_, height_, fs);

    // Overlays: pixels from the top left, drawn over everything.
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m.flatProgram);
    Matrix4 ortho = glm::ortho(0.f, static_cast<float>(width_), static_cast<float>(height_), 0.f, -1.f, 1.f);
    glUniformMatrix4fv(m.flat.mvp, 1, GL_FALSE, &ortho[0][0]);
    glUniform4f(m.flat.tint, 1, 1, 1, 1);
    glUniform1i(m.flat.premultiply, 0);
    glUniform1i(m.flat.tex, 0);
    glBindVertexArray(m.streamVao);
    GlOverlaySink sink(m, width_, height_, [&m](const Texture* t) { return m.TextureHandle(const_cast<Texture*>(t)); });
    Overlays::DrawAll(sink);
    sink.Flush();
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m.instances.EndFrame();
    m.stream.EndFrame();
    m.EvictIdleTextures();
    stats.cpuMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void GlRenderer::Present(int dw, int dh) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba) {
    rgba.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    std::vector<uint8_t> raw(rgba.size());
    while (glGetError() != GL_NO_ERROR) {}
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const size_t row = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y) std::memcpy(&rgba[y * row], &raw[(height_ - 1 - y) * row], row);
    // The frame is opaque; alpha left by blending is not part of the picture.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

} // namespace engine
