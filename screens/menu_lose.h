#pragma once
// The lose screen (its widgets come with the screens work).
#include "game/a_menu.h"

class MenuLose : public AMenu {};
