/*
 * Runs the in-game screen: spawn buttons, weapon cooldowns, counters and the delayed skip button.
 * Start binds the listeners and ends with the spawn bar dimmed; ActiveAllButton and Reset then
 * switch the bar between lit and dimmed. The table kKinds ties each unit's button, outline and
 * label to its two numbers, and the bar's code loops over it. Actions on the squad and the vehicle
 * are handed to functions in screens and game, while this class keeps to buttons, sounds and
 * tweens. Team choices reach the bar as unit ids and show or hide the holders around the buttons.
 */
#include "screens/menu_game.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/codecs.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/graphic.h"
#include "engine/ui/joystick.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/extensions.h"
#include "game/game.h"
#include "game/weapon_blast.h"
#include "kit/qx_manager.h"
#include "kit/sound_manager.h"
#include "screens/menu_home.h"
#include "screens/menu_team.h"
#include "screens/menu_upgrade.h"
#include "screens/screen_ads.h"
#include "screens/menu_game_squad.h"

using engine::Button;
using engine::Image;
using engine::Text;
using engine::Vector3;
namespace tween = engine::tween;

// Cop, dog, giant, bear, shield, goose, with their team ids and unit kinds.
const MenuGame::Kind MenuGame::kKinds[6] = {
    {&MenuGame::bAddCop, &MenuGame::strokeCop, &MenuGame::TextCop, 0, 0},
    {&MenuGame::bAddDog, &MenuGame::strokeDog, &MenuGame::TextDog, 1, 1},
    {&MenuGame::bAddGiant, &MenuGame::strokeGiant, &MenuGame::TextGiant, 5, 2},
    {&MenuGame::bAddBear, &MenuGame::strokeBear, &MenuGame::TextBear, 3, 3},
    {&MenuGame::bAddShield, &MenuGame::strokeShield, &MenuGame::TextShield, 2, 4},
    {&MenuGame::bAddGoose, &MenuGame::strokeGoose, &MenuGame::TextGoose, 4, 5},
};

void MenuGame::Reflect(engine::TypeBuilder<MenuGame>& t) {
    t.Field("bBack", &MenuGame::bBack)
        .Field("bSkip", &MenuGame::bSkip)
        .Field("joystick", &MenuGame::joystick)
        .Field("viewPortContent", &MenuGame::viewPortContent)
        .Field("tCopNumber", &MenuGame::tCopNumber)
        .Field("tGlobalCounter", &MenuGame::tGlobalCounter)
        .Field("isGlobalCounter", &MenuGame::isGlobalCounter)
        .Field("bOut", &MenuGame::bOut)
        .Field("bAddCop", &MenuGame::bAddCop)
        .Field("bAddDog", &MenuGame::bAddDog)
        .Field("bAddShield", &MenuGame::bAddShield)
        .Field("bAddBear", &MenuGame::bAddBear)
        .Field("bAddGoose", &MenuGame::bAddGoose)
        .Field("bAddGiant", &MenuGame::bAddGiant)
        .Field("bWeapon", &MenuGame::bWeapon)
        .Field("bSaw", &MenuGame::bSaw)
        .Field("icon", &MenuGame::icon)
        .Field("grenade", &MenuGame::grenade)
        .Field("missile", &MenuGame::missile)
        .Field("TextCop", &MenuGame::TextCop)
        .Field("TextDog", &MenuGame::TextDog)
        .Field("TextShield", &MenuGame::TextShield)
        .Field("TextBear", &MenuGame::TextBear)
        .Field("TextGoose", &MenuGame::TextGoose)
        .Field("TextGiant", &MenuGame::TextGiant)
        .Field("strokeCop", &MenuGame::strokeCop)
        .Field("strokeDog", &MenuGame::strokeDog)
        .Field("strokeShield", &MenuGame::strokeShield)
        .Field("strokeBear", &MenuGame::strokeBear)
        .Field("strokeGoose", &MenuGame::strokeGoose)
        .Field("strokeGiant", &MenuGame::strokeGiant)
        .Field("menuTeam", &MenuGame::menuTeam)
        .Field("HLG", &MenuGame::HLG)
        .Method("Reset", &MenuGame::Reset)
        .Method("ActiveAllButton", &MenuGame::ActiveAllButton)
        .Method("ValueCop", &MenuGame::ValueCop)
        .Method("ShowSkipButton", &MenuGame::ShowSkipButton)
        .Method("TeamManagerButton", &MenuGame::TeamManagerButton)
        .Method("ControlVersionGmActivator", &MenuGame::ControlVersionGmActivator)
        .Method("DisplayCounters", &MenuGame::DisplayCounters);
}

// ---------------------------------------------------------------- lifecycle

void MenuGame::OnEnable() {
    // Every showing starts with the skip button hidden and a fresh wait.
    if (bSkip) bSkip->gameObject()->SetActive(false);
    ShowSkipButton();
}

// Reset comes last, so the bar starts dimmed and without the out button until ActiveAllButton is
// called.
void MenuGame::Start() {
    CheckUnitUnlock();
    SetCounterUI(isGlobalCounter);
    ChooseWeaponIcon();
    BindListeners();
    Reset();
}

// Refreshes the reserve number on each frame in the label that isGlobalCounter selects. When no
// reserve can be read, the label keeps its last text.
void MenuGame::Update() {
    int reserve = 0;
    if (!screens::Reserve(reserve)) return;
    Text* counter = isGlobalCounter ? tGlobalCounter.Get() : tCopNumber.Get();
    if (counter) counter->SetText(std::to_string(reserve));
}

// The upgrade screen is reached through the home screen's menuUpgrade object. Each link may be
// null, and a break at any of them ends in the same Missing check.
void MenuGame::CheckUnitUnlock() {
    Game* game = GAME.Get();
    auto* home = game ? dynamic_cast<MenuHome*>(game->menuHome.Get()) : nullptr;
    engine::GameObject* upgradeObject = home ? home->menuUpgrade.Get() : nullptr;
    MenuUpgrade* upgrade = upgradeObject ? upgradeObject->GetComponent<MenuUpgrade>() : nullptr;
    if (Missing(!upgrade, "the home screen's menuUpgrade with a MenuUpgrade")) return;
    upgrade->CheckUnitUnlock();
}

void MenuGame::ChooseWeaponIcon() {
    if (Missing(!icon, "icon")) return;
    icon->SetSprite(screens::OnCar() ? grenade : missile);
}

void MenuGame::BindListeners() {
    // Listeners belong to this screen: they go when it is destroyed.
    auto bind = [this](const engine::Ref<Button>& b, const char* name, std::function<void()> fn) {
        if (Missing(!b, name)) return;
        b->onClick.AddListener(this, std::move(fn));
    };
    bind(bBack, "bBack", [this] { OnBack(); });
    // Spawn buttons in the bar's order.
    const char* names[6] = {"bAddCop", "bAddDog", "bAddGiant", "bAddBear", "bAddShield", "bAddGoose"};
    for (int i = 0; i < 6; ++i) {
        const Kind& k = kKinds[i];
        // Capturing k by reference is sound because it refers to an element of the static table,
        // which outlives the listeners.
        bind(this->*k.button, names[i], [this, &k] { OnSpawn(k); });
    }
    bind(bOut, "bOut", [this] { OnOut(); });
    bind(bWeapon, "bWeapon", [this] { OnWeapon(); });
    bind(bSaw, "bSaw", [this] { OnSaw(); });
    bind(bSkip, "bSkip", [this] { OnSkip(); });
}

// ---------------------------------------------------------------- actions

void MenuGame::OnBack() {
    // The hub's game stays open: it is not told that the level ended.
    screens::ShowInterstitial([] {
        // GAME is read when the ad is over, not when the button is pressed, so a game that has
        // gone by then is simply skipped.
        if (Game* g = GAME.Get()) g->SetState(Game::States::Home);
    });
}

// The template is chosen by unitType, not by unitId. For the giant that means 2, while its team id
// is 5.
void MenuGame::OnSpawn(const Kind& kind) {
    SpawnMoment((this->*kind.button).Get(), screens::UnitTemplate(kind.unitType), static_cast<Cop::UnitType>(kind.unitType));
}

void MenuGame::SpawnMoment(Button*, const std::shared_ptr<engine::Template>& unitTemplate, Cop::UnitType) {
    screens::SpawnCop(unitTemplate);
    // The press is heard whether or not a unit could leave the vehicle.
    PlayButtonSound("PushButton");
}

void MenuGame::OnOut() { screens::GoOut(); }

// The button is locked for 5 seconds before the weapon fires.
void MenuGame::OnWeapon() {
    PushButtonWeapon(bWeapon.Get(), 5);
    FireWeapon();
}

// The 10 second cooldown is longer than the 1.5 second spin, so the saws have finished before the
// button can be pressed again.
void MenuGame::OnSaw() {
    PushButtonWeapon(bSaw.Get(), 10);
    PlayButtonSound("SaberDraw");
    SpinSaws();
}

// The level is won only if the ad reports its reward; otherwise play just goes on.
void MenuGame::OnSkip() {
    screens::ShowRewarded([](bool rewarded) {
        // Game::Win only acts while the level is being played.
        if (rewarded && GAME) GAME->Win();
    });
}

void MenuGame::FireWeapon() { game::FireVehicleWeapon(); }

// Shows the saws, grows them from nothing in 0.25 seconds and hides them when the spin ends. A
// vehicle without saws is left alone.
void MenuGame::SpinSaws() {
    engine::GameObject* saws = screens::CarSaws();
    if (!saws) return;
    saws->SetActive(true);
    engine::Transform* tr = saws->transform();
    tr->SetLocalScale(Vector3(0.f));
    tween::DOScale(tr, Vector3(1.f), 0.25f);
    engine::Ref<engine::GameObject> ref(saws);
    // 1080 degrees are three full turns. FastBeyond360 is needed because a shortest-way rotation
    // would see 1080 as the same angle as 0 and not turn.
    tween::DOLocalRotate(tr, {0.f, 1080.f, 0.f}, 1.5f, engine::RotateMode::FastBeyond360).OnComplete([ref] {
        // The saws may have been destroyed during the spin, hence the check on the reference.
        if (ref) ref->SetActive(false);
    });
}

void MenuGame::PlayButtonSound(const char* effect) {
    QXManager* hub = QXMANAGER.Get();
    SoundManager* sound = hub ? hub->soundManager.Get() : nullptr;
    if (Missing(!sound, "the hub's soundManager")) return;
    // The third argument is drawn anew between 0.8 and 1.2, so repeated presses do not all sound
    // with the same value.
    sound->PlayEffect(effect, 1.f, engine::Random::Range(0.8f, 1.2f), "", 0.03f);
}

// ---------------------------------------------------------------- spawn bar

void MenuGame::ActivateSpawnButton(Button* button, Image* outline) {
    if (!button) return;
    engine::Transform* tr = button->transform();
    // Zones can overlap: a second lighting must not stack a second pulse.
    tween::DOKill(tr);
    // The endless pulse starts only after the button has reached full size. Both tweens act on the
    // same transform, so one DOKill on it stops whichever is running.
    tween::DOScale(tr, Vector3(1.f), 0.25f).SetEase(engine::Ease::OutBounce).OnComplete([tr] {
        tween::DOScale(tr, Vector3(1.1f), 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
    });
    button->SetInteractable(true);
    if (outline) outline->SetColor(engine::Color(0, 1, 0, 1));
}

void MenuGame::DeActivateSpawnButton(Button* button, Image* outline) {
    if (!button) return;
    engine::Transform* tr = button->transform();
    // The pulse from ActivateSpawnButton never ends by itself. Without this it would go on
    // fighting the shrink to 0.85.
    tween::DOKill(tr);
    tween::DOScale(tr, Vector3(0.85f), 0.25f).SetEase(engine::Ease::OutBounce);
    button->SetInteractable(false);
    if (outline) outline->SetColor(engine::Color(1, 0, 0, 0.35f));
}

// Lights all six kinds together and shows the out button, which is visible only while the bar is
// lit.
void MenuGame::ActiveAllButton() {
    buttonsLit_ = true;
    for (const Kind& k : kKinds) ActivateSpawnButton((this->*k.button).Get(), (this->*k.stroke).Get());
    if (bOut) bOut->gameObject()->SetActive(true);
}

// The opposite of ActiveAllButton. It may be called on a bar that is already dimmed, as Start
// does, and resetCount_ goes up each time.
void MenuGame::Reset() {
    buttonsLit_ = false;
    ++resetCount_;
    for (const Kind& k : kKinds) DeActivateSpawnButton((this->*k.button).Get(), (this->*k.stroke).Get());
    if (bOut) bOut->gameObject()->SetActive(false);
}

namespace {
// The holder is the button's grandparent. A button placed higher in the tree has none, and the
// callers then do nothing.
engine::GameObject* HolderOf(Button* button) {
    if (!button) return nullptr;
    engine::Transform* parent = button->transform()->parent();
    engine::Transform* holder = parent ? parent->parent() : nullptr;
    return holder ? holder->gameObject() : nullptr;
}
} // namespace

void MenuGame::ActivateButtonHolder(Button* button) {
    if (engine::GameObject* h = HolderOf(button)) h->SetActive(true);
}

void MenuGame::DeActivateButtonHolder(Button* button) {
    if (engine::GameObject* h = HolderOf(button)) h->SetActive(false);
}

void MenuGame::HideAllHolders() {
    for (const Kind& k : kKinds) DeActivateButtonHolder((this->*k.button).Get());
}

// Team ids and unit types are separate numberings that agree only for cop, dog and bear. Id 2 is
// the shield, whereas type 2 is the giant, so using the wrong lookup shows another unit's button.
// An id outside the table, such as -1 for an empty slot, gives null.
const MenuGame::Kind* MenuGame::KindOfUnitId(int unitId) {
    for (const Kind& k : kKinds)
        if (k.unitId == unitId) return &k;
    return nullptr;
}

// The matching lookup for numbers that come from the squad side, such as positions in the counter
// array: type 4 is the shield, whose team id is 2.
const MenuGame::Kind* MenuGame::KindOfUnitType(int unitType) {
    for (const Kind& k : kKinds)
        if (k.unitType == unitType) return &k;
    return nullptr;
}

// ---------------------------------------------------------------- counter

void MenuGame::SetCounterUI(bool state) {
    // The label's parent is switched, not the label, so whatever else sits under that parent goes
    // with it.
    auto parentOf = [](Text* t) -> engine::GameObject* {
        engine::Transform* p = t ? t->transform()->parent() : nullptr;
        return p ? p->gameObject() : nullptr;
    };
    // The two counters get opposite states, so just one of them shows.
    if (engine::GameObject* g = parentOf(tGlobalCounter.Get())) g->SetActive(state);
    if (engine::GameObject* c = parentOf(tCopNumber.Get())) c->SetActive(!state);
}

// Without the global counter the punch goes to the cop's own label.
void MenuGame::ValueCop() {
    ++counterPulses_;
    Text* target = isGlobalCounter ? tGlobalCounter.Get() : TextCop.Get();
    if (!target) return;
    engine::Transform* tr = target->transform();
    // Only the global counter restarts its punch; the per-kind one overlaps.
    if (isGlobalCounter) tween::DOKill(tr);
    // Grows to 2 and returns in 0.1 seconds each. Both targets are fixed sizes, not steps from the
    // current one, so repeated punches do not keep enlarging the label.
    tween::DOScale(tr, Vector3(2.f), 0.1f).OnComplete([tr] { tween::DOScale(tr, Vector3(1.f), 0.1f); });
}

void MenuGame::DisplayCounters() {
    std::vector<int> counter;
    // When no counters can be read, the labels keep their old numbers.
    if (!screens::Counters(counter)) return;
    for (int type = 0; type < 6; ++type) {
        // The array is indexed by unit type, not by the order of the bar. With {3, 0, 1} the cop
        // shows 3, the dog 0 and the giant 1, and the other three show 0.
        const Kind* k = KindOfUnitType(type);
        Text* t = k ? (this->*k->text).Get() : nullptr;
        if (!t) continue;
        // A short counter array shows 0 rather than reading past its end.
        t->SetText(std::to_string(type < static_cast<int>(counter.size()) ? counter[type] : 0));
    }
}

// ---------------------------------------------------------------- cooldown

void MenuGame::PushButtonWeapon(Button* button, float duration) {
    if (!button) return;
    // The cooldown is drawn on the button's target graphic if that is an Image, otherwise on an
    // Image beside the button, and may end up with neither.
    auto* img = dynamic_cast<Image*>(button->TargetGraphic());
    if (!img) img = button->GetComponent<Image>();
    engine::Transform* tr = button->transform();
    // A cooldown started again replaces the running one instead of ending early.
    tween::DOKill(tr);
    // The fill runs on the image and the squeeze on the transform, so each target has to be
    // cleared separately.
    if (img) tween::DOKill(img);
    button->SetInteractable(false);
    if (img) img->SetFillAmount(0.f);
    // A short squeeze to half size and back answers the press; it is independent of the cooldown's
    // length.
    tween::DOScale(tr, Vector3(0.5f), 0.1f).OnComplete([tr] { tween::DOScale(tr, Vector3(1.f), 0.1f); });
    engine::Ref<Button> ref(button);
    auto ready = [this, ref] {
        // The button can be destroyed before the cooldown is over, and then there is nothing to
        // unlock and no sound to play.
        if (!ref) return;
        ref->SetInteractable(true);
        PlayButtonSound("WeaponReady");
    };
    // The fill doubles as the timer: it runs linearly from 0 to 1 over the duration, and its end
    // unlocks the button. Without an image, a plain delayed call of the same length does that.
    if (img) tween::DOFillAmount(img, 0.f, 1.f, duration).SetEase(engine::Ease::Linear).OnComplete(ready);
    else tween::DelayedCall(duration, ready, false).SetTarget(button, button);
}

// ---------------------------------------------------------------- skip and pop-in

void MenuGame::ShowSkipButton() {
    // Owned by this screen's object: hiding the screen drops the wait.
    InvokeCallback(10.f, [this] {
        // Tested when the 10 seconds are up, not when the wait begins.
        if (!bSkip) return;
        engine::Transform* tr = bSkip->transform();
        bSkip->gameObject()->SetActive(true);
        // Set to zero so that ScaleUp has something to grow from; otherwise a button already at
        // full size would show only the closing punch.
        tr->SetLocalScale(Vector3(0.f));
        ScaleUp(tr, Vector3(1.f));
    }, false);
}

void MenuGame::ScaleUp(engine::Transform* rect, const Vector3& scale) {
    if (!rect) return;
    // The punch waits for the growth to finish, as both change the same scale.
    tween::DOScale(rect, scale, 0.15f).SetEase(engine::Ease::Linear).OnComplete([rect] {
        tween::DOPunchScale(rect, Vector3(0.25f), 0.15f, 1, 1.f);
    });
}

// ---------------------------------------------------------------- scene bindings

void MenuGame::TeamManagerButton() {
    std::vector<int> ids;
    MenuTeam* team = menuTeam.Get();
    for (int slot = 0; slot < 3; ++slot) {
        MenuTeamUnit* card = team && slot < static_cast<int>(team->slotAvailable.size()) ? team->slotAvailable[slot].Get() : nullptr;
        // An empty slot, or one past the end of the list, still adds -1, so the list always has
        // three entries. For example {2, -1, 4} shows the shield and the goose.
        ids.push_back(card ? card->ID : -1);
    }
    TeamUpgradeManager(ids);
}

void MenuGame::TeamUpgradeManager(const std::vector<int>& value) {
    if (viewPortContent) QxRectTransformExtensions::SetRight(viewPortContent.Get(), 0.f);
    // Everything is hidden first, so units from an earlier team do not stay on the bar. An id
    // given twice shows its holder just once.
    HideAllHolders();
    // Three slots; a shorter list shows what it has.
    for (size_t i = 0; i < std::min<size_t>(3, value.size()); ++i)
        if (const Kind* k = KindOfUnitId(value[i])) ActivateButtonHolder((this->*k->button).Get());
}

// Leaves only the cop, type 0, by hiding the other holders. It does not switch the cop's holder
// on, so one hidden earlier stays hidden. The cop's own counter goes too, through its label's
// parent.
void MenuGame::ControlVersionGmActivator() {
    for (const Kind& k : kKinds)
        if (k.unitType != 0) DeActivateButtonHolder((this->*k.button).Get());
    if (viewPortContent) QxRectTransformExtensions::SetRight(viewPortContent.Get(), 0.f);
    if (TextCop)
        if (engine::Transform* p = TextCop->transform()->parent()) p->gameObject()->SetActive(false);
}

ENGINE_REGISTER_COMPONENT(MenuGame, AMenu)
