#include "ads/analytics_manager.h"

#include "engine/core/registry.h"

#include "kit/qx_manager.h"

void AnalyticsManager::Awake() {
    if (QXManager* hub = QXMANAGER.Get()) hub->analyticsManager = this;
}

AnalyticsManager* AnalyticsManager::OfHub() {
    QXManager* hub = QXMANAGER.Get();
    return hub ? dynamic_cast<AnalyticsManager*>(hub->analyticsManager.Get()) : nullptr;
}

AnalyticsManager::SessionData& AnalyticsManager::GetSession() {
    if (!session_) session_ = std::make_unique<SessionData>();
    return *session_;
}

void AnalyticsManager::AddEvent(const std::string& key, int amount) { GetSession().events[key] += amount; }

void AnalyticsManager::OnGameStarted(int level) {
    games_.push_back({level, 0.f, "START"});
    open_ = static_cast<int>(games_.size()) - 1;
}

void AnalyticsManager::OnGameFinished(bool win, float score) {
    if (open_ < 0) return;
    games_[open_].score = score;
    games_[open_].status = win ? "WIN" : "LOSE";
    open_ = -1;
}

ENGINE_REGISTER_COMPONENT(AnalyticsManager, BaseManager)
