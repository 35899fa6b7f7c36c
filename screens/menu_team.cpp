/*
 * Runs the team cards from lock to line-up. A card's lock state comes from its saved key, which
 * ButtonUnlock sets by level and a rewarded ad sets by touch. While a card is dragged, each step
 * refreshes slotActive through UpdateSlotLights, and the drop then asks DropTarget for a slot
 * using those flags. slotAvailable holds the resulting line-up, and OneInTeam must run after each
 * change to it so that the back button matches.
 */
#include "screens/menu_team.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/codecs.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/data_manager.h"
#include "game/game.h"
#include "game/squad_sound.h"
#include "screens/menu_home.h"
#include "screens/screen_ads.h"

using engine::Color;
using engine::Vector3;
namespace tween = engine::tween;

namespace {

const Color kSlotLit(0.f, 1.f, 0.f, 0.5f);
const Color kSlotUnlit(0.f, 0.f, 0.f, 0.36f);

void Show(const engine::Ref<engine::Image>& img, bool on) {
    if (img) img->gameObject()->SetActive(on);
}

// With no data manager a card counts as locked.
bool Unlocked(const MenuTeamUnit* card) {
    DataManager* data = QXBehaviour::DATAMANAGER.Get();
    return data && data->GetUnitTeamUnlock(card->name) != 0;
}

} // namespace

// ---------------------------------------------------------------- MenuTeam

void MenuTeam::Reflect(engine::TypeBuilder<MenuTeam>& t) {
    t.Field("characterBox", &MenuTeam::characterBox)
        .Field("bBack", &MenuTeam::bBack)
        .Field("slot", &MenuTeam::slot)
        .Field("slotAvailable", &MenuTeam::slotAvailable)
        .Field("slotImage", &MenuTeam::slotImage)
        .Field("slotActive", &MenuTeam::slotActive)
        .Field("AllButton", &MenuTeam::AllButton)
        .Method("ButtonUnlock", &MenuTeam::ButtonUnlock)
        .Method("OneInTeam", &MenuTeam::OneInTeam);
}

void MenuTeam::Start() {
    if (bBack) bBack->onClick.AddListener(this, [this] { gameObject()->SetActive(false); });
    // The cop is left out because its lock does not come from a saved key; its own Start opens it
    // through UnlockAtBeginning.
    for (auto& card : AllButton)
        if (card && card->name != MenuTeamUnit::COP_KEY) SetUpUnlockButton(card.Get());
}

void MenuTeam::SetUpUnlockButton(MenuTeamUnit* MTU) {
    if (!MTU) return;
    if (Unlocked(MTU)) {
        Show(MTU->Ads, false);
        Show(MTU->BannerLevel, false);
        Show(MTU->Lock, false);
        MTU->canMove = true;
    } else {
        Show(MTU->Ads, true);
        Show(MTU->Lock, true);
        MTU->canMove = false;
    }
}

void MenuTeam::ButtonUnlock() {
    DataManager* data = DATAMANAGER.Get();
    if (!data) return;
    const int level = data->GetLevel();
    // Three independent thresholds, in card order.
    const int thresholds[3] = {2, 5, 7};
    // Entry 0 is passed over by the i + 1. At level 5 entries 1 and 2 are unlocked and entry 3,
    // which needs 7, is left as it is. Nothing is locked again here, so a card won early through
    // an ad stays open.
    for (int i = 0; i < 3; ++i) {
        if (level < thresholds[i]) continue;
        MenuTeamUnit* card = i + 1 < static_cast<int>(AllButton.size()) ? AllButton[i + 1].Get() : nullptr;
        if (!card) continue;
        data->SetUnitTeamUnlock(card->name);
        SetUpUnlockButton(card);
    }
}

void MenuTeam::OneInTeam() {
    bool any = false;
    // The bound is the shorter of TEAM_SIZE and the list, since slotAvailable may still be empty
    // before the first drop.
    for (int i = 0; i < std::min<int>(TEAM_SIZE, static_cast<int>(slotAvailable.size())); ++i) any = any || slotAvailable[i];
    if (bBack) bBack->gameObject()->SetActive(any);
}

float MenuTeam::DistanceToSlot(int index, const MenuTeamUnit* card) const {
    engine::RectTransform* s = slot[index].Get();
    Vector3 d = s->transform()->position() - card->transform()->position();
    float px = std::sqrt(d.x * d.x + d.y * d.y);
    // Positions are screen pixels; the reach is laid out in reference units.
    engine::Canvas* canvas = s->RootCanvas();
    float scale = canvas ? canvas->scaleFactor() : 1.f;
    // 300 px at a scale factor of 1.5 is 200 units, inside SLOT_REACH; at a factor of 1 the same
    // 300 is outside. A zero factor would divide by zero, so plain pixels are used then.
    return scale > 0.f ? px / scale : px;
}

void MenuTeam::UpdateSlotLights(MenuTeamUnit* card) {
    // Only grows, so flags from earlier steps survive and the indexing below stays in range.
    if (slotActive.size() < slot.size()) slotActive.resize(slot.size(), false);
    for (int i = 0; i < static_cast<int>(slot.size()); ++i) {
        if (!slot[i]) continue;
        bool near = DistanceToSlot(i, card) < SLOT_REACH;
        // A tint starts only when a slot changes state; without this, every drag step would
        // restart the half-second fade.
        if (near == slotActive[i]) continue;
        slotActive[i] = near;
        if (engine::Image* img = i < static_cast<int>(slotImage.size()) ? slotImage[i].Get() : nullptr) {
            tween::DOKill(img);   // the newer tint wins
            tween::DOColor(img, near ? kSlotLit : kSlotUnlit, 0.5f);
        }
    }
}

int MenuTeam::DropTarget() const {
    int n = std::min({TEAM_SIZE, static_cast<int>(slot.size()), static_cast<int>(slotActive.size())});
    // The lowest index wins, not the nearest slot: with 1 and 2 both lit the card goes to 1. Slots
    // past the third can light but are not considered.
    for (int i = 0; i < n; ++i)
        if (slotActive[i] && slot[i]) return i;
    return -1;
}

// ---------------------------------------------------------------- MenuTeamUnit

void MenuTeamUnit::Reflect(engine::TypeBuilder<MenuTeamUnit>& t) {
    t.Field("ID", &MenuTeamUnit::ID)
        .Field("name", &MenuTeamUnit::name)
        .Field("Ads", &MenuTeamUnit::Ads)
        .Field("BannerLevel", &MenuTeamUnit::BannerLevel)
        .Field("Lock", &MenuTeamUnit::Lock)
        .Field("canMove", &MenuTeamUnit::canMove);
}

void MenuTeamUnit::Start() {
    AnimationAds();
    if (ID == 0) UnlockAtBeginning();
}

void MenuTeamUnit::AnimationAds() {
    if (!Ads) return;
    engine::Transform* badge = Ads->transform();
    // Three yoyo legs finish at the large size, so the completion step runs one more leg back to
    // 1.
    tween::DOScale(badge, Vector3(1.5f), 0.5f)
        .SetEase(engine::Ease::Linear)
        .SetLoops(3, engine::LoopType::Yoyo)
        .OnComplete([badge] { tween::DOScale(badge, Vector3(1.f), 0.5f); });
}

void MenuTeamUnit::UnlockAtBeginning() {
    Show(Ads, false);
    Show(BannerLevel, false);
    Show(Lock, false);
    canMove = true;
}

void MenuTeamUnit::ManageButton() {
    MenuTeam* team = Screen();
    if (!team) return;
    // The loop does not stop at the first match, so no slot keeps a stale hold on the card.
    for (auto& held : team->slotAvailable)
        if (held.Get() == this) held.Reset();
}

// Prefers the team screen that Home refers to; the parent search covers a scene where Home or its
// menuTeam is not set.
MenuTeam* MenuTeamUnit::Screen() const {
    Game* g = GAME.Get();
    auto* home = g ? dynamic_cast<MenuHome*>(g->menuHome.Get()) : nullptr;
    if (home && home->menuTeam) return home->menuTeam.Get();
    return GetComponentInParent<MenuTeam>();
}

void MenuTeamUnit::FollowPointer(const engine::PointerEventData& e) { transform()->SetPosition(Vector3(e.position, 0.f)); }

void MenuTeamUnit::OnPointerDown(engine::PointerEventData&) {
    // Cards that are already open, and the cop, must not start an ad when touched to be dragged.
    if (ID == 0 || Unlocked(this)) return;
    // The answer comes through a callback, so the card is held by a Ref and checked again there.
    // The key is saved before SetUpUnlockButton, which reads it back to choose the look.
    engine::Ref<MenuTeamUnit> self(this);
    screens::ShowRewarded([self](bool rewarded) {
        MenuTeamUnit* card = self.Get();
        if (!rewarded || !card) return;
        if (DataManager* data = DATAMANAGER.Get()) data->SetUnitTeamUnlock(card->name);
        if (MenuTeam* team = card->Screen()) team->SetUpUnlockButton(card);
    });
}

void MenuTeamUnit::OnBeginDrag(engine::PointerEventData& e) {
    if (!canMove) return;
    game::PlayEffect("WeaponReady", 1.f);
    FollowPointer(e);
    // Taking the card out of characterBox keeps that box's layout group from arranging it during
    // the drag.
    if (MenuTeam* team = Screen()) transform()->SetParent(team->transform());
}

void MenuTeamUnit::OnDrag(engine::PointerEventData& e) {
    if (!canMove) return;
    FollowPointer(e);
    if (MenuTeam* team = Screen()) team->UpdateSlotLights(this);
}

void MenuTeamUnit::OnEndDrag(engine::PointerEventData&) {
    if (!canMove) return;
    MenuTeam* team = Screen();
    if (!team) return;
    int target = team->DropTarget();
    if (target >= 0) {
        transform()->SetPosition(team->slot[target]->transform()->position());
        // slotAvailable may be shorter than slot; dropping on slot 2 with an empty list grows it
        // to three entries.
        if (static_cast<int>(team->slotAvailable.size()) <= target) team->slotAvailable.resize(target + 1);
        MenuTeamUnit* held = team->slotAvailable[target].Get();
        // A card dropped back on its own slot stays there.
        if (held && held != this && team->characterBox) held->transform()->SetParent(team->characterBox->transform());
        // Must come before the new entry is set: run afterwards, it would clear the target slot
        // too. A card moved from slot 0 to slot 2 thus leaves 0 empty and is held once.
        ManageButton();
        game::PlayEffect("PickupCops", 1.f);
        team->slotAvailable[target].Reset(this);
        team->OneInTeam();
    } else {
        // Dropped away from the lit slots, the card leaves the line-up as well as returning to the
        // pool.
        ManageButton();
        if (team->characterBox) transform()->SetParent(team->characterBox->transform());
        game::PlayEffect("WeaponReady", 1.f);
        team->OneInTeam();
    }
}

ENGINE_REGISTER_COMPONENT(MenuTeamUnit, QXBehaviour)
ENGINE_REGISTER_COMPONENT(MenuTeam, QXBehaviour)
