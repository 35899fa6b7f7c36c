/*
 * Runs the settings panel: Awake registers it on the hub and picks the visible switches from the
 * configuration, then Start builds the language list and wires the clicks. A click on a switch
 * changes the stored choice through the data manager, and UpdateIHM reads it back to tint the
 * buttons, so the panel keeps no copy of the setting. Managers are looked up through the hub at
 * the moment of use and checked for null.
 */
#include "settings/setting_manager.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/codecs.h"
#include "engine/device/device.h"
#include "engine/ui/canvas.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"
#include "kit/sound_manager.h"
#include "settings/i18n_manager.h"
#include "settings/i18n_resources_manager.h"
#include "settings/hub_components.h"
#include "settings/lang_selector.h"
#include "settings/settings_debug_window.h"
#include "settings/vibration_manager.h"

namespace {
QXManager* Hub() { return BaseManager::qxManager(); }
// Null without a hub or a data manager, so callers test it at each use.
QXDataManager* Data() { return Hub() ? Hub()->dataManager.Get() : nullptr; }
void SetShown(engine::Button* b, bool on) {
    if (b) b->gameObject()->SetActive(on);
}
bool Shown(const engine::Ref<engine::Button>& b) { return b && b->gameObject()->activeSelf(); }
} // namespace

void SettingManager::Reflect(engine::TypeBuilder<SettingManager>& t) {
    t.Field("content", &SettingManager::content);
    t.Field("bClose", &SettingManager::bClose);
    t.Field("bCloseBlackBG", &SettingManager::bCloseBlackBG);
    t.Field("bDataPrivacy", &SettingManager::bDataPrivacy);
    t.Field("bSoundEffect", &SettingManager::bSoundEffect);
    t.Field("bSoundMusic", &SettingManager::bSoundMusic);
    t.Field("bVibration", &SettingManager::bVibration);
    t.Field("panelBts", &SettingManager::panelBts);
    t.Field("bLang", &SettingManager::bLang);
    t.Field("langsContent", &SettingManager::langsContent);
    t.Field("langSelectors", &SettingManager::langSelectors);
    t.Field("tVersion", &SettingManager::tVersion);
    t.Field("bVersion", &SettingManager::bVersion);
    t.Field("debugWindow", &SettingManager::debugWindow);
    t.Field("pfLangSelector", &SettingManager::pfLangSelector);
    t.Method("Show", &SettingManager::Show);
}

void SettingManager::Awake() {
    UpdateCanvasScaler();
    // SettingsDebugWindow::OfHub finds the debug window through this pointer.
    if (QXManager* hub = Hub()) hub->settingManager = this;
    else engine::Log::Error("[QXManager.settingManager] no hub to register with");
    // Without a configuration, cfg is null and all three switches are hidden.
    const QXConfig* cfg = Hub() && Hub()->qxConfig ? Hub()->qxConfig.get() : nullptr;
    SetShown(bSoundEffect.Get(), cfg && cfg->SoundEffect);
    SetShown(bSoundMusic.Get(), cfg && cfg->SoundMusic);
    SetShown(bVibration.Get(), cfg && cfg->Vibration);
    // Stays hidden unless InitLangs finds at least two languages and an entry to show them with.
    SetShown(bLang.Get(), false);
    if (tVersion) {
        // With device version 1.0 and sample 1-control the line reads "v1.0  sdk2.6.1
        // (1-control)"; an empty sample drops the brackets.
        std::string v = "v" + engine::Device::Version() + "  sdk" + KIT_VERSION;
        std::string sample = Data() ? Data()->GetPlayerSample() : "";
        if (!sample.empty()) v += " (" + sample + ")";
        tVersion->SetText(v);
    }
    if (bVersion) bVersion->onClick.AddListener(this, [this] { OnVersionTap(); });
}

// Compares each tap with the one before it, in unscaled time so that a time scale of 0 does not
// stop the count. Taps at 10.0 and 10.2 open the window; taps at 10.0 and 10.3 do not.
void SettingManager::OnVersionTap() {
    double now = engine::Time::unscaledTimeD();
    // The clock is a sum of frame deltas: a hair of rounding must not turn 0.3 s into a double tap.
    if (now - _versionLastClick < DOUBLE_TAP - 1e-9 && debugWindow) debugWindow->gameObject()->SetActive(true);
    _versionLastClick = now;
}

void SettingManager::Start() {
    // Must come before the panelBts line, which counts the language button that this call may
    // show.
    InitLangs();
    if (panelBts)
        panelBts->SetActive(Shown(bSoundEffect) || Shown(bSoundMusic) || Shown(bVibration) || Shown(bLang));
    auto hide = [this] {
        if (content) content->SetActive(false);
    };
    if (bClose) bClose->onClick.AddListener(this, hide);
    if (bCloseBlackBG) bCloseBlackBG->onClick.AddListener(this, hide);
    if (bDataPrivacy)
        bDataPrivacy->onClick.AddListener(this, [] {
            // The ads layer sits beside this one; it is reached through the hub by name.
            if (!settings::CallOnHub("AdsManager", "DisplayGDPR"))
                engine::Log::Error("[QXManager.settingManager] no ads manager on the hub for the privacy entry");
        });
    if (bSoundEffect)
        bSoundEffect->onClick.AddListener(this, [this] {
            if (Data()) Data()->ToggleSoundEffect();
            UpdateIHM();
        });
    if (bSoundMusic)
        bSoundMusic->onClick.AddListener(this, [this] {
            if (Data()) Data()->ToggleSoundMusic();
            // Called after the toggle, so that the sound manager finds the new setting.
            if (SoundManager* sm = Hub() ? Hub()->soundManager.Get() : nullptr) sm->CheckStartStopMusic();
            UpdateIHM();
        });
    if (bVibration)
        bVibration->onClick.AddListener(this, [this] {
            // The toggle comes first because VibrationManager reads the stored setting before it
            // plays.
            if (Data()) Data()->ToggleVibration();
            // The manager plays it only when vibration is now on.
            if (VibrationManager* v = Hub() ? Hub()->vibrationManager.Get() : nullptr) v->LightImpact(0.03f, "");
            UpdateIHM();
        });
    UpdateIHM();
    // Init adds listeners and entries, so a second call would double them.
    if (debugWindow) debugWindow->Init();
}

// Also closes the language list, which may have been open when the panel was last hidden.
void SettingManager::Show() {
    if (content) content->SetActive(true);
    if (langsContent) langsContent->gameObject()->SetActive(false);
}

void SettingManager::UpdateCanvasScaler() {
    auto* scaler = GetComponentInChildren<engine::CanvasScaler>(true);
    // A 1920 by 1080 screen gets 0.69; a portrait or square one gets 0.
    if (scaler) scaler->matchWidthOrHeight = engine::Device::ScreenWidth() > engine::Device::ScreenHeight() ? 0.69f : 0.f;
}

void SettingManager::InitLangs() {
    I18nManager* m = Hub() ? Hub()->i18nManager.Get() : nullptr;
    I18nResourcesManager* rm = m ? m->i18NResourcesManager.Get() : nullptr;
    if (!rm || rm->Languages().size() < 2 || langSelectors.empty() || !langSelectors[0]) return;
    auto* flag = bLang ? bLang->GetComponent<engine::Image>() : nullptr;
    SetShown(bLang.Get(), true);
    if (flag) flag->SetSprite(m->GetCurrentSprite());
    // Each entry gets this callback, which refreshes the flag and closes the list. It looks the
    // manager up again on each call instead of keeping m.
    auto onChoose = [this, flag] {
        I18nManager* manager = Hub() ? Hub()->i18nManager.Get() : nullptr;
        if (flag && manager) flag->SetSprite(manager->GetCurrentSprite());
        if (langsContent) langsContent->gameObject()->SetActive(false);
    };
    for (const std::string& code : rm->Languages()) {
        // With EN, FR and DE, the panel's own entry serves EN and two copies are made for the
        // others.
        LangSelector* entry = langSelectors[0].Get();
        if (code != "EN") {
            engine::GameObject* copy = pfLangSelector && langsContent ? engine::Instantiate(pfLangSelector, langsContent->transform()) : nullptr;
            entry = copy ? copy->GetComponent<LangSelector>() : nullptr;
            // A language without an entry is logged and passed over, and the loop goes on with the
            // next.
            if (!entry) {
                engine::Log::Error("[QXManager.settingManager] no language entry for " + code);
                continue;
            }
            // Appending keeps the panel's entry at index 0, where the loop looks for it.
            langSelectors.emplace_back(entry);
        }
        // Named by its code, so that a script or a test can pick one.
        entry->gameObject()->name = "Lang" + code;
        entry->Init(code, onChoose);
    }
    if (bLang)
        bLang->onClick.AddListener(this, [this] {
            if (langsContent) langsContent->gameObject()->SetActive(true);
        });
}

void SettingManager::UpdateIHM() {
    const QXConfig* cfg = Hub() && Hub()->qxConfig ? Hub()->qxConfig.get() : nullptr;
    QXDataManager* d = Data();
    // Without a configuration or a data manager the tints stay as they were.
    if (!cfg || !d) return;
    auto tint = [](engine::Button* b, bool on) {
        if (auto* img = b ? b->GetComponent<engine::Image>() : nullptr) img->color = on ? COLOR_ON : COLOR_OFF;
    };
    if (cfg->SoundEffect) tint(bSoundEffect.Get(), d->GetSoundEffect());
    if (cfg->SoundMusic) tint(bSoundMusic.Get(), d->GetSoundMusic());
    if (cfg->Vibration) tint(bVibration.Get(), d->GetVibration());
}

ENGINE_REGISTER_COMPONENT(SettingManager, BaseManager)
