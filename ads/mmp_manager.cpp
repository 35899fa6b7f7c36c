/*
 * Registers the attribution list with the hub, then starts its managers and passes events and
 * consent on to them. Awake adds the manager only if the configuration turns attribution on;
 * otherwise the list begins empty.
 */
#include "ads/mmp_manager.h"

#include "ads/attribution_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/data/codecs.h"
#include "kit/qx_manager.h"

void MmpManager::Reflect(engine::TypeBuilder<MmpManager>& t) { t.Field("attributionManager", &MmpManager::attributionManager); }

void MmpManager::Awake() {
    QXManager* hub = QXMANAGER.Get();
    if (hub) hub->mmpManager = this;
    if (hub && hub->qxConfig && hub->qxConfig->MmpAttribution && attributionManager) _mmps.push_back(attributionManager.Get());
}

MmpManager* MmpManager::OfHub() {
    QXManager* hub = QXMANAGER.Get();
    return hub ? dynamic_cast<MmpManager*>(hub->mmpManager.Get()) : nullptr;
}

void MmpManager::Init() {
    for (auto& m : _mmps) {
        if (!m) continue;
        m->gameObject()->SetActive(true);
        // Activating the object can run other code, so the reference is tested again before use.
        if (!m) continue;
        // Lets the manager call Init again on a resume.
        m->startedByList = true;
        m->Init();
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
