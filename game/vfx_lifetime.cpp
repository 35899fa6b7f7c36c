/*
 * Destroys the object it sits on once lifetime has elapsed, through a callback that Start()
 * schedules.
 */
#include "game/vfx_lifetime.h"

#include "engine/core/game_object.h"
#include "engine/data/codecs.h"

void VfxLifetime::Reflect(engine::TypeBuilder<VfxLifetime>& t) { t.Field("lifetime", &VfxLifetime::lifetime); }

void VfxLifetime::Start() {
    InvokeCallback(lifetime, [this] { engine::Destroy(gameObject()); }, false);
}

ENGINE_REGISTER_COMPONENT(VfxLifetime, QXBehaviour)
