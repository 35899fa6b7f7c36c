/*
 * Builds the bonus offer and turns a completed rewarded ad into an unlocked bonus.
 * BMReward::Display clears old offers and calls the base Display, which runs the virtual SetupUI
 * to draw the offers and then collects their buttons. A click goes through the ad callback to
 * BonusModule::UnlockBonus and on to OnClickBonus, which fades the decline button and brings Play
 * back. Ad callbacks can arrive after the menu or a button is gone, so they hold Refs and test
 * them.
 */
#include "progression/bonus_menu.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/codecs.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/data_manager.h"
#include "game/game.h"
#include "progression/bonus.h"
#include "progression/bonus_module.h"
#include "screens/menu_home.h"
#include "screens/screen_ads.h"

namespace tween = engine::tween;

void BonusButton::Reflect(engine::TypeBuilder<BonusButton>& t) {
    t.Field("bActivate", &BonusButton::bActivate).Field("tName", &BonusButton::tName).Field("iIcon", &BonusButton::iIcon);
}

void BonusButton::Setup(Bonus* bonus) {
    SetData(bonus);
    SetupUI();
}

void BonusButton::SetupUI() {
    Bonus* b = data();
    if (!b) return;
    if (tName) tName->SetText(b->key);
    if (iIcon) iIcon->SetSprite(b->sprite);
}

void BonusButton::UpdateUI() {
    Bonus* b = data();
    if (bActivate && b) bActivate->SetInteractable(!BonusModule::IsBonusActive(b->key));
}

void BonusButton::UnlockBonus(int persistence) {
    if (Bonus* b = data()) BonusModule::UnlockBonus(b->key, persistence);
    // Refreshed after the unlock, because UpdateUI asks the module whether the bonus is active.
    UpdateUI();
}

// ---------------------------------------------------------------------------

void BonusMenu::Reflect(engine::TypeBuilder<BonusMenu>& t) {
    t.Field("bNoThanks", &BonusMenu::bNoThanks)
        .Field("_content", &BonusMenu::_content)
        .Field("_pfBonusButton", &BonusMenu::_pfBonusButton);
}

void BonusMenu::Awake() { AMenu::Awake(); }

void BonusMenu::Start() {
    if (!bNoThanks) {
        engine::Log::Error("BonusMenu: bNoThanks is not set");
        return;
    }
    bNoThanks->onClick.AddListener(this, [this] {
        engine::Ref<BonusMenu> self(this);
        screens::ShowInterstitial([self] {
            // Hide is virtual: for a BMReward this also brings Play back.
            if (self) self->Hide();
        });
    });
}

void BonusMenu::Display() {
    AMenu::Display();
    // Has to come before the collection below, since an override creates its buttons here.
    SetupUI();
    bonusBtn_.clear();
    if (!_content) return;
    for (BonusButton* b : _content->gameObject()->GetComponentsInChildren<BonusButton>(false)) bonusBtn_.emplace_back(b);
}

void BonusMenu::Hide() {
    AMenu::Hide();
    CleanOldBonuses();
}

void BonusMenu::SetupUI() { BonusModule::Reset(); }

BonusButton* BonusMenu::AddBonusBtn(Bonus* bonus) {
    if (!_pfBonusButton || !_content) {
        engine::Log::Error("BonusMenu: the offer button template or its container is not set");
        return nullptr;
    }
    engine::GameObject* go = engine::Instantiate(_pfBonusButton, _content->transform());
    BonusButton* b = go ? go->GetComponent<BonusButton>() : nullptr;
    if (!b) {
        engine::Log::Error("BonusMenu: the offer button template has no BonusButton");
        // Destroyed so that a bad template leaves no stray object in the container.
        if (go) engine::Destroy(go);
        return nullptr;
    }
    go->SetActive(true);
    b->SetData(bonus);
    b->SetupUI();
    return b;
}

void BonusMenu::CleanOldBonuses() {
    if (!_content) return;
    engine::Transform* c = _content->transform();
    // Counting up works because destruction waits for the end of the frame: the children keep
    // their indexes during the loop.
    for (int i = 0; i < c->childCount(); ++i) {
        engine::GameObject* child = c->GetChild(i)->gameObject();
        child->SetActive(false);
        engine::Destroy(child);
    }
}

// ---------------------------------------------------------------------------

void BMReward::Reflect(engine::TypeBuilder<BMReward>& t) { t.Field("persistence", &BMReward::persistence); }

void BMReward::Awake() { BonusMenu::Awake(); }

void BMReward::ShowPlay(bool show) {
    Game* g = GAME.Get();
    auto* home = g ? dynamic_cast<MenuHome*>(g->menuHome.Get()) : nullptr;
    if (home && home->bPlay) home->bPlay->gameObject()->SetActive(show);
    else engine::Log::Error("BMReward: the home screen's bPlay is not set");
}

void BMReward::Display() {
    // Hidden before anything else, so that a Hide further down has the last word and shows Play
    // again.
    ShowPlay(false);
    if (bNoThanks) {
        bNoThanks->gameObject()->SetActive(true);
        // An earlier take faded it out: it is whole again whenever the offer opens.
        if (engine::Graphic* g = bNoThanks->GetComponent<engine::Graphic>()) {
            // A fade still running would go on lowering the alpha, and its completion would hide
            // the button again.
            tween::DOKill(g);
            g->SetAlpha(1.f);
        }
    }
    // Offers of an earlier display that was never hidden would pile up beside the new ones.
    CleanOldBonuses();
    BonusMenu::Display();
    int level = DATAMANAGER ? DATAMANAGER->GetLevel() : DataManager::DEFAULT_LEVEL;
    // No offer at level 1 or while a bonus is active: the menu closes again at once. Without a
    // data manager the default level decides.
    if (level == 1 || !BonusModule::GetActiveBonuses().empty()) Hide();
}

void BMReward::SetupUI() {
    BonusMenu::SetupUI();
    std::vector<Bonus*> list = BonusModule::GetInactiveBonuses();
    if (list.empty()) {
        Hide();
        return;
    }
    // Draws without repeats: from three bonuses the first round picks index 0 to 2 and erases it,
    // the second picks among the remaining two. With a single bonus the loop ends after one round.
    for (int round = 0; round < 2 && !list.empty(); ++round) {
        int index = engine::Random::Range(0, static_cast<int>(list.size()));
        if (BonusButton* b = AddBonusBtn(list[index])) {
            if (b->bActivate) {
                engine::Ref<BonusButton> button(b);
                b->bActivate->onClick.AddListener(b, [this, button] {
                    if (button) OnClickOffer(button.Get());
                });
            } else {
                engine::Log::Error("BMReward: an offer button has no bActivate");
            }
        }
        // Erased even when no button could be made, so a failure uses up its round.
        list.erase(list.begin() + index);
    }
}

void BMReward::OnClickOffer(BonusButton* b) {
    engine::Ref<BonusButton> button(b);
    engine::Ref<BMReward> self(this);
    // Kept apart from the button, because the button holds the bonus and may be destroyed while
    // the ad plays.
    engine::Ref<Bonus> bonus(b->data());
    screens::ShowRewarded([self, button, bonus](bool success) {
        // Without success nothing changes, and the offer can be clicked again.
        if (!success) return;
        // The 2 equals the field's default and stands in when the menu is gone.
        int persistence = self ? self->persistence : 2;
        if (BonusButton* btn = button.Get()) {
            btn->UnlockBonus(persistence);
            if (btn->bActivate)
                if (engine::Image* img = btn->bActivate->GetComponent<engine::Image>()) img->SetColor(engine::Color(0, 1, 0, 1));
        } else if (bonus) {
            // The offer was removed while the ad played: the reward still counts.
            BonusModule::UnlockBonus(bonus->key, persistence);
        }
        if (self) self->OnClickBonus();
    });
}

void BMReward::OnClickBonus() {
    // An inactive decline button means an earlier take has finished its fade or the menu is
    // closed; Play is already back in both cases.
    if (!bNoThanks || !bNoThanks->gameObject()->activeInHierarchy()) return;
    engine::Graphic* g = bNoThanks->GetComponent<engine::Graphic>();
    engine::Ref<BMReward> self(this);
    auto done = [self] {
        if (!self) return;
        if (self->bNoThanks) self->bNoThanks->gameObject()->SetActive(false);
        self->ShowPlay(true);
    };
    // With nothing to fade, the closing step runs at once; otherwise Play would stay hidden.
    if (!g) {
        done();
        return;
    }
    tween::DOFade(g, 0.f, 0.5f).SetEase(engine::Ease::Linear).OnComplete(done);
}

// Calls AMenu::Hide directly and therefore does the base menu's clean-up itself. Declining, an
// empty offer and a refused level all pass through here, so Play returns each time.
void BMReward::Hide() {
    AMenu::Hide();
    CleanOldBonuses();
    ShowPlay(true);
}

ENGINE_REGISTER_COMPONENT(BonusButton, QXBehaviour)
ENGINE_REGISTER_COMPONENT(BonusMenu, AMenu)
ENGINE_REGISTER_COMPONENT(BMReward, BonusMenu)
