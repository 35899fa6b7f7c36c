#include "screens/menu_team.h"

#include "engine/core/registry.h"

void MenuTeam::ButtonUnlock() { ++unlockRequests_; }

ENGINE_REGISTER_COMPONENT(MenuTeamUnit, QXBehaviour)
ENGINE_REGISTER_COMPONENT(MenuTeam, QXBehaviour)
