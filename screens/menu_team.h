#pragma once
// The team-composition screen. Game asks it on every return home to unlock
// the cards the saved level allows; the in-game screen reads the line-up of
// its first three slots (the cards and dragging come with the team screen).
#include <vector>

#include "game/qx_behaviour.h"

// One card of the team screen; ID is the unit's team id (cop 0, dog 1,
// shield 2, bear 3, goose 4, giant 5).
class MenuTeamUnit : public QXBehaviour {
public:
    int ID = 0;
};

class MenuTeam : public QXBehaviour {
public:
    // The card held by each slot, or none; the line-up is entries 0 to 2.
    std::vector<engine::Ref<MenuTeamUnit>> slotAvailable;

    void ButtonUnlock();
    int unlockRequests() const { return unlockRequests_; }

private:
    int unlockRequests_ = 0;
};
