#pragma once
// What the hub tells the analytics session: a game opened and closed. The
// session itself lives with the ads and analytics layer, which fills the
// hub's `analyticsManager` slot with its implementation.
#include "kit/base_manager.h"

class AAnalyticsManager : public BaseManager {
public:
    virtual void OnGameStarted(int level) = 0;
    virtual void OnGameFinished(bool win, float score) = 0;
};
