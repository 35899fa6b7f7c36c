/*
 * Supplies the glm aliases, a colour type and stateless helpers for scalars, vectors and
 * rotations. Angles are degrees at the interface and become radians only around the trigonometric
 * calls. Euler builds rotations from AngleAxis, and ToEuler takes them apart again, wrapping its
 * results with Repeat360. LookRotation and Normalized ask IsZeroDirection first, because
 * glm::normalize divides by the length.
 */
#pragma once
// Math types and the engine's axis conventions: +X right, +Y up, +Z forward.
// Rotations compose like the usual column-vector matrices (q * v), Euler angles
// are degrees applied Z, then X, then Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    Vector4 ToVec4() const { return {r, g, b, a}; }
    // `t` is not clamped, unlike in math::Lerp: a channel going from 0 to 1 gives 1.5 at t = 1.5.
    static Color Lerp(const Color& x, const Color& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

constexpr float kDeg2Rad = 3.14159265358979323846f / 180.f;
constexpr float kRad2Deg = 180.f / 3.14159265358979323846f;

inline const Vector3 kForward{0, 0, 1};
inline const Vector3 kUp{0, 1, 0};
inline const Vector3 kRight{1, 0, 0};

// The glm constructor takes w first.
inline Quaternion Identity() { return Quaternion(1, 0, 0, 0); }

inline Quaternion AngleAxis(float degrees, const Vector3& axis) {
    // The axis may have any length except zero.
    return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

// Z, then X, then Y (degrees).
inline Quaternion Euler(const Vector3& deg) {
    return AngleAxis(deg.y, kUp) * AngleAxis(deg.x, kRight) * AngleAxis(deg.z, Vector3(0, 0, 1));
}
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }

inline float Repeat360(float a) {
    // fmod keeps the sign of its input, so -90 stays -90 and the next line makes it 270.
    float r = std::fmod(a, 360.f);
    if (r < 0) r += 360.f;
    // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 in float; this brings it back
    // to 0.
    if (r >= 360.f) r -= 360.f;
    return r;
}

// Inverse of Euler(), each angle in [0, 360).
inline Vector3 ToEuler(const Quaternion& qIn) {
    Quaternion q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    // m = Ry * Rx * Rz; m[col][row]
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, where asin returns NaN.
    sx = std::clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    // Near x = ±90 the Y and Z turns share one axis and the atan2 arguments shrink towards zero.
    // The other branch puts the whole turn in y: Euler(90, 50, 20) comes back as about (90, 30,
    // 0), the same rotation.
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Repeat360(x * kRad2Deg), Repeat360(y * kRad2Deg), Repeat360(z * kRad2Deg)};
}

// Rotation whose forward is `forward` and whose up leans to `up`. A zero (or
// non-finite) direction gives the identity; callers that must keep their
// rotation test for it first with IsZeroDirection().
inline bool IsZeroDirection(const Vector3& v) {
    float l2 = glm::dot(v, v);
    // The negated comparison also catches NaN, which fails any `>`. The limit applies to the
    // squared length, so it means a length of about 1e-6.
    return !(l2 > 1e-12f) || !std::isfinite(l2);
}

inline Quaternion LookRotation(const Vector3& forward, const Vector3& up = kUp) {
    if (IsZeroDirection(forward)) return Identity();
    Vector3 f = glm::normalize(forward);
    Vector3 r = glm::cross(up, f);
    // Also reached when `up` itself is zero. World up serves as the substitute unless forward is
    // nearly vertical, in which case Z does.
    if (IsZeroDirection(r)) {
        // forward parallel to up: pick any perpendicular right
        r = glm::cross(std::fabs(f.y) < 0.99f ? kUp : Vector3(0, 0, 1), f);
    }
    r = glm::normalize(r);
    // f and r are unit length and perpendicular, so u needs no normalising.
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

inline Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::slerp(a, b, std::clamp(t, 0.f, 1.f));
}

inline float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; the result lies
    // between 0 and 180 degrees.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = std::min(d, 1.f);
    return 2.f * std::acos(d) * kRad2Deg;
}

inline Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    // Avoids dividing by a zero angle below. Otherwise the step is a fraction of the way: 90
    // degrees apart with maxDegrees 30 gives t = 1/3, and the cap at 1 prevents overshoot.
    if (angle <= 1e-4f) return to;
    return glm::slerp(from, to, std::min(1.f, maxDegrees / angle));
}

inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works with a > b: InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75. Equal ends give 0 instead
// of a division by zero.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
inline Vector3 MoveTowards(const Vector3& cur, const Vector3& target, float maxDelta) {
    Vector3 d = target - cur;
    float l = glm::length(d);
    // The test for 0 matters when maxDelta is negative; without it d / l would divide by zero.
    if (l <= maxDelta || l == 0.f) return target;
    return cur + d / l * maxDelta;
}
inline float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
inline float Magnitude(const Vector3& v) { return glm::length(v); }
inline Vector3 Normalized(const Vector3& v) { return IsZeroDirection(v) ? Vector3(0) : glm::normalize(v); }
inline Vector3 ClampMagnitude(const Vector3& v, float maxLen) {
    float l = glm::length(v);
    return l > maxLen && l > 0 ? v / l * maxLen : v;
}
// Signed angle in degrees from `from` to `to` around `axis`.
inline float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    Vector3 a = Normalized(from), b = Normalized(to);
    float unsignedAngle = std::acos(std::clamp(glm::dot(a, b), -1.f, 1.f)) * kRad2Deg;
    // Only the sign is used, so the axis need not be unit length. From kForward to kRight around
    // kUp the cross product is +Y, giving +90. Opposite vectors have a zero cross product and give
    // +180.
    float s = glm::dot(axis, glm::cross(a, b));
    return s < 0 ? -unsignedAngle : unsignedAngle;
}
inline float DeltaAngle(float current, float target) {
    // Shortest signed turn, in (-180, 180]: from 10 to 350 the wrapped difference is 340, which
    // becomes -20.
    float d = Repeat360(target - current);
    if (d > 180.f) d -= 360.f;
    return d;
}

} // namespace math
} // namespace engine
