/*
 * Runs the game from state to state. SetState stores the new state, raises onStateChanged and then
 * calls the handler for that state, which swaps the screens. Entering Home also rebuilds the level
 * through Reset, so the level already stands when Playing begins and OnPlaying has nothing to
 * load. Win and Lose are the guarded way to end a round.
 */
#include "game/game.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/data/template.h"
#include "game/a_menu.h"
#include "game/data_manager.h"
#include "game/map.h"
#include "game/player.h"
#include "game/resources_manager.h"
#include "game/vfx_manager.h"
#include "kit/a_rate_popup.h"
#include "kit/qx_manager.h"
#include "kit/sound_manager.h"

void Game::Reflect(engine::TypeBuilder<Game>& t) {
    t.Field("menuHome", &Game::menuHome)
        .Field("menuGame", &Game::menuGame)
        .Field("menuLose", &Game::menuLose)
        .Field("menuWin", &Game::menuWin)
        .Field("menuUpgrade", &Game::menuUpgrade)
        .Field("trash", &Game::trash)
        .Field("vfxManager", &Game::vfxManager)
        .Field("ratePopup", &Game::ratePopup);
}

void Game::SetMap(Map* m) { map_.Reset(m); }

void Game::Start() { SetState(States::Home); }

void Game::SetState(States value) {
    // Repeating the current state is a no-op, so listeners and handlers do not run twice. _state
    // begins as None, which lets the first SetState(Home) from Start through.
    if (value == _state) return;
    _state = value;
    onStateChanged.Raise(value);
    switch (value) {
        case States::Home: OnHome(); break;
        case States::Playing: OnPlaying(); break;
        case States::Lose: OnLose(); break;
        case States::Win: OnWin(); break;
        case States::None: break;
    }
}

void Game::OnHome() {
    HideAllMenus();
    if (!Missing(!menuHome, "menuHome")) menuHome->Display();
    // Reached after the listeners have heard Home, so Player::Reset, called from here, has the
    // last word on the car body and makes it kinematic again.
    Reset();
    AMenuHome* home = menuHome.Get();
    AMenu* offer = home ? home->BonusOffer() : nullptr;
    if (home && !Missing(!offer, "menuHome.bonusMenu")) offer->Display();
    if (home) Missing(!home->UnlockTeamCards(), "menuHome.menuTeam");
}

void Game::OnPlaying() {
    QXManager* hub = QXMANAGER.Get();
    if (!Missing(!hub, "the kit hub")) hub->OnGameStarted(DATAMANAGER ? DATAMANAGER->GetLevel() : DataManager::DEFAULT_LEVEL);
    HideAllMenus();
    if (!Missing(!menuGame, "menuGame")) menuGame->Display();
}

void Game::OnLose() {
    QXManager* hub = QXMANAGER.Get();
    if (!Missing(!hub, "the kit hub")) hub->OnGameFinished(false, 0);
    HideAllMenus();
    if (!Missing(!menuLose, "menuLose")) menuLose->Display();
    SoundManager* sound = hub ? hub->soundManager.Get() : nullptr;
    if (!Missing(!sound, "the hub's soundManager")) sound->PlayEffect("Lose", 1, "", 0.03f);
}

void Game::OnWin() {
    if (RESOURCESMANAGER) RESOURCESMANAGER->SetMapLast(nullptr);
    QXManager* hub = QXMANAGER.Get();
    // The hub hears of the win before NextLevel runs, so a level number read during this call is
    // still that of the round just won.
    if (!Missing(!hub, "the kit hub")) hub->OnGameFinished(true, 0);
    if (!Missing(!DATAMANAGER, "DataManager")) DATAMANAGER->NextLevel();
    HideAllMenus();
    if (!Missing(!menuWin, "menuWin")) menuWin->Display();
    SoundManager* sound = hub ? hub->soundManager.Get() : nullptr;
    if (!Missing(!sound, "the hub's soundManager")) sound->PlayEffect("Win", 1, "", 0.03f);
}

void Game::HideAllMenus() {
    if (menuHome) menuHome->Hide();
    if (menuGame) menuGame->Hide();
    if (menuLose) menuLose->Hide();
    if (menuWin) menuWin->Hide();
}

// Empties the trash container but keeps the container itself, then destroys the level object held
// in map_.
void Game::ClearTrash() {
    if (engine::GameObject* t = trash.Get()) {
        // Destruction lands at the end of the frame, so the indices hold.
        int count = t->transform()->childCount();
        for (int i = 0; i < count; ++i) engine::Destroy(t->transform()->GetChild(i)->gameObject());
    } else {
        Missing(true, "trash");
    }
    if (Map* m = map_.Get()) engine::Destroy(m->gameObject());
}

void Game::Reset() {
    ClearTrash();
    if (!Missing(!PLAYER, "Player")) PLAYER->Reset();
    std::shared_ptr<engine::Template> tpl;
    if (!Missing(!RESOURCESMANAGER, "ResourcesManager")) tpl = RESOURCESMANAGER->GetMap();
    // Dropped before the template is checked, so map() returns null rather than the old level when
    // there is nothing to instantiate.
    map_.Reset();
    if (tpl) {
        engine::GameObject* go = engine::Instantiate(tpl, gameObject()->transform());
        // Map is looked up on the root of the new instance. If it is not there, the instance stays
        // in the scene but map_ remains null.
        Map* m = go ? go->GetComponent<Map>() : nullptr;
        if (go && !m) engine::Log::Error("Game: the level template " + tpl->path + " has no Map at its root");
        map_.Reset(m);
    } else {
        engine::Log::Error("Game: no level template to instantiate");
    }
    int level = DATAMANAGER ? DATAMANAGER->GetLevel() : DataManager::DEFAULT_LEVEL;
    // Tested on each Reset, not once per game: level 2 shows no prompt, level 3 and later ones do.
    if (level >= 3 && !Missing(!ratePopup, "ratePopup")) ratePopup->Show(-1);
}

void Game::Win() {
    // Works through the registered Game if there is one, else through this object. The Playing
    // test lets the first result stand: a Lose that arrives after a Win finds the state at Win and
    // does nothing.
    Game* g = GAME ? GAME.Get() : this;
    if (g->state() == States::Playing) g->SetState(States::Win);
}

void Game::Lose() {
    Game* g = GAME ? GAME.Get() : this;
    if (g->state() == States::Playing) g->SetState(States::Lose);
}

ENGINE_REGISTER_COMPONENT(Game, QXBehaviour)
