#pragma once
// Base of every screen that Game shows and hides, and what the game asks of
// the two screens it drives beyond that. The screens live in the layer above
// and implement these; the game never includes them.
#include "engine/core/game_object.h"
#include "game/qx_behaviour.h"

namespace engine {
class VirtualJoystick;
}

class AMenu : public QXBehaviour {
public:
    virtual void Display() { gameObject()->SetActive(true); }
    virtual void Hide() { gameObject()->SetActive(false); }

protected:
    AMenu() = default;
};

// The home screen: on every entry to Home, after the level is reset, Game shows
// the bonus offer and unlocks the team cards the saved level opens.
class AMenuHome : public AMenu {
public:
    // None when the scene gives the screen no bonus offer.
    virtual AMenu* BonusOffer() const = 0;
    // False (and nothing done) when the scene gives the screen no team menu.
    virtual bool UnlockTeamCards() = 0;
};

// The in-game screen as the level, the crowds and the squad drive it.
class AMenuGame : public AMenu {
public:
    // Dims the six spawn buttons and hides the on-foot button.
    virtual void Reset() = 0;
    // Lights the six spawn buttons and shows the on-foot button.
    virtual void ActiveAllButton() = 0;
    // Punch of the counter.
    virtual void ValueCop() = 0;
    // The steering stick the helicopter takes.
    virtual engine::VirtualJoystick* Joystick() const = 0;
};
