#pragma once
// The rating prompt as the game offers it. The prompt lives with the settings
// layer; the game holds it through this base in `Game.ratePopup`.
#include "kit/base_manager.h"

class ARatePopup : public BaseManager {
public:
    // The prompt decides for itself whether it shows.
    virtual void Show(int initialValue = -1) = 0;
};
