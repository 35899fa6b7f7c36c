/*
 * Registers the set-up orders, then creates the hub that the other managers attach to. The orders
 * have to be applied first, because creating the template brings the hub's components to life. A
 * failure here is logged and leaves the kit without a hub, but does not stop the game scene from
 * loading.
 */
#include "kit/qx_bootstrapper.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/data/template.h"
#include "kit/qx_manager.h"

const std::vector<std::pair<std::string, int>>& QXBootstrapper::ExecutionOrder() {
    // QXManager has the lowest number because QXDataManager's Awake looks up the hub reference
    // that QXManager's Awake sets.
    static const std::vector<std::pair<std::string, int>> table = {
        {"QXManager", -20},
        {"QXDataManager", -15},
        {"ABTestingManager", -15},
        {"AnalyticsManager", -15},
        {"MmpManager", -15},
        {"RequestManager", -15},
        {"SocialSdkManager", -15},
        {"AnalyticsSdkManager", -15},
        {"GdprManager", -15},
        {"VibrationManager", -15},
        {"PushNotificationManager", -15},
        {"NoInternetManager", -15},
        {"UtilsAds", -15},
        {"I18nResourcesManager", -15},
        {"SoundResourcesManager", -15},
        {"I18nManager", -14},
        {"AdsManager", -10},
        {"SettingManager", -10},
        {"SoundManager", -10},
        {"AttributionManager", -10},
        {"DataManager", -1},
        {"ResourcesManager", -1},
        {"CoinModule", -1},
        {"BonusModule", -1},
        {"SkinModule", -1},
    };
    return table;
}

void QXBootstrapper::ApplyExecutionOrder() {
    auto& registry = engine::ComponentRegistry::Get();
    for (auto& [name, order] : ExecutionOrder()) registry.SetSetupOrder(name, order);
}

void QXBootstrapper::ExecuteQXManager() {
    if (QXManager::instance) return;
    auto tpl = engine::Resources::Load<engine::Template>("QXManager");
    if (!tpl) {
        engine::Log::Error("[Tessaron] QXBootstrapper : the hub template \"QXManager\" is missing; the kit does not start");
        return;
    }
    engine::GameObject* go = engine::Instantiate(tpl);
    if (!go) {
        engine::Log::Error("[Tessaron] QXBootstrapper : the hub template \"QXManager\" could not be created");
        return;
    }
    engine::DontDestroyOnLoad(go);
    // The instance is set by QXManager's Awake, so an empty one here means that no hub came up
    // with the new object. The object itself is kept either way.
    if (!QXManager::instance) engine::Log::Error("[Tessaron] QXBootstrapper : the hub template \"QXManager\" has no QXManager");
}
