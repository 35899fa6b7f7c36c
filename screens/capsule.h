#pragma once
// The showcase of one squad unit on the upgrade screen: a model whose parts
// follow the unit's level, and the unit's statistics, which it draws into the
// screen's three bars with a blinking preview of the next level.
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/render/texture.h"
#include "game/qx_behaviour.h"

class Capsule : public QXBehaviour {
public:
    bool unlocked = false;
    float offset = 0.f;   // the showcase camera's x for this unit
    std::string unlockName;
    std::string upgradeName;   // the unit's level key, its unitName
    float speed = 0.f;
    float health = 0.f;
    float power = 0.f;
    engine::Ref<engine::GameObject> baseAbility;
    engine::Ref<engine::GameObject> upgrade_1;
    engine::Ref<engine::GameObject> upgrade_2;
    std::shared_ptr<engine::Sprite> upgrade_1Sprite;
    std::shared_ptr<engine::Sprite> upgrade_2Sprite;
    engine::Vector3 upgradeStats_1{0.f};   // x speed, y health, z power
    engine::Vector3 upgradeStats_2{0.f};

    void SetProps(int index);
    void SetStats();
    // Raises the saved level by one; never past 2, the last level there is.
    void UpgradeUnit();
    void AnimateAddedStats();
    void ResetAlpha();
    static engine::Color SetAplha(engine::Color color);

    int Level() const;

    static constexpr int MAX_LEVEL = 2;

    static void Reflect(engine::TypeBuilder<Capsule>& t);
};
