/*
 * Converts single fields between JSON and C++ values, with one FieldCodec specialisation chosen at
 * compile time by the field's type. MakeField wraps a codec and a member pointer into a
 * type-erased FieldInfo, which the Field methods of both builders append to the type's list.
 * Loaders later call its read function on a void* object, and dumps call write. Readers report bad
 * input through ctx.Fail and do not throw for it, so a load can go on and log further errors.
 * References to objects are only queued while reading and resolve once the tree is built.
 */
#pragma once
// How each field type is read from a template and written to a dump.
// Include this in any .cpp whose Reflect() declares fields.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/data/asset_record.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"

namespace engine {

namespace codec {
inline bool Num(const Json& v) { return v.is_number(); }
// JSON has no notation for infinity or NaN, so these are written as null.
inline Json Float(double f) { return std::isfinite(f) ? Json(f) : Json(nullptr); }
bool ReadFloats(const Json& v, float* out, int n, LoadContext& ctx);
}

template <> struct FieldCodec<bool> {
    static constexpr const char* kName = "bool";
    static void Read(bool& o, const Json& v, LoadContext& ctx) {
        if (v.is_boolean()) o = v.get<bool>();
        else if (v.is_number_integer()) o = v.get<int>() != 0;
        else ctx.Fail("expected a bool");
    }
    static Json Write(const bool& v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr const char* kName = "int";
    static void Read(T& o, const Json& v, LoadContext& ctx) {
        if (!v.is_number()) { ctx.Fail("expected an integer"); return; }
        // Out of range the conversion is undefined, so the range comes first.
        double d = v.get<double>();
        // The bounds are exclusive and lie one beyond the type's limits, because the cast drops
        // the fraction. For an 8-bit unsigned field they are -1 and 256: 255.0 passes and 256
        // fails. The test is negated as a whole so that a NaN would be refused too.
        if (!(d > static_cast<double>(std::numeric_limits<T>::min()) - 1.0 &&
              d < static_cast<double>(std::numeric_limits<T>::max()) + 1.0)) {
            ctx.Fail("integer " + v.dump() + " is out of range");
            return;
        }
        o = static_cast<T>(d);
    }
    static Json Write(const T& v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr const char* kName = "float";
    static void Read(T& o, const Json& v, LoadContext& ctx) {
        if (v.is_number()) o = static_cast<T>(v.get<double>());
        else ctx.Fail("expected a number");
    }
    static Json Write(const T& v) { return codec::Float(v); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static constexpr const char* kName = "enum";
    static void Read(T& o, const Json& v, LoadContext& ctx) {
        if (!v.is_number_integer()) { ctx.Fail("expected an enum value (integer)"); return; }
        // Without a list of names, the values the enum's type can hold; a
        // number beyond them would be cut to another one.
        using U = std::underlying_type_t<T>;
        long long n = 0;
        bool fits = codec::Integer(v, n);
        // With an 8-bit unsigned underlying type, 300 fails here; the plain cast would have made
        // it 44. In the unsigned branch n >= 0 must be tested first, since a negative n would turn
        // into a huge value when cast.
        if constexpr (std::is_signed_v<U>) fits = fits && n >= std::numeric_limits<U>::min() && n <= std::numeric_limits<U>::max();
        else fits = fits && n >= 0 && static_cast<unsigned long long>(n) <= std::numeric_limits<U>::max();
        if (!fits) { ctx.Fail("enum value " + v.dump() + " is out of range"); return; }
        o = static_cast<T>(static_cast<U>(n));
    }
    static Json Write(const T& v) { return static_cast<int>(v); }
};

template <> struct FieldCodec<std::string> {
    static constexpr const char* kName = "string";
    static void Read(std::string& o, const Json& v, LoadContext& ctx) {
        if (v.is_string()) o = v.get<std::string>();
        else if (v.is_null()) o.clear();
        else ctx.Fail("expected a string");
    }
    static Json Write(const std::string& v) { return v; }
};

template <> struct FieldCodec<Vector2> {
    static constexpr const char* kName = "vector2";
    // ReadFloats fills the vector through a pointer to x, so the components must be consecutive
    // floats in the order x, y. The larger vectors depend on the same layout.
    static void Read(Vector2& o, const Json& v, LoadContext& ctx) { codec::ReadFloats(v, &o.x, 2, ctx); }
    static Json Write(const Vector2& v) { return Json::array({codec::Float(v.x), codec::Float(v.y)}); }
};
template <> struct FieldCodec<Vector3> {
    static constexpr const char* kName = "vector3";
    static void Read(Vector3& o, const Json& v, LoadContext& ctx) { codec::ReadFloats(v, &o.x, 3, ctx); }
    static Json Write(const Vector3& v) { return Json::array({codec::Float(v.x), codec::Float(v.y), codec::Float(v.z)}); }
};
template <> struct FieldCodec<Vector4> {
    static constexpr const char* kName = "vector4";
    static void Read(Vector4& o, const Json& v, LoadContext& ctx) { codec::ReadFloats(v, &o.x, 4, ctx); }
    static Json Write(const Vector4& v) { return Json::array({codec::Float(v.x), codec::Float(v.y), codec::Float(v.z), codec::Float(v.w)}); }
};
// Rotations are written as Euler degrees [x, y, z].
template <> struct FieldCodec<Quaternion> {
    static constexpr const char* kName = "rotation";
    static void Read(Quaternion& o, const Json& v, LoadContext& ctx) {
        Vector3 e(0.f);
        // Read into a temporary first, so a malformed list leaves the rotation as it was.
        if (codec::ReadFloats(v, &e.x, 3, ctx)) o = math::Euler(e);
    }
    static Json Write(const Quaternion& q) { return FieldCodec<Vector3>::Write(math::ToEuler(q)); }
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <> struct FieldCodec<Color> {
    static constexpr const char* kName = "color";
    static void Read(Color& o, const Json& v, LoadContext& ctx);
    static Json Write(const Color& c) { return Json::array({codec::Float(c.r), codec::Float(c.g), codec::Float(c.b), codec::Float(c.a)}); }
};

template <> struct FieldCodec<Json> {
    static constexpr const char* kName = "json";
    // Takes any value as it is, so this codec itself never fails.
    static void Read(Json& o, const Json& v, LoadContext&) { o = v; }
    static Json Write(const Json& v) { return v; }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static constexpr const char* kName = "list";
    static void Read(std::vector<T>& o, const Json& v, LoadContext& ctx) {
        if (!v.is_array()) { ctx.Fail("expected a list"); return; }
        o.clear();
        // The size is final before any element is read. Elements that are object references queue
        // a callback holding their address, and growing the vector during the loop would leave
        // those addresses dangling.
        o.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) FieldCodec<T>::Read(o[i], v[i], ctx);
    }
    static Json Write(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(FieldCodec<T>::Write(e));
        return a;
    }
};

// std::vector<bool> hands out proxies, not bool&, so it reads element by element.
template <> struct FieldCodec<std::vector<bool>> {
    static constexpr const char* kName = "list";
    static void Read(std::vector<bool>& o, const Json& v, LoadContext& ctx) {
        if (!v.is_array()) { ctx.Fail("expected a list"); return; }
        o.assign(v.size(), false);
        for (size_t i = 0; i < v.size(); ++i) {
            bool b = false;
            FieldCodec<bool>::Read(b, v[i], ctx);
            o[i] = b;
        }
    }
    static Json Write(const std::vector<bool>& v) {
        Json a = Json::array();
        for (bool b : v) a.push_back(b);
        return a;
    }
};

// References to objects of the same template (or scene), by path.
template <> struct FieldCodec<Ref<GameObject>> {
    static constexpr const char* kName = "object";
    static void Read(Ref<GameObject>& o, const Json& v, LoadContext& ctx) {
        if (v.is_null()) { o.Reset(); return; }
        if (!v.is_string()) { ctx.Fail("expected an object path"); return; }
        std::string path = v.get<std::string>();
        std::string field = ctx.currentField;
        // The target may not exist yet, as it can be a later sibling or child, so the lookup waits
        // until the whole tree is built. The callback keeps the addresses of the field and of the
        // context: both must stay in place until it has run. The field name is copied because
        // currentField will have moved on by then, and a broken path should be reported under the
        // right field.
        ctx.deferred.push_back([&o, path, field, &ctx] {
            ctx.currentField = field;
            if (GameObject* g = ctx.ResolvePath(path)) o.Reset(g);
        });
    }
    static Json Write(const Ref<GameObject>& r) {
        auto* g = r.Get();
        return g ? Json(g->transform()->Path()) : Json(nullptr);
    }
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr const char* kName = "component";
    static void Read(Ref<T>& o, const Json& v, LoadContext& ctx) {
        if (v.is_null()) { o.Reset(); return; }
        if (!v.is_string()) { ctx.Fail("expected an object path"); return; }
        std::string path = v.get<std::string>();
        std::string field = ctx.currentField;
        ctx.deferred.push_back([&o, path, field, &ctx] {
            ctx.currentField = field;
            GameObject* g = ctx.ResolvePath(path);
            if (!g) return;
            // The path names only the object; the component is found by the field's own type. An
            // object that exists but lacks such a component fails the load, just as a broken path
            // does.
            T* c = g->GetComponent<T>();
            if (!c) ctx.Fail("object '" + path + "' has no component of the field's type");
            else o.Reset(c);
        });
    }
    static Json Write(const Ref<T>& r) {
        auto* c = r.Get();
        return c ? Json(c->transform()->Path()) : Json(nullptr);
    }
};

// Assets (templates, clips, sprites, records) by resource path.
template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static constexpr const char* kName = "asset";
    static void Read(std::shared_ptr<T>& o, const Json& v, LoadContext& ctx) {
        if (v.is_null()) { o.reset(); return; }
        if (!v.is_string()) { ctx.Fail("expected a resource path"); return; }
        // Loads at once, unlike object references, since an asset does not depend on the tree
        // being built. T must have a loader registered under exactly this type: the lookup does
        // not try base or derived classes.
        o = Resources::Load<T>(v.get<std::string>());
        if (!o) ctx.Fail("missing resource '" + v.get<std::string>() + "'");
    }
    static Json Write(const std::shared_ptr<T>& a) { return a ? Json(a->path) : Json(nullptr); }
};

namespace codec {
// A field of class C, stored on objects handed over as `Base*` (a Component or
// an AssetRecord) cast to void*.
template <class Base, class C, class T>
FieldInfo MakeField(const char* name, T C::*member) {
    FieldInfo f;
    f.name = name;
    f.typeName = FieldCodec<T>::kName;
    // The void* must have been made from a Base*, because a cast through void* does no pointer
    // adjustment. Going back to Base* first and then down to C* lets the compiler apply any offset
    // between the two, which matters when C has several bases. The member pointer is captured by
    // value, so the FieldInfo does not depend on the builder that made it.
    f.read = [member](void* self, const Json& v, LoadContext& ctx) {
        FieldCodec<T>::Read(static_cast<C*>(static_cast<Base*>(self))->*member, v, ctx);
    };
    f.write = [member](const void* self) {
        return FieldCodec<T>::Write(static_cast<const C*>(static_cast<const Base*>(self))->*member);
    };
    return f;
}
} // namespace codec

template <class C>
template <class T>
TypeBuilder<C>& TypeBuilder<C>::Field(const char* name, T C::*member) {
    // Component is the base here because ApplyFields in the template loader and DumpWorld both
    // pass a Component* as the void*.
    t_.fields.push_back(codec::MakeField<Component>(name, member));
    return *this;
}

template <class C>
template <class T>
RecordBuilder<C>& RecordBuilder<C>::Field(const char* name, T C::*member) {
    // AssetRecord is the base here, matching the pointer that RecordRegistry::LoadFile passes.
    t_.fields.push_back(codec::MakeField<AssetRecord>(name, member));
    return *this;
}

} // namespace engine
