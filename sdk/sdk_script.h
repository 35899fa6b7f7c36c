#pragma once
// Reading the stand-ins' script, "sdk.json" in the data folder: one section per
// stand-in. A missing file or section gives an empty object; a broken one is
// logged once and gives the same. Values of the wrong kind fall back to the
// stand-in's default with a warning.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sdk {

// One recorded call or answer of a stand-in.
struct SdkCall {
    double time = 0;     // real (unscaled) engine time
    int64_t frame = 0;
    std::string kind;    // "call" or "callback"
    std::string name;
    nlohmann::ordered_json args;
};

// A stand-in's record: in memory, and one JSON object a line in
// <dataDir>/<file> when there is a data folder. Main thread only.
class SdkRecorder {
public:
    void Open(const std::string& dataDir, const std::string& file, const std::string& tag);
    void Close();
    void Record(const char* kind, const std::string& name, nlohmann::ordered_json args = nlohmann::ordered_json::object());
    const std::vector<SdkCall>& Calls() const { return calls_; }
    std::vector<SdkCall> Named(const std::string& name) const;
    const std::string& path() const { return path_; }

private:
    std::vector<SdkCall> calls_;
    std::ofstream out_;
    std::string path_;
};

// The section `name` of <dataDir>/sdk.json, or an empty object.
nlohmann::json ReadScriptSection(const std::string& dataDir, const std::string& name, const std::string& tag);

// A delay in seconds: a finite number from 0 to an hour, else `def`.
double ScriptSeconds(const nlohmann::json& section, const std::string& key, double def, const std::string& tag);
std::string ScriptText(const nlohmann::json& section, const std::string& key, const std::string& def, const std::string& tag);
bool ScriptBool(const nlohmann::json& section, const std::string& key, bool def, const std::string& tag);

} // namespace sdk
