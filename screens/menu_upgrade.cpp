/*
 * Runs the upgrade screen around one pair of shared values, _currentIndex and _currentCapsule,
 * which Reset and Browse set together. Each opening goes back to the first unit, then the set-up
 * steps work out labels, buttons and icons from that pair and from the levels and unlocks kept by
 * DataManager. Browsing moves the pair first and refreshes the controls once the camera has
 * arrived. Unlocks and upgrades take effect in the callback of a rewarded ad, which stores the
 * result and runs the same set-up steps again.
 */
#include "screens/menu_upgrade.h"

#include "screens/hub_calls.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/data/codecs.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/data_manager.h"
#include "game/extensions.h"
#include "game/game.h"
#include "screens/b_team_upgrade.h"
#include "screens/capsule.h"
#include "screens/menu_game.h"
#include "screens/menu_home.h"
#include "screens/screen_ads.h"

namespace tween = engine::tween;

namespace {
// Local rotations the arrows return to after the flip that Browse plays on a press.
const engine::Vector3 kNextRest(0.f, 0.f, 0.f);
const engine::Vector3 kPreviousRest(0.f, 0.f, 180.f);

// The helpers below skip null, so a reference left unset in the scene costs that one element and
// not the whole step.
void Show(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
void Show(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
void Interactable(const engine::Ref<engine::Button>& b, bool on) {
    if (b) b->SetInteractable(on);
}
} // namespace

void MenuUpgrade::Reflect(engine::TypeBuilder<MenuUpgrade>& t) {
    t.Field("bBack", &MenuUpgrade::bBack)
        .Field("bNext", &MenuUpgrade::bNext)
        .Field("bPrevious", &MenuUpgrade::bPrevious)
        .Field("bUnlock", &MenuUpgrade::bUnlock)
        .Field("tUnlock", &MenuUpgrade::tUnlock)
        .Field("unlockIcon", &MenuUpgrade::unlockIcon)
        .Field("bUpgrade", &MenuUpgrade::bUpgrade)
        .Field("buttonUpgradeAdsIcon", &MenuUpgrade::buttonUpgradeAdsIcon)
        .Field("allCapsules", &MenuUpgrade::allCapsules)
        .Field("unlockCam", &MenuUpgrade::unlockCam)
        .Field("characterScroll", &MenuUpgrade::characterScroll)
        .Field("upgradeIcon", &MenuUpgrade::upgradeIcon)
        .Field("barFillerSpeed", &MenuUpgrade::barFillerSpeed)
        .Field("barFillerHealth", &MenuUpgrade::barFillerHealth)
        .Field("barFillerPower", &MenuUpgrade::barFillerPower)
        .Field("addedSpeed", &MenuUpgrade::addedSpeed)
        .Field("addedHealth", &MenuUpgrade::addedHealth)
        .Field("addedPower", &MenuUpgrade::addedPower)
        .Field("IDSlot", &MenuUpgrade::IDSlot)
        .Field("slot", &MenuUpgrade::slot)
        .Field("slotImageUnit", &MenuUpgrade::slotImageUnit)
        .Field("ButtonTeam", &MenuUpgrade::ButtonTeam)
        .Field("btImage", &MenuUpgrade::btImage)
        .Field("CheckIcon", &MenuUpgrade::CheckIcon)
        .Method("SetUnitStatus", &MenuUpgrade::SetUnitStatus);
}

// ---------------------------------------------------------------- lifecycle

void MenuUpgrade::OnEnable() {
    // Reset has to come first, since the later steps read the index it sets. CheckUnitUnlock
    // refreshes the unlocked flags of the capsules, which SetUpUnitUpgradeButton relies on at the
    // end.
    Reset();
    CheckUnitUnlock();
    SetUpUnlockButton();
    if (Capsule* c = currentCapsule()) c->SetStats();
    AnimateAdsIcon();
    // Every opening shows the level-up button of the unit it opens on, not the
    // one of the unit shown when the screen was left.
    SetUpUnitUpgradeButton();
}

void MenuUpgrade::Start() {
    SetUpUnitUpgradeButton();
    // A missing button is logged by name and skipped, so the remaining ones still get their
    // listeners.
    auto bind = [this](const engine::Ref<engine::Button>& b, const char* name, std::function<void()> fn) {
        if (!b) {
            engine::Log::Error(std::string("MenuUpgrade: ") + name + " is not set");
            return;
        }
        b->onClick.AddListener(this, std::move(fn));
    };
    bind(bUpgrade, "bUpgrade", [this] { OnUpgrade(); });
    bind(bBack, "bBack", [this] { Back(); });
    bind(bNext, "bNext", [this] { NextCharacter(); });
    bind(bPrevious, "bPrevious", [this] { PreviousCharacter(); });
    bind(bUnlock, "bUnlock", [this] { OnUnlock(); });
    Show(characterScroll.Get(), false);
}

// ---------------------------------------------------------------- steps

void MenuUpgrade::Reset() {
    ResetBtNextPreviousAnimations();
    _currentIndex = 0;
    // With an empty list the current capsule becomes null; the steps that follow test for that.
    _currentCapsule.Reset(allCapsules.empty() ? nullptr : allCapsules[0].Get());
    if (engine::Transform* cam = unlockCam ? unlockCam->transform() : nullptr) {
        // A move still running from the last visit would carry the camera off the cop.
        tween::DOKill(cam);
        if (Capsule* c = currentCapsule()) {
            engine::Vector3 p = cam->position();
            p.x = c->offset;
            cam->SetPosition(p);
        }
    }
    CheckBorders();
    SetUpUnlockButton();
    CheckTeam();
    SetUpgrades();
}

// The running rotation is stopped before the angles are written, otherwise its next update would
// turn the arrow away from rest again.
void MenuUpgrade::ResetBtNextPreviousAnimations() {
    if (engine::Button* b = bNext.Get()) {
        tween::DOKill(b->transform());
        b->transform()->SetLocalEulerAngles(kNextRest);
    }
    if (engine::Button* b = bPrevious.Get()) {
        tween::DOKill(b->transform());
        b->transform()->SetLocalEulerAngles(kPreviousRest);
    }
}

void MenuUpgrade::CheckBorders() {
    SetUpgrades();
    // With six capsules last is 5, so index 0 turns Previous off and index 5 turns Next off. The
    // cast to int comes before the subtraction: an empty list gives -1 and both arrows are off,
    // where an unsigned size would wrap to a huge number.
    const int last = static_cast<int>(allCapsules.size()) - 1;
    Interactable(bPrevious, _currentIndex != 0);
    Interactable(bNext, _currentIndex < last);
}

void MenuUpgrade::SetUpgrades() {
    DataManager* data = DATAMANAGER.Get();
    if (!data) return;
    // Locked capsules are passed over, so the result depends on the unlocked flags being current
    // when this runs.
    for (auto& ref : allCapsules)
        if (Capsule* c = ref.Get(); c && c->unlocked) c->SetProps(data->GetUnitLvel(c->upgradeName));
}

// Index 0 is never locked, whatever is stored. An index out of range, an empty entry or an absent
// DataManager also counts as not locked, so callers then take their other branches.
bool MenuUpgrade::IsLocked(int index) const {
    Capsule* c = index >= 0 && index < static_cast<int>(allCapsules.size()) ? allCapsules[index].Get() : nullptr;
    DataManager* data = DATAMANAGER.Get();
    if (!c || !data || index == 0) return false;
    return data->GetUnitUnlock(c->unlockName) != 1.f;
}

// Picks one of three states: a locked unit offers the unlock, an open unit with the team variant
// on offers a place in the team, and any other open unit shows a disabled button.
void MenuUpgrade::SetUpUnlockButton() {
    if (IsLocked(_currentIndex)) {
        if (tUnlock) tUnlock->SetText(screens::Translate("UNLOCK", tUnlock.Get()));
        Interactable(bUnlock, true);
        Show(unlockIcon.Get(), true);
    } else if (Game* g = GAME.Get(); g && g->AbTeamUpgrade()) {
        if (tUnlock) tUnlock->SetText(screens::Translate("ADD", tUnlock.Get()));
        Interactable(bUnlock, std::find(IDSlot.begin(), IDSlot.end(), -1) != IDSlot.end());
        // Must follow the free-slot test above, because it can overrule it. With IDSlot {2, -1,
        // -1} and unit 2 shown, the free slot enables the button, then the match on 2 changes the
        // label and disables it again.
        CheckIfAlreadyExist();
        CheckTeam();
        Show(unlockIcon.Get(), false);
    } else {
        if (tUnlock) tUnlock->SetText(screens::Translate("MAXED !", tUnlock.Get()));
        Interactable(bUnlock, false);
        Show(unlockIcon.Get(), false);
    }
    // Browse hides this button for the length of the camera move; it comes back here in all three
    // states.
    Show(bUnlock.Get(), true);
}

void MenuUpgrade::CheckIfAlreadyExist() {
    if (std::find(IDSlot.begin(), IDSlot.end(), _currentIndex) != IDSlot.end()) {
        if (tUnlock) tUnlock->SetText(screens::Translate("ADDED", tUnlock.Get()));
        Show(CheckIcon.Get(), true);
        Interactable(bUnlock, false);
    } else {
        Show(CheckIcon.Get(), false);
    }
}

void MenuUpgrade::CheckTeam() {
    Game* g = GAME.Get();
    if (!g || !g->AbTeamUpgrade()) return;
    // -1 marks a free slot. Back is hidden until at least one slot is taken, so the player can't
    // leave with an empty team.
    bool any = std::any_of(IDSlot.begin(), IDSlot.end(), [](int id) { return id != -1; });
    Show(bBack.Get(), any);
}

void MenuUpgrade::SetUpUnitUpgradeButton() {
    SetUpgrades();
    Capsule* c = currentCapsule();
    // Without a capsule the level reads as 0, but the test on c below still hides the button.
    const int level = c ? c->Level() : 0;
    if (c && c->unlocked && level < Capsule::MAX_LEVEL) {
        Show(bUpgrade.Get(), true);
        c->SetProps(level);
    } else {
        Show(bUpgrade.Get(), false);
        // No level-up here: the picture still belongs to this unit, its first
        // upgrade while locked and its last one once maxed.
        if (c && upgradeIcon) upgradeIcon->SetSprite(c->unlocked ? c->upgrade_2Sprite : c->upgrade_1Sprite);
    }
    if (c) c->SetStats();
}

void MenuUpgrade::AnimateAdsIcon() {
    engine::Transform* unlockT = unlockIcon ? unlockIcon->transform() : nullptr;
    engine::Transform* upgradeT = buttonUpgradeAdsIcon ? buttonUpgradeAdsIcon->transform() : nullptr;
    // The rest scales are read on the first opening only, before any pulse has touched the icons.
    // Read later, a badge caught at 1.2 would take that as its rest and swell to 1.45.
    if (!badgeRestKnown_) {
        if (unlockT) unlockIconRest_ = unlockT->localScale();
        if (upgradeT) upgradeIconRest_ = upgradeT->localScale();
        badgeRestKnown_ = true;
    }
    // From a rest scale of 1 the badge grows to 1.25 in half a second, shrinks back in the same
    // time and repeats without end. Stopping the old tween first keeps two pulses from driving one
    // transform.
    auto pulse = [](engine::Transform* t, const engine::Vector3& rest) {
        if (!t) return;
        tween::DOKill(t);
        t->SetLocalScale(rest);
        tween::DOScale(t, rest + engine::Vector3(0.25f), 0.5f).SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Yoyo);
    };
    pulse(upgradeT, upgradeIconRest_);
    pulse(unlockT, unlockIconRest_);
}

void MenuUpgrade::NextCharacter() { Browse(+1, bNext.Get()); }
void MenuUpgrade::PreviousCharacter() { Browse(-1, bPrevious.Get()); }

void MenuUpgrade::Browse(int step, engine::Button* pressed) {
    const int to = _currentIndex + step;
    // A step past either end, or onto an empty entry, is dropped before anything changes. This
    // check is also why c can be used without a null test further down.
    if (to < 0 || to >= static_cast<int>(allCapsules.size()) || !allCapsules[to]) return;
    // Both arrows stay off during the move; CheckBorders in arrive turns on those that still lead
    // somewhere.
    Interactable(bNext, false);
    Interactable(bPrevious, false);
    if (pressed) {
        engine::Vector3 e = pressed->transform()->localEulerAngles();
        tween::DOKill(pressed->transform());
        // ARROW_TIME is slightly shorter than MOVE_TIME (0.24 against 0.25 seconds), so the flip
        // is due to end just before the camera arrives and the arrows are enabled.
        tween::DOLocalRotate(pressed->transform(), engine::Vector3(180.f, e.y, e.z), ARROW_TIME).OnComplete([this] {
            ResetBtNextPreviousAnimations();
        });
    }
    Show(bUnlock.Get(), false);
    Show(bUpgrade.Get(), false);
    // The new unit is current from here on, before the camera reaches it. arrive reads the members
    // when it runs and needs no captured index.
    _currentIndex = to;
    _currentCapsule = allCapsules[to];
    engine::Transform* cam = unlockCam ? unlockCam->transform() : nullptr;
    Capsule* c = currentCapsule();
    auto arrive = [this] {
        CheckBorders();
        SetUpUnlockButton();
        if (Capsule* now = currentCapsule()) now->SetStats();
        SetUpUnitUpgradeButton();
    };
    // With no camera to wait for, the controls are refreshed at once; otherwise they would stay
    // hidden and disabled.
    if (!cam) {
        arrive();
        return;
    }
    tween::DOKill(cam);
    tween::DOMoveX(cam, c->offset, MOVE_TIME).OnComplete(arrive);
}

void MenuUpgrade::SetUnitStatus() {
    if (Capsule* c = currentCapsule()) c->SetStats();
}

void MenuUpgrade::CheckUnitUnlock() {
    Game* game = GAME.Get();
    auto* menuGame = game ? dynamic_cast<MenuGame*>(game->menuGame.Get()) : nullptr;
    DataManager* data = DATAMANAGER.Get();
    if (!menuGame || !data) {
        engine::Log::Error("MenuUpgrade: CheckUnitUnlock needs the in-game screen and DataManager");
        return;
    }
    // A stored spacing of 3 leaves the right edge at 0, while 4 sets it to -600 and widens the
    // content for the extra buttons.
    if (menuGame->viewPortContent) QxRectTransformExtensions::SetRight(menuGame->viewPortContent.Get(), data->GetSpacing() > 3 ? -600.f : 0.f);
    // The order must match UNLOCK_KEYS, and each capsule sits one place later because unit 0 has
    // no key. For i = 2 that pairs "UNLOCKBEAR" with bAddBear and allCapsules[3].
    engine::Button* buttons[5] = {menuGame->bAddDog.Get(), menuGame->bAddShield.Get(), menuGame->bAddBear.Get(), menuGame->bAddGoose.Get(),
                                  menuGame->bAddGiant.Get()};
    for (int i = 0; i < 5; ++i) {
        bool unlocked = data->GetUnitUnlock(UNLOCK_KEYS[i]) != 0.f;
        if (i + 1 < static_cast<int>(allCapsules.size()))
            if (Capsule* c = allCapsules[i + 1].Get()) c->unlocked = unlocked;
        if (unlocked) menuGame->ActivateButtonHolder(buttons[i]);
        else menuGame->DeActivateButtonHolder(buttons[i]);
    }
}

// ---------------------------------------------------------------- clicks

void MenuUpgrade::OnUnlock() {
    Game* g = GAME.Get();
    if (IsLocked(_currentIndex)) {
        // The reward goes to the unit shown when the ad was asked for.
        engine::Ref<Capsule> capsule = _currentCapsule;
        // The answer may arrive after this screen is gone, so the callback holds a Ref and tests
        // it instead of using this.
        engine::Ref<MenuUpgrade> self(this);
        screens::ShowRewarded([self, capsule](bool rewarded) {
            MenuUpgrade* screen = self.Get();
            DataManager* data = DATAMANAGER.Get();
            if (!rewarded || !screen || !capsule || !data) return;
            // An answer that comes twice unlocks once: "SPACING" counts units.
            if (data->GetUnitUnlock(capsule->unlockName) == 1.f) return;
            // Both values are stored before the refresh, as CheckUnitUnlock reads them back to set
            // the capsule's flag and the bar width. SetUpUnitUpgradeButton then needs that flag to
            // offer the upgrade.
            data->SetUnitUnlock(capsule->unlockName, 1.f);
            data->SetSpacing(data->GetSpacing() + 1.f);
            screen->SetUpUnlockButton();
            screen->CheckUnitUnlock();
            screen->SetUpUnitUpgradeButton();
        });
    } else if (g && g->AbTeamUpgrade()) {
        // The first free slot is used: {4, -1, -1} gives at = 1. A full team gives the end
        // iterator, and nothing is added.
        auto free = std::find(IDSlot.begin(), IDSlot.end(), -1);
        const size_t at = static_cast<size_t>(free - IDSlot.begin());
        if (free != IDSlot.end() && btImage && at < slot.size() && slot[at]) {
            engine::GameObject* go = engine::Instantiate(btImage, slot[at]->transform());
            BTeamUpgrade* bt = go ? go->GetComponent<BTeamUpgrade>() : nullptr;
            if (bt) {
                go->transform()->SetLocalScale(engine::Vector3(0.5f));
                tween::DOScale(go->transform(), 1.f, 0.2f).SetEase(engine::Ease::OutBounce);
                if (bt->icon && _currentIndex < static_cast<int>(slotImageUnit.size())) bt->icon->SetSprite(slotImageUnit[_currentIndex]);
                // The slot is claimed only once the avatar has its BTeamUpgrade, so IDSlot never
                // names a unit whose avatar could not be set up. ButtonTeam grows as needed to
                // share the index of IDSlot.
                bt->ID = _currentIndex;
                *free = _currentIndex;
                if (ButtonTeam.size() <= at) ButtonTeam.resize(at + 1);
                ButtonTeam[at].Reset(bt);
            }
        }
    }
    // After an ad request this refresh doesn't wait for the answer; a granted reward refreshes the
    // buttons again from its callback.
    SetUpUnlockButton();
    SetUpUnitUpgradeButton();
    CheckTeam();
}

void MenuUpgrade::OnUpgrade() {
    // The level goes to the unit shown at the press, even if the player browses on before the ad
    // ends. The refresh afterwards concerns whichever unit is then on show.
    engine::Ref<Capsule> capsule = _currentCapsule;
    engine::Ref<MenuUpgrade> self(this);
    screens::ShowRewarded([self, capsule](bool rewarded) {
        if (!rewarded || !self || !capsule) return;
        capsule->UpgradeUnit();
        self->SetUpUnitUpgradeButton();
    });
}

void MenuUpgrade::ChangeTeam(BTeamUpgrade* bt) {
    Game* g = GAME.Get();
    if (!bt || !g || !g->AbTeamUpgrade()) return;
    // Frees every slot holding this unit and leaves the others in place: taking 3 out of {0, 3,
    // -1} gives {0, -1, -1}.
    for (size_t i = 0; i < IDSlot.size(); ++i) {
        if (IDSlot[i] != bt->ID) continue;
        IDSlot[i] = -1;
        if (i < ButtonTeam.size()) ButtonTeam[i].Reset();
    }
    SetUpUnlockButton();
}

void MenuUpgrade::Back() {
    Game* g = GAME.Get();
    auto* home = g ? dynamic_cast<MenuHome*>(g->menuHome.Get()) : nullptr;
    if (home && home->upgradeScene) home->upgradeScene->SetActive(false);
    // The screen closes even when there is no home screen to display.
    gameObject()->SetActive(false);
    if (home) home->Display();
    else engine::Log::Error("MenuUpgrade: no home screen to go back to");
}

ENGINE_REGISTER_COMPONENT(MenuUpgrade, QXBehaviour)
