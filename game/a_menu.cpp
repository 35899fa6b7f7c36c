/*
 * Registers Module and AMenu as component types based on QXBehaviour.
 */
#include "game/a_menu.h"
#include "game/module.h"

#include "engine/core/registry.h"

ENGINE_REGISTER_COMPONENT(Module, QXBehaviour)
ENGINE_REGISTER_COMPONENT(AMenu, QXBehaviour)
