/*
 * Finds the kit hub, first through QXBehaviour and then through the manager's own instance, and
 * works with what it carries. Failures come back as false or as the untranslated key, so callers
 * can go on without a hub.
 */
#include "screens/hub_calls.h"

#include <cstdint>
#include <set>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/qx_behaviour.h"
#include "kit/qx_manager.h"
#include "settings/i18n_manager.h"

namespace screens {

bool CallHubManager(const std::string& manager, const std::string& method, bool quietWhenMissing) {
    static std::set<std::tuple<uint64_t, std::string, std::string>> reported;
    QXManager* hub = QXBehaviour::QXMANAGER.Get();
    if (!hub) hub = QXManager::instance.Get();
    auto report = [&](const std::string& why) {
        // A quiet call returns before the insert, so it does not use up the single report. The
        // hub's id is part of the entry: a new hub is reported afresh, and a missing one counts as
        // 0.
        if (quietWhenMissing || !reported.insert({hub ? hub->InstanceId() : 0, manager, method}).second) return;
        engine::Log::Warning("Screens: cannot call " + manager + "." + method + ": " + why);
    };
    if (!hub) {
        report("no kit hub");
        return false;
    }
    // Managers sit on the hub or on its children (the settings panel has its own object).
    for (auto* c : hub->gameObject()->GetComponentsInChildren<engine::Component>(true)) {
        // The registered name must match exactly, and the first match decides.
        if (c->TypeName() != manager) continue;
        if (c->CallMethod(method)) return true;
        report("the manager has no such method");
        return false;
    }
    report("the hub carries no such manager");
    return false;
}

std::string Translate(const std::string& key, const engine::Object* debugObject) {
    QXManager* hub = QXBehaviour::QXMANAGER.Get();
    if (!hub) hub = QXManager::instance.Get();
    I18nManager* i18n = hub ? hub->i18nManager.Get() : nullptr;
    return i18n ? i18n->GetString(key, debugObject) : key;
}

} // namespace screens
