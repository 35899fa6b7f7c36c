#pragma once
// Plays the haptics package's presets on request, gated by the configuration's
// Vibration switch and the player's vibration setting, and throttled per key.
#include <map>
#include <string>

#include "kit/base_manager.h"
#include "sdk/haptics.h"

class VibrationManager : public BaseManager {
public:
    void Selection(float delta = 0.03f, const std::string& key = "");
    void Success(float delta = 0.03f, const std::string& key = "");
    void Warning(float delta = 0.03f, const std::string& key = "");
    void Failure(float delta = 0.03f, const std::string& key = "");
    void LightImpact(float delta = 0.03f, const std::string& key = "");
    void MediumImpact(float delta = 0.03f, const std::string& key = "");
    void HeavyImpact(float delta = 0.03f, const std::string& key = "");
    void RigidImpact(float delta = 0.03f, const std::string& key = "");
    void SoftImpact(float delta = 0.03f, const std::string& key = "");
    // Heavy above 0.66, medium above 0.33, light otherwise.
    void SmartImpact(float impact, float delta = 0.03f, const std::string& key = "");

protected:
    void Awake() override;

private:
    void _VibrationCheck(sdk::HapticPreset type, float delta, const std::string& key);
    void _Vibration(sdk::HapticPreset type, float delta, const std::string& key);

    // Throttle key -> game time before which it is refused. Game (scaled)
    // time, so a throttle stands still while an ad holds the time scale at 0.
    std::map<std::string, float> _vibrations;
};
