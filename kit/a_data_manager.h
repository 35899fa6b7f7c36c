#pragma once
// The one door to the engine's preference store for the kit and the game's
// saved progress: versioned keys, truth values as 1/0, objects as JSON text.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

class ADataManager {
public:
    static inline const std::string _prefix = "";
    static constexpr int _version = 1;

    static std::string GetKey(const std::string& key) { return _prefix + key + std::to_string(_version); }

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);

    static int GetInt(const std::string& key, int defaultValue);
    static void SetInt(const std::string& key, int value);
    // Adds one and returns the new value; stops at INT_MAX, so a count kept
    // for years (or a store changed from outside) never overflows.
    static int IncrementInt(const std::string& key, int defaultValue);
    static float GetFloat(const std::string& key, float defaultValue);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& value);
    static void SetString(const std::string& key, const std::string& value);
    static bool GetBool(const std::string& key, bool defaultValue);
    static void SetBool(const std::string& key, bool value);

    // Reads the JSON text under the key (or `value` when absent) into a T.
    // Text that does not parse into a T (the store was changed from outside)
    // logs an error once per key and reads `value` instead.
    template <class T> static T GetObject(const std::string& key, const std::string& value);
    template <class T> static void SetObject(const std::string& key, const T& value) {
        // Replace invalid UTF-8 rather than throw: a bad text must not lose the write.
        SetString(key, nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }

    // Erases the whole store, raw keys included, only when forced.
    static void DeleteAll(bool forceDeletion);
    static void ForceSave();

private:
    template <class T> static bool TryParse(const std::string& text, T& out) {
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded()) return false;
        try {
            out = j.get<T>();
            return true;
        } catch (const nlohmann::json::exception&) {
            return false;
        }
    }
    // True the first time a key is reported since the engine started.
    static bool FirstReport(const std::string& storedKey);
    friend class ADataManagerReports;
};

template <class T>
T ADataManager::GetObject(const std::string& key, const std::string& value) {
    T out{};
    std::string text = GetString(key, value);
    if (TryParse(text, out)) return out;
    if (FirstReport(GetKey(key)))
        engine::Log::Error("[Tessaron] ADataManager : \"" + GetKey(key) + "\" does not hold a readable value; using the default");
    out = T{};
    if (text != value) TryParse(value, out);
    return out;
}

// Carries any value through a JSON reader that only reads objects.
template <class T> struct ObjectJson {
    T data{};
};
template <class T> void to_json(nlohmann::json& j, const ObjectJson<T>& o) { j = nlohmann::json{{"data", o.data}}; }
template <class T> void from_json(const nlohmann::json& j, ObjectJson<T>& o) { j.at("data").get_to(o.data); }

// One advertised game of the cross-promotion answer.
struct AdJson {
    std::string game_key;
    int game_id = 0;
    int video_id = 0;
    int device_id = 0;
    std::string link;
    std::string video;
    std::string name;
};
void to_json(nlohmann::json& j, const AdJson& a);
void from_json(const nlohmann::json& j, AdJson& a);
