/*
 * Makes one hub the live instance and passes launches, game starts and game ends on to the
 * managers in its slots. Awake publishes the hub and settles its configuration; Start needs the
 * data manager, which fills its slot in its own Awake. A finish counts only after a start, and an
 * empty slot skips its step.
 */
#include "kit/qx_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/device/device.h"
#include "kit/qx_data_manager.h"

void QXManager::Reflect(engine::TypeBuilder<QXManager>& t) { t.Field("qxConfig", &QXManager::qxConfig); }

void QXManager::Awake() {
    if (instance) {
        // A second hub never becomes live: none of its managers is set up.
        engine::DestroyImmediate(gameObject());
        // This object has just been destroyed, so nothing below may run on it.
        return;
    }
    instance = this;
    QXMANAGER = this;
    engine::DontDestroyOnLoad(gameObject());
    if (!qxConfig) {
        engine::Log::Error("[Tessaron] QXManager : no qxConfig on the hub; using a default configuration");
        qxConfig = std::make_shared<QXConfig>();
    }
    // Has to follow the fallback above, which guarantees a configuration to write to.
    if (!IsTestBuild()) {
        qxConfig->activeLogs = QXLogCategories::None;
        qxConfig->ABDebugLog = false;
    }
    engine::Log::Info("[Tessaron] QXManager : Initialize !");
}

void QXManager::Start() {
    if (SlotMissing(!dataManager, "dataManager")) return;
    // Counted before the check below, which tests the new total.
    dataManager->IncrementPlayerLaunchCount();
    CheckMmpLaunchCountEvent();
}

bool QXManager::IsTestBuild() {
    if (engine::Device::IsDevelopmentBuild()) return true;
    engine::Engine* e = engine::Engine::Current();
    return e && e->options().developmentBuild;
}

void QXManager::CheckMmpLaunchCountEvent() {
    // Launches 19 and 21 both leave here; only the 20th sends the event.
    if (GetPlayerLaunchCount() != 20) return;
    if (SlotMissing(!mmpManager, "mmpManager")) return;
    engine::Ref<AMmpManager> mmp = mmpManager;
    // Owned by the hub, so the listener goes with it.
    mmp->OnMmpsInit.Add(this, [mmp] {
        // The list may be gone when the event fires, so the reference is looked up again.
        if (AMmpManager* m = mmp.Get()) m->SendEvent("20_game_launch");
    });
}

// Without a data manager this gives 0, so IsFirstTimeAppLaunched is false.
int QXManager::GetPlayerLaunchCount() const { return dataManager ? dataManager->GetPlayerLaunchCount() : 0; }

bool QXManager::IsFirstTimeAppLaunched() const { return GetPlayerLaunchCount() == 1; }

void QXManager::OnGameStarted(int level) {
    // A second start before a finish is ignored, and the first level stays.
    if (hasGameStarted_) return;
    hasGameStarted_ = true;
    if (!SlotMissing(!analyticsManager, "analyticsManager")) analyticsManager->OnGameStarted(level);
    if (!SlotMissing(!dataManager, "dataManager")) dataManager->IncrementPlayerGameCount();
    _currentLevel = level;
}

void QXManager::OnGameFinished(bool levelComplete, float score) {
    if (!hasGameStarted_) return;
    hasGameStarted_ = false;
    if (!SlotMissing(!analyticsManager, "analyticsManager")) analyticsManager->OnGameFinished(levelComplete, score);
    // The level tested is the one given to the start.
    if (!SlotMissing(!dataManager, "dataManager")) dataManager->IncrementLevelPlayed(_currentLevel, levelComplete);
}

bool QXManager::SlotMissing(bool missing, const std::string& slot) {
    // The insert succeeds once per name, so each empty slot is logged a single time.
    if (missing && reportedSlots_.insert(slot).second)
        engine::Log::Error("[Tessaron] QXManager : the hub slot " + slot + " is not set");
    return missing;
}

ENGINE_REGISTER_COMPONENT(QXManager, BaseManager)
