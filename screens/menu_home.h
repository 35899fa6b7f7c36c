#pragma once
// The home screen (its buttons come with the screens work).
#include "game/a_menu.h"

class BMReward;
class MenuTeam;

class MenuHome : public AMenu {
public:
    engine::Ref<BMReward> bonusMenu;
    engine::Ref<MenuTeam> menuTeam;

    static void Reflect(engine::TypeBuilder<MenuHome>& t);
};
