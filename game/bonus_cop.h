#pragma once
// A road pickup: driving through it adds its units to both squad counters,
// once, then it shrinks away with a burst and a text effect.
#include <vector>

#include "engine/core/ref.h"
#include "game/cop.h"
#include "game/qx_behaviour.h"

namespace engine {
class GameObject;
}

class BonusCop : public QXBehaviour {
public:
    Cop::UnitType unitType = Cop::UnitType::cop;
    int additionalCop = 0;
    engine::Ref<engine::GameObject> model;
    float rotationSpeed = 90;
    bool rotateModel = false;
    engine::Ref<engine::GameObject> textPos;
    std::vector<engine::Ref<engine::GameObject>> allModels;
    engine::Ref<engine::GameObject> cop, dog, giant, bear, shield, goose;
    engine::Ref<engine::GameObject> copBonus, moneyBonus;

    void DePop();
    void PlayTextFx();
    bool consumed() const { return _consumed; }

    static void Reflect(engine::TypeBuilder<BonusCop>& t);

protected:
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    bool _consumed = false;
};
