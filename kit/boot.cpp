#include "kit/boot.h"

#include "kit/qx_bootstrapper.h"

namespace squad {

bool Boot(engine::Engine& engine) {
    QXBootstrapper::ApplyExecutionOrder();
    QXBootstrapper::ExecuteQXManager();
    return engine.LoadScene(kGameScene);
}

} // namespace squad
