/*
 * Applies a unit's saved level to its model and to the upgrade screen's bars. The level lives in
 * DataManager under upgradeName, and the bars and icon belong to the MenuUpgrade reached through
 * GAME, so capsules draw into the same widgets. SetProps switches the model parts and SetStats the
 * bars. UpgradeUnit stores a new level and calls only SetProps, so the bars change with the next
 * SetStats.
 */
#include "screens/capsule.h"

#include <string>

#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/graphic.h"
#include "game/data_manager.h"
#include "game/game.h"
#include "screens/menu_upgrade.h"

namespace tween = engine::tween;

namespace {
// Null when there is no game, no upgrade screen or one of another type, so callers test the result
// before drawing.
MenuUpgrade* Screen() {
    Game* g = QXBehaviour::GAME.Get();
    return g ? dynamic_cast<MenuUpgrade*>(g->menuUpgrade.Get()) : nullptr;
}

void Show(const engine::Ref<engine::GameObject>& part, bool on) {
    if (engine::GameObject* go = part.Get()) go->SetActive(on);
}
} // namespace

void Capsule::Reflect(engine::TypeBuilder<Capsule>& t) {
    t.Field("unlocked", &Capsule::unlocked)
        .Field("offset", &Capsule::offset)
        .Field("unlockName", &Capsule::unlockName)
        .Field("upgradeName", &Capsule::upgradeName)
        .Field("speed", &Capsule::speed)
        .Field("health", &Capsule::health)
        .Field("power", &Capsule::power)
        .Field("baseAbility", &Capsule::baseAbility)
        .Field("upgrade_1", &Capsule::upgrade_1)
        .Field("upgrade_2", &Capsule::upgrade_2)
        .Field("upgrade_1Sprite", &Capsule::upgrade_1Sprite)
        .Field("upgrade_2Sprite", &Capsule::upgrade_2Sprite)
        .Field("upgradeStats_1", &Capsule::upgradeStats_1)
        .Field("upgradeStats_2", &Capsule::upgradeStats_2);
}

// Without a DataManager the unit counts as level 0.
int Capsule::Level() const {
    DataManager* data = DATAMANAGER.Get();
    return data ? data->GetUnitLvel(upgradeName) : 0;
}

// Each case touches only the parts it names: 1 leaves upgrade_2 as it was, and 0 leaves both
// upgrade parts. The icon shows the next upgrade to buy, so level 2 does not set it.
void Capsule::SetProps(int index) {
    MenuUpgrade* screen = Screen();
    engine::Image* icon = screen ? screen->upgradeIcon.Get() : nullptr;
    switch (index) {
        case 2:
            Show(baseAbility, false);
            Show(upgrade_1, true);
            Show(upgrade_2, true);
            break;
        case 1:
            Show(baseAbility, false);
            Show(upgrade_1, true);
            if (icon) icon->SetSprite(upgrade_2Sprite);
            break;
        case 0:
            Show(baseAbility, true);
            if (icon) icon->SetSprite(upgrade_1Sprite);
            break;
        default: break;
    }
}

void Capsule::ResetAlpha() {
    MenuUpgrade* screen = Screen();
    if (!screen) return;
    for (engine::Image* preview : {screen->addedSpeed.Get(), screen->addedHealth.Get(), screen->addedPower.Get()}) {
        if (!preview) continue;
        // The preview's earlier blink and fill go first, so reopening never stacks them.
        tween::DOKill(preview);
        preview->SetAlpha(1.f);
    }
}

// ResetAlpha runs first so that the new blink starts from full alpha, not from wherever the last
// one stopped. The fade loops without end, 0.25 seconds each way, until the tweens on the image
// are killed.
void Capsule::AnimateAddedStats() {
    ResetAlpha();
    MenuUpgrade* screen = Screen();
    if (!screen) return;
    for (engine::Image* preview : {screen->addedSpeed.Get(), screen->addedHealth.Get(), screen->addedPower.Get()})
        if (preview) tween::DOFade(preview, 0.f, 0.25f).SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Yoyo);
}

void Capsule::SetStats() {
    ResetAlpha();
    MenuUpgrade* screen = Screen();
    if (!screen) {
        engine::Log::Error("Capsule " + gameObject()->name + ": no upgrade screen to draw the stats into");
        return;
    }
    // ResetAlpha covers only the previews, so running fills on the three main bars are stopped
    // here.
    for (engine::Image* bar : {screen->barFillerSpeed.Get(), screen->barFillerPower.Get(), screen->barFillerHealth.Get()})
        if (bar) tween::DOKill(bar);
    // Must come before the fills below: it kills the tweens on the previews and would take their
    // new fills with it.
    AnimateAddedStats();

    const int level = Level();
    // Axes match upgradeStats_1 and upgradeStats_2. With base speed 0.4 and speed upgrades of 0.1
    // and 0.3, level 0 shows 0.4 with preview 0.5, level 1 shows 0.5 with preview 0.7, and level 2
    // shows 0.7 with no preview.
    const engine::Vector3 base(speed, health, power);
    engine::Vector3 bars, previews;
    switch (level) {
        case 0:
            engine::Log::Info("Case 0");
            bars = base;
            // A locked unit shows its base values but no preview.
            previews = unlocked ? base + upgradeStats_1 : engine::Vector3(0.f);
            break;
        case 1:
            engine::Log::Info("Case 1");
            bars = base + upgradeStats_1;
            previews = base + upgradeStats_2;
            break;
        case 2:
            engine::Log::Info("Case 2");
            // Level 2 adds to the base, not to level 1.
            bars = base + upgradeStats_2;
            previews = engine::Vector3(0.f);
            break;
        // Any other level leaves the bars at the fill they had.
        default: return;
    }
    auto fill = [](const engine::Ref<engine::Image>& img, float v) {
        if (engine::Image* i = img.Get()) tween::DOFillAmount(i, v, 0.25f);
    };
    fill(screen->barFillerSpeed, bars.x);
    fill(screen->barFillerHealth, bars.y);
    fill(screen->barFillerPower, bars.z);
    fill(screen->addedSpeed, previews.x);
    fill(screen->addedHealth, previews.y);
    fill(screen->addedPower, previews.z);
}

void Capsule::UpgradeUnit() {
    DataManager* data = DATAMANAGER.Get();
    if (!data) {
        engine::Log::Error("Capsule " + gameObject()->name + ": no DataManager to store the level in");
        return;
    }
    const int level = data->GetUnitLvel(upgradeName);
    // At the last level nothing is stored and the model is not touched.
    if (level >= MAX_LEVEL) return;
    data->UpgradeUnit(upgradeName, level + 1);
    // Read back from the store, so the model shows the level that was really saved.
    const int now = data->GetUnitLvel(upgradeName);
    engine::Log::Info("From capsule " + std::to_string(now));
    SetProps(now);
}

// Works on a copy, so the caller has to assign the result for the colour to change.
engine::Color Capsule::SetAplha(engine::Color color) {
    color.a = 1.f;
    return color;
}

ENGINE_REGISTER_COMPONENT(Capsule, QXBehaviour)
