#include "ads/mmp_manager.h"

#include "engine/core/registry.h"

#include "engine/core/game_object.h"
#include "kit/qx_manager.h"

void MmpManager::Awake() {
    if (QXManager* hub = QXMANAGER.Get()) hub->mmpManager = this;
}

MmpManager* MmpManager::OfHub() {
    QXManager* hub = QXMANAGER.Get();
    return hub ? dynamic_cast<MmpManager*>(hub->mmpManager.Get()) : nullptr;
}

void MmpManager::Init() {
    for (auto& m : _mmps) {
        if (!m) continue;
        m->gameObject()->SetActive(true);
        if (m) m->Init();
    }
    OnMmpsInit.Raise();
    _isInit = true;
}

void MmpManager::SendEvent(const std::string& eventName) {
    for (auto& m : _mmps)
        if (m) m->SendEvent(eventName);
}

void MmpManager::SetConsent(bool consent) {
    for (auto& m : _mmps)
        if (m) m->SetConsent(consent);
}

ENGINE_REGISTER_COMPONENT(MmpBaseManager, BaseManager)
ENGINE_REGISTER_COMPONENT(MmpManager, BaseManager)
