#pragma once
// The lose screen: Retry leads home through an interstitial.
#include "game/a_menu.h"

namespace engine {
class Button;
}

class MenuLose : public AMenu {
public:
    engine::Ref<engine::Button> bRetry;

    static void Reflect(engine::TypeBuilder<MenuLose>& t);

protected:
    void Start() override;
};
