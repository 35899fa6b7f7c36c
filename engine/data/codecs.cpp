/*
 * Holds the number, float list and colour parsing that the field codecs share; bad input is
 * reported as a false result or through ctx.Fail, which marks the whole load as failed.
 */
#include "engine/data/codecs.h"

#include <cstdio>

namespace engine {

bool codec::Integer(const Json& v, long long& out) {
    if (v.is_number_unsigned()) {
        auto u = v.get<unsigned long long>();
        // JSON integers may be unsigned and exceed long long: 9223372036854775808 is one too large
        // and is refused here instead of turning negative.
        if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
        out = static_cast<long long>(u);
        return true;
    }
    if (!v.is_number_integer()) return false;
    out = v.get<long long>();
    return true;
}

bool codec::ReadFloats(const Json& v, float* out, int n, LoadContext& ctx) {
    if (!v.is_array() || static_cast<int>(v.size()) != n) {
        ctx.Fail("expected a list of " + std::to_string(n) + " numbers");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!v[i].is_number()) {
            ctx.Fail("expected a list of " + std::to_string(n) + " numbers");
            return false;
        }
        // Elements before a bad one are already stored: [1, 2, "x"] writes two floats and then
        // fails, so use out only when the result is true.
        out[i] = v[i].get<float>();
    }
    return true;
}

void FieldCodec<Color>::Read(Color& o, const Json& v, LoadContext& ctx) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        bool ok = false;
        // The length decides the form. "#FF8000" has 7 characters and gives 255, 128, 0, hence
        // about (1, 0.5, 0), with alpha left at 255, fully opaque.
        if (s.size() == 7 && s[0] == '#') ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b) == 3;
        else if (s.size() == 9 && s[0] == '#') ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x%02x", &r, &g, &b, &a) == 4;
        if (!ok) { ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""); return; }
        o = Color(r / 255.f, g / 255.f, b / 255.f, a / 255.f);
        return;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // A list of three leaves alpha at 1; components are taken as given, without clamping.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) { ctx.Fail("expected colour components"); return; }
            c[i] = v[i].get<float>();
        }
        o = Color(c[0], c[1], c[2], c[3]);
        return;
    }
    ctx.Fail("expected a colour");
}

} // namespace engine
