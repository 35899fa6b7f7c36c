#pragma once
// Stand-in for the haptics package: each preset played goes, by number and
// with the game time, to an in-memory record (read by tests) and, when the
// engine has a data folder, to <data>/haptics.jsonl, one JSON object a line.
#include <string>
#include <vector>

namespace sdk {

// The package's preset patterns, numbered as the package numbers them.
enum class HapticPreset : int {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
};

struct HapticPlay {
    int preset = 0;
    std::string name;
    double time = 0;   // scaled game time of the play
};

class Haptics {
public:
    static void PlayPreset(HapticPreset preset);
    static const char* PresetName(HapticPreset preset);

    // The in-memory record, emptied whenever an engine is created.
    static const std::vector<HapticPlay>& Plays();
    static int Count(HapticPreset preset);
    static void Clear();

    static void SetDataDir(const std::string& dir);
    static std::string FilePath();
};

} // namespace sdk
