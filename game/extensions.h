#pragma once
// Small stateless helpers on numbers, texts, arrays, engine objects and
// textures, plus a table of easing curves. Grouped by the type they extend.
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Renderer;
}

namespace qx_detail {
// Registered component name when there is one, else the demangled C++ name.
std::string FullTypeName(std::type_index t);
// FullTypeName without namespace qualifiers ("game::Cop" -> "Cop").
std::string ShortTypeName(std::type_index t);
// Error line of the assertion forms of the look-ups.
void LogMissing(const engine::GameObject* that, const std::string& what);
}

struct QxFloatExtensions {
    // Whole seconds as "mm:ss" (75.9 -> "01:15"; minutes are not capped).
    static std::string ToStringTime(float that);
};

struct QxIntegerExtensions {
    // Number format of the display culture: thousands separator and group size.
    struct NumberCulture {
        std::string name;
        std::string groupSeparator;
        int groupSize;
    };
    // "en-us", made on the first ToDisplay and kept.
    static inline std::unique_ptr<const NumberCulture> ci;

    // 1 -> "1st", 12 -> "12th", 22 -> "22nd", 103 -> "103rd".
    static std::string ToStringWithSuffix(int num);
    // 1234567 -> "1,234,567".
    static std::string ToDisplay(int num);

private:
    static inline std::once_flag ciOnce_;
};

struct QxStringExtensions {
    // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name; (0, 0, 0, 0) otherwise.
    static engine::Color ToColor(const std::string& that);
    static std::string ToCapitalize(const std::string& that);
    // "FastVehicle" -> "Fast Vehicle".
    static std::string AddSpacesToSentence(const std::string& that);
    // "fast vehicle" -> "fastVehicle", "BonusCop" -> "bonusCop".
    static std::string ToCamelCase(const std::string& that);
    // "FastVehicle" -> "Fast vehicle".
    static std::string EnumToString(const std::string& that);
};

struct QxArrayExtensions {
    // Shuffles in place with a fresh, arbitrarily seeded generator.
    template <class T> static std::vector<T>& RandomSelf(std::vector<T>& that) {
        std::mt19937 gen(std::random_device{}());
        return RandomSelf(that, [&gen](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); });
    }
    // Same walk with the draws supplied: pick(n) gives k in [0, n).
    template <class T, class Pick> static std::vector<T>& RandomSelf(std::vector<T>& that, Pick&& pick) {
        for (int n = static_cast<int>(that.size()); n >= 2; --n) {
            int k = pick(n);
            if (k < 0 || k >= n) k = 0;   // a bad draw must not index outside the array
            using std::swap;
            swap(that[n - 1], that[k]);
        }
        return that;
    }
    // A shuffled copy; `that` is unchanged.
    template <class T> static std::vector<T> Random(const std::vector<T>& that) {
        std::vector<T> copy = that;
        RandomSelf(copy);
        return copy;
    }
    // A copy without the element at `index`; an index outside the array gives
    // an unchanged copy and an error line.
    template <class T> static std::vector<T> RemoveAt(const std::vector<T>& that, int index) {
        if (index < 0 || static_cast<size_t>(index) >= that.size()) {
            engine::Log::Error("RemoveAt: index " + std::to_string(index) + " is outside an array of " +
                               std::to_string(that.size()));
            return that;
        }
        std::vector<T> out;
        out.reserve(that.size() - 1);
        for (size_t i = 0; i < that.size(); ++i)
            if (i != static_cast<size_t>(index)) out.push_back(that[i]);
        return out;
    }
    // The components whose own enabled switch is on, in order; missing or
    // destroyed entries are dropped.
    template <class T> static std::vector<T*> RemoveDisable(const std::vector<T*>& that) {
        static_assert(std::is_base_of_v<engine::Component, T>, "RemoveDisable works on components");
        std::vector<T*> out;
        for (T* c : that)
            if (c && c->enabled()) out.push_back(c);
        return out;
    }
    template <class T> static std::vector<engine::Ref<T>> RemoveDisable(const std::vector<engine::Ref<T>>& that) {
        static_assert(std::is_base_of_v<engine::Component, T>, "RemoveDisable works on components");
        std::vector<engine::Ref<T>> out;
        for (auto& r : that)
            if (T* c = r.Get(); c && c->enabled()) out.push_back(r);
        return out;
    }
};

// Edges of a rectangle as offsets from its anchors (what the layout panel
// calls left, right, top and bottom).
struct QxRectTransformExtensions {
    // Lower-left offset x = left.
    static void SetLeft(engine::RectTransform* rect, float left);
    // Upper-right offset x = -right.
    static void SetRight(engine::RectTransform* rect, float right);
    // Upper-right offset y = -top.
    static void SetTop(engine::RectTransform* rect, float top);
    // Lower-left offset y = bottom.
    static void SetBottom(engine::RectTransform* rect, float bottom);
};

// Colour and material chores on a renderer. They work on the renderer's own
// material copies, so renderers that shared a material keep theirs.
struct QxRendererExtensions {
    // Alpha of the first material; 0 when the renderer has none.
    static float GetOpacity(engine::Renderer* renderer);
    static void SetOpacity(engine::Renderer* renderer, float a);
    static void SetColor(engine::Renderer* renderer, const engine::Color& color);
    // Every slot takes `m` (same number of slots); nothing without materials.
    static void ChangeAllMaterial(engine::Renderer* renderer, const std::shared_ptr<engine::Material>& m);
};

struct QXTransformExtensions {
    static engine::Transform* ResetLocalTransform(engine::Transform* transform);
    static engine::Transform* ResetWorldTransform(engine::Transform* transform);
};

struct QxTexture2DExtensions {
    // A copy of the pixels in a new texture of the same size; the renderer
    // uploads it only when it is drawn.
    static std::shared_ptr<engine::Texture> Duplicate(const std::shared_ptr<engine::Texture>& texture);
    // Pixels equal to `color` (squared RGBA distance below 1e-10) become `colorReplace`.
    static void ReplaceColor(const std::shared_ptr<engine::Texture>& texture, const engine::Color& color,
                             const engine::Color& colorReplace);
    // A readable copy marked for upload. Every texture here keeps its pixels
    // on the CPU, so no render-target read-back is needed.
    static std::shared_ptr<engine::Texture> DuplicateReadable(const std::shared_ptr<engine::Texture>& texture);
};

struct QxSpriteExtensions {
    // A sprite over a duplicate of the sprite's texture, covering all of it.
    static std::shared_ptr<engine::Sprite> Duplicate(const std::shared_ptr<engine::Sprite>& sprite);
};

struct QxObjectExtensions {
    static engine::GameObject* GetChildObjectByName(engine::GameObject* that, const std::string& n, bool assert = false);
    static engine::GameObject* GetChildObjectByNameStart(engine::GameObject* that, const std::string& n, bool assert = false);
    // Depth-first pre-order over the descendants; `that` is not tested.
    static engine::GameObject* GetChildObjectByNameRec(engine::GameObject* that, const std::string& n, bool assert = false);
    // Every descendant named `n`, pre-order, not searching below a match.
    static std::vector<engine::GameObject*> GetChildObjectsByNameRec(engine::GameObject* that, const std::string& n,
                                                                      bool assert = false);

    // A new empty object under `that`, keeping its world placement (at the
    // world origin, unrotated, unit world scale). Without a scene: none, logged.
    static engine::GameObject* AddObject(engine::GameObject* that, const std::string& n);
    template <class T> static T* AddObject(engine::GameObject* that, const std::string& n = {}) {
        static_assert(std::is_base_of_v<engine::Component, T>, "AddObject<T> adds a component");
        engine::GameObject* go = AddObject(that, n.empty() ? qx_detail::ShortTypeName(typeid(T)) : n);
        return go ? go->AddComponent<T>() : nullptr;
    }

    // A new interface object under `that`: a rect transform of size (x, y),
    // local position (0, 0, 0), local scale (1, 1, 1).
    static engine::GameObject* AddObjectRT(engine::GameObject* that, const std::string& n, float x, float y);
    template <class T> static T* AddObjectRT(engine::GameObject* that, const std::string& n, float x, float y) {
        static_assert(std::is_base_of_v<engine::Component, T>, "AddObjectRT<T> adds a component");
        engine::GameObject* go = AddObjectRT(that, n.empty() ? qx_detail::ShortTypeName(typeid(T)) : n, x, y);
        return go ? go->AddComponent<T>() : nullptr;
    }

    template <class T> static T* GetComponentAssert(engine::GameObject* that) {
        T* c = that ? that->GetComponent<T>() : nullptr;
        if (!c) qx_detail::LogMissing(that, qx_detail::FullTypeName(typeid(T)));
        return c;
    }
    template <class T> static T* GetComponentInChildrenAssert(engine::GameObject* that, bool includeInactive = false) {
        T* c = that ? that->GetComponentInChildren<T>(includeInactive) : nullptr;
        if (!c) qx_detail::LogMissing(that, qx_detail::FullTypeName(typeid(T)));
        return c;
    }
    template <class T> static T* GetComponentInParentAssert(engine::GameObject* that) {
        T* c = that ? that->GetComponentInParent<T>() : nullptr;
        if (!c) qx_detail::LogMissing(that, qx_detail::FullTypeName(typeid(T)));
        return c;
    }

    // `that` and every descendant, inactive ones included.
    static void SetLayerRec(engine::GameObject* that, int layer);
    // Every renderer on `that` and its active descendants takes `mat` in every slot.
    static void ChangeAllMaterial(engine::GameObject* that, const std::shared_ptr<engine::Material>& mat);
    // Every image and text on `that` and its active descendants: running
    // tweens completed and killed, then a fade of its alpha to `fade` in `time` s.
    static void FadeAll(engine::GameObject* that, float fade, float time);
};

// Lets the JSON reader and writer, which want an object at the top level,
// carry an array.
struct JsonUtilityArray {
    template <class T> struct ObjectJson {
        std::vector<T> data;
    };

    // The elements of a JSON array text; anything else gives an empty array
    // and an error line.
    template <class T> static std::vector<T> FromJson(const std::string& str) {
        // The text is parsed on its own rather than spliced into a wrapper
        // object, so it cannot close the wrapper and add fields of its own.
        nlohmann::json j = nlohmann::json::parse(str, nullptr, false);
        if (j.is_discarded() || !j.is_array()) {
            engine::Log::Error("JsonUtilityArray: not a JSON array: " + Clip(str));
            return {};
        }
        ObjectJson<T> wrapper;
        try {
            wrapper.data = j.get<std::vector<T>>();
        } catch (const nlohmann::json::exception& e) {
            engine::Log::Error(std::string("JsonUtilityArray: cannot read the array: ") + e.what());
            return {};
        }
        return wrapper.data;
    }
    // The bare JSON array text: [1,2].
    template <class T> static std::string ToJson(const std::vector<T>& data) {
        nlohmann::json wrapper = {{"data", data}};
        std::string s = wrapper.dump();
        // Drop {"data": and the closing brace.
        return s.substr(8, s.size() - 9);
    }

private:
    static std::string Clip(const std::string& s) { return s.size() > 80 ? s.substr(0, 80) + "..." : s; }
};

// Easing curves over t in [0, 1]; each gives exactly 0 at 0 and 1 at 1.
struct UtilsEase {
    static float InQuad(float t) { return t * t; }
    static float OutQuad(float t) { return t * (2 - t); }
    static float InOutQuad(float t) { return t < 0.5f ? 2 * t * t : (4 - 2 * t) * t - 1; }
    static float InCubic(float t) { return t * t * t; }
    static float OutCubic(float t) { float u = t - 1; return u * u * u + 1; }
    static float InOutCubic(float t) { return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1; }
    static float InQuart(float t) { return t * t * t * t; }
    static float OutQuart(float t) { float u = t - 1; return 1 - u * u * u * u; }
    static float InOutQuart(float t) { float u = t - 1; return t < 0.5f ? 8 * t * t * t * t : 1 - 8 * u * u * u * u; }
    static float InQuint(float t) { return t * t * t * t * t; }
    static float OutQuint(float t) { float u = t - 1; return 1 + u * u * u * u * u; }
    static float InOutQuint(float t) { float u = t - 1; return t < 0.5f ? 16 * t * t * t * t * t : 1 + 16 * u * u * u * u * u; }
};
