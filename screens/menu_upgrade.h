#pragma once
// The unit upgrade screen; shown by activating its object, not an AMenu.
// For now only its unit-unlock check, which decides the in-game spawn bar
// (the showcases, browsing and upgrades come with the upgrade screen).
#include <string>

#include "engine/core/registry.h"
#include "game/qx_behaviour.h"

class MenuUpgrade : public QXBehaviour {
public:
    // Unlock keys of units 1 to 5 (dog, shield, bear, goose, giant).
    static inline const std::string UNLOCK_KEYS[5] = {"UNLOCKDOG", "UNLOCKSHIELD", "UNLOCKBEAR", "UNLOCKGOOSE", "UNLOCKGIANT"};

    // Spawn bar width by "SPACING", and the holders of the five unlockable
    // units on the in-game screen by their saved unlocks.
    void CheckUnitUnlock();
    // Until the upgrade screen itself exists, its back button is the way home.
    void Back();

    static void Reflect(engine::TypeBuilder<MenuUpgrade>& t);
};
