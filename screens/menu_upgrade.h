#pragma once
// The unit upgrade screen; shown by activating its object, not an AMenu.
// It browses the six showcases of the 3D showcase scene with two arrows that
// slide the showcase camera, unlocks a unit and raises its level through
// rewarded ads, and decides which spawn buttons the in-game screen offers.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/data/template.h"
#include "engine/render/texture.h"
#include "game/qx_behaviour.h"

namespace engine {
class Button;
class Image;
class Text;
class Transform;
}
class Capsule;
class BTeamUpgrade;

class MenuUpgrade : public QXBehaviour {
public:
    // Unlock keys of units 1 to 5 (dog, shield, bear, goose, giant).
    static inline const std::string UNLOCK_KEYS[5] = {"UNLOCKDOG", "UNLOCKSHIELD", "UNLOCKBEAR", "UNLOCKGOOSE", "UNLOCKGIANT"};

    engine::Ref<engine::Button> bBack;
    engine::Ref<engine::Button> bNext;
    engine::Ref<engine::Button> bPrevious;
    engine::Ref<engine::Button> bUnlock;
    engine::Ref<engine::Text> tUnlock;
    engine::Ref<engine::GameObject> unlockIcon;
    engine::Ref<engine::Button> bUpgrade;
    engine::Ref<engine::GameObject> buttonUpgradeAdsIcon;
    std::vector<engine::Ref<Capsule>> allCapsules;   // UnitId order: cop, dog, shield, bear, goose, giant
    engine::Ref<engine::GameObject> unlockCam;   // the showcase camera; only its x moves
    engine::Ref<engine::GameObject> characterScroll;
    engine::Ref<engine::Image> upgradeIcon;
    engine::Ref<engine::Image> barFillerSpeed;
    engine::Ref<engine::Image> barFillerHealth;
    engine::Ref<engine::Image> barFillerPower;
    engine::Ref<engine::Image> addedSpeed;
    engine::Ref<engine::Image> addedHealth;
    engine::Ref<engine::Image> addedPower;
    // Team variant (Game::AbTeamUpgrade), off in this game.
    std::vector<int> IDSlot;
    std::vector<engine::Ref<engine::GameObject>> slot;
    std::vector<std::shared_ptr<engine::Sprite>> slotImageUnit;
    std::vector<engine::Ref<BTeamUpgrade>> ButtonTeam;
    std::shared_ptr<engine::Template> btImage;   // the avatar template
    engine::Ref<engine::Image> CheckIcon;

    // Spawn bar width by "SPACING", the showcases' unlocked flags and the
    // holders of the five unlockable units on the in-game screen.
    void CheckUnitUnlock();
    void Reset();
    void ResetBtNextPreviousAnimations();
    void CheckBorders();
    void SetUpUnlockButton();
    void CheckTeam();
    void SetUpgrades();
    void SetUpUnitUpgradeButton();
    void CheckIfAlreadyExist();
    void AnimateAdsIcon();
    void NextCharacter();
    void PreviousCharacter();
    void SetUnitStatus();
    void ChangeTeam(BTeamUpgrade* bt);

    int currentIndex() const { return _currentIndex; }
    Capsule* currentCapsule() const { return _currentCapsule.Get(); }

    static constexpr float MOVE_TIME = 0.25f;
    static constexpr float ARROW_TIME = 0.24f;

    static void Reflect(engine::TypeBuilder<MenuUpgrade>& t);

protected:
    void OnEnable() override;
    void Start() override;

private:
    void Browse(int step, engine::Button* pressed);
    void OnUnlock();
    void OnUpgrade();
    void Back();
    bool IsLocked(int index) const;

    int _currentIndex = 0;
    engine::Ref<Capsule> _currentCapsule;
    // The badges' scale before any pulse, so a pulse never grows from a pulsed scale.
    bool badgeRestKnown_ = false;
    engine::Vector3 unlockIconRest_{1.f};
    engine::Vector3 upgradeIconRest_{1.f};
};
