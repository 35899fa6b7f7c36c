#include "screens/menu_home.h"

#include "engine/data/codecs.h"
#include "progression/bonus_menu.h"
#include "screens/menu_team.h"

void MenuHome::Reflect(engine::TypeBuilder<MenuHome>& t) {
    t.Field("bonusMenu", &MenuHome::bonusMenu).Field("menuTeam", &MenuHome::menuTeam);
}

ENGINE_REGISTER_COMPONENT(MenuHome, AMenu)
