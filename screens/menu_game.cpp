#include "screens/menu_game.h"

#include "engine/data/codecs.h"

void MenuGame::Reflect(engine::TypeBuilder<MenuGame>& t) { t.Field("joystick", &MenuGame::joystick); }

ENGINE_REGISTER_COMPONENT(MenuGame, AMenu)
