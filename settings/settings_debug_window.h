#pragma once
// The settings panel's password-gated cheats window: the mediation debugger,
// the A/B sample chooser (a fresh start on the chosen sample), the
// interstitial interval override, the time scale, and entries the game may
// add through the two static hooks.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/data/template.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

class SettingsDebugWindow : public engine::Component {
public:
    // What the input window's confirm does with the typed text; false keeps
    // the window open (an entry that does not read).
    using InputAction = std::function<bool(const std::string&)>;
    using CurrentValueSetter = std::function<std::string()>;

    static constexpr float MAX_TIME_SCALE = 100.f;
    static inline const engine::Color WRONG_PASSWORD{1, 0, 0, 1};
    static inline const engine::Color TYPING{0, 0, 0, 1};

    engine::Ref<engine::GameObject> pwdPopup;
    engine::Ref<engine::InputField> pwdInput;
    engine::Ref<engine::Button> bPwdCancel, bPwdOk;
    engine::Ref<engine::GameObject> cheatsWindow;
    engine::Ref<engine::Button> bClose;
    // Template of a cheat entry: a button with a text child.
    std::shared_ptr<engine::Template> pfDebugButton;
    engine::Ref<engine::RectTransform> cheatsContent;
    engine::Ref<engine::Button> bMediationDebugger, bChooseAB;
    engine::Ref<engine::GameObject> abInputWindow;
    engine::Ref<engine::Dropdown> abDropdown;
    engine::Ref<engine::Button> bAbCancel, bAbOk;
    engine::Ref<engine::GameObject> customInputWindow;
    engine::Ref<engine::InputField> customInput;
    engine::Ref<engine::Button> bInputCancel, bInputOk;

    // Wires the window; the settings panel calls it once, on its first frame.
    void Init();
    void Reset();

    // Hooks for the game: entries on the hub's debug window (none without one).
    static engine::Button* AddInputCustomDebug(const std::string& buttonTitle, InputAction onValidate,
                                               CurrentValueSetter currentValue);
    static engine::Button* AddDirectCustomDebug(const std::string& buttonTitle, std::function<void()> onClick);
    void SetupCustomWindow(engine::Button* button, InputAction onValidate, CurrentValueSetter currentValue);

    // The whole text as one finite decimal number, in the C locale; false
    // (with the reason) otherwise.
    static bool ReadNumber(const std::string& text, float* out, std::string* error);

    static void Reflect(engine::TypeBuilder<SettingsDebugWindow>& t);

protected:
    void OnEnable() override;

private:
    static SettingsDebugWindow* OfHub();
    void InitPasswordWindow();
    void InitABWindow();
    void InitCustomInputWindow();
    bool IsPasswordValid() const;
    engine::Button* CreateButton(const std::string& buttonTitle);
    engine::Button* AddInput(const std::string& buttonTitle, InputAction onValidate, CurrentValueSetter currentValue);
    void Hide();

    InputAction _currentInputAction;
};
