#include "screens/menu_game_squad.h"

namespace menu_game_squad {

bool Reserve(int&) { return false; }
bool Counters(std::vector<int>&) { return false; }
bool OnCar() { return true; }
std::shared_ptr<engine::Template> UnitTemplate(int) { return nullptr; }
void SpawnCop(const std::shared_ptr<engine::Template>&) {}
void GoOut() {}
void FireWeapon() {}
engine::GameObject* CarSaws() { return nullptr; }

} // namespace menu_game_squad
