#pragma once
// The in-game screen (its widgets come with the screens work). The level and
// the helicopter mover already use its joystick and its reset.
#include "engine/core/ref.h"
#include "engine/ui/joystick.h"
#include "game/a_menu.h"

class MenuGame : public AMenu {
public:
    // The stick the helicopter mover takes when it is created.
    engine::Ref<engine::VirtualJoystick> joystick;

    // Dims the spawn buttons and hides the on-foot button.
    void Reset() { ++resetCount_; }
    int resetCount() const { return resetCount_; }

    static void Reflect(engine::TypeBuilder<MenuGame>& t);

private:
    int resetCount_ = 0;
};
