#pragma once
#include <cstddef>
#include <cstring>
#include <tuple>

namespace engine::ui {

// What a layout participant was last laid out with. Game code writes its
// public fields directly, so the layout pass asks each one whether they moved
// since the last look. Numbers are compared by their bits: a NaN written by
// game code would otherwise count as a change on every pass.
template <size_t N, class... Keys> class LayoutInputs {
public:
    // True when `now` and `keys` are what was seen last; otherwise remembers them.
    bool Same(const float (&now)[N], const Keys&... keys) {
        if (std::memcmp(now, numbers_, sizeof now) == 0 && std::tie(keys...) == keys_) return true;
        std::memcpy(numbers_, now, sizeof now);
        keys_ = std::tie(keys...);
        return false;
    }

private:
    float numbers_[N] = {};
    std::tuple<Keys...> keys_;
};

} // namespace engine::ui
