#pragma once
// Engine time, double internally. Scaled time stops when the time scale is 0,
// and with it the physics steps.
#include <cstdint>

namespace engine {

class Time {
public:
    // Inside a physics step these read the fixed step, as game code expects.
    static float deltaTime() { return static_cast<float>(inFixed_ ? fixedDeltaTime_ * timeScale_ : deltaTime_); }
    static float unscaledDeltaTime() { return static_cast<float>(unscaledDeltaTime_); }
    static float fixedDeltaTime() { return static_cast<float>(fixedDeltaTime_); }
    static float time() { return static_cast<float>(time_); }
    static double timeD() { return time_; }
    static float unscaledTime() { return static_cast<float>(unscaledTime_); }
    static double unscaledTimeD() { return unscaledTime_; }
    static float realtimeSinceStartup() { return static_cast<float>(unscaledTime_); }
    static float timeSinceLevelLoad() { return static_cast<float>(time_ - levelLoadTime_); }
    static float timeScale() { return static_cast<float>(timeScale_); }
    static void SetTimeScale(double s) { timeScale_ = s < 0 ? 0 : s; }
    static int64_t frameCount() { return frameCount_; }
    static double maximumDeltaTime() { return maximumDeltaTime_; }
    static bool InFixedStep() { return inFixed_; }

    // Engine-internal.
    static void Reset();
    static void BeginFrame(double unscaledDelta);
    static void MarkLevelLoad() { levelLoadTime_ = time_; }
    static void SetInFixed(bool v) { inFixed_ = v; }

private:
    static inline double deltaTime_ = 0, unscaledDeltaTime_ = 0, time_ = 0, unscaledTime_ = 0;
    static inline double timeScale_ = 1, fixedDeltaTime_ = 0.02, maximumDeltaTime_ = 0.25, levelLoadTime_ = 0;
    static inline int64_t frameCount_ = 0;
    static inline bool inFixed_ = false;
};

} // namespace engine
