/*
 * Switches bonuses on and off by writing to shared game objects: two show or hide a button of the
 * in-game screen, one sets a flag on the player, one rewrites the speed limits of the player's
 * movers. The helpers look up the screen or the player anew on each call. If it is missing, they
 * log an error with the bonus key and change nothing.
 */
#include "progression/bonus.h"

#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/ui/selectable.h"
#include "game/game.h"
#include "game/heli_controller.h"
#include "game/mvt_controller.h"
#include "game/player.h"
#include "screens/menu_game.h"

void Bonus::Reflect(engine::TypeBuilder<Bonus>& t) {
    t.Field("key", &Bonus::key).Field("sprite", &Bonus::sprite).Field("cost", &Bonus::cost);
}

void ExcludeBonus::Reflect(engine::TypeBuilder<ExcludeBonus>& t) { t.Field("bonuses", &ExcludeBonus::bonuses); }

namespace {

MenuGame* InGameScreen(const std::string& key) {
    Game* g = QXBehaviour::GAME.Get();
    // The cast gives null for a screen of another type, so that case, no game and no screen share
    // one error.
    MenuGame* m = g ? dynamic_cast<MenuGame*>(g->menuGame.Get()) : nullptr;
    if (!m) engine::Log::Error("Bonus " + key + ": no in-game screen");
    return m;
}

// The member pointer selects the button, which lets both button bonuses use one helper.
void ShowButton(const std::string& key, engine::Ref<engine::Button> MenuGame::*button, bool show) {
    MenuGame* m = InGameScreen(key);
    if (!m) return;
    if (engine::Button* b = (m->*button).Get()) b->gameObject()->SetActive(show);
    else engine::Log::Error("Bonus " + key + ": the in-game screen lacks its button");
}

Player* ThePlayer(const std::string& key) {
    Player* p = QXBehaviour::PLAYER.Get();
    if (!p) engine::Log::Error("Bonus " + key + ": no Player in the scene");
    return p;
}

void SetMovers(const std::string& key, float carSpeed, float carAccel, float heliSpeed, float heliAccel) {
    Player* p = ThePlayer(key);
    if (!p) return;
    // Either mover may be absent; it is skipped without a log line and the other is still set.
    if (MvtController* car = p->mvtController.Get()) {
        car->maxSpeed = carSpeed;
        car->accelationFactor = carAccel;
    }
    if (HeliController* heli = p->heliController.Get()) {
        heli->maxSpeed = heliSpeed;
        heli->accelationFactor = heliAccel;
    }
}

} // namespace

void Explosive::Activate() { ShowButton(key, &MenuGame::bWeapon, true); }
void Explosive::Deactivate() { ShowButton(key, &MenuGame::bWeapon, false); }
void Saw::Activate() { ShowButton(key, &MenuGame::bSaw, true); }
void Saw::Deactivate() { ShowButton(key, &MenuGame::bSaw, false); }

void FastUnit::Activate() {
    if (Player* p = ThePlayer(key)) p->UnitMoreFaster = true;
}
void FastUnit::Deactivate() {
    if (Player* p = ThePlayer(key)) p->UnitMoreFaster = false;
}

// Values are set, not scaled: activating twice still leaves the car at 100 and the helicopter at
// 50.
void FastVehicle::Activate() { SetMovers(key, 100.f, 0.75f, 50.f, 0.75f); }
void FastVehicle::Deactivate() { SetMovers(key, 50.f, 0.25f, 25.f, 1.f); }

ENGINE_REGISTER_COMPONENT(Bonus, QXBehaviour)
ENGINE_REGISTER_COMPONENT(Explosive, Bonus)
ENGINE_REGISTER_COMPONENT(Saw, Bonus)
ENGINE_REGISTER_COMPONENT(FastUnit, Bonus)
ENGINE_REGISTER_COMPONENT(FastVehicle, Bonus)
ENGINE_REGISTER_COMPONENT(ExcludeBonus, QXBehaviour)
