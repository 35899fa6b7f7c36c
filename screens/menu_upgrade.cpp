#include "screens/menu_upgrade.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/selectable.h"
#include "game/data_manager.h"
#include "game/extensions.h"
#include "game/game.h"
#include "screens/menu_game.h"
#include "screens/menu_home.h"

void MenuUpgrade::CheckUnitUnlock() {
    Game* game = GAME.Get();
    auto* menuGame = game ? dynamic_cast<MenuGame*>(game->menuGame.Get()) : nullptr;
    DataManager* data = DATAMANAGER.Get();
    if (!menuGame || !data) {
        engine::Log::Error("MenuUpgrade: CheckUnitUnlock needs the in-game screen and DataManager");
        return;
    }
    if (menuGame->viewPortContent) QxRectTransformExtensions::SetRight(menuGame->viewPortContent.Get(), data->GetSpacing() > 3 ? -600.f : 0.f);
    engine::Button* buttons[5] = {menuGame->bAddDog.Get(), menuGame->bAddShield.Get(), menuGame->bAddBear.Get(), menuGame->bAddGoose.Get(),
                                  menuGame->bAddGiant.Get()};
    for (int i = 0; i < 5; ++i) {
        bool unlocked = data->GetUnitUnlock(UNLOCK_KEYS[i]) != 0.f;
        if (unlocked) menuGame->ActivateButtonHolder(buttons[i]);
        else menuGame->DeActivateButtonHolder(buttons[i]);
    }
}

void MenuUpgrade::Back() {
    gameObject()->SetActive(false);
    // The showcase scene the home screen opened with this screen goes too.
    Game* g = GAME.Get();
    if (auto* home = g ? dynamic_cast<MenuHome*>(g->menuHome.Get()) : nullptr; home && home->upgradeScene) home->upgradeScene->SetActive(false);
    Game* game = GAME.Get();
    if (game && game->menuHome) game->menuHome->Display();
    else engine::Log::Error("MenuUpgrade: no home screen to go back to");
}

void MenuUpgrade::Reflect(engine::TypeBuilder<MenuUpgrade>& t) { t.Method("Back", &MenuUpgrade::Back); }

ENGINE_REGISTER_COMPONENT(MenuUpgrade, QXBehaviour)
