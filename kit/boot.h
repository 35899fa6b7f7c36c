#pragma once
// Starts the game: the kit first (set-up orders, hub), then the game scene.
#include <string>

#include "engine/core/engine.h"

namespace kit {

inline const std::string kGameScene = "Scenes/Game";

// Returns false only when the game scene cannot be loaded.
bool Boot(engine::Engine& engine);

} // namespace kit
