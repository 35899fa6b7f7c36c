#pragma once
// The rating prompt. Offered by the game from saved level 3 on; the prompt
// itself decides whether it shows (its screen and store link come later).
#include "kit/a_rate_popup.h"

class QXRatePopup : public ARatePopup {
public:
    void Show(int initialValue = -1) override;
    int showRequests() const { return showRequests_; }

private:
    int showRequests_ = 0;
};
