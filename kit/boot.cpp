/*
 * Prepares the kit before the scene; only the scene load decides the result.
 */
#include "kit/boot.h"

#include "kit/qx_bootstrapper.h"

namespace kit {

bool Boot(engine::Engine& engine) {
    QXBootstrapper::ApplyExecutionOrder();
    QXBootstrapper::ExecuteQXManager();
    return engine.LoadScene(kGameScene);
}

} // namespace kit
