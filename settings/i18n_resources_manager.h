#pragma once
// Loads the translation tables: one JSON object of texts per language in
// "I18n", each completed from "I18nBase/" + code when that exists.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "kit/base_manager.h"

namespace engine { class Object; }

class I18nResourcesManager : public BaseManager {
public:
    using Table = std::map<std::string, std::string>;
    static inline const std::string FOLDER = "I18n";
    static inline const std::string BASE_FOLDER = "I18nBase/";
    static inline const std::string FLAGS_FOLDER = "Sprites/I18n/";

    std::map<std::string, Table> i18ns;

    // Codes in the order their tables were loaded; the language list follows it.
    std::vector<std::string> Languages() const;
    const Table* GetStrings(const std::string& lang) const;
    std::string GetString(const std::string& key, const std::string& lang, const engine::Object* debugObject = nullptr) const;
    std::shared_ptr<engine::Sprite> GetSprite(const std::string& lang) const;

    // The error logged for a key missing from a non-empty table.
    static std::string MissingMessage(const std::string& lang, const std::string& key);

protected:
    void Awake() override;

private:
    std::vector<std::string> order_;
};
