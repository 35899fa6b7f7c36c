#pragma once
// Base of every screen that Game shows and hides.
#include "engine/core/game_object.h"
#include "game/qx_behaviour.h"

class AMenu : public QXBehaviour {
public:
    virtual void Display() { gameObject()->SetActive(true); }
    virtual void Hide() { gameObject()->SetActive(false); }

protected:
    AMenu() = default;
};
