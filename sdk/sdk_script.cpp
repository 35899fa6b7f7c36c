#include "sdk/sdk_script.h"

#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/data/resources.h"

namespace sdk {

namespace fs = std::filesystem;
using Json = nlohmann::json;

Json ReadScriptSection(const std::string& dataDir, const std::string& name, const std::string& tag) {
    if (dataDir.empty()) return Json::object();
    fs::path p = fs::path(dataDir) / "sdk.json";
    std::error_code ec;
    if (!fs::exists(p, ec)) return Json::object();
    std::string text;
    if (!engine::ReadFile(p.string(), text)) {
        engine::Log::Error(tag + "cannot read " + p.string() + "; using the defaults");
        return Json::object();
    }
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::Error(tag + p.string() + " is not a JSON object; using the defaults");
        return Json::object();
    }
    if (!j.contains(name)) return Json::object();
    if (!j[name].is_object()) {
        engine::Log::Error(tag + "the script's \"" + name + "\" section is not an object; using the defaults");
        return Json::object();
    }
    return j[name];
}

double ScriptSeconds(const Json& s, const std::string& key, double def, const std::string& tag) {
    if (!s.is_object() || !s.contains(key)) return def;
    const Json& v = s[key];
    if (v.is_number()) {
        double d = v.get<double>();
        if (std::isfinite(d) && d >= 0 && d <= 3600) return d;
    }
    engine::Log::Warning(tag + "script: \"" + key + "\" should be seconds from 0 to 3600; using the default");
    return def;
}

std::string ScriptText(const Json& s, const std::string& key, const std::string& def, const std::string& tag) {
    if (!s.is_object() || !s.contains(key)) return def;
    if (s[key].is_string()) return s[key].get<std::string>();
    engine::Log::Warning(tag + "script: \"" + key + "\" should be a text; using the default");
    return def;
}

bool ScriptBool(const Json& s, const std::string& key, bool def, const std::string& tag) {
    if (!s.is_object() || !s.contains(key)) return def;
    if (s[key].is_boolean()) return s[key].get<bool>();
    engine::Log::Warning(tag + "script: \"" + key + "\" should be true or false; using the default");
    return def;
}

} // namespace sdk
