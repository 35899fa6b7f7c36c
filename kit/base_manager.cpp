#include "kit/base_manager.h"

#include "engine/core/registry.h"

#include "engine/core/engine.h"

void BaseManager::OnApplicationQuit() { isQuitting = true; }

void BaseManager::OnDestroy() {
    // Components on inactive objects get no quit step; the engine's quitting
    // flag covers them, so no teardown runs against half-destroyed objects.
    if (isQuitting || engine::Application::isQuitting()) return;
    OnDestroyNotQuitting();
}

ENGINE_REGISTER_COMPONENT(BaseManager, engine::Component)
