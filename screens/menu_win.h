#pragma once
// The win screen (its widgets come with the screens work).
#include "game/a_menu.h"

class MenuWin : public AMenu {};
