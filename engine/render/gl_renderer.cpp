#include "engine/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unordered_set>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/live_list.h"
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
constexpr int kInstanceFloats = 25;   // model matrix (16) + normal matrix (9)
constexpr int kVertexFloats = 12;     // position 3, normal 3, uv 2, colour 4
constexpr int kStreamFloats = 9;      // position 3, uv 2, colour 4

const char* kLitVS = R"(#version 330 core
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
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
    vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(iN0, iN1, iN2) * aNormal;
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * w;
}
)";

// Compiled twice: with the alpha-test discard and without it, since a shader
// that may discard loses the early depth test on the software rasteriser.
const char* kLitFS = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform int uFlags;          // 1 texture, 2 vertex colours, 8 premultiply, 16 unlit
uniform float uCutoff;
uniform vec3 uEmission;
uniform vec4 uUVST;
uniform vec3 uAmbient;
uniform int uDirCount;
uniform vec3 uDirDir[2];
uniform vec3 uDirColor[2];
uniform int uPointCount;
uniform vec4 uPointPos[8];   // xyz position, w = 1 / range
uniform vec3 uPointColor[8];
uniform vec4 uFog;           // enabled, start, 1 / (end - start)
uniform vec3 uFogColor;
uniform vec3 uCamPos;
out vec4 fragColor;
void main() {
    vec4 c = uColor;
    if ((uFlags & 1) != 0) {
        vec2 uv = vUV * uUVST.xy + uUVST.zw;
        c *= texture(uTex, vec2(uv.x, 1.0 - uv.y));
    }
    if ((uFlags & 2) != 0) c *= vColor;
#ifdef ALPHA_TEST
    if (c.a < uCutoff) discard;
#endif
    vec3 rgb = c.rgb;
    if ((uFlags & 16) == 0) {
        float nl = dot(vNormal, vNormal);
        vec3 n = nl > 1e-10 ? vNormal * inversesqrt(nl) : vec3(0.0, 1.0, 0.0);
        if (!gl_FrontFacing) n = -n;
        vec3 light = uAmbient;
        for (int i = 0; i < uDirCount; ++i) light += uDirColor[i] * max(dot(n, -uDirDir[i]), 0.0);
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPos[i].xyz - vWorld;
            float dist = length(d);
            float x = dist * uPointPos[i].w;
            float att = clamp(1.0 - x * x, 0.0, 1.0);
            att *= att;
            light += uPointColor[i] * att * max(dot(n, d / max(dist, 1e-4)), 0.0);
        }
        rgb *= light;
    }
    rgb += uEmission;
    if (uFog.x > 0.5) {
        float f = clamp((length(vWorld - uCamPos) - uFog.y) * uFog.z, 0.0, 1.0);
        rgb = mix(rgb, uFogColor, f);
    }
    if ((uFlags & 8) != 0) rgb *= c.a;
    fragColor = vec4(rgb, c.a);
}
)";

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

void ReleaseTexture(unsigned handle) {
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
    int queue = 0;
    float distance = 0;
};

} // namespace

struct GlRenderer::Impl {
    GLuint flatProgram = 0;
    GLuint fbo = 0, colorTex = 0, depthRb = 0;
    GLuint instanceVbo = 0;
    GLuint streamVao = 0, streamVbo = 0;
    GLuint whiteTex = 0;
    std::shared_ptr<Texture> particleDot;
    std::shared_ptr<Material> defaultMaterial, defaultParticleMaterial;
    std::vector<float> instanceData;
    std::vector<float> streamData;
    std::vector<FrameObject> objects;
    std::vector<DrawItem> items;
    const Material* boundMaterial = nullptr;
    RenderStats* stats = nullptr;
    std::unordered_set<const Mesh*> warnedMeshes;

    struct LitUniforms {
        GLint viewProj, color, tex, flags, cutoff, emission, uvst, ambient, dirCount, dirDir, dirColor, pointCount, pointPos,
            pointColor, fog, fogColor, camPos;
    };
    struct LitProgram {
        GLuint id = 0;
        LitUniforms u{};
    };
    LitProgram lits[2];   // [0] opaque and blended, [1] alpha tested
    int currentLit = -1;
    LitUniforms lit{};
    struct FlatUniforms {
        GLint mvp, tex, tint, premultiply;
    } flat{};

    bool Init() {
        for (int v = 0; v < 2; ++v) {
            std::string fs = std::string("#version 330 core\n") + (v ? "#define ALPHA_TEST\n" : "") + kLitFS;
            GLuint p = Link(kLitVS, fs.c_str());
            if (!p) return false;
            auto L = [&](const char* n) { return glGetUniformLocation(p, n); };
            lits[v].id = p;
            lits[v].u = {L("uViewProj"), L("uColor"), L("uTex"), L("uFlags"), L("uCutoff"), L("uEmission"), L("uUVST"), L("uAmbient"),
                         L("uDirCount"), L("uDirDir"), L("uDirColor"), L("uPointCount"), L("uPointPos"), L("uPointColor"), L("uFog"),
                         L("uFogColor"), L("uCamPos")};
        }
        flatProgram = Link(kFlatVS, kFlatFS);
        if (!flatProgram) return false;
        auto F = [&](const char* n) { return glGetUniformLocation(flatProgram, n); };
        flat = {F("uMVP"), F("uTex"), F("uTint"), F("uPremultiply")};

        glGenBuffers(1, &instanceVbo);
        glGenVertexArrays(1, &streamVao);
        glGenBuffers(1, &streamVbo);
        glBindVertexArray(streamVao);
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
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
        for (auto& l : lits)
            if (l.id) glDeleteProgram(l.id);
        if (flatProgram) glDeleteProgram(flatProgram);
        DestroyTarget();
        glDeleteBuffers(1, &instanceVbo);
        glDeleteVertexArrays(1, &streamVao);
        glDeleteBuffers(1, &streamVbo);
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
        if (!t || t->width <= 0 || t->height <= 0 || t->rgba.size() < static_cast<size_t>(t->width) * t->height * 4) return whiteTex;
        if (t->glGeneration != g_generation) {
            t->glHandle = 0;
            t->uploadedVersion = 0;
        }
        if (!t->glHandle) {
            GLuint h = 0;
            glGenTextures(1, &h);
            t->glHandle = h;
            t->glGeneration = g_generation;
        }
        glBindTexture(GL_TEXTURE_2D, t->glHandle);
        if (t->uploadedVersion != t->version) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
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
            for (int a = 4; a <= 10; ++a) {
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
        if (!ok) {
            // Vertices shrank below what the triangles use: draw nothing
            // until the arrays agree again.
            if (warnedMeshes.insert(m).second)
                Log::Warning("Renderer: mesh '" + m->name + "' has triangles outside its vertices; not drawn");
            idx.clear();
            for (auto& r : g.subMeshes) r = {};
        }
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), data.empty() ? nullptr : data.data(), GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * sizeof(uint32_t), idx.empty() ? nullptr : idx.data(), GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        g.uploadedVersion = m->version();
        g.valid = ok && !idx.empty();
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

    void ApplyLitMaterial(const Material& m) {
        if (boundMaterial == &m) return;
        boundMaterial = &m;
        ApplyBlendDepth(m);
        switch (m.cullMode()) {
            case 0: glDisable(GL_CULL_FACE); break;
            case 1: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
            default: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
        }
        int flags = 0;
        if (m.mainTexture) flags |= 1;
        if (m.vertexColors) flags |= 2;
        if (m.premultiply()) flags |= 8;
        if (m.unlit) flags |= 16;
        glUniform4f(lit.color, m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform1i(lit.flags, flags);
        glUniform1f(lit.cutoff, m.cutoff());
        glUniform3f(lit.emission, m.emission.r, m.emission.g, m.emission.b);
        glUniform4f(lit.uvst, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x, m.mainTextureOffset.y);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m.mainTexture ? TextureHandle(m.mainTexture.get()) : whiteTex);
    }

    void SetLights(const Camera& cam, const Frustum& frustum, const FrameSettings& fs) {
        std::vector<Light*> dirs, points;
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
        int nd = std::min<int>(kMaxDirLights, dirs.size()), np = std::min<int>(kMaxPointLights, points.size());
        float dd[kMaxDirLights * 3] = {}, dc[kMaxDirLights * 3] = {};
        for (int i = 0; i < nd; ++i) {
            Vector3 f = dirs[i]->transform()->forward();
            dd[i * 3] = f.x; dd[i * 3 + 1] = f.y; dd[i * 3 + 2] = f.z;
            Color c = dirs[i]->color;
            float k = dirs[i]->intensity;
            dc[i * 3] = c.r * k; dc[i * 3 + 1] = c.g * k; dc[i * 3 + 2] = c.b * k;
        }
        float pp[kMaxPointLights * 4] = {}, pc[kMaxPointLights * 3] = {};
        for (int i = 0; i < np; ++i) {
            Vector3 p = points[i]->transform()->position();
            pp[i * 4] = p.x; pp[i * 4 + 1] = p.y; pp[i * 4 + 2] = p.z;
            pp[i * 4 + 3] = 1.f / std::max(points[i]->range, 1e-3f);
            Color c = points[i]->color;
            float k = points[i]->intensity;
            pc[i * 3] = c.r * k; pc[i * 3 + 1] = c.g * k; pc[i * 3 + 2] = c.b * k;
        }
        glUniform1i(lit.dirCount, nd);
        glUniform3fv(lit.dirDir, kMaxDirLights, dd);
        glUniform3fv(lit.dirColor, kMaxDirLights, dc);
        glUniform1i(lit.pointCount, np);
        glUniform4fv(lit.pointPos, kMaxPointLights, pp);
        glUniform3fv(lit.pointColor, kMaxPointLights, pc);
        glUniform3f(lit.ambient, fs.ambient.r, fs.ambient.g, fs.ambient.b);
        float span = std::max(fs.fog.end - fs.fog.start, 1e-3f);
        glUniform4f(lit.fog, fs.fog.enabled ? 1.f : 0.f, fs.fog.start, 1.f / span, 0);
        glUniform3f(lit.fogColor, fs.fog.color.r, fs.fog.color.g, fs.fog.color.b);
        glUniform3f(lit.camPos, camPos.x, camPos.y, camPos.z);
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
            FrameObject o;
            o.renderer = r;
            o.mesh = m;
            o.model = r->transform()->localToWorldMatrix();
            o.normal = glm::transpose(glm::inverse(glm::mat3(o.model)));
            o.bounds = m->bounds().Transformed(o.model);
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
        glBindVertexArray(streamVao);
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STREAM_DRAW);
        Draw(GL_TRIANGLES, 0, 6);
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
        glBindVertexArray(streamVao);
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
        glBufferData(GL_ARRAY_BUFFER, streamData.size() * sizeof(float), streamData.data(), GL_STREAM_DRAW);
        Draw(GL_TRIANGLES, 0, static_cast<GLsizei>(parts.size() * 6));
        glBindVertexArray(0);
        stats->particles += static_cast<int>(parts.size());
        boundMaterial = nullptr;
    }

    void DrawCamera(Camera& cam, int fbW, int fbH, const FrameSettings& fs) {
        Vector4 r = cam.pixelRect();
        int x = static_cast<int>(std::floor(r.x)), y = static_cast<int>(std::floor(r.y));
        int w = static_cast<int>(std::ceil(r.x + r.z)) - x, h = static_cast<int>(std::ceil(r.y + r.w)) - y;
        x = std::clamp(x, 0, fbW); y = std::clamp(y, 0, fbH);
        w = std::clamp(w, 0, fbW - x); h = std::clamp(h, 0, fbH - y);
        if (w <= 0 || h <= 0) return;
        ++stats->cameras;
        glViewport(x, y, w, h);
        glScissor(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);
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

        Matrix4 viewProj = cam.projectionMatrix() * cam.worldToCameraMatrix();
        Frustum frustum(viewProj);
        Vector3 camPos = cam.transform()->position();

        items.clear();
        for (const FrameObject& o : objects) {
            if (!(cam.cullingMask & (1 << o.layer))) continue;
            if (!frustum.Visible(o.bounds)) {
                ++stats->culled;
                continue;
            }
            ++stats->objects;
            const auto& mats = o.renderer->sharedMaterials;
            int subs = std::max(1, o.mesh->subMeshCount());
            float dist = glm::dot(o.bounds.center - camPos, o.bounds.center - camPos);
            for (int s = 0; s < subs; ++s) {
                Material* m = mats.empty() ? defaultMaterial.get() : mats[std::min<size_t>(s, mats.size() - 1)].get();
                if (!m) m = defaultMaterial.get();
                DrawItem it;
                it.object = &o;
                it.mesh = o.mesh;
                it.subMesh = s;
                it.material = m;
                it.queue = m->renderQueue();
                it.distance = dist;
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
            it.queue = it.material->renderQueue();
            it.distance = glm::dot(b.center - camPos, b.center - camPos);
            items.push_back(it);
        }
        // Opaque queues: grouped by material and mesh (for instancing), near
        // to far inside a group. Transparent queues: far to near.
        std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.queue != b.queue) return a.queue < b.queue;
            if (a.queue >= RenderQueue::Transparent) {
                if (a.distance != b.distance) return a.distance > b.distance;
                return a.material < b.material;
            }
            if (a.material != b.material) return a.material < b.material;
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
            return a.distance < b.distance;
        });

        // Instance data for every run of equal mesh, sub-mesh and material.
        struct Batch { size_t begin, end, firstInstance; };
        std::vector<Batch> batches;
        instanceData.clear();
        size_t instances = 0;
        for (size_t i = 0; i < items.size();) {
            size_t j = i + 1;
            if (!items[i].particles) {
                while (j < items.size() && !items[j].particles && items[j].mesh == items[i].mesh && items[j].subMesh == items[i].subMesh &&
                       items[j].material == items[i].material)
                    ++j;
                for (size_t k = i; k < j; ++k) {
                    const FrameObject& o = *items[k].object;
                    const float* mm = &o.model[0][0];
                    instanceData.insert(instanceData.end(), mm, mm + 16);
                    const float* nm = &o.normal[0][0];
                    instanceData.insert(instanceData.end(), nm, nm + 9);
                }
            }
            batches.push_back({i, j, instances});
            if (!items[i].particles) instances += j - i;
            i = j;
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, instanceData.size() * sizeof(float), instanceData.empty() ? nullptr : instanceData.data(), GL_STREAM_DRAW);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW);
        bool litBound = false;
        for (auto& b : batches) {
            DrawItem& it = items[b.begin];
            if (it.particles) {
                DrawParticles(it.particles, viewProj, cam);
                litBound = false;
                continue;
            }
            if (!EnsureMesh(it.mesh)) continue;
            const auto& range = it.mesh->gpu.subMeshes[std::min<size_t>(it.subMesh, it.mesh->gpu.subMeshes.size() - 1)];
            if (range.count == 0) continue;
            if (!litBound) {
                // Per-camera uniforms go to both variants at once.
                for (auto& l : lits) {
                    glUseProgram(l.id);
                    lit = l.u;
                    glUniformMatrix4fv(lit.viewProj, 1, GL_FALSE, &viewProj[0][0]);
                    glUniform1i(lit.tex, 0);
                    SetLights(cam, frustum, fs);
                }
                currentLit = -1;
                litBound = true;
            }
            int variant = it.material->alphaTest() ? 1 : 0;
            if (variant != currentLit) {
                currentLit = variant;
                glUseProgram(lits[variant].id);
                lit = lits[variant].u;
                boundMaterial = nullptr;
            }
            ApplyLitMaterial(*it.material);
            glBindVertexArray(it.mesh->gpu.vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            const GLsizei stride = kInstanceFloats * sizeof(float);
            const size_t base = b.firstInstance * stride;
            for (int c = 0; c < 4; ++c)
                glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
            for (int c = 0; c < 3; ++c)
                glVertexAttribPointer(8 + c, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + (16 + c * 3) * sizeof(float)));
            GLsizei n = static_cast<GLsizei>(b.end - b.begin);
            glDrawElementsInstanced(GL_TRIANGLES, range.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(range.first * sizeof(uint32_t)), n);
            ++stats->drawCalls;
            ++stats->batches;
            stats->triangles += static_cast<int>(range.count / 3) * n;
        }
        glBindVertexArray(0);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        boundMaterial = nullptr;
    }
};

// ---------------------------------------------------------------- overlays

namespace {

class GlOverlaySink : public OverlaySink {
public:
    GlOverlaySink(GlRenderer::Impl& impl, int w, int h, std::function<GLuint(const Texture*)> tex)
        : impl_(impl), w_(w), h_(h), tex_(std::move(tex)) {}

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
        glBindBuffer(GL_ARRAY_BUFFER, impl_.streamVbo);
        glBufferData(GL_ARRAY_BUFFER, pending_.size() * sizeof(float), pending_.data(), GL_STREAM_DRAW);
        impl_.Draw(GL_TRIANGLES, 0, static_cast<GLsizei>(pending_.size() / kStreamFloats));
        pending_.clear();
    }

private:
    GlRenderer::Impl& impl_;
    int w_, h_;
    std::function<GLuint(const Texture*)> tex_;
    std::vector<float> pending_;
    const Texture* texture_ = nullptr;
    bool hasClip_ = false;
    ScreenRect clip_;
};

} // namespace

// ---------------------------------------------------------------- renderer

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() {
    impl_->Destroy();
    g_contextAlive = false;
    SetMeshReleaseHook(nullptr);
    SetTextureReleaseHook(nullptr);
}

uint64_t GlRenderer::Generation() { return g_generation; }

bool GlRenderer::Init(int width, int height) {
    ++g_generation;
    g_contextAlive = true;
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
