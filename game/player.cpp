#include "game/player.h"

#include "engine/data/codecs.h"

void Player::Reflect(engine::TypeBuilder<Player>& t) { t.Field("totalCopNumber", &Player::totalCopNumber); }

void Player::Reset() { ++resetCount_; }

ENGINE_REGISTER_COMPONENT(Player, QXBehaviour)
