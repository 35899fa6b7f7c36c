#include "game/player.h"

#include <algorithm>

#include "engine/data/codecs.h"
#include "game/cop_player.h"
#include "game/cop_spawner.h"
#include "game/game.h"
#include "game/protester.h"

void PoliceLight::Reflect(engine::TypeBuilder<PoliceLight>& t) { t.Field("activeLight", &PoliceLight::activeLight); }

void Player::Reflect(engine::TypeBuilder<Player>& t) {
    t.Field("finalDestination", &Player::finalDestination)
        .Field("copSpawner", &Player::copSpawner)
        .Field("totalCopNumber", &Player::totalCopNumber)
        .Field("policeLight", &Player::policeLight)
        .Field("isOut", &Player::isOut)
        .Field("currentVehicule", &Player::currentVehicule)
        .Field("car", &Player::car)
        .Field("helicopter", &Player::helicopter)
        .Field("cop", &Player::cop)
        .Field("UnitMoreFaster", &Player::UnitMoreFaster);
}

void Player::Reset() {
    ++resetCount_;
    if (CopSpawner* s = copSpawner.Get()) {
        s->Reset();
        s->inZone = false;
        s->canSpawn = false;
    }
    if (PoliceLight* l = policeLight.Get()) l->activeLight = false;
    isOut = false;
}

void Player::Win() {
    InvokeCallback(1.5f, [] {
        if (Game* g = GAME.Get()) g->SetState(Game::States::Win);
    }, false);
}

float Player::DistanceSound(const engine::Vector3& pos1, const engine::Vector3& pos2) const {
    return std::clamp(1.f - glm::length(pos1 - pos2) / 50.f, 0.f, 1.f);
}

ENGINE_REGISTER_COMPONENT(PoliceLight, engine::Component)
ENGINE_REGISTER_COMPONENT(Player, QXBehaviour)
