/*
 * Records haptic presets as they are played and mirrors them to a file. One process-wide State
 * holds the plays, the data folder and an error flag, and the static Haptics functions all work on
 * it. HapticsSystem clears the record and sets the folder at engine start, so plays and their file
 * belong to the current run's options.
 */
#include "sdk/haptics.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace sdk {

namespace {
struct State {
    std::vector<HapticPlay> plays;
    std::string dataDir;
    bool fileErrorLogged = false;
};
State& S() {
    static State s;
    return s;
}

class HapticsSystem : public engine::EngineSystem {
public:
    void OnInit(const engine::EngineOptions& o) override {
        Haptics::Clear();
        Haptics::SetDataDir(o.dataDir);
    }
};
} // namespace

ENGINE_REGISTER_SYSTEM(HapticsSystem, 900)

const char* Haptics::PresetName(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::Selection: return "Selection";
        case HapticPreset::Success: return "Success";
        case HapticPreset::Warning: return "Warning";
        case HapticPreset::Failure: return "Failure";
        case HapticPreset::LightImpact: return "LightImpact";
        case HapticPreset::MediumImpact: return "MediumImpact";
        case HapticPreset::HeavyImpact: return "HeavyImpact";
        case HapticPreset::RigidImpact: return "RigidImpact";
        case HapticPreset::SoftImpact: return "SoftImpact";
    }
    return "Unknown";
}

void Haptics::PlayPreset(HapticPreset preset) {
    State& s = S();
    HapticPlay play{static_cast<int>(preset), PresetName(preset), engine::Time::timeD()};
    // The memory record comes first, so a missing folder or a failed write below never loses the
    // play for Plays and Count.
    s.plays.push_back(play);
    if (s.dataDir.empty()) return;

    nlohmann::ordered_json line;
    line["preset"] = play.preset;
    line["name"] = play.name;
    line["time"] = play.time;
    std::error_code ec;
    std::filesystem::create_directories(s.dataDir, ec);
    std::ofstream out(FilePath(), std::ios::app);
    if (!out) {
        // The error is logged once per data folder; SetDataDir resets the flag. Later plays still
        // try to open the file, so writing resumes if it becomes possible.
        if (!s.fileErrorLogged) engine::Log::Error("[Haptics] cannot write " + FilePath() + "; plays are kept in memory only");
        s.fileErrorLogged = true;
        return;
    }
    out << line.dump() << '\n';
}

const std::vector<HapticPlay>& Haptics::Plays() { return S().plays; }

int Haptics::Count(HapticPreset preset) {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (auto& p : S().plays) n += p.preset == static_cast<int>(preset);
    return n;
}

void Haptics::Clear() { S().plays.clear(); }

void Haptics::SetDataDir(const std::string& dir) {
    S().dataDir = dir;
    S().fileErrorLogged = false;
}

std::string Haptics::FilePath() {
    return S().dataDir.empty() ? std::string() : (std::filesystem::path(S().dataDir) / "haptics.jsonl").string();
}

} // namespace sdk
