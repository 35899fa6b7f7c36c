/*
 * Drives the hand from two places: Awake starts the optional pulse and then settles visibility
 * once, while Update moves the picture to the pointer and triggers the tap animation.
 */
#include "screens/finger.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/data/codecs.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/screen.h"
#include "game/data_manager.h"

void Finger::Reflect(engine::TypeBuilder<Finger>& t) {
    t.Field("animateFinger", &Finger::animateFinger)
        .Field("animateClick", &Finger::animateClick)
        .Field("alwaysShow", &Finger::alwaysShow)
        .Field("firstLvlOnly", &Finger::firstLvlOnly)
        .Field("finger", &Finger::finger)
        .Field("offset", &Finger::offset)
        .Field("clickAnimator", &Finger::clickAnimator)
        .Method("DesActivateFinger", &Finger::DesActivateFinger);
}

void Finger::Awake() {
    QXBehaviour::Awake();
    if (animateFinger) AnimateFinger();
    FingerStartConfig();
}

void Finger::AnimateFinger() {
    engine::Transform* t = transform();
    engine::Vector3 s = t->localScale();
    // The target is relative to the scale the hand starts with: from 1 it grows to 1.15 and back,
    // 0.75 seconds each way, without end.
    engine::tween::DOScale(t, s + engine::Vector3(0.15f), 0.75f).SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Yoyo);
}

void Finger::FingerStartConfig() {
    if (alwaysShow) {
        gameObject()->SetActive(true);
        return;
    }
    DataManager* data = DATAMANAGER.Get();
    // Without a DataManager the level is unknown and the hand stays hidden.
    gameObject()->SetActive(data && data->GetLevel() == 1);
}

// Also registered in Reflect, so it can be called by name.
void Finger::DesActivateFinger() { gameObject()->SetActive(false); }

void Finger::Update() {
    // The offset is added to the pointer's world position, so it is in world units, not pixels.
    if (finger) finger->transform()->SetPosition(engine::ui::PointerWorldPosition() + offset);
    if (animateClick && clickAnimator && engine::Input::pointerDownThisFrame()) clickAnimator->SetTrigger("Click");
    // A debug aid: the saved level, as a plain number.
    if (engine::Input::GetKeyDown("Space") && DATAMANAGER) engine::Log::Info(std::to_string(DATAMANAGER->GetLevel()));
}

ENGINE_REGISTER_COMPONENT(Finger, QXBehaviour)
