#pragma once
// The unit upgrade screen; shown by activating its object, not an AMenu.
#include "game/qx_behaviour.h"

class MenuUpgrade : public QXBehaviour {};
