#pragma once
// The in-game screen (its widgets come with the screens work).
#include "game/a_menu.h"

class MenuGame : public AMenu {};
