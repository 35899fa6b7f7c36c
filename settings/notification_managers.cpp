/*
 * Enters two managers in their hub slots when they wake; without a hub they stay unregistered and
 * log nothing.
 */
#include "settings/notification_managers.h"

#include "engine/core/registry.h"
#include "kit/qx_manager.h"

void PushNotificationManager::Awake() {
    if (QXManager* hub = QXMANAGER.Get()) hub->pushNotificationManager = this;
}

// Registered so that the method can also be called by name.
void NoInternetManager::Reflect(engine::TypeBuilder<NoInternetManager>& t) { t.Method("CheckInternet", &NoInternetManager::CheckInternet); }

void NoInternetManager::Awake() {
    if (QXManager* hub = QXMANAGER.Get()) hub->noInternetManager = this;
}

ENGINE_REGISTER_COMPONENT(PushNotificationManager, BaseManager)
ENGINE_REGISTER_COMPONENT(NoInternetManager, BaseManager)
