/*
 * Fires the hit trigger and spawns a splash at the struck point; a null animator, hit point or
 * effect manager skips just the part that needs it.
 */
#include "game/unit_hit.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "game/game.h"
#include "game/vfx_manager.h"

namespace game {

void ShowUnitHit(engine::Animator* animator, engine::GameObject* hitPosition) {
    Game* game = QXBehaviour::GAME.Get();
    VfxManager* vfx = game ? game->vfxManager.Get() : nullptr;
    std::shared_ptr<engine::Template> splash = vfx ? vfx->GetTemplate("SplashCop") : nullptr;
    // Hashed once, on the first call, then reused.
    static const int getHit = engine::Animator::StringToHash("GetHit");
    if (animator) animator->SetTrigger(getHit);
    if (hitPosition && vfx) vfx->PlayVfx(splash, hitPosition->transform()->position(), engine::math::Identity(), 2.5f);
}

} // namespace game
