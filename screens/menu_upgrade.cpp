#include "screens/menu_upgrade.h"

#include "engine/core/registry.h"

ENGINE_REGISTER_COMPONENT(MenuUpgrade, QXBehaviour)
