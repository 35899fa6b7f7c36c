#pragma once
// The scene's state machine and the hub of what the game shows: screens,
// the container of spawned objects, the effect player, the rating prompt and
// the current level instance.
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "game/qx_behaviour.h"

class AMenu;
class AMenuGame;
class AMenuHome;
class ARatePopup;
class VfxManager;
class Map;

class Game : public QXBehaviour {
public:
    enum class States : int { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4 };

    // Raised with the new state on every real change, before Game's own action.
    engine::Event<States> onStateChanged;

    // The screens, through what the game asks of them (game/a_menu.h).
    engine::Ref<AMenuHome> menuHome;
    engine::Ref<AMenuGame> menuGame;
    engine::Ref<AMenu> menuLose;
    engine::Ref<AMenu> menuWin;
    engine::Ref<QXBehaviour> menuUpgrade;
    engine::Ref<engine::GameObject> trash;
    engine::Ref<VfxManager> vfxManager;
    engine::Ref<ARatePopup> ratePopup;

    States state() const { return _state; }
    void SetState(States value);

    Map* map() const { return map_.Get(); }
    void SetMap(Map* m);

    // Clears the played level and instantiates the next one.
    void Reset();
    // Only while playing.
    void Win();
    void Lose();
    bool AbTeam() const { return false; }
    bool AbTeamUpgrade() const { return false; }

    static void Reflect(engine::TypeBuilder<Game>& t);

protected:
    void Start() override;

private:
    void ClearTrash();
    void HideAllMenus();
    void OnHome();
    void OnPlaying();
    void OnLose();
    void OnWin();

    States _state = States::None;
    engine::Ref<Map> map_;
};
