/*
 * Holds the out-of-line parts of the engine clock: the reset and the per-frame advance.
 */
#include "engine/core/time.h"

#include <algorithm>

namespace engine {

void Time::Reset() {
    deltaTime_ = unscaledDeltaTime_ = time_ = unscaledTime_ = 0;
    timeScale_ = 1;
    levelLoadTime_ = 0;
    frameCount_ = 0;
    inFixed_ = false;
}

void Time::BeginFrame(double unscaledDelta) {
    unscaledDelta = std::max(0.0, unscaledDelta);
    unscaledDeltaTime_ = unscaledDelta;
    unscaledTime_ += unscaledDelta;
    // The cap comes before the scale: a 1 s frame at scale 2 advances scaled time by 0.25 * 2 =
    // 0.5 s, while unscaled time gets the full second.
    deltaTime_ = std::min(unscaledDelta, maximumDeltaTime_) * timeScale_;
    time_ += deltaTime_;
    ++frameCount_;
}

} // namespace engine
