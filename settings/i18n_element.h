#pragma once
// A translated label: its authored text is the key; it translates itself when
// created and whenever the language changes.
#include <string>

#include "engine/core/ref.h"
#include "engine/ui/text.h"
#include "kit/base_manager.h"

class I18nElement : public BaseManager {
public:
    std::string _key;
    bool usingRichText = false;
    engine::Ref<engine::Text> _text;
    engine::Ref<engine::TextMeshProUGUI> _richText;

    void UpdateText();

protected:
    void Awake() override;
    void OnDestroyNotQuitting() override;

private:
    bool registered_ = false;
};
