#pragma once
// The rating prompt. Offered by the game from saved level 3 on; the prompt
// itself decides whether it shows (its screen and store link come later).
#include "kit/base_manager.h"

class QXRatePopup : public BaseManager {
public:
    virtual void Show(int initialValue = -1);
    int showRequests() const { return showRequests_; }

private:
    int showRequests_ = 0;
};
