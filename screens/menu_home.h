#pragma once
// The home screen: Play (through an interstitial), settings, the upgrade
// screen and the team screen; it carries the bonus offer and the team screen
// that Game drives on each return home.
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "game/a_menu.h"

namespace engine {
class Button;
}
class MenuTeam;

class MenuHome : public AMenuHome {
public:
    engine::Ref<engine::Button> bPlay;
    engine::Ref<engine::Button> bSetting;
    engine::Ref<engine::Button> bUpgrades;
    engine::Ref<engine::Button> bTeam;
    engine::Ref<engine::GameObject> menuUpgrade;
    engine::Ref<engine::GameObject> upgradeScene;
    // The bonus offer (progression/bonus_menu.h, a layer above).
    engine::Ref<AMenu> bonusMenu;
    engine::Ref<MenuTeam> menuTeam;

    // Raised by a Play click before the level starts; a listener that takes
    // the click over (the chest room, when one is due) sets the flag, and the
    // level does not start.
    engine::Event<bool&> beforePlay;

    AMenu* BonusOffer() const override;
    bool UnlockTeamCards() override;

    static void Reflect(engine::TypeBuilder<MenuHome>& t);

protected:
    void Start() override;
    // The connection check runs after every frame while the screen is shown.
    void LateUpdate() override;

private:
    void OnPlay();
    void OnSetting();
    void OnUpgrades();
    void OnTeam();
};
