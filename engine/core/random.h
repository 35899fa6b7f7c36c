#pragma once
// The one engine generator. Tests seed it, or script the next draws.
#include <cstdint>
#include <deque>
#include <random>

namespace engine {

class Random {
public:
    static void Seed(uint64_t seed);
    // Uniform integer in [minInclusive, maxExclusive); returns min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [min, max].
    static float Range(float min, float max);
    // Uniform float in [0, 1].
    static float value();
    // Scripted draws: each value in [0, 1) is used, in order, instead of the generator.
    static void Script(std::initializer_list<double> unitValues);
    static void ClearScript();

private:
    static double NextUnit();
    static inline std::mt19937_64 gen_{12345};
    static inline std::deque<double> script_;
};

} // namespace engine
