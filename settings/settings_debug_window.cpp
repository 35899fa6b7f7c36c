/*
 * Runs a window that asks for a password and then offers a list of cheats. Init wires the buttons
 * and adds two built-in entries; Reset, run on each enable, shows the password popup or the list
 * according to a flag in the data manager. Entries that take text share one input window: a click
 * stores the entry's action in _currentInputAction, and the confirm button runs the stored one.
 * The static hooks reach the window through the hub's settings panel and add to the same list.
 */
#include "settings/settings_debug_window.h"

#include <cctype>
#include <locale>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/codecs.h"
#include "engine/device/device.h"
#include "engine/ui/text.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"
#include "sdk/mediation_sdk.h"
#include "settings/hub_components.h"
#include "settings/setting_manager.h"

namespace {
const char* kTag = "[SettingsDebugWindow] ";

QXManager* Hub() { return QXManager::instance.Get(); }
QXDataManager* Data() { return Hub() ? Hub()->dataManager.Get() : nullptr; }
const QXConfig* Config() { return Hub() && Hub()->qxConfig ? Hub()->qxConfig.get() : nullptr; }

void SetActive(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return "";
    // The first search found a character, so the last one exists too: "  ab " gives b = 2, last =
    // 3 and a length of 2.
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Shortest text that reads back as the same number ("20", "0.5").
std::string FormatNumber(float v) {
    std::ostringstream o;
    // The classic locale writes a dot as decimal mark whatever the global locale, which is what
    // ReadNumber accepts when the text is confirmed.
    o.imbue(std::locale::classic());
    o << v;
    return o.str();
}
} // namespace

void SettingsDebugWindow::Reflect(engine::TypeBuilder<SettingsDebugWindow>& t) {
    t.Field("pwdPopup", &SettingsDebugWindow::pwdPopup);
    t.Field("pwdInput", &SettingsDebugWindow::pwdInput);
    t.Field("bPwdCancel", &SettingsDebugWindow::bPwdCancel);
    t.Field("bPwdOk", &SettingsDebugWindow::bPwdOk);
    t.Field("cheatsWindow", &SettingsDebugWindow::cheatsWindow);
    t.Field("bClose", &SettingsDebugWindow::bClose);
    t.Field("pfDebugButton", &SettingsDebugWindow::pfDebugButton);
    t.Field("cheatsContent", &SettingsDebugWindow::cheatsContent);
    t.Field("bMediationDebugger", &SettingsDebugWindow::bMediationDebugger);
    t.Field("bChooseAB", &SettingsDebugWindow::bChooseAB);
    t.Field("abInputWindow", &SettingsDebugWindow::abInputWindow);
    t.Field("abDropdown", &SettingsDebugWindow::abDropdown);
    t.Field("bAbCancel", &SettingsDebugWindow::bAbCancel);
    t.Field("bAbOk", &SettingsDebugWindow::bAbOk);
    t.Field("customInputWindow", &SettingsDebugWindow::customInputWindow);
    t.Field("customInput", &SettingsDebugWindow::customInput);
    t.Field("bInputCancel", &SettingsDebugWindow::bInputCancel);
    t.Field("bInputOk", &SettingsDebugWindow::bInputOk);
    t.Method("Reset", &SettingsDebugWindow::Reset);
}

void SettingsDebugWindow::OnEnable() { Reset(); }

void SettingsDebugWindow::Reset() {
    // Set by a right password, so later openings go straight to the cheats. Without a data manager
    // the password is asked for.
    bool opened = Data() && Data()->GetDebugWindowOpened();
    SetActive(pwdPopup.Get(), !opened);
    SetActive(cheatsWindow.Get(), opened);
    SetActive(abInputWindow.Get(), false);
    SetActive(customInputWindow.Get(), false);
    // A password typed earlier never waits in the field for the next person.
    if (pwdInput) {
        pwdInput->SetTextWithoutNotify("");
        // Done by hand, because the silent text change above does not run the onValueChanged
        // listener that restores this colour.
        if (pwdInput->textComponent) pwdInput->textComponent->color = TYPING;
    }
}

void SettingsDebugWindow::Hide() { gameObject()->SetActive(false); }

// The two built-in entries at the end need pfDebugButton and cheatsContent; if either is missing,
// CreateButton logs it and the other buttons stay wired.
void SettingsDebugWindow::Init() {
    if (bClose) bClose->onClick.AddListener(this, [this] { Hide(); });
    InitPasswordWindow();
    if (bMediationDebugger) bMediationDebugger->onClick.AddListener(this, [] { sdk::MediationSdk::ShowMediationDebugger(); });
    InitABWindow();
    InitCustomInputWindow();

    AddInput(
        "Change Interstitial Delay",
        [](const std::string& text) {
            float v = 0;
            std::string why;
            if (!ReadNumber(text, &v, &why)) {
                engine::Log::Error(std::string(kTag) + "Change Interstitial Delay: " + why);
                return false;
            }
            if (!settings::SetHubField("AdsManager", "delayInterstitialOverride", v)) {
                engine::Log::Error(std::string(kTag) + "Change Interstitial Delay: no ads manager on the hub");
                return false;
            }
            return true;
        },
        [] {
            engine::Json o = settings::HubField("AdsManager", "delayInterstitialOverride");
            // A negative or absent override means none is set: -1 with a configured interval of 30
            // shows 30, while an override of 0 shows 0.
            float override = o.is_number() ? o.get<float>() : -1.f;
            if (override >= 0) return FormatNumber(override);
            return FormatNumber(Config() ? Config()->InterstitialInterval : 20.f);
        });
    AddInput(
        "Change Timescale",
        [](const std::string& text) {
            float v = 0;
            std::string why;
            if (!ReadNumber(text, &v, &why)) {
                engine::Log::Error(std::string(kTag) + "Change Timescale: " + why);
                return false;
            }
            // Both ends are allowed: 0 and 100 pass, while 100.5 is logged and refused, and the
            // input window stays open.
            if (v < 0 || v > MAX_TIME_SCALE) {
                engine::Log::Error(std::string(kTag) + "Change Timescale: " + FormatNumber(v) + " is outside 0 to " +
                                   FormatNumber(MAX_TIME_SCALE));
                return false;
            }
            engine::Time::SetTimeScale(v);
            return true;
        },
        [] { return FormatNumber(engine::Time::timeScale()); });
}

void SettingsDebugWindow::InitPasswordWindow() {
    if (bPwdCancel) bPwdCancel->onClick.AddListener(this, [this] { Hide(); });
    if (pwdInput)
        pwdInput->onValueChanged.AddListener(this, [this](const std::string&) {
            // An edit after a wrong try turns the red text back to the typing colour.
            if (pwdInput && pwdInput->textComponent) pwdInput->textComponent->color = TYPING;
        });
    if (bPwdOk)
        bPwdOk->onClick.AddListener(this, [this] {
            if (IsPasswordValid()) {
                if (Data()) Data()->SetDebugWindowOpened(true);
                SetActive(pwdPopup.Get(), false);
                SetActive(cheatsWindow.Get(), true);
            } else if (pwdInput && pwdInput->textComponent) {
                pwdInput->textComponent->color = WRONG_PASSWORD;
            }
        });
}

bool SettingsDebugWindow::IsPasswordValid() const {
    const QXConfig* cfg = Config();
    // Without a configured identifier there is no password: nothing opens the window.
    if (!cfg || cfg->gameQxId.empty() || !pwdInput) return false;
    return pwdInput->text == cfg->gameQxId;
}

void SettingsDebugWindow::InitABWindow() {
    const QXConfig* cfg = Config();
    bool any = cfg && !cfg->ABSamples.empty();
    if (bChooseAB) bChooseAB->interactable = any;
    // With no samples the button is disabled and the dialog is left unwired.
    if (!any) return;
    if (abDropdown) {
        std::vector<std::string> options{"control"};
        options.insert(options.end(), cfg->ABSamples.begin(), cfg->ABSamples.end());
        abDropdown->ClearOptions();
        abDropdown->AddOptions(options);
    }
    if (bChooseAB) bChooseAB->onClick.AddListener(this, [this] { SetActive(abInputWindow.Get(), true); });
    if (bAbCancel) bAbCancel->onClick.AddListener(this, [this] { SetActive(abInputWindow.Get(), false); });
    if (bAbOk)
        bAbOk->onClick.AddListener(this, [this] {
            std::string option = abDropdown ? abDropdown->SelectedText() : "control";
            const QXConfig* c = Config();
            // The version, "-", the option: the sample's stored form.
            std::string sample = std::to_string(c ? c->ABVersion : 1u) + "-" + Trim(option);
            // The sample is stored from the callback because a write before the call would fall to
            // the same wipe. It is captured by value, so the callback does not depend on this
            // handler's locals.
            engine::Device::DeleteAllPreferencesAndQuit([sample] {
                if (QXDataManager* d = Data()) d->SetPlayerSample(sample);
            });
        });
}

void SettingsDebugWindow::InitCustomInputWindow() {
    if (bInputCancel) bInputCancel->onClick.AddListener(this, [this] { SetActive(customInputWindow.Get(), false); });
    if (bInputOk)
        bInputOk->onClick.AddListener(this, [this] {
            // The action comes from the entry clicked last. With none set, done stays true and the
            // window just closes.
            bool done = true;
            if (_currentInputAction) done = _currentInputAction(customInput ? customInput->text : std::string());
            if (done) SetActive(customInputWindow.Get(), false);
        });
}

// Returns null when the template or the list is missing, or when the copy has no Button; callers
// must test the result.
engine::Button* SettingsDebugWindow::CreateButton(const std::string& buttonTitle) {
    if (!pfDebugButton || !cheatsContent) {
        engine::Log::Error(std::string(kTag) + "no entry template for " + buttonTitle);
        return nullptr;
    }
    engine::GameObject* copy = engine::Instantiate(pfDebugButton, cheatsContent->transform());
    auto* b = copy ? copy->GetComponent<engine::Button>() : nullptr;
    if (!b) return nullptr;
    copy->name = buttonTitle;
    // Clears what the copy may bring from the template, so the entry does only what its caller
    // adds.
    b->onClick.RemoveAllListeners();
    if (auto* t = copy->GetComponentInChildren<engine::Text>(true)) t->SetText(buttonTitle);
    return b;
}

void SettingsDebugWindow::SetupCustomWindow(engine::Button* button, InputAction onValidate, CurrentValueSetter currentValue) {
    if (!button) return;
    // Both functions are captured by value since they run after this call has returned. The
    // current value is read at each click, so the field shows the value in force then and not the
    // one at set-up.
    button->onClick.AddListener(this, [this, onValidate, currentValue] {
        SetActive(customInputWindow.Get(), true);
        if (customInput) customInput->SetTextWithoutNotify(currentValue ? currentValue() : "");
        _currentInputAction = onValidate;
    });
}

engine::Button* SettingsDebugWindow::AddInput(const std::string& buttonTitle, InputAction onValidate,
                                              CurrentValueSetter currentValue) {
    engine::Button* b = CreateButton(buttonTitle);
    SetupCustomWindow(b, std::move(onValidate), std::move(currentValue));
    return b;
}

// SettingManager::Awake puts the panel on the hub; a hook called before that logs an error here
// and gets null.
SettingsDebugWindow* SettingsDebugWindow::OfHub() {
    QXManager* hub = Hub();
    SettingManager* sm = hub ? hub->settingManager.Get() : nullptr;
    SettingsDebugWindow* w = sm ? sm->debugWindow.Get() : nullptr;
    if (!w) engine::Log::Error(std::string(kTag) + "no debug window on the hub");
    return w;
}

engine::Button* SettingsDebugWindow::AddInputCustomDebug(const std::string& buttonTitle, InputAction onValidate,
                                                         CurrentValueSetter currentValue) {
    SettingsDebugWindow* w = OfHub();
    return w ? w->AddInput(buttonTitle, std::move(onValidate), std::move(currentValue)) : nullptr;
}

engine::Button* SettingsDebugWindow::AddDirectCustomDebug(const std::string& buttonTitle, std::function<void()> onClick) {
    SettingsDebugWindow* w = OfHub();
    engine::Button* b = w ? w->CreateButton(buttonTitle) : nullptr;
    // The listener is registered under the window, as this static method has no object of its own.
    // An empty onClick gives a button that does nothing.
    if (b)
        b->onClick.AddListener(w, [onClick] {
            if (onClick) onClick();
        });
    return b;
}

// Leaves out untouched on failure; error may be null, out may not. "1e3" reads as 1000, "1.5.2" is
// refused because a number has one dot at most, and "1e39" is out of range.
bool SettingsDebugWindow::ReadNumber(const std::string& text, float* out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "\"" + text + "\" " + why;
        return false;
    };
    if (text.empty()) return fail("is empty");
    // strtod would skip leading blanks and take hexadecimal and "inf"; the
    // field takes plain decimals only.
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return fail("is not a decimal number");
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    // Both checks are needed: "-" fails to read at all, while in "5-3" the read stops after 5 and
    // leaves the rest.
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) return fail("is not a decimal number");
    // The limit sits a little under the largest float, about 3.4e38, so the cast to float cannot
    // overflow.
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return fail("is out of range");
    *out = static_cast<float>(v);
    return true;
}

ENGINE_REGISTER_COMPONENT(SettingsDebugWindow, engine::Component)
