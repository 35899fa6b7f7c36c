#pragma once
// The bonus offer menus (offers, buttons and rewards come with the bonus work).
#include "game/a_menu.h"

class BonusMenu : public AMenu {};

// The home screen's bonus offer.
class BMReward : public BonusMenu {
public:
    int persistence = 2;
    static void Reflect(engine::TypeBuilder<BMReward>& t);
};
