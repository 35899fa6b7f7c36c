/*
 * Translates the text component beside it, using the authored text as the key, and stays
 * registered with the language manager so that it can be refreshed until it is destroyed.
 */
#include "settings/i18n_element.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "kit/qx_manager.h"
#include "settings/i18n_manager.h"

namespace {
I18nManager* Manager() {
    QXManager* hub = BaseManager::qxManager();
    return hub ? hub->i18nManager.Get() : nullptr;
}
} // namespace

void I18nElement::Awake() {
    engine::Text* found = GetComponent<engine::Text>();
    // The rich type derives from Text, so it has to be tested first.
    if (auto* rich = dynamic_cast<engine::TextMeshProUGUI*>(found)) {
        _richText = rich;
        usingRichText = true;
    } else if (found) {
        _text = found;
    } else {
        engine::Log::Error("Text component not found for translation");
        return;
    }
    // Taken before UpdateText overwrites the label; later translations start from this key and not
    // from the text on screen.
    _key = found->text;
    UpdateText();
    if (I18nManager* m = Manager()) {
        m->AddElement(this);
        registered_ = true;
    }
}

void I18nElement::UpdateText() {
    I18nManager* m = Manager();
    if (!m) return;
    engine::Text* t = usingRichText ? static_cast<engine::Text*>(_richText.Get()) : _text.Get();
    if (t) t->SetText(m->GetString(_key, gameObject()));
}

void I18nElement::OnDestroyNotQuitting() {
    // An element that found no text or no manager in Awake was never added.
    if (!registered_) return;
    if (I18nManager* m = Manager()) m->DelElement(this);
}

ENGINE_REGISTER_COMPONENT(I18nElement, BaseManager)
