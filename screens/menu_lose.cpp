#include "screens/menu_lose.h"

#include "engine/core/registry.h"

ENGINE_REGISTER_COMPONENT(MenuLose, AMenu)
