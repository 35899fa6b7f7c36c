/*
 * Chooses, stores and applies the language. Awake enters the manager in its hub slot and picks a
 * language from the device if none is stored. SetLanguage stores a code, has each registered label
 * translate itself again and then raises onChange. The labels come back through GetString, which
 * takes the stored code and asks the resources manager for the text.
 */
#include "settings/i18n_manager.h"

#include <algorithm>
#include <map>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/data/codecs.h"
#include "engine/device/device.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"
#include "settings/i18n_element.h"
#include "settings/i18n_resources_manager.h"

void I18nManager::Reflect(engine::TypeBuilder<I18nManager>& t) {
    t.Field("i18NResourcesManager", &I18nManager::i18NResourcesManager);
}

void I18nManager::Awake() {
    if (QXManager* hub = QXMANAGER.Get()) hub->i18nManager = this;
    else engine::Log::Error("[QXManager.i18nManager] no hub to register with");
    InitLanguage();
}

// Matches the name exactly, including case. Some languages share a code: Catalan and Basque give
// "ES", Ukrainian gives "RU" and the three Chinese names give "ZH". A name not in the table gives
// "EN".
std::string I18nManager::CodeForSystemLanguage(const std::string& systemLanguage) {
    static const std::map<std::string, std::string> kCodes = {
        {"Afrikaans", "AF"}, {"Arabic", "AR"}, {"Basque", "ES"}, {"Belarusian", "RU"}, {"Bulgarian", "BG"},
        {"Catalan", "ES"}, {"Chinese", "ZH"}, {"ChineseSimplified", "ZH"}, {"ChineseTraditional", "ZH"},
        {"Czech", "CS"}, {"Danish", "DA"}, {"Dutch", "NL"}, {"English", "EN"}, {"Estonian", "ET"},
        {"Faroese", "FO"}, {"Finnish", "FI"}, {"French", "FR"}, {"German", "DE"}, {"Greek", "EL"},
        {"Hebrew", "IW"}, {"Hungarian", "HU"}, {"Icelandic", "IS"}, {"Indonesian", "IN"}, {"Italian", "IT"},
        {"Japanese", "JA"}, {"Korean", "KO"}, {"Latvian", "LV"}, {"Lithuanian", "LT"}, {"Norwegian", "NO"},
        {"Polish", "PL"}, {"Portuguese", "PT"}, {"Romanian", "RO"}, {"Russian", "RU"}, {"SerboCroatian", "SH"},
        {"Slovak", "SK"}, {"Slovenian", "SL"}, {"Spanish", "ES"}, {"Swedish", "SV"}, {"Thai", "TH"},
        {"Turkish", "TR"}, {"Ukrainian", "RU"}, {"Vietnamese", "VI"}, {"Hindi", "EN"}, {"Unknown", "EN"},
    };
    auto it = kCodes.find(systemLanguage);
    return it == kCodes.end() ? "EN" : it->second;
}

void I18nManager::InitLanguage() {
    QXManager* hub = QXMANAGER.Get();
    QXDataManager* data = hub ? hub->dataManager.Get() : nullptr;
    if (!data) {
        engine::Log::Error("[QXManager.i18nManager] no data manager; the language stays as stored");
        return;
    }
    // A stored choice wins over the device language, so a later change of the device setting has
    // no effect here.
    if (data->HasLanguage()) return;
    SetLanguage(CodeForSystemLanguage(engine::Device::SystemLanguage()));
}

void I18nManager::SetLanguage(const std::string& lang) {
    QXManager* hub = QXMANAGER.Get();
    // Stored before the labels are walked, because their UpdateText reads the code back through
    // StoredLanguage. Without a data manager nothing is stored, but the labels are refreshed and
    // the event is raised all the same.
    if (QXDataManager* data = hub ? hub->dataManager.Get() : nullptr) data->SetLanguage(lang);
    // Over a copy: a label may go away, or a new one register, while we walk.
    auto elements = _elements;
    for (auto& e : elements)
        if (I18nElement* el = e.Get()) el->UpdateText();
    // Raised last, so listeners find the registered labels already translated.
    onChange.Raise();
}

std::string I18nManager::StoredLanguage() const {
    QXManager* hub = QXMANAGER.Get();
    QXDataManager* data = hub ? hub->dataManager.Get() : nullptr;
    return data ? data->GetLanguage() : "EN";
}

// Can differ from the stored code: with "FO" stored and no table for it this returns "EN", while
// the stored value stays "FO".
std::string I18nManager::GetLanguage() const {
    std::string code = StoredLanguage();
    I18nResourcesManager* rm = i18NResourcesManager.Get();
    return rm && rm->GetStrings(code) ? code : "EN";
}

std::string I18nManager::GetString(const std::string& key, const engine::Object* debugObject) const {
    I18nResourcesManager* rm = i18NResourcesManager.Get();
    if (!rm) return key;
    // Uses the stored code and not GetLanguage, so a code without a table gives back the key and
    // not the English text. An empty translation also falls back to the key.
    std::string r = rm->GetString(key, StoredLanguage(), debugObject);
    return r.empty() ? key : r;
}

std::shared_ptr<engine::Sprite> I18nManager::GetCurrentSprite() const { return GetLangSprite(GetLanguage()); }

std::shared_ptr<engine::Sprite> I18nManager::GetLangSprite(const std::string& lang) const {
    I18nResourcesManager* rm = i18NResourcesManager.Get();
    return rm ? rm->GetSprite(lang) : nullptr;
}

// Does not look for duplicates: an element added twice is refreshed twice and needs two DelElement
// calls.
void I18nManager::AddElement(I18nElement* element) {
    if (element) _elements.emplace_back(element);
}

void I18nManager::DelElement(I18nElement* element) {
    auto it = std::find_if(_elements.begin(), _elements.end(), [&](const engine::Ref<I18nElement>& r) { return r.Get() == element; });
    if (it != _elements.end()) _elements.erase(it);
}

ENGINE_REGISTER_COMPONENT(I18nManager, BaseManager)
