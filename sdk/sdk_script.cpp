/*
 * Reads one named section of the JSON script and pulls typed values out of it, falling back to the
 * caller's default when a value is absent or unusable. The readers share no state, so each takes
 * the section and a log prefix as arguments. Separately, a recorder keeps calls in memory and
 * mirrors them to a file between Open and Close.
 */
#include "sdk/sdk_script.h"

#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/resources.h"

namespace sdk {

namespace fs = std::filesystem;
using Json = nlohmann::json;

Json ReadScriptSection(const std::string& dataDir, const std::string& name, const std::string& tag) {
    if (dataDir.empty()) return Json::object();
    fs::path p = fs::path(dataDir) / "sdk.json";
    // With an error code, a failed lookup returns false instead of throwing, so it counts as a
    // missing script.
    std::error_code ec;
    if (!fs::exists(p, ec)) return Json::object();
    std::string text;
    if (!engine::ReadFile(p.string(), text)) {
        engine::Log::Error(tag + "cannot read " + p.string() + "; using the defaults");
        return Json::object();
    }
    // Exceptions are off here: malformed text comes back as a discarded value, which the next
    // check catches.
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
    // An absent key is normal and gives no warning. This test must precede the lookup, because
    // operator[] on a const object requires the key to exist.
    if (!s.is_object() || !s.contains(key)) return def;
    const Json& v = s[key];
    if (v.is_number()) {
        double d = v.get<double>();
        // Both ends are allowed: 0 and 3600 pass, while -1, 3601 or the string "2" warn and give
        // the default.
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

void SdkRecorder::Open(const std::string& dataDir, const std::string& file, const std::string& tag) {
    Close();
    calls_.clear();
    if (dataDir.empty()) return;
    std::error_code ec;
    // Failure is not checked here; it shows up when the file cannot be opened below.
    fs::create_directories(dataDir, ec);
    path_ = (fs::path(dataDir) / file).string();
    // Append mode keeps the lines of earlier sessions, although the in-memory list starts empty.
    out_.open(path_, std::ios::app);
    if (!out_.is_open()) {
        engine::Log::Error(tag + "cannot write " + path_ + "; calls are kept in memory only");
        path_.clear();
    }
}

void SdkRecorder::Close() {
    if (out_.is_open()) out_.close();
}

void SdkRecorder::Record(const char* kind, const std::string& name, nlohmann::ordered_json args) {
    SdkCall c{engine::Time::unscaledTimeD(), engine::Time::frameCount(), kind, name, std::move(args)};
    if (out_.is_open()) {
        nlohmann::ordered_json line;
        line["time"] = c.time;
        line["frame"] = c.frame;
        // The kind becomes the key, so a "call" named "X" is written as "call":"X".
        line[kind] = name;
        line["args"] = c.args;
        // Indent -1 keeps the record on one line, and invalid UTF-8 is replaced instead of
        // throwing.
        out_ << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
        out_.flush();
    }
    // Moved last, since the line above is built from c.
    calls_.push_back(std::move(c));
}

std::vector<SdkCall> SdkRecorder::Named(const std::string& name) const {
    std::vector<SdkCall> out;
    for (auto& c : calls_)
        if (c.name == name) out.push_back(c);
    return out;
}

} // namespace sdk
