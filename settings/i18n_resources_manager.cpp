/*
 * Builds one text table per language at start and answers lookups from these tables. Awake reads
 * each language's file, fills its gaps from the base file of the same code and records the load
 * order. Lookups fall back to the key, so a caller has something to show even without a
 * translation.
 */
#include "settings/i18n_resources_manager.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/data/resources.h"
#include "kit/a_resources_manager.h"

namespace {

// A table is a JSON object whose members are all texts; anything else is
// refused as a whole so that a half-read table never shows.
bool ReadTable(const std::string& text, const std::string& name, I18nResourcesManager::Table* out) {
    // Parsing without exceptions: bad JSON gives a discarded value, which the next test catches.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    bool ok = !j.is_discarded() && j.is_object();
    if (ok)
        for (auto& [k, v] : j.items()) ok = ok && v.is_string();
    if (!ok) {
        engine::Log::Error("[QXManager.i18nManager] Translation table " + name + " is not a JSON object of texts; skipped");
        return false;
    }
    // The output is touched after the whole table has passed, so a refusal leaves it as it was.
    out->clear();
    for (auto& [k, v] : j.items()) (*out)[k] = v.get<std::string>();
    return true;
}

} // namespace

void I18nResourcesManager::Awake() {
    auto resources = AResourcesManager::LoadDictionary<engine::TextAsset>(FOLDER);
    for (auto& [code, res] : resources) {
        Table table;
        if (!ReadTable(res->text, FOLDER + "/" + code, &table)) continue;
        if (auto base = AResourcesManager::Load<engine::TextAsset>(BASE_FOLDER + code)) {
            Table baseTable;
            // A base file that exists but is refused drops the whole language, even though its own
            // table was read.
            if (!ReadTable(base->text, BASE_FOLDER + code, &baseTable)) continue;
            // emplace leaves existing keys alone. Own {"a":"1"} with base {"a":"2","b":"3"} gives
            // a = "1" and b = "3".
            for (auto& [k, v] : baseTable) table.emplace(k, v);  // the language's own text wins
        }
        // Must come before the assignment below, which creates the entry and would make the code
        // look already listed.
        if (!i18ns.count(code)) order_.push_back(code);
        i18ns[code] = std::move(table);
    }
}

// Lists codes that are in both order_ and the public i18ns map, so a table erased from the map
// drops out of the list.
std::vector<std::string> I18nResourcesManager::Languages() const {
    std::vector<std::string> out;
    for (auto& code : order_)
        if (i18ns.count(code)) out.push_back(code);
    return out;
}

// The pointer leads into i18ns and is valid while that entry exists; null means there is no table.
const I18nResourcesManager::Table* I18nResourcesManager::GetStrings(const std::string& lang) const {
    auto it = i18ns.find(lang);
    return it == i18ns.end() ? nullptr : &it->second;
}

std::string I18nResourcesManager::MissingMessage(const std::string& lang, const std::string& key) {
    return "[QXManager.i18nManager] Couldn't find the " + lang + " translation for \"" + key + "\"";
}

// A missing key is logged if the table has texts; a missing or empty table returns the key
// silently.
std::string I18nResourcesManager::GetString(const std::string& key, const std::string& lang, const engine::Object* debugObject) const {
    const Table* table = GetStrings(lang);
    if (!table) return key;
    auto it = table->find(key);
    if (it != table->end()) return it->second;
    if (!table->empty()) {
        // The log keeps no context object; the line stays exactly the message.
        (void)debugObject;
        engine::Log::Error(MissingMessage(lang, key));
    }
    return key;
}

std::shared_ptr<engine::Sprite> I18nResourcesManager::GetSprite(const std::string& lang) const {
    return engine::Resources::Load<engine::Sprite>(FLAGS_FOLDER + lang);
}

ENGINE_REGISTER_COMPONENT(I18nResourcesManager, BaseManager)
