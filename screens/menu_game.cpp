#include "screens/menu_game.h"

#include "engine/core/registry.h"

ENGINE_REGISTER_COMPONENT(MenuGame, AMenu)
