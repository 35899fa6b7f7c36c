#pragma once
// The language manager (hub slot i18nManager): picks the language on the first
// launch, stores the player's choice and re-translates the registered labels.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/render/texture.h"
#include "kit/base_manager.h"

class I18nElement;
class I18nResourcesManager;

class I18nManager : public BaseManager {
public:
    engine::Ref<I18nResourcesManager> i18NResourcesManager;
    engine::Event<> onChange;

    void InitLanguage();
    void SetLanguage(const std::string& lang);
    // The stored code when a table exists for it, otherwise "EN".
    std::string GetLanguage() const;
    std::string GetString(const std::string& key, const engine::Object* debugObject = nullptr) const;
    std::shared_ptr<engine::Sprite> GetCurrentSprite() const;
    std::shared_ptr<engine::Sprite> GetLangSprite(const std::string& lang) const;

    void AddElement(I18nElement* element);
    void DelElement(I18nElement* element);
    size_t ElementCount() const { return _elements.size(); }

    // The device's language name ("Catalan", "ChineseSimplified") to a code.
    static std::string CodeForSystemLanguage(const std::string& systemLanguage);

    static void Reflect(engine::TypeBuilder<I18nManager>& t);

protected:
    void Awake() override;

private:
    std::string StoredLanguage() const;
    std::vector<engine::Ref<I18nElement>> _elements;
};
