#pragma once
// The shipped game scene with its wallet, bonus module and offer, headless.
#include <functional>
#include <string>
#include <vector>

#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "game/data_manager.h"
#include "kit/a_data_manager.h"
#include "progression/bonus_menu.h"
#include "progression/bonus_module.h"
#include "progression/coin_module.h"
#include "screens/screens_fixture.h"

namespace progression_test {

using namespace screens_test;

class ProgressionTest : public ScreensTest {
public:
    // Writes the store of the next launch.
    void Preset(const std::function<void()>& write) {
        Start();
        write();
        Stop();
    }
    static void PresetLevel(int level) { engine::Prefs::SetInt(ADataManager::GetKey(DataManager::LEVEL), level); }

    BMReward* offer() { return dynamic_cast<BMReward*>(menuHome()->bonusMenu.Get()); }
    engine::GameObject* playButton() { return menuHome()->bPlay->gameObject(); }
    // The offer buttons shown now.
    std::vector<BonusButton*> Offers() {
        std::vector<BonusButton*> out;
        if (!offer() || !offer()->_content) return out;
        for (BonusButton* b : offer()->_content->gameObject()->GetComponentsInChildren<BonusButton>(false)) out.push_back(b);
        return out;
    }
    static Bonus* BonusOf(const std::string& key) {
        for (auto& r : BonusModule::Instance()->bonuses)
            if (r && r->key == key) return r.Get();
        return nullptr;
    }
    // Both ads loaded after the launch.
    void UntilAdsLoaded() { eng().Advance(0.5); }
    // A level played to its end and back home, without the screens.
    void PlayOut(States end) {
        game()->SetState(States::Playing);
        eng().Frame();
        game()->SetState(end);
        eng().Frame();
        game()->SetState(States::Home);
        eng().Frame();
    }

    static inline const std::vector<std::string> kKeys = {"WEAPON", "SAWS", "FAST SQUAD", "FAST VEHICLE"};
};

} // namespace progression_test
