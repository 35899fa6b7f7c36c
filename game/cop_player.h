#pragma once
// The on-foot cop (its running, reach and hits come with the on-foot work).
#include "game/qx_behaviour.h"

class CopPlayer : public QXBehaviour {
public:
    // Called each time the player steps out, after the cop is placed and shown.
    void Init() { ++initCount_; }
    // One hit of its attack animation.
    virtual void GiveDamge() {}
    int initCount() const { return initCount_; }

private:
    int initCount_ = 0;
};
