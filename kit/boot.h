#pragma once
// Starts the game: the kit first (set-up orders, hub), then the game scene.
#include <string>

#include "engine/core/engine.h"

namespace kit {

inline const std::string kGameScene = "Scenes/Game";

// The application's own facts, handed to the engine by the program.
inline const std::string kProductName = "Squad Patrol";
inline const std::string kApplicationId = "org.squadpatrol.game";
inline const std::string kVersion = "1.0.0";
// The executable's name, which also names its data folder.
inline const std::string kProgramName = "squad-patrol";

// Returns false only when the game scene cannot be loaded.
bool Boot(engine::Engine& engine);

} // namespace kit
