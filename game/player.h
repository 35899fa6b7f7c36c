#pragma once
// The player: vehicles, on-foot cop, joystick, squad spawner. For now only
// what the state machine and the level need: the starting squad size and Reset.
#include "game/qx_behaviour.h"

class Player : public QXBehaviour {
public:
    int totalCopNumber = 0;   // squad size a level starts with

    // Puts everything back in its starting state before a level.
    void Reset();
    int resetCount() const { return resetCount_; }

    static void Reflect(engine::TypeBuilder<Player>& t);

private:
    int resetCount_ = 0;
};
