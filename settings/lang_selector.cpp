/*
 * Sets up one language entry: Init shows the flag for a code and makes a click store that language
 * through the language manager, then call the chooser's callback.
 */
#include "settings/lang_selector.h"

#include "engine/data/codecs.h"
#include "kit/qx_manager.h"
#include "settings/i18n_manager.h"
#include "settings/i18n_resources_manager.h"

namespace {
I18nManager* Manager() {
    QXManager* hub = QXManager::instance.Get();
    return hub ? hub->i18nManager.Get() : nullptr;
}
} // namespace

void LangSelector::Reflect(engine::TypeBuilder<LangSelector>& t) {
    t.Field("bLang", &LangSelector::bLang);
    t.Field("icon", &LangSelector::icon);
}

void LangSelector::Init(const std::string& lang, std::function<void()> onChoose) {
    _lang = lang;
    I18nManager* m = Manager();
    I18nResourcesManager* rm = m ? m->i18NResourcesManager.Get() : nullptr;
    if (icon) icon->SetSprite(rm ? rm->GetSprite(lang) : nullptr);
    if (!bLang) return;
    // Without this a second Init would stack handlers, and one click would run the old callback
    // too.
    bLang->onClick.RemoveAllListeners();
    bLang->onClick.AddListener(this, [this, onChoose] {
        // The manager is looked up again at click time, so one that was absent during Init is
        // still found.
        if (I18nManager* manager = Manager()) manager->SetLanguage(_lang);
        if (onChoose) onChoose();
    });
}

ENGINE_REGISTER_COMPONENT(LangSelector, engine::Component)
