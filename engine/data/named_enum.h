/*
 * Generates a FieldCodec for one enum from a list of name and value pairs. That list drives
 * everything: reading accepts its names or their numbers, writing and NameOf search it by value,
 * and the error text is joined from it. Being a full specialisation, the result takes precedence
 * over the general enum codec, which knows only integers and accepts whatever fits the underlying
 * type.
 */
#pragma once
// Enum fields that templates may write by name ("Filled") as well as by number.
// Use inside namespace engine, right after the enum:
//   ENGINE_NAMED_ENUM(ImageType, {"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced})
// Dumps write the name; a wrong name, or a number that is none of the values,
// fails the load listing the names.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/registry.h"
#include "engine/data/template.h"

// Must be expanded before any code uses the enum's codec, such as a Reflect with a field of that
// type, because a specialisation has to be declared before its first use. With Simple = 0 and
// Sliced = 1 listed, "Sliced" and 1 both read as Sliced, while 7 fails with "expected one of:
// Simple, Sliced" and leaves the field unchanged. Names are case-sensitive. If two entries share a
// value, both names read, but Write and NameOf give the first. A value not in the list is written
// as its number, and NameOf returns "?" for it. The pointer from NameOf refers to the static list,
// so callers must not free it.
#define ENGINE_NAMED_ENUM(Enum, ...)                                                              \
    template <> struct FieldCodec<Enum> {                                                         \
        static constexpr const char* kName = "enum";                                              \
        static const std::vector<std::pair<std::string, Enum>>& Names() {                         \
            static const std::vector<std::pair<std::string, Enum>> names{__VA_ARGS__};            \
            return names;                                                                         \
        }                                                                                         \
        static void Read(Enum& o, const Json& v, LoadContext& ctx) {                              \
            long long number = 0;                                                                 \
            if (v.is_number_integer() && codec::Integer(v, number)) {                             \
                for (auto& n : Names())                                                           \
                    if (static_cast<long long>(n.second) == number) { o = n.second; return; }     \
            }                                                                                     \
            if (v.is_string()) {                                                                  \
                for (auto& n : Names())                                                           \
                    if (n.first == v.get<std::string>()) { o = n.second; return; }                \
            }                                                                                     \
            std::string all;                                                                      \
            for (auto& n : Names()) all += (all.empty() ? "" : ", ") + n.first;                   \
            if (v.is_number_integer())                                                            \
                ctx.Fail("enum value " + v.dump() + " is out of range (expected one of: " + all + ")"); \
            else                                                                                  \
                ctx.Fail("expected one of: " + all);                                              \
        }                                                                                         \
        static Json Write(const Enum& e) {                                                        \
            for (auto& n : Names())                                                               \
                if (n.second == e) return n.first;                                                \
            return static_cast<int>(e);                                                           \
        }                                                                                         \
        static const char* NameOf(Enum e) {                                                       \
            for (auto& n : Names())                                                               \
                if (n.second == e) return n.first.c_str();                                        \
            return "?";                                                                           \
        }                                                                                         \
    };
