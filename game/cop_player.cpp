#include "game/cop_player.h"

#include "engine/core/registry.h"

ENGINE_REGISTER_COMPONENT(CopPlayer, QXBehaviour)
