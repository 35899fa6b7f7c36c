#pragma once
// The in-game screen (its widgets come with the screens work). The level and
// the helicopter mover already use its joystick and its reset; the squad and
// the crowds light its buttons and pulse its counter.
#include "engine/core/ref.h"
#include "engine/ui/joystick.h"
#include "game/a_menu.h"

class MenuGame : public AMenu {
public:
    // The stick the helicopter mover takes when it is created.
    engine::Ref<engine::VirtualJoystick> joystick;

    // Dims the spawn buttons and hides the on-foot button.
    void Reset() {
        ++resetCount_;
        buttonsLit_ = false;
    }
    int resetCount() const { return resetCount_; }
    // Lights the six spawn buttons and shows the on-foot button.
    void ActiveAllButton() { buttonsLit_ = true; }
    bool buttonsLit() const { return buttonsLit_; }
    // Punch of the unit counter.
    void ValueCop() { ++counterPulses_; }
    int counterPulses() const { return counterPulses_; }

    static void Reflect(engine::TypeBuilder<MenuGame>& t);

private:
    int resetCount_ = 0;
    bool buttonsLit_ = false;
    int counterPulses_ = 0;
};
