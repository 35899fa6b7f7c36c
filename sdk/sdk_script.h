#pragma once
// Reading the stand-ins' script, "sdk.json" in the data folder: one section per
// stand-in. A missing file or section gives an empty object; a broken one is
// logged once and gives the same. Values of the wrong kind fall back to the
// stand-in's default with a warning.
#include <string>

#include <nlohmann/json.hpp>

namespace sdk {

// The section `name` of <dataDir>/sdk.json, or an empty object.
nlohmann::json ReadScriptSection(const std::string& dataDir, const std::string& name, const std::string& tag);

// A delay in seconds: a finite number from 0 to an hour, else `def`.
double ScriptSeconds(const nlohmann::json& section, const std::string& key, double def, const std::string& tag);
std::string ScriptText(const nlohmann::json& section, const std::string& key, const std::string& def, const std::string& tag);
bool ScriptBool(const nlohmann::json& section, const std::string& key, bool def, const std::string& tag);

} // namespace sdk
