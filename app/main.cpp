// Squad Patrol: the game executable.
#include <cstdio>
#include <string>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "kit/boot.h"

int main(int argc, char** argv) {
    engine::AppOptions options;
    std::string error;
    if (!engine::ParseArgs(argc, argv, options, error)) {
        if (error == "help") {
            std::printf("%s\n", engine::Usage().c_str());
            return 0;
        }
        std::fprintf(stderr, "%s\n%s\n", error.c_str(), engine::Usage().c_str());
        return 2;
    }
    return engine::RunApp(options, [](engine::Engine& engine) {
        return kit::Boot(engine);
    });
}
