/*
 * Forwards typed reads and writes to Prefs under the key that GetKey() builds, which ends in the
 * version number. Raising _version therefore makes values stored earlier unreachable through these
 * calls. Booleans and counters go through GetInt() and SetInt(), so they share the integer
 * storage. The set of reported keys below serves GetObject(), which logs an unreadable value once
 * per key.
 */
#include "kit/a_data_manager.h"

#include <climits>
#include <set>

#include "engine/core/engine.h"

using engine::Prefs;

bool ADataManager::HasKey(const std::string& key) { return Prefs::HasKey(GetKey(key)); }
void ADataManager::DeleteKey(const std::string& key) { Prefs::DeleteKey(GetKey(key)); }

int ADataManager::GetInt(const std::string& key, int defaultValue) { return Prefs::GetInt(GetKey(key), defaultValue); }
void ADataManager::SetInt(const std::string& key, int value) { Prefs::SetInt(GetKey(key), value); }
int ADataManager::IncrementInt(const std::string& key, int defaultValue) {
    int v = GetInt(key, defaultValue);
    // Tested before adding, because signed overflow is undefined. An absent key with default 0
    // stores 1; a count at INT_MAX is written back unchanged.
    if (v < INT_MAX) ++v;
    SetInt(key, v);
    return v;
}
float ADataManager::GetFloat(const std::string& key, float defaultValue) { return Prefs::GetFloat(GetKey(key), defaultValue); }
void ADataManager::SetFloat(const std::string& key, float value) { Prefs::SetFloat(GetKey(key), value); }
std::string ADataManager::GetString(const std::string& key, const std::string& value) { return Prefs::GetString(GetKey(key), value); }
void ADataManager::SetString(const std::string& key, const std::string& value) { Prefs::SetString(GetKey(key), value); }

// Only a stored 1 reads as true; a stored 2 reads as false.
bool ADataManager::GetBool(const std::string& key, bool defaultValue) { return GetInt(key, defaultValue ? 1 : 0) == 1; }
void ADataManager::SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }

void ADataManager::DeleteAll(bool forceDeletion) {
    if (forceDeletion) Prefs::DeleteAll();
}

void ADataManager::ForceSave() { Prefs::Save(); }

namespace {
std::set<std::string>& Reported() {
    // Created on first use, so it does not depend on the order in which static objects are
    // initialised.
    static std::set<std::string> s;
    return s;
}
} // namespace

class ADataManagerReports : public engine::EngineSystem {
public:
    // Starting the engine again in the same process lets each bad key be reported once more.
    void OnInit(const engine::EngineOptions&) override { Reported().clear(); }
};
ENGINE_REGISTER_SYSTEM(ADataManagerReports, 901)

bool ADataManager::FirstReport(const std::string& storedKey) { return Reported().insert(storedKey).second; }

void to_json(nlohmann::json& j, const AdJson& a) {
    j = nlohmann::json{{"game_key", a.game_key}, {"game_id", a.game_id}, {"video_id", a.video_id}, {"device_id", a.device_id},
                       {"link", a.link},         {"video", a.video},     {"name", a.name}};
}

void from_json(const nlohmann::json& j, AdJson& a) {
    // An absent field takes its default, but one of the wrong type makes value() throw; when
    // reading through GetObject(), TryParse() catches that and the default text is used.
    a.game_key = j.value("game_key", std::string());
    a.game_id = j.value("game_id", 0);
    a.video_id = j.value("video_id", 0);
    a.device_id = j.value("device_id", 0);
    a.link = j.value("link", std::string());
    a.video = j.value("video", std::string());
    a.name = j.value("name", std::string());
}
