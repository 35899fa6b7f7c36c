#include "screens/hub_calls.h"

#include <set>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/qx_behaviour.h"
#include "kit/qx_manager.h"

namespace screens {

bool CallHubManager(const std::string& manager, const std::string& method, bool quietWhenMissing) {
    static std::set<std::pair<std::string, std::string>> reported;
    auto report = [&](const std::string& why) {
        if (quietWhenMissing || !reported.insert({manager, method}).second) return;
        engine::Log::Warning("Screens: cannot call " + manager + "." + method + ": " + why);
    };
    QXManager* hub = QXBehaviour::QXMANAGER.Get();
    if (!hub) hub = QXManager::instance.Get();
    if (!hub) {
        report("no kit hub");
        return false;
    }
    for (auto& c : hub->gameObject()->Components()) {
        if (c->TypeName() != manager) continue;
        if (c->CallMethod(method)) return true;
        report("the manager has no such method");
        return false;
    }
    report("the hub carries no such manager");
    return false;
}

} // namespace screens
