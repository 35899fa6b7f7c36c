/*
 * Holds the state a surface is drawn with: two colours, a texture, and named ints, floats, tags
 * and keywords. A material starts from the constructor's defaults and is then changed through the
 * setters or by ApplyJson, which turns the fields of a JSON object into the same member writes and
 * setter calls. A loader registered at static initialisation connects this to Resources, so a
 * .json file becomes a Material by way of ApplyJson. Bad input is logged per field and does not
 * throw away the rest of the material.
 */
#include "engine/render/material.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"

namespace engine {

Material::Material() {
    // The blend entries hold BlendMode values as plain ints, the form SetFadeMode writes back
    // under the same names.
    ints_ = {{"_SrcBlend", 1}, {"_DstBlend", 0}, {"_ZWrite", 1}, {"_Cull", 2}};
    floats_ = {{"_Cutoff", 0.5f}};
}

Material::Material(const Color& c) : Material() { color = c; }

std::shared_ptr<Material> Material::Create(const Color& c) { return std::make_shared<Material>(c); }

// Copies every member, then clears the path so the copy no longer carries the resource path of its
// source. Cloning a clone adds the suffix again.
std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>(*this);
    m->name = name + " (Instance)";
    m->path.clear();
    return m;
}

// Ints win, then floats cut toward zero, then 0: the default "_Cutoff" of 0.5 reads as 0 here.
// GetFloat looks in the opposite order, so a name present in both maps can give two different
// answers.
int Material::GetInt(const std::string& n) const {
    auto it = ints_.find(n);
    if (it != ints_.end()) return it->second;
    auto f = floats_.find(n);
    return f != floats_.end() ? static_cast<int>(f->second) : 0;
}

float Material::GetFloat(const std::string& n) const {
    auto it = floats_.find(n);
    if (it != floats_.end()) return it->second;
    auto i = ints_.find(n);
    return i != ints_.end() ? static_cast<float>(i->second) : 0.f;
}

// The three literal names are members rather than map entries, so they count as present even with
// no texture set.
bool Material::HasProperty(const std::string& n) const {
    return n == "_Color" || n == "_EmissionColor" || n == "_MainTex" || ints_.count(n) || floats_.count(n);
}

// Any name but "_EmissionColor" means the main colour, unknown names included; GetColor follows
// the same rule.
void Material::SetColor(const std::string& n, const Color& c) {
    if (n == "_EmissionColor") emission = c;
    else color = c;
}

Color Material::GetColor(const std::string& n) const { return n == "_EmissionColor" ? emission : color; }

std::string Material::GetTag(const std::string& tag, const std::string& def) const {
    auto it = tags_.find(tag);
    return it == tags_.end() ? def : it->second;
}

void Material::SetFadeMode() {
    SetOverrideTag("RenderType", "Transparent");
    SetInt("_SrcBlend", static_cast<int>(BlendMode::SrcAlpha));
    SetInt("_DstBlend", static_cast<int>(BlendMode::OneMinusSrcAlpha));
    SetInt("_ZWrite", 0);
    DisableKeyword("_ALPHATEST_ON");
    EnableKeyword("_ALPHABLEND_ON");
    DisableKeyword("_ALPHAPREMULTIPLY_ON");
    SetRenderQueue(RenderQueue::Transparent);
}

namespace {
// Takes "#rrggbb", "#rrggbbaa" or an array of 3 or 4 numbers; "#ff8000" gives about (1, 0.502, 0,
// 1). Writes out only on success, so a bad value leaves the caller's colour as it was.
bool ReadColor(const Json& v, Color& out) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // sscanf ignores trailing text, so the length test is what rejects longer strings. The
        // short form leaves a at 255, opaque.
        if (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b) == 3) {}
        else if (!(s.size() == 9 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%02x%02x%02x%02x", &r, &g, &b, &a) == 4)) return false;
        out = Color(r / 255.f, g / 255.f, b / 255.f, a / 255.f);
        return true;
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
    // Alpha stays 1 for a three-number array. Array values are not clamped or divided by 255.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        c[i] = v[i].get<float>();
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
}
}

// Returns false if any field failed, but carries on past it, so one pass logs every bad field and
// applies the good ones. Fields apply in the object's iteration order; where "transparent" and
// "ints", "tags", "keywords" or "renderQueue" touch the same setting, the later one wins.
bool Material::ApplyJson(const Json& j, const std::string& file) {
    bool ok = true;
    auto fail = [&](const std::string& key, const std::string& why) {
        Log::Error("Material " + file + ": field '" + key + "': " + why);
        ok = false;
    };
    for (auto& [k, v] : j.items()) {
        if (k == "type" || k == "comment") continue;
        if (k == "name") { if (v.is_string()) name = v.get<std::string>(); else fail(k, "expected a string"); }
        else if (k == "color") { if (!ReadColor(v, color)) fail(k, "expected a colour"); }
        else if (k == "emission") { if (!ReadColor(v, emission)) fail(k, "expected a colour"); }
        else if (k == "texture") {
            if (!v.is_string()) { fail(k, "expected a resource path"); continue; }
            // Assigned before the test, so a failed load replaces the earlier texture; other bad
            // fields keep their old value.
            mainTexture = Resources::Load<Texture>(v.get<std::string>());
            if (!mainTexture) fail(k, "missing texture '" + v.get<std::string>() + "'");
        } else if (k == "textureScale" || k == "textureOffset") {
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) { fail(k, "expected [x, y]"); continue; }
            (k == "textureScale" ? mainTextureScale : mainTextureOffset) = Vector2(v[0].get<float>(), v[1].get<float>());
        } else if (k == "vertexColors") { if (v.is_boolean()) vertexColors = v.get<bool>(); else fail(k, "expected a bool"); }
        else if (k == "unlit") { if (v.is_boolean()) unlit = v.get<bool>(); else fail(k, "expected a bool"); }
        else if (k == "renderQueue") { if (v.is_number_integer()) renderQueue_ = v.get<int>(); else fail(k, "expected an integer"); }
        else if (k == "transparent") { if (v.is_boolean()) { if (v.get<bool>()) SetFadeMode(); } else fail(k, "expected a bool"); }
        else if (k == "ints") {
            if (!v.is_object()) { fail(k, "expected an object"); continue; }
            for (auto& [n, x] : v.items()) {
                // NAN fails both comparisons below, so a non-number takes the same error branch as
                // a number out of range.
                double d = x.is_number() ? x.get<double>() : NAN;
                // The 1.0 makes the bounds doubles, which avoids int overflow, and admits just
                // what still fits once the fraction is cut: 2147483647.5 becomes 2147483647, while
                // 2147483648 is refused before the cast.
                if (d > INT_MIN - 1.0 && d < INT_MAX + 1.0) SetInt(n, static_cast<int>(d));
                else fail(k + "." + n, "expected an integer in range");
            }
        } else if (k == "floats") {
            if (!v.is_object()) { fail(k, "expected an object"); continue; }
            for (auto& [n, x] : v.items()) { if (x.is_number()) SetFloat(n, x.get<float>()); else fail(k + "." + n, "expected a number"); }
        } else if (k == "keywords") {
            if (!v.is_array()) { fail(k, "expected a list"); continue; }
            for (auto& x : v) { if (x.is_string()) EnableKeyword(x.get<std::string>()); else fail(k, "expected strings"); }
        } else if (k == "tags") {
            if (!v.is_object()) { fail(k, "expected an object"); continue; }
            for (auto& [n, x] : v.items()) { if (x.is_string()) SetOverrideTag(n, x.get<std::string>()); else fail(k + "." + n, "expected a string"); }
        } else fail(k, "unknown field");
    }
    return ok;
}

namespace {
// The bool exists so that its initialiser runs the registration.
[[maybe_unused]] const bool kMaterialLoader = [] {
    Resources::RegisterLoader<Material>({".json"}, [](const std::string& file, const std::string& path) -> std::shared_ptr<Asset> {
        std::string text;
        if (!ReadFile(file, text)) return nullptr;
        // With exceptions off, a syntax error yields a discarded value, tested next.
        Json j = Json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            Log::Error("Material " + file + ": not a JSON object");
            return nullptr;
        }
        // "type" is optional. The contains test must come first, since a missing key would
        // otherwise compare as unequal and reject the file.
        if (j.contains("type") && j["type"] != "Material") {
            Log::Error("Material " + file + ": type is not \"Material\"");
            return nullptr;
        }
        auto m = std::make_shared<Material>();
        // Set before ApplyJson so that a "name" field can replace it.
        m->name = path;
        // Bad fields are logged and left at their defaults: a broken colour
        // should not take the whole level down with it.
        m->ApplyJson(j, file);
        return m;
    });
    return true;
}();
}

} // namespace engine
