#pragma once
// The in-game screen: the six spawn buttons (lit while the vehicle is inside a
// crowd zone), the on-foot button, the reserve counter, the weapon and saw
// buttons with their cooldowns, the skip button that appears 10 s after each
// showing, the back button and the steering stick.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/data/template.h"
#include "engine/render/texture.h"
#include "engine/ui/joystick.h"
#include "game/a_menu.h"
#include "game/cop.h"

namespace engine {
class Button;
class Image;
class Text;
class RectTransform;
class HorizontalLayoutGroup;
}
class MenuTeam;

class MenuGame : public AMenuGame {
public:
    engine::Ref<engine::Button> bBack;
    engine::Ref<engine::Button> bSkip;
    engine::Ref<engine::VirtualJoystick> joystick;
    engine::Ref<engine::RectTransform> viewPortContent;
    engine::Ref<engine::Text> tCopNumber;
    engine::Ref<engine::Text> tGlobalCounter;
    bool isGlobalCounter = false;
    engine::Ref<engine::Button> bOut;
    engine::Ref<engine::Button> bAddCop, bAddDog, bAddShield, bAddBear, bAddGoose, bAddGiant;
    engine::Ref<engine::Button> bWeapon, bSaw;
    engine::Ref<engine::Image> icon;
    std::shared_ptr<engine::Sprite> grenade, missile;
    engine::Ref<engine::Text> TextCop, TextDog, TextShield, TextBear, TextGoose, TextGiant;
    engine::Ref<engine::Image> strokeCop, strokeDog, strokeShield, strokeBear, strokeGoose, strokeGiant;
    engine::Ref<MenuTeam> menuTeam;
    engine::Ref<engine::HorizontalLayoutGroup> HLG;

    void Reset() override;
    void ActiveAllButton() override;
    void ValueCop() override;
    engine::VirtualJoystick* Joystick() const override { return joystick.Get(); }
    // The holder of a spawn button is its grandparent object.
    void ActivateButtonHolder(engine::Button* button);
    void DeActivateButtonHolder(engine::Button* button);
    void SetCounterUI(bool state);
    // Deploys one unit of `unitTemplate`; the button and kind are not used.
    void SpawnMoment(engine::Button* button, const std::shared_ptr<engine::Template>& unitTemplate, Cop::UnitType unitType);
    void ActivateSpawnButton(engine::Button* button, engine::Image* outline);
    void DeActivateSpawnButton(engine::Button* button, engine::Image* outline);
    // Cooldown of the weapon or saw button: its image refills over `duration` s.
    void PushButtonWeapon(engine::Button* button, float duration);
    // Pop-in to `scale`.
    static void ScaleUp(engine::Transform* rect, const engine::Vector3& scale);
    // The skip button shows 10 s of game time from now, if the screen is still shown.
    void ShowSkipButton();

    // What the level and squad tests observe.
    bool buttonsLit() const { return buttonsLit_; }
    int resetCount() const { return resetCount_; }
    int counterPulses() const { return counterPulses_; }

    // For bindings in the scene.
    void TeamManagerButton();
    void TeamUpgradeManager(const std::vector<int>& value);
    void ControlVersionGmActivator();
    void DisplayCounters();

    static void Reflect(engine::TypeBuilder<MenuGame>& t);

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    // One unit kind of the spawn bar.
    struct Kind {
        engine::Ref<engine::Button> MenuGame::*button;
        engine::Ref<engine::Image> MenuGame::*stroke;
        engine::Ref<engine::Text> MenuGame::*text;
        int unitId;     // team card id
        int unitType;   // the units' own kind number
    };
    // Cop, dog, giant, bear, shield, goose: the order every walk over the bar uses.
    static const Kind kKinds[6];
    static const Kind* KindOfUnitId(int unitId);
    static const Kind* KindOfUnitType(int unitType);

    void BindListeners();
    void OnBack();
    void OnSpawn(const Kind& kind);
    void OnOut();
    void OnWeapon();
    void OnSaw();
    void OnSkip();
    void FireWeapon();
    void SpinSaws();
    void ChooseWeaponIcon();
    void CheckUnitUnlock();
    void HideAllHolders();
    void PlayButtonSound(const char* effect);

    bool buttonsLit_ = false;
    int resetCount_ = 0;
    int counterPulses_ = 0;
};
