#include "screens/menu_win.h"

#include "engine/core/registry.h"

ENGINE_REGISTER_COMPONENT(MenuWin, AMenu)
