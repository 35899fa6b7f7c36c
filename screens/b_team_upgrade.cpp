/*
 * Handles the click on a team avatar with a 0.2 second shrink whose end destroys the whole game
 * object.
 */
#include "screens/b_team_upgrade.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace tween = engine::tween;

void BTeamUpgrade::Reflect(engine::TypeBuilder<BTeamUpgrade>& t) {
    t.Field("icon", &BTeamUpgrade::icon).Field("bAvatar", &BTeamUpgrade::bAvatar).Field("ID", &BTeamUpgrade::ID);
}

void BTeamUpgrade::Start() {
    if (!bAvatar) {
        engine::Log::Error("BTeamUpgrade " + gameObject()->name + ": bAvatar is not set");
        return;
    }
    bAvatar->onClick.AddListener(this, [this] {
        // Locked at once, so a second click during the shrink cannot start another tween and
        // another destroy.
        bAvatar->SetInteractable(false);
        // The completion callback needs only the game object, so it does not capture the
        // component.
        engine::GameObject* self = gameObject();
        tween::DOScale(transform(), 0.f, 0.2f).SetEase(engine::Ease::OutBounce).OnComplete([self] { engine::Destroy(self); });
    });
}

ENGINE_REGISTER_COMPONENT(BTeamUpgrade, QXBehaviour)
