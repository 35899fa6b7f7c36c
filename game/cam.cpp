#include "game/cam.h"

#include "engine/core/registry.h"

ENGINE_REGISTER_COMPONENT(Cam, QXBehaviour)
