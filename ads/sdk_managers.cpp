/*
 * Starts two SDKs from component callbacks. The social manager puts itself on the hub even when it
 * stays off, then stops if no application id is configured. Otherwise it reaches InitCallback at
 * once or through the SDK's callback, and the flag set in Awake gates both later handlers. The
 * analytics manager keeps no state and switches collection on once the dependency check ends.
 */
#include "ads/sdk_managers.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "kit/qx_config.h"
#include "kit/qx_manager.h"
#include "sdk/analytics_sdk.h"
#include "sdk/social_sdk.h"

void SocialSdkManager::Awake() {
    QXManager* hub = QXMANAGER.Get();
    if (hub) hub->socialSdkManager = this;
    if (!hub || !hub->qxConfig || hub->qxConfig->SocialAppId.empty()) {
        QXConfig::LogWarning(std::string("[") + sdk::SocialSdk::Name + "] not init");
        return;
    }
    // Must come before either route to InitCallback, which returns at once while the flag is
    // false.
    _isEnable = true;
    if (sdk::SocialSdk::IsInitialized()) {
        InitCallback();
        return;
    }
    engine::Ref<SocialSdkManager> self(this);
    sdk::SocialSdk::Init([self] { if (self) self->InitCallback(); },
                         [self](bool shown) { if (self) self->OnHideUnity(shown); });
}

void SocialSdkManager::InitCallback() {
    if (!_isEnable) return;
    if (sdk::SocialSdk::IsInitialized()) sdk::SocialSdk::ActivateApp();
    else engine::Log::Info(std::string("Failed to Initialize the ") + sdk::SocialSdk::Name + " SDK");
}

void SocialSdkManager::OnHideUnity(bool isGameShown) {
    if (_isEnable) engine::Time::SetTimeScale(isGameShown ? 1 : 0);
}

void AnalyticsSdkManager::Start() {
    // The continuation runs on the SDK's worker thread: it touches the SDK only.
    sdk::AnalyticsSdk::CheckAndFixDependenciesAsync([](sdk::DependencyStatus) { sdk::AnalyticsSdk::SetAnalyticsCollectionEnabled(true); });
}

ENGINE_REGISTER_COMPONENT(SocialSdkManager, BaseManager)
ENGINE_REGISTER_COMPONENT(AnalyticsSdkManager, BaseManager)
