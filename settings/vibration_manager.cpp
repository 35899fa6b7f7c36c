/*
 * Turns each haptic request into a preset and a throttle key, and plays it only if both vibration
 * switches are on and the key's wait is over. The public methods end in _VibrationCheck, which
 * drops a refused request without queue or log; _Vibration then records the next wait and plays.
 */
#include "settings/vibration_manager.h"

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"

using sdk::HapticPreset;

void VibrationManager::Awake() {
    if (QXManager* hub = QXMANAGER.Get()) hub->vibrationManager = this;
}

// The preset's name in front keeps the throttles apart: Success and Warning with key "a" wait
// under "Success-a" and "Warning-a". Calls without a key share one throttle per preset.
void VibrationManager::Selection(float delta, const std::string& key) { _VibrationCheck(HapticPreset::Selection, delta, "Selection-" + key); }
void VibrationManager::Success(float delta, const std::string& key) { _VibrationCheck(HapticPreset::Success, delta, "Success-" + key); }
void VibrationManager::Warning(float delta, const std::string& key) { _VibrationCheck(HapticPreset::Warning, delta, "Warning-" + key); }
void VibrationManager::Failure(float delta, const std::string& key) { _VibrationCheck(HapticPreset::Failure, delta, "Failure-" + key); }
void VibrationManager::LightImpact(float delta, const std::string& key) {
    _VibrationCheck(HapticPreset::LightImpact, delta, "LightImpact-" + key);
}
void VibrationManager::MediumImpact(float delta, const std::string& key) {
    _VibrationCheck(HapticPreset::MediumImpact, delta, "MediumImpact-" + key);
}
void VibrationManager::HeavyImpact(float delta, const std::string& key) {
    _VibrationCheck(HapticPreset::HeavyImpact, delta, "HeavyImpact-" + key);
}
void VibrationManager::RigidImpact(float delta, const std::string& key) {
    _VibrationCheck(HapticPreset::RigidImpact, delta, "RigidImpact-" + key);
}
void VibrationManager::SoftImpact(float delta, const std::string& key) {
    _VibrationCheck(HapticPreset::SoftImpact, delta, "SoftImpact-" + key);
}

// The bounds are strict: exactly 0.66f plays medium and 0.33f light. Each strength has its own
// throttle, even for the same key.
void VibrationManager::SmartImpact(float impact, float delta, const std::string& key) {
    if (impact > 0.66f) HeavyImpact(delta, key);
    else if (impact > 0.33f) MediumImpact(delta, key);
    else LightImpact(delta, key);
}

void VibrationManager::_VibrationCheck(HapticPreset type, float delta, const std::string& key) {
    QXManager* hub = QXMANAGER.Get();
    if (!hub || !hub->qxConfig || !hub->qxConfig->Vibration) return;
    if (!hub->dataManager || !hub->dataManager->GetVibration()) return;
    auto it = _vibrations.find(key);
    // A play at 10.0 with delta 0.03 blocks its key until 10.03. A refused request does not
    // lengthen the wait.
    if (it != _vibrations.end() && engine::Time::time() < it->second) return;
    _Vibration(type, delta, key);
}

void VibrationManager::_Vibration(HapticPreset type, float delta, const std::string& key) {
    // Overwrites the key's earlier time, so the map holds one entry per distinct key.
    _vibrations[key] = engine::Time::time() + delta;
    sdk::Haptics::PlayPreset(type);
}

ENGINE_REGISTER_COMPONENT(VibrationManager, BaseManager)
