/*
 * Implements the non-template helpers: naming types, formatting numbers and texts, parsing
 * colours, and editing layouts, materials, textures and object trees. Nothing is remembered
 * between calls apart from two tables built on first use, the number culture and the colour names.
 * A null engine pointer leads to an error line instead of a dereference, and functions that return
 * a pointer may return null, so callers must check. Small functions in unnamed namespaces do the
 * repeated or recursive work once the public ones have checked their arguments.
 */
#include "game/extensions.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

using engine::Color;
using engine::GameObject;
using engine::Log;
using engine::Transform;

// ---------------------------------------------------------------- type names

namespace qx_detail {

std::string FullTypeName(std::type_index t) {
    if (const engine::ComponentType* ct = engine::ComponentRegistry::Get().Find(t)) return ct->name;
    int status = 0;
    // __cxa_demangle allocates its buffer with malloc, so the text is copied and the buffer
    // released with free, which accepts null. After a failure the raw type_info name is used.
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : t.name();
    std::free(d);
    return out;
}

// Keeps qualifiers that belong to template arguments: "a::Box<b::Cop>" becomes "Box<b::Cop>",
// since the second "::" is met at depth 1.
std::string ShortTypeName(std::type_index t) {
    std::string full = FullTypeName(t);
    // Cut at the last "::" outside template arguments.
    int depth = 0;
    size_t cut = 0;
    for (size_t i = 0; i + 1 < full.size(); ++i) {
        if (full[i] == '<') ++depth;
        else if (full[i] == '>') --depth;
        else if (depth == 0 && full[i] == ':' && full[i + 1] == ':') cut = i + 2;
    }
    return full.substr(cut);
}

void LogMissing(const GameObject* that, const std::string& what) {
    Log::Error((that ? that->name : std::string("(no object)")) + " do not have object " + what);
}

} // namespace qx_detail

// ---------------------------------------------------------------- numbers

namespace {

// "{0:00}": at least two digits, the sign in front.
std::string TwoDigits(long long v) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return v < 0 ? "-" + digits : digits;
}

} // namespace

std::string QxFloatExtensions::ToStringTime(float that) {
    // A cast of NaN or of a value beyond the integer range is undefined:
    // NaN reads as 0 and the rest is held to the range.
    long long s = 0;
    if (!std::isnan(that)) {
        // Clamping is done in double because INT_MAX has no exact float: it would round up to
        // 2147483648.
        double d = std::trunc(static_cast<double>(that));
        s = static_cast<long long>(std::clamp(d, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    }
    long long minutes = s / 60;   // truncates toward zero
    long long seconds = s - 60 * minutes;
    return TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

std::string QxIntegerExtensions::ToStringWithSuffix(int num) {
    std::string text = std::to_string(num);
    auto endsWith = [&text](const char* tail) {
        std::string t(tail);
        return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
    };
    // The teens come first, or 112 would match the plain "2" test and become "112nd".
    if (endsWith("11") || endsWith("12") || endsWith("13")) return text + "th";
    if (endsWith("1")) return text + "st";
    if (endsWith("2")) return text + "nd";
    if (endsWith("3")) return text + "rd";
    return text + "th";
}

std::string QxIntegerExtensions::ToDisplay(int num) {
    // call_once builds the culture a single time even if several threads arrive together.
    std::call_once(ciOnce_, [] { ci = std::make_unique<const NumberCulture>(NumberCulture{"en-us", ",", 3}); });
    long long v = num;   // INT_MIN has no positive int
    std::string digits = std::to_string(v < 0 ? -v : v);
    std::string out;
    const int group = std::max(1, ci->groupSize);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever the digits still to come fill whole groups: 1234567 gets
        // one before the 2 (6 left) and one before the 5 (3 left). The i > 0 test keeps 123456
        // from starting with a comma.
        if (i > 0 && (digits.size() - i) % group == 0) out += ci->groupSeparator;
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

// ---------------------------------------------------------------- texts

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes the digits without the "#". On a wrong length or character it returns false and leaves
// `out` as it was; ToColor then answers with the clear colour.
bool ParseHex(const std::string& digits, Color& out) {
    const size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    for (char c : digits)
        if (HexValue(c) < 0) return false;
    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    // Alpha starts at 1 and is overwritten only by the 4 and 8 digit forms.
    float v[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < channels; ++i) {
        // Multiplying by 17 repeats a single digit, so "8" reads as 0x88 (136) and "f" as 255. The
        // long form joins two digits, "a5" being 10 * 16 + 5 = 165.
        int byte = shortForm ? HexValue(digits[i]) * 17 : HexValue(digits[2 * i]) * 16 + HexValue(digits[2 * i + 1]);
        v[i] = byte / 255.f;
    }
    out = Color(v[0], v[1], v[2], v[3]);
    return true;
}

// The usual HTML colour names.
const std::map<std::string, uint32_t>& NamedColors() {
    // Keys are lower case to match the lowered text ToColor looks up, and values are packed as
    // 0xRRGGBB, without alpha.
    static const std::map<std::string, uint32_t> names = {
        {"aqua", 0x00ffff},   {"black", 0x000000},   {"blue", 0x0000ff},    {"brown", 0xa52a2a},
        {"cyan", 0x00ffff},   {"darkblue", 0x00008b}, {"fuchsia", 0xff00ff}, {"gray", 0x808080},
        {"green", 0x008000},  {"grey", 0x808080},    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
        {"magenta", 0xff00ff}, {"maroon", 0x800000},  {"navy", 0x000080},    {"olive", 0x808000},
        {"orange", 0xffa500}, {"purple", 0x800080},  {"red", 0xff0000},     {"silver", 0xc0c0c0},
        {"teal", 0x008080},   {"white", 0xffffff},   {"yellow", 0xffff00},
    };
    return names;
}

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
// The cast matters: toupper and tolower are undefined for negative char values other than EOF.
char ToUpper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char ToLower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

} // namespace

Color QxStringExtensions::ToColor(const std::string& that) {
    Color c;
    // A leading "#" settles the choice: bad hex digits are not tried as a name, and a lone "#"
    // gives the clear colour.
    if (!that.empty() && that[0] == '#') {
        if (ParseHex(that.substr(1), c)) return c;
        return Color::Clear();
    }
    std::string lower;
    for (char ch : that) lower += ToLower(ch);
    auto it = NamedColors().find(lower);
    if (it == NamedColors().end()) return Color::Clear();
    uint32_t rgb = it->second;
    return Color(((rgb >> 16) & 0xff) / 255.f, ((rgb >> 8) & 0xff) / 255.f, (rgb & 0xff) / 255.f, 1.f);
}

std::string QxStringExtensions::ToCapitalize(const std::string& that) {
    if (that.empty()) return {};
    std::string out = that;
    out[0] = ToUpper(out[0]);
    return out;
}

std::string QxStringExtensions::AddSpacesToSentence(const std::string& that) {
    // Same as replacing "([a-z])([A-Z])" with "$1 $2": a match ends on an
    // upper-case letter, so matches never overlap.
    std::string out;
    out.reserve(that.size() + that.size() / 4);
    for (size_t i = 0; i < that.size(); ++i) {
        out += that[i];
        // Both neighbours count, so capitals in a row and digits get no space: "HTMLText" and
        // "Level2Boss" come back unchanged.
        if (i + 1 < that.size() && IsLower(that[i]) && IsUpper(that[i + 1])) out += ' ';
    }
    return out;
}

// Splits at lower-to-upper changes first, so "fast vehicle" and "BonusCop" both become a list of
// words. Each word gets a capital and keeps its other letters, then the first letter of the result
// is lowered.
std::string QxStringExtensions::ToCamelCase(const std::string& that) {
    if (that.empty()) return {};
    std::string spaced = AddSpacesToSentence(that);
    std::string out;
    size_t start = 0;
    // After a trailing space start equals the size; find then returns npos, the part is empty, and
    // start moves past the size to end the loop.
    while (start <= spaced.size()) {
        size_t end = spaced.find(' ', start);
        if (end == std::string::npos) end = spaced.size();
        // Leading, trailing or doubled spaces leave empty parts: skip them
        // instead of reading a first character that is not there.
        if (end > start) {
            out += ToUpper(spaced[start]);
            out.append(spaced, start + 1, end - start - 1);
        }
        start = end + 1;
    }
    if (!out.empty()) out[0] = ToLower(out[0]);
    return out;
}

std::string QxStringExtensions::EnumToString(const std::string& that) {
    if (that.empty()) return {};
    // Spaces go in before lowering, because word boundaries are found by letter case. The text is
    // not empty here, so out[0] is valid.
    std::string out = AddSpacesToSentence(that);
    for (char& c : out) c = ToLower(c);
    out[0] = ToUpper(out[0]);
    return out;
}

// ---------------------------------------------------------------- rectangles

namespace {
bool NoRect(const engine::RectTransform* rect, const char* op) {
    if (rect) return false;
    Log::Error(std::string(op) + ": no rect transform");
    return true;
}
} // namespace

// Each edge setter writes one axis of one corner and reads the other axis back, so SetLeft leaves
// the bottom offset alone.
void QxRectTransformExtensions::SetLeft(engine::RectTransform* rect, float left) {
    if (NoRect(rect, "SetLeft")) return;
    rect->SetOffsetMin({left, rect->OffsetMin().y});
}

// The sign flips because a positive inset moves the upper-right corner inwards: 10 is stored as an
// offset of -10. SetTop does the same on y.
void QxRectTransformExtensions::SetRight(engine::RectTransform* rect, float right) {
    if (NoRect(rect, "SetRight")) return;
    rect->SetOffsetMax({-right, rect->OffsetMax().y});
}

void QxRectTransformExtensions::SetTop(engine::RectTransform* rect, float top) {
    if (NoRect(rect, "SetTop")) return;
    rect->SetOffsetMax({rect->OffsetMax().x, -top});
}

void QxRectTransformExtensions::SetBottom(engine::RectTransform* rect, float bottom) {
    if (NoRect(rect, "SetBottom")) return;
    rect->SetOffsetMin({rect->OffsetMin().x, bottom});
}

// ---------------------------------------------------------------- renderers

namespace {
bool NoRenderer(const engine::Renderer* r, const char* op) {
    if (r) return false;
    Log::Error(std::string(op) + ": no renderer");
    return true;
}
} // namespace

float QxRendererExtensions::GetOpacity(engine::Renderer* renderer) {
    if (NoRenderer(renderer, "GetOpacity")) return 0.f;
    if (renderer->sharedMaterials.empty()) return 0.f;
    auto m = renderer->material();
    return m ? m->color.a : 0.f;
}

void QxRendererExtensions::SetOpacity(engine::Renderer* renderer, float a) {
    if (NoRenderer(renderer, "SetOpacity")) return;
    for (auto& m : renderer->materials())
        if (m) m->color.a = a;
}

// Replaces alpha along with the colour, unlike SetOpacity, which leaves red, green and blue alone.
void QxRendererExtensions::SetColor(engine::Renderer* renderer, const Color& color) {
    if (NoRenderer(renderer, "SetColor")) return;
    for (auto& m : renderer->materials())
        if (m) m->color = color;
}

void QxRendererExtensions::ChangeAllMaterial(engine::Renderer* renderer, const std::shared_ptr<engine::Material>& m) {
    if (NoRenderer(renderer, "ChangeAllMaterial")) return;
    // The slot count sets the length of the new list, whose entries all point to the one material
    // `m`, not to copies.
    size_t slots = renderer->sharedMaterials.size();
    if (slots == 0) return;
    renderer->SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>>(slots, m));
}

// ---------------------------------------------------------------- transforms

Transform* QXTransformExtensions::ResetLocalTransform(Transform* transform) {
    if (!transform) {
        Log::Error("ResetLocalTransform: no transform");
        return nullptr;
    }
    transform->SetLocalPosition(engine::Vector3(0.f));
    transform->SetLocalRotation(engine::math::Identity());
    transform->SetLocalScale(engine::Vector3(1.f));
    return transform;
}

// Position and rotation are reset in world space but scale only locally, so under a parent scaled
// by 2 the object still appears at twice its size. Returns its argument to allow chaining.
Transform* QXTransformExtensions::ResetWorldTransform(Transform* transform) {
    if (!transform) {
        Log::Error("ResetWorldTransform: no transform");
        return nullptr;
    }
    transform->SetPosition(engine::Vector3(0.f));
    transform->SetRotation(engine::math::Identity());
    transform->SetLocalScale(engine::Vector3(1.f));
    return transform;
}

// ---------------------------------------------------------------- textures

std::shared_ptr<engine::Texture> QxTexture2DExtensions::Duplicate(const std::shared_ptr<engine::Texture>& texture) {
    if (!texture) {
        Log::Error("Duplicate: no texture");
        return nullptr;
    }
    // Pixels must be loaded before rgba is read. The filter isn't an argument of FromRGBA, so it
    // is carried over by hand.
    texture->EnsurePixels();
    auto copy = engine::Texture::FromRGBA(texture->width, texture->height, texture->rgba);
    copy->linearFilter = texture->linearFilter;
    return copy;
}

// Edits the texture in place, so every holder of the pointer sees the change; pass a Duplicate to
// keep the source as it is.
void QxTexture2DExtensions::ReplaceColor(const std::shared_ptr<engine::Texture>& texture, const Color& color,
                                         const Color& colorReplace) {
    if (!texture) {
        Log::Error("ReplaceColor: no texture");
        return;
    }
    auto toByte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255 + 0.5f); };
    const uint8_t replace[4] = {toByte(colorReplace.r), toByte(colorReplace.g), toByte(colorReplace.b), toByte(colorReplace.a)};
    const float target[4] = {color.r, color.g, color.b, color.a};
    texture->EnsurePixels();   // a file-backed texture may hold no CPU pixels until asked
    auto& px = texture->rgba;
    // The smaller of the buffer and the stated size wins, so a short buffer is not overrun;
    // negative sizes count as zero pixels.
    const size_t count = std::min(px.size() / 4, static_cast<size_t>(std::max(0, texture->width)) * std::max(0, texture->height));
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = &px[i * 4];
        float d2 = 0;
        for (int k = 0; k < 4; ++k) {
            float d = p[k] / 255.f - target[k];
            d2 += d * d;
        }
        // One byte step in one channel is already (1/255)^2, about 1.5e-5, so the limit admits
        // only float rounding. A `color` between two byte levels, such as 0.5, matches no pixel.
        if (d2 < 1e-10f)
            for (int k = 0; k < 4; ++k) p[k] = replace[k];
    }
    ++texture->version;   // the pixels were written back
}

std::shared_ptr<engine::Texture> QxTexture2DExtensions::DuplicateReadable(const std::shared_ptr<engine::Texture>& texture) {
    if (!texture) {
        Log::Error("DuplicateReadable: no texture");
        return nullptr;
    }
    texture->EnsurePixels();
    auto copy = engine::Texture::FromRGBA(texture->width, texture->height, texture->rgba);
    copy->linearFilter = texture->linearFilter;
    return copy;   // uploadedVersion 0 < version: uploaded on first draw
}

std::shared_ptr<engine::Sprite> QxSpriteExtensions::Duplicate(const std::shared_ptr<engine::Sprite>& sprite) {
    if (!sprite || !sprite->texture) {
        Log::Error("Duplicate: no sprite texture");
        return nullptr;
    }
    // FromTexture covers the whole texture; sprites are drawn about their centre.
    return engine::Sprite::FromTexture(QxTexture2DExtensions::Duplicate(sprite->texture));
}

// ---------------------------------------------------------------- objects

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// A child's whole subtree is searched before its next sibling, so a deeper match under the first
// child wins over a direct second child. `that` must not be null; the public function checks it.
GameObject* FindRec(const GameObject* that, const std::string& n) {
    for (Transform* ch : that->transform()->children()) {
        GameObject* go = ch->gameObject();
        if (go->name == n) return go;
        if (GameObject* found = FindRec(go, n)) return found;
    }
    return nullptr;
}

void CollectRec(const GameObject* that, const std::string& n, std::vector<GameObject*>& out) {
    for (Transform* ch : that->transform()->children()) {
        GameObject* go = ch->gameObject();
        if (go->name == n) out.push_back(go);
        else CollectRec(go, n, out);
    }
}

// Goes down without an active test, which is how inactive objects are included.
void SetLayer(GameObject* go, int layer) {
    go->layer = layer;
    for (Transform* ch : go->transform()->children()) SetLayer(ch->gameObject(), layer);
}

} // namespace

GameObject* QxObjectExtensions::GetChildObjectByName(GameObject* that, const std::string& n, bool assert) {
    if (that)
        for (Transform* ch : that->transform()->children())
            if (ch->gameObject()->name == n) return ch->gameObject();
    // A null parent is logged even when `assert` is false; a plain miss is logged only on request.
    // The other look-ups follow the same rule.
    if (assert || !that) qx_detail::LogMissing(that, n);
    return nullptr;
}

// The test is a bare prefix, so "Cop" also finds "Copter", and an empty `n` finds the first child.
GameObject* QxObjectExtensions::GetChildObjectByNameStart(GameObject* that, const std::string& n, bool assert) {
    if (that)
        for (Transform* ch : that->transform()->children())
            if (StartsWith(ch->gameObject()->name, n)) return ch->gameObject();
    if (assert || !that) qx_detail::LogMissing(that, n);
    return nullptr;
}

GameObject* QxObjectExtensions::GetChildObjectByNameRec(GameObject* that, const std::string& n, bool assert) {
    GameObject* found = that ? FindRec(that, n) : nullptr;
    if (!found && (assert || !that)) qx_detail::LogMissing(that, n);
    return found;
}

std::vector<GameObject*> QxObjectExtensions::GetChildObjectsByNameRec(GameObject* that, const std::string& n, bool assert) {
    std::vector<GameObject*> out;
    if (that) CollectRec(that, n, out);
    if (out.empty() && (assert || !that)) qx_detail::LogMissing(that, n);
    return out;
}

GameObject* QxObjectExtensions::AddObject(GameObject* that, const std::string& n) {
    // Uses the parent's world when it has one, else the current one, so a null parent can still
    // yield an object, left at the root with an error line.
    engine::World* world = that && that->world() ? that->world() : engine::World::Current();
    if (!world) {
        // Nothing can be created without a scene; callers expect an object.
        Log::Error("AddObject: no scene to create '" + n + "' in");
        return nullptr;
    }
    GameObject* go = world->CreateObject(n);
    if (that) go->transform()->SetParent(that->transform(), true);
    else Log::Error("AddObject: no parent object; '" + n + "' stays at the scene root");
    return go;
}

GameObject* QxObjectExtensions::AddObjectRT(GameObject* that, const std::string& n, float x, float y) {
    engine::World* world = that && that->world() ? that->world() : engine::World::Current();
    if (!world) {
        Log::Error("AddObjectRT: no scene to create '" + n + "' in");
        return nullptr;
    }
    GameObject* go = world->CreateObject(n);
    auto* rt = go->AddComponent<engine::RectTransform>();
    // Passing false, unlike AddObject, gives up the world placement; local position and scale are
    // then set outright, so no earlier values remain.
    if (that) go->transform()->SetParent(that->transform(), false);
    else Log::Error("AddObjectRT: no parent object; '" + n + "' stays at the scene root");
    go->transform()->SetLocalPosition(engine::Vector3(0.f));
    go->transform()->SetLocalScale(engine::Vector3(1.f));
    rt->SetSizeDelta({x, y});
    return go;
}

void QxObjectExtensions::ChangeAllMaterial(GameObject* that, const std::shared_ptr<engine::Material>& mat) {
    if (!that) {
        Log::Error("ChangeAllMaterial: no object");
        return;
    }
    for (auto* r : that->GetComponentsInChildren<engine::Renderer>(false)) QxRendererExtensions::ChangeAllMaterial(r, mat);
}

void QxObjectExtensions::FadeAll(GameObject* that, float fade, float time) {
    if (!that) {
        Log::Error("FadeAll: no object");
        return;
    }
    std::vector<engine::Graphic*> graphics;
    for (auto* img : that->GetComponentsInChildren<engine::Image>(false)) graphics.push_back(img);
    for (auto* txt : that->GetComponentsInChildren<engine::Text>(false)) graphics.push_back(txt);
    for (auto* g : graphics) {
        // Running tweens end before the new one starts; otherwise two could drive the same alpha.
        engine::tween::DOKill(g, true);
        engine::tween::DOFade(g, fade, time);
    }
}

void QxObjectExtensions::SetLayerRec(GameObject* that, int layer) {
    if (!that) {
        Log::Error("SetLayerRec: no object");
        return;
    }
    // The null check is made once here, as SetLayer goes on to visit only existing children.
    SetLayer(that, layer);
}
