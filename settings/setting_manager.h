#pragma once
// The settings panel on the hub: sound, music and vibration switches, the
// language list, the data-privacy button and the version line whose double
// tap opens the debug window.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/core/math.h"
#include "engine/data/template.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "kit/base_manager.h"

class LangSelector;
class SettingsDebugWindow;

class SettingManager : public BaseManager {
public:
    static inline const engine::Color COLOR_ON{1, 1, 1, 1};
    static inline const engine::Color COLOR_OFF{0.7f, 0.7f, 0.7f, 1};
    static inline const std::string KIT_VERSION = "2.6.1";
    // Two taps on the version line closer than this open the debug window.
    static constexpr double DOUBLE_TAP = 0.3;

    engine::Ref<engine::GameObject> content;
    engine::Ref<engine::Button> bClose, bCloseBlackBG, bDataPrivacy;
    engine::Ref<engine::Button> bSoundEffect, bSoundMusic, bVibration;
    engine::Ref<engine::GameObject> panelBts;
    engine::Ref<engine::Button> bLang;
    engine::Ref<engine::RectTransform> langsContent;
    std::vector<engine::Ref<LangSelector>> langSelectors;
    engine::Ref<engine::Text> tVersion;
    engine::Ref<engine::Button> bVersion;
    // The debug window, whose object the double tap activates.
    engine::Ref<SettingsDebugWindow> debugWindow;
    // Copies of the language entry for every language but English come from
    // this template (the entry in the panel serves English).
    std::shared_ptr<engine::Template> pfLangSelector;

    void Show();
    void UpdateCanvasScaler();
    void InitLangs();
    void UpdateIHM();
    void OnVersionTap();

    static void Reflect(engine::TypeBuilder<SettingManager>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    // Far in the past, so that a single tap early in a run never counts as a double.
    double _versionLastClick = -1e9;
};
