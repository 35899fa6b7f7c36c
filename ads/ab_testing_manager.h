#pragma once
// The player's A/B test sample: the control group or one of the configured
// variants, drawn once with equal chances and kept for good in the
// preference store. It travels with every analytics upload.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/base_manager.h"

class ABTestingManager : public BaseManager {
public:
    // Drawn and stored on first use.
    std::string GetPlayerSample();
    std::string ConvertSample(const std::string& sample, bool allVersion) const;
    std::vector<std::string> GetABSamples() const;
    // 0 when no sample is configured.
    float GetABPercent() const;
    void GenerateSample();
    void SetSample(const std::optional<std::string>& sample);
    std::string GetSample() const;
    bool IsSample() const;
    bool IsPlayerSample(const std::string& name);
    bool IsPlayerSampleContains(const std::string& name);

protected:
    void Awake() override;
    void Start() override;

private:
    std::map<std::string, bool> _results;
    std::optional<std::string> _sample;
};
