#pragma once
// The in-game screen (its widgets come with the screens work). The squad and
// the crowds already call what they need of it.
#include "game/a_menu.h"

class MenuGame : public AMenu {
public:
    // Lights the six spawn buttons and shows the on-foot button.
    void ActiveAllButton() { buttonsLit_ = true; }
    // Dims the spawn buttons and hides the on-foot button.
    void Reset() { buttonsLit_ = false; }
    // Punch of the unit counter.
    void ValueCop() { ++counterPulses_; }

    bool buttonsLit() const { return buttonsLit_; }
    int counterPulses() const { return counterPulses_; }

private:
    bool buttonsLit_ = false;
    int counterPulses_ = 0;
};
