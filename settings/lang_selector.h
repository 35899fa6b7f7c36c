#pragma once
// One entry of the settings panel's language list: a flag button that makes
// its language current.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

class LangSelector : public engine::Component {
public:
    engine::Ref<engine::Button> bLang;
    engine::Ref<engine::Image> icon;
    std::string _lang;

    // Configures the entry; a later call replaces the earlier configuration.
    void Init(const std::string& lang, std::function<void()> onChoose);

    static void Reflect(engine::TypeBuilder<LangSelector>& t);
};
