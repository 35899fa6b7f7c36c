/*
 * Keeps a box as centre and half sizes and derives the corners on demand; growing it goes through
 * the corners and back by SetMinMax.
 */
#pragma once
// Axis-aligned box: centre and half sizes, as meshes and renderers report them.
#include <limits>

#include "engine/core/math.h"

namespace engine {

struct Bounds {
    Vector3 center{0.f};
    Vector3 extents{0.f};

    Bounds() = default;
    Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(const Vector3& lo, const Vector3& hi) {
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }
    // A default box is a point at the origin, not empty: adding (4, 0, 0) to it gives centre x 2
    // and extent x 2.
    void Encapsulate(const Vector3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
    void Encapsulate(const Bounds& b) { SetMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }
    bool Contains(const Vector3& p) const {
        Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
    }
    bool Intersects(const Bounds& b) const {
        Vector3 d = glm::abs(center - b.center), e = extents + b.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
    // The box around this one after an affine transform.
    Bounds Transformed(const Matrix4& m) const {
        // The centre moves as a point, while each new half size sums the absolute share of every
        // old axis. Extents (1, 1, 1) turned 45 degrees about z become about (1.41, 1.41, 1), so
        // repeated transforms can grow the box.
        Vector3 c = Vector3(m * Vector4(center, 1.f));
        glm::mat3 a(m);
        Vector3 e(0.f);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) e[i] += std::fabs(a[j][i]) * extents[j];
        Bounds out;
        out.center = c;
        out.extents = e;
        return out;
    }
};

} // namespace engine
