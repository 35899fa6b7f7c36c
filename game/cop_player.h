#pragma once
// The on-foot cop (its walking, reach and hits come with the weapons work).
#include "game/qx_behaviour.h"

class CopPlayer : public QXBehaviour {
public:
    // One hit of its attack animation.
    virtual void GiveDamge() {}
};
