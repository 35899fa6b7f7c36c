/*
 * Turns unit draws into ranged values; both Range overloads and value() draw from NextUnit, which
 * uses up scripted values before touching the generator.
 */
#include "engine/core/random.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Random::Seed(uint64_t seed) { gen_.seed(seed); }
void Random::Script(std::initializer_list<double> v) { script_.insert(script_.end(), v.begin(), v.end()); }
void Random::ClearScript() { script_.clear(); }

double Random::NextUnit() {
    if (!script_.empty()) {
        double v = script_.front();
        script_.pop_front();
        // A scripted 1.0 becomes the largest double below 1, keeping the half-open interval the
        // generator has.
        return std::clamp(v, 0.0, std::nextafter(1.0, 0.0));
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(gen_);
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range returns before drawing, so it consumes no scripted value.
    if (maxExclusive <= minInclusive) return minInclusive;
    double u = NextUnit();
    int span = maxExclusive - minInclusive;
    int r = minInclusive + static_cast<int>(std::floor(u * span));
    return std::min(r, maxExclusive - 1);
}

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    return static_cast<float>(min + (max - min) * NextUnit());
}

float Random::value() { return static_cast<float>(NextUnit()); }

} // namespace engine
