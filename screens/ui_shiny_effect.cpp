/*
 * Awake stores the rectangle's anchored position and ScrollUI starts one endless tween from there,
 * with isScrolled turning later calls into no-ops.
 */
#include "screens/ui_shiny_effect.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/tween/shortcuts.h"

void UIShinyEffect::Awake() {
    QXBehaviour::Awake();
    startRect.Reset(gameObject()->GetComponent<engine::RectTransform>());
    if (startRect) {
        engine::Vector2 p = startRect->AnchoredPosition();
        posStart = {p.x, p.y, 0.f};
    }
    ScrollUI();
}

void UIShinyEffect::ScrollUI() {
    if (isScrolled || !startRect) return;
    isScrolled = true;
    // Clears tweens already on the rectangle first, so none competes with the sweep.
    engine::tween::DOKill(startRect.Get());
    startRect->SetAnchoredPosition({posStart.x, posStart.y});
    engine::tween::DOAnchorPosX(startRect.Get(), 1000.f, 1.f).SetLoops(-1, engine::LoopType::Restart);
}

ENGINE_REGISTER_COMPONENT(UIShinyEffect, QXBehaviour)
