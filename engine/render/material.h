#pragma once
// Materials: colour with alpha, an optional texture, vertex-colour use,
// emission, and the switches that turn a material transparent at run time:
// override tag "RenderType", integer properties "_SrcBlend", "_DstBlend",
// "_ZWrite" (and "_Cull", "_Cutoff"), the keywords "_ALPHATEST_ON",
// "_ALPHABLEND_ON", "_ALPHAPREMULTIPLY_ON", and the render queue. The renderer
// draws queues of 3000 and above after the opaque ones, back to front.
//
// Files "Materials/X.json":
//   { "color": [r,g,b,a] | "#RRGGBBAA", "texture": "Sprites/X", "vertexColors": false,
//     "emission": [r,g,b], "unlit": false, "renderQueue": 2000,
//     "ints": {"_SrcBlend": 5, ...}, "floats": {"_Cutoff": 0.5},
//     "keywords": ["_ALPHABLEND_ON"], "tags": {"RenderType": "Transparent"},
//     "transparent": true }   ("transparent" sets the usual fade mode at once)
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/data/resources.h"
#include "engine/render/texture.h"

namespace engine {

// Blend factors, numbered like the usual engine's BlendMode.
enum class BlendMode {
    Zero = 0, One = 1, DstColor = 2, SrcColor = 3, OneMinusDstColor = 4, SrcAlpha = 5,
    OneMinusSrcColor = 6, DstAlpha = 7, OneMinusDstAlpha = 8, SrcAlphaSaturate = 9, OneMinusSrcAlpha = 10
};

namespace RenderQueue {
constexpr int Background = 1000, Geometry = 2000, AlphaTest = 2450, Transparent = 3000, Overlay = 4000;
}

class Material : public Asset {
public:
    Material();
    explicit Material(const Color& c);
    // A copy of the shared material, as per-renderer instances are.
    std::shared_ptr<Material> Clone() const;
    static std::shared_ptr<Material> Create(const Color& c = Color::White());

    std::string name;
    Color color = Color::White();
    std::shared_ptr<Texture> mainTexture;
    Vector2 mainTextureScale{1.f}, mainTextureOffset{0.f};
    bool vertexColors = false;   // multiply by the mesh's vertex colours
    Color emission = Color::Black();
    bool unlit = false;          // colour as is, no lights

    int renderQueue() const { return renderQueue_; }
    void SetRenderQueue(int q) { renderQueue_ = q; }

    // Named properties, as shader property blocks are used.
    void SetInt(const std::string& name, int v) { ints_[name] = v; }
    int GetInt(const std::string& name) const;
    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    float GetFloat(const std::string& name) const;
    bool HasProperty(const std::string& name) const;
    // "_Color" is the main colour, "_EmissionColor" the emission.
    void SetColor(const std::string& name, const Color& c);
    Color GetColor(const std::string& name) const;

    void EnableKeyword(const std::string& k) { keywords_.insert(k); }
    void DisableKeyword(const std::string& k) { keywords_.erase(k); }
    bool IsKeywordEnabled(const std::string& k) const { return keywords_.count(k) > 0; }
    const std::set<std::string>& shaderKeywords() const { return keywords_; }

    void SetOverrideTag(const std::string& tag, const std::string& value) { tags_[tag] = value; }
    std::string GetTag(const std::string& tag, const std::string& defaultValue = {}) const;

    // The usual run-time switch to alpha-blended ("fade") transparency.
    void SetFadeMode();

    // What the renderer reads.
    BlendMode srcBlend() const { return static_cast<BlendMode>(GetInt("_SrcBlend")); }
    BlendMode dstBlend() const { return static_cast<BlendMode>(GetInt("_DstBlend")); }
    bool zWrite() const { return GetInt("_ZWrite") != 0; }
    int cullMode() const { return GetInt("_Cull"); }   // 0 off, 1 front, 2 back
    bool alphaTest() const { return IsKeywordEnabled("_ALPHATEST_ON"); }
    float cutoff() const { return GetFloat("_Cutoff"); }
    bool premultiply() const { return IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"); }
    bool blends() const { return !(srcBlend() == BlendMode::One && dstBlend() == BlendMode::Zero); }

    // Loads the fields of a material file (see the top of this header).
    bool ApplyJson(const Json& j, const std::string& file);

private:
    int renderQueue_ = RenderQueue::Geometry;
    std::map<std::string, int> ints_;
    std::map<std::string, float> floats_;
    std::set<std::string> keywords_;
    std::map<std::string, std::string> tags_;
};

} // namespace engine
