#include "progression/bonus_menu.h"

#include "engine/data/codecs.h"

void BMReward::Reflect(engine::TypeBuilder<BMReward>& t) { t.Field("persistence", &BMReward::persistence); }

ENGINE_REGISTER_COMPONENT(BonusMenu, AMenu)
ENGINE_REGISTER_COMPONENT(BMReward, BonusMenu)
