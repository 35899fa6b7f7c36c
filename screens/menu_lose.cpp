/*
 * Binds Retry once in Start; the Home state is set from the interstitial's callback, not by the
 * click itself.
 */
#include "screens/menu_lose.h"

#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/ui/selectable.h"
#include "game/game.h"
#include "screens/screen_ads.h"

void MenuLose::Reflect(engine::TypeBuilder<MenuLose>& t) { t.Field("bRetry", &MenuLose::bRetry); }

void MenuLose::Start() {
    // Without the button nothing is bound, only logged.
    if (!bRetry) {
        engine::Log::Error("MenuLose: bRetry is not set");
        return;
    }
    bRetry->onClick.AddListener(this, [] {
        screens::ShowInterstitial([] {
            if (Game* g = GAME.Get()) g->SetState(Game::States::Home);
        });
    });
}

ENGINE_REGISTER_COMPONENT(MenuLose, AMenu)
