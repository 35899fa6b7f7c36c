/*
 * Spins the pickup's model each frame and, on the first contact with the player, credits the
 * squad, punches the menu counter and starts the vanishing effects. OnTriggerEnter drives the
 * sequence through DePop and PlayTextFx, which are also callable by name and don't touch
 * _consumed. Missing game objects just skip their own step.
 */
#include "game/bonus_cop.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/data/codecs.h"
#include "engine/physics/physics.h"
#include "engine/tween/shortcuts.h"
#include "game/cop_spawner.h"
#include "game/game.h"
#include "game/player.h"
#include "game/squad_sound.h"
#include "game/vfx_manager.h"
#include "game/a_menu.h"

void BonusCop::Reflect(engine::TypeBuilder<BonusCop>& t) {
    t.Field("unitType", &BonusCop::unitType)
        .Field("additionalCop", &BonusCop::additionalCop)
        .Field("model", &BonusCop::model)
        .Field("rotationSpeed", &BonusCop::rotationSpeed)
        .Field("rotateModel", &BonusCop::rotateModel)
        .Field("textPos", &BonusCop::textPos)
        .Field("allModels", &BonusCop::allModels)
        .Field("cop", &BonusCop::cop)
        .Field("dog", &BonusCop::dog)
        .Field("giant", &BonusCop::giant)
        .Field("bear", &BonusCop::bear)
        .Field("shield", &BonusCop::shield)
        .Field("goose", &BonusCop::goose)
        .Field("copBonus", &BonusCop::copBonus)
        .Field("moneyBonus", &BonusCop::moneyBonus)
        .Method("DePop", &BonusCop::DePop)
        .Method("PlayTextFx", &BonusCop::PlayTextFx);
}

void BonusCop::Update() {
    if (!rotateModel) return;
    // Scaling by the frame time keeps the spin independent of frame rate: at speed 90, a 0.02 s
    // frame turns the model by 1.8.
    if (engine::GameObject* m = model.Get()) m->transform()->Rotate(engine::Vector3(0, rotationSpeed * engine::Time::deltaTime(), 0));
}

void BonusCop::OnTriggerEnter(engine::Collider* other) {
    if (_consumed || !other->gameObject()->CompareTag("Player")) return;
    // Set before any effect because the object stays active while it shrinks, and another contact
    // in that time would add the units again. It is never reset here, even when no player or
    // spawner was found to credit.
    _consumed = true;
    Player* p = PLAYER.Get();
    if (CopSpawner* s = p ? p->copSpawner.Get() : nullptr) {
        s->copNumber += additionalCop;
        s->totalCopNumber += additionalCop;
    }
    Game* g = GAME.Get();
    if (AMenuGame* m = g ? g->menuGame.Get() : nullptr) m->ValueCop();
    DePop();
    PlayTextFx();
    game::PlayEffect("PickupCops", 1);
}

void BonusCop::DePop() {
    // The tween ends 0.25 s later, when the object may already be destroyed, so the callback holds
    // a weak reference and checks it.
    engine::Ref<engine::GameObject> self(gameObject());
    engine::tween::DOScale(transform(), 0.001f, 0.25f).SetEase(engine::Ease::InBounce).OnComplete([self] {
        if (engine::GameObject* g = self.Get()) g->SetActive(false);
    });
    VfxManager* vfx = GAME ? GAME->vfxManager.Get() : nullptr;
    if (vfx) vfx->PlayVfx(vfx->GetTemplate("CollectFx"), transform()->position(), engine::math::Euler(-90, 0, 0), 3);
}

void BonusCop::PlayTextFx() {
    VfxManager* vfx = GAME ? GAME->vfxManager.Get() : nullptr;
    if (!vfx) return;
    // Without a textPos marker the text appears at the pickup's own position.
    engine::Vector3 at = textPos ? textPos->transform()->position() : transform()->position();
    vfx->PlayVfx(vfx->GetTemplate("TextFx"), at, engine::math::Identity(), 2);
}

ENGINE_REGISTER_COMPONENT(BonusCop, QXBehaviour)
