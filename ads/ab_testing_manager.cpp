/*
 * Draws the player's group from "control" and the configured variants, keeps it in the data
 * manager and answers questions about it. GetPlayerSample is the centre: its first call generates
 * a sample if none is stored, reads it back and caches it in _sample, so a later SetSample does
 * not change its answer in the same run. Both IsPlayerSample queries go through it and compare
 * versioned names.
 */
#include "ads/ab_testing_manager.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "kit/qx_config.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"

namespace {
std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}
QXConfig* Config() {
    QXManager* hub = BaseManager::QXMANAGER.Get();
    return hub ? hub->qxConfig.get() : nullptr;
}
QXDataManager* Data() {
    QXManager* hub = BaseManager::QXMANAGER.Get();
    return hub ? hub->dataManager.Get() : nullptr;
}
} // namespace

void ABTestingManager::Awake() {
    if (QXManager* hub = QXMANAGER.Get()) hub->abTestingManager = this;
}

void ABTestingManager::Start() {
    QXConfig* cfg = Config();
    if (cfg && cfg->ABDebugLog) engine::Log::Info("[AB Testing] : " + GetPlayerSample());
}

std::string ABTestingManager::GetPlayerSample() {
    if (_sample) return *_sample;
    GenerateSample();
    _sample = GetSample();
    QXConfig* cfg = Config();
    // A forced sample is for test builds only; the stored one stays as drawn.
    if (QXManager::IsTestBuild() && cfg && !cfg->ABForcedSample.empty()) _sample = ConvertSample(cfg->ABForcedSample, false);
    return *_sample;
}

// With allVersion false the configured version goes in front, so " blue " under version 2 becomes
// "2-blue"; without a configuration the version is 1.
std::string ABTestingManager::ConvertSample(const std::string& sample, bool allVersion) const {
    if (allVersion) return Trim(sample);
    QXConfig* cfg = Config();
    return std::to_string(cfg ? cfg->ABVersion : 1u) + "-" + Trim(sample);
}

std::vector<std::string> ABTestingManager::GetABSamples() const {
    QXConfig* cfg = Config();
    std::vector<std::string> out;
    if (!cfg || cfg->ABSamples.empty()) return out;
    out.push_back(ConvertSample("control", false));
    for (auto& name : cfg->ABSamples) out.push_back(ConvertSample(name, false));
    return out;
}

// Control counts as a group: three configured variants give four samples and 0.25 each.
float ABTestingManager::GetABPercent() const {
    size_t n = GetABSamples().size();
    return n == 0 ? 0.f : 1.f / static_cast<float>(n);
}

void ABTestingManager::GenerateSample() {
    if (IsSample()) return;
    std::vector<std::string> samples = GetABSamples();
    float p = GetABPercent();
    float r = engine::Random::value();
    std::string sample;
    for (size_t i = 0; i < samples.size(); ++i) {
        // The bounds add up. With three samples p is about 0.333, so r = 0.5 fails the first
        // bound, passes the second at 0.667 and picks index 1.
        if (r < p * static_cast<float>(i + 1)) {
            sample = samples[i];
            break;
        }
    }
    SetSample(sample);
}

// An empty optional deletes the stored sample, while an empty string is stored as a value.
void ABTestingManager::SetSample(const std::optional<std::string>& sample) {
    QXDataManager* data = Data();
    if (!data) return;
    if (sample) data->SetPlayerSample(*sample);
    else if (data->HasPlayerSample()) data->DeletePlayerSample();
}

std::string ABTestingManager::GetSample() const {
    QXDataManager* data = Data();
    return data ? data->GetPlayerSample() : std::string();
}

bool ABTestingManager::IsSample() const {
    QXDataManager* data = Data();
    return data && data->HasPlayerSample();
}

bool ABTestingManager::IsPlayerSample(const std::string& name) {
    auto it = _results.find(name);
    // Each name is compared once and its answer kept, so repeated queries build no strings.
    if (it == _results.end()) it = _results.emplace(name, GetPlayerSample() == ConvertSample(name, false)).first;
    return it->second;
}

bool ABTestingManager::IsPlayerSampleContains(const std::string& name) {
    QXConfig* cfg = Config();
    std::string prefix = std::to_string(cfg ? cfg->ABVersion : 1u) + "-";
    std::string sample = GetPlayerSample();
    // Only a sample of the current version counts: under version 2 a stored "1-blue" gives false
    // for any name.
    if (sample.rfind(prefix, 0) != 0) return false;
    return sample.find(name) != std::string::npos;
}

ENGINE_REGISTER_COMPONENT(ABTestingManager, BaseManager)
