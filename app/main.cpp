// Squad Patrol: the game executable.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/game.h"
#include "kit/boot.h"

int main(int argc, char** argv) {
    engine::AppOptions options;
    options.programName = kit::kProgramName;
    options.productName = kit::kProductName;
    options.applicationId = kit::kApplicationId;
    options.version = kit::kVersion;
    // The environment names the resource folder of a copy kept elsewhere; --resources wins.
    if (const char* r = std::getenv("SQUAD_RESOURCES"); r && *r) options.resourceRoot = r;
    std::string error;
    // Parsing comes after the defaults and the environment lookup because it writes into the same
    // options.
    if (!engine::ParseArgs(argc, argv, options, error)) {
        // A help request also returns false, told apart by its text: it goes to stdout with exit
        // code 0, real errors to stderr.
        if (error == "help") {
            std::printf("%s\n", engine::Usage(options.programName).c_str());
            return 0;
        }
        std::fprintf(stderr, "%s\n%s\n", error.c_str(), engine::Usage(options.programName).c_str());
        return engine::kExitUsage;
    }
    return engine::RunApp(options, [](engine::Engine& engine) {
        engine::Hooks().gameState = [] {
            // Indexed by the number of Game's state, so the order must follow that enum: 3 gives
            // "Lose", while 5 falls back to "None".
            static const char* names[] = {"None", "Home", "Playing", "Lose", "Win"};
            // Looked up on each call, so no Game pointer is kept between calls.
            Game* game = engine::World::Current() ? engine::World::Current()->FindObjectOfType<Game>() : nullptr;
            int s = game ? static_cast<int>(game->state()) : 0;
            return std::string(s >= 0 && s <= 4 ? names[s] : "None");
        };
        return kit::Boot(engine);
    });
}
