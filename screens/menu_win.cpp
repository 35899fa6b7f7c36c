#include "screens/menu_win.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/data_manager.h"
#include "game/game.h"
#include "game/resources_manager.h"
#include "screens/screen_ads.h"

namespace tween = engine::tween;

void MenuWin::Reflect(engine::TypeBuilder<MenuWin>& t) {
    t.Field("bNext", &MenuWin::bNext)
        .Field("iFillBack", &MenuWin::iFillBack)
        .Field("iFill", &MenuWin::iFill)
        .Field("tFill", &MenuWin::tFill)
        .Field("skillUnlocking", &MenuWin::skillUnlocking);
}

void MenuWin::Start() {
    if (!bNext) {
        engine::Log::Error("MenuWin: bNext is not set");
        return;
    }
    bNext->onClick.AddListener(this, [] {
        screens::ShowInterstitial([] {
            if (Game* g = GAME.Get()) g->SetState(Game::States::Home);
        });
    });
}

void MenuWin::Display() {
    AMenu::Display();
    DataManager* data = DATAMANAGER.Get();
    // Left over from a run that stopped at a full bar: start the skill again.
    if (data && data->GetSkillUnlock() >= 1.f) data->ResetSkillUnlock();
    if (skillUnlocking) skillUnlocking->SetActive(true);
    UnlockSkill();
}

void MenuWin::HideNextBt() {
    if (!bNext) return;
    tween::DOKill(bNext->transform());
    bNext->transform()->SetLocalScale(engine::Vector3(0.f));
}

void MenuWin::UnlockSkill() {
    HideNextBt();
    ResourcesManager* resources = RESOURCESMANAGER.Get();
    DataManager* data = DATAMANAGER.Get();
    Skill* skill = resources ? resources->GetSkillToload() : nullptr;
    engine::Transform* next = bNext ? bNext->transform() : nullptr;
    if (!skill || !data || !iFill) {
        if (skill) engine::Log::Error("MenuWin: the skill panel needs DataManager and iFill");
        if (skillUnlocking) skillUnlocking->SetActive(false);
        ScaleUp(next, engine::Vector3(1.f));
        return;
    }
    if (iFillBack) iFillBack->SetSprite(skill->sprite);
    iFill->SetSprite(skill->sprite);

    float p = data->GetSkillUnlock();
    if (!std::isfinite(p)) {
        engine::Log::Warning("MenuWin: stored skill progress is not a number; starting the skill again");
        data->ResetSkillUnlock();
        p = 0.f;
    }
    float sum = p + skill->addAmout;
    if (sum >= 1.f) {
        // The skill is complete now, not when the bar has finished filling:
        // a run that stops during the fill neither loses it nor completes it
        // twice. What passes 1 is not carried over.
        data->ResetSkillUnlock();
        data->SetSkillIndex(data->GetSkillIndex() + 1);
        resources->SetupUnlockSkillIndex();
    } else {
        data->AddSkillUnlock(skill->addAmout);
    }
    tween::DOKill(iFill.Get());
    // The fill belongs to iFill; Next is another object, so it is looked up when the fill ends.
    engine::Ref<engine::Button> nextButton = bNext;
    tween::DOFillAmount(iFill.Get(), p, std::min(sum, 1.f), 3.f).OnComplete([nextButton] {
        if (nextButton) ScaleUp(nextButton->transform(), engine::Vector3(1.f));
    });
}

void MenuWin::Update() {
    if (!iFill || !tFill) return;
    tFill->SetText(std::to_string(static_cast<int>(iFill->fillAmount() * 100.f)) + "%");
}

void MenuWin::ScaleUp(engine::Transform* rect, const engine::Vector3& scale) {
    if (!rect) return;
    tween::DOScale(rect, scale, 0.15f).SetEase(engine::Ease::Linear).OnComplete([rect] {
        tween::DOPunchScale(rect, engine::Vector3(0.25f), 0.15f, 1, 1.f);
    });
}

ENGINE_REGISTER_COMPONENT(MenuWin, AMenu)
