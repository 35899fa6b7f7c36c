#pragma once
// The team-composition screen. Game asks it on every return home to unlock
// the cards the saved level allows (the cards come with the screens work).
#include "game/qx_behaviour.h"

class MenuTeam : public QXBehaviour {
public:
    void ButtonUnlock();
    int unlockRequests() const { return unlockRequests_; }

private:
    int unlockRequests_ = 0;
};
