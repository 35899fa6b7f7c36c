#pragma once
// Field codecs for render and camera components: enums written by name in
// templates ("Box", "Directional"; plain integers are accepted too) and small
// structs written as JSON objects. Use inside namespace engine, right after
// the type:  ENGINE_NAMED_ENUM(PrimitiveType, {"Sphere", PrimitiveType::Sphere}, ...)
#include <string>
#include <utility>
#include <vector>

#include "engine/core/registry.h"
#include "engine/data/template.h"

#include "engine/data/named_enum.h"   // ENGINE_NAMED_ENUM

#include <functional>
#include <map>

#include "engine/data/codecs.h"

namespace engine {

// Small structs written as JSON objects in templates ("lens": {"fieldOfView": 50}).
template <class S>
class StructCodec {
public:
    template <class T> StructCodec& Field(const char* name, T S::*m) {
        readers_[name] = [m](S& s, const Json& v, LoadContext& c) { FieldCodec<T>::Read(s.*m, v, c); };
        writers_.push_back({name, [m](const S& s) { return FieldCodec<T>::Write(s.*m); }});
        return *this;
    }
    void Read(S& s, const Json& v, LoadContext& ctx) const {
        if (!v.is_object()) { ctx.Fail("expected an object"); return; }
        const std::string outer = ctx.currentField;
        for (auto& [k, x] : v.items()) {
            ctx.currentField = outer + "." + k;
            auto it = readers_.find(k);
            if (it == readers_.end()) ctx.Fail("unknown field");
            else it->second(s, x, ctx);
        }
        ctx.currentField = outer;
    }
    Json Write(const S& s) const {
        Json o = Json::object();
        for (auto& [n, w] : writers_) o[n] = w(s);
        return o;
    }

private:
    std::map<std::string, std::function<void(S&, const Json&, LoadContext&)>> readers_;
    std::vector<std::pair<std::string, std::function<Json(const S&)>>> writers_;
};

} // namespace engine

// Inside namespace engine: ENGINE_STRUCT_FIELDS(Lens, c.Field("fieldOfView", &Lens::fieldOfView);)
#define ENGINE_STRUCT_FIELDS(S, ...)                                              \
    template <> struct FieldCodec<S> {                                            \
        static constexpr const char* kName = "object";                           \
        static const StructCodec<S>& Codec() {                                    \
            static const StructCodec<S> codec = [] {                             \
                StructCodec<S> c;                                                 \
                __VA_ARGS__                                                       \
                return c;                                                         \
            }();                                                                  \
            return codec;                                                         \
        }                                                                         \
        static void Read(S& o, const Json& v, LoadContext& ctx) { Codec().Read(o, v, ctx); } \
        static Json Write(const S& o) { return Codec().Write(o); }               \
    };
