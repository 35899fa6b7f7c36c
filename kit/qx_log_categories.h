#pragma once
// Kit log categories, bit flags kept as a 32-bit integer in QXConfig.activeLogs.
#include <cstdint>

enum class QXLogCategories : int32_t {
    None = 0,
    TSResourceLoad = 1,   // resource-loader lines
    TSRequests = 2,       // request lines
    MediationSdk = 4,     // verbose ad-mediation SDK logging
};

constexpr QXLogCategories operator|(QXLogCategories a, QXLogCategories b) {
    return static_cast<QXLogCategories>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr QXLogCategories operator&(QXLogCategories a, QXLogCategories b) {
    return static_cast<QXLogCategories>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr bool HasFlag(QXLogCategories set, QXLogCategories flag) {
    return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) != 0;
}
