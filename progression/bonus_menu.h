#pragma once
// The bonus offer of the home screen: up to two bonuses that are not running,
// each for a rewarded ad; the Play button stays hidden until one is taken or
// the offer is declined (behind an interstitial).
#include <memory>
#include <vector>

#include "engine/data/template.h"
#include "game/a_menu.h"

namespace engine {
class Button;
class Image;
class Text;
class RectTransform;
}
#include "progression/bonus.h"

// One offer: the bonus's name and icon, and the button that takes it.
class BonusButton : public QXBehaviour {
public:
    engine::Ref<engine::Button> bActivate;
    engine::Ref<engine::Text> tName;
    engine::Ref<engine::Image> iIcon;

    Bonus* data() const { return data_.Get(); }
    void SetData(Bonus* bonus) { data_.Reset(bonus); }

    void Setup(Bonus* bonus);
    virtual void SetupUI();
    // Takeable exactly while its bonus is not running.
    virtual void UpdateUI();
    void UnlockBonus(int persistence);

    static void Reflect(engine::TypeBuilder<BonusButton>& t);

private:
    engine::Ref<Bonus> data_;
};

class BonusMenu : public AMenu {
public:
    engine::Ref<engine::Button> bNoThanks;
    engine::Ref<engine::RectTransform> _content;
    std::shared_ptr<engine::Template> _pfBonusButton;

    const std::vector<engine::Ref<BonusButton>>& bonusBtn() const { return bonusBtn_; }

    void Display() override;
    void Hide() override;
    virtual void SetupUI();
    BonusButton* AddBonusBtn(Bonus* bonus);
    // Removes every offer button; they are deactivated at once, destroyed at
    // the end of the frame.
    void CleanOldBonuses();

    static void Reflect(engine::TypeBuilder<BonusMenu>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    std::vector<engine::Ref<BonusButton>> bonusBtn_;
};

// The home screen's offer: a bonus taken here runs for `persistence` finished levels.
class BMReward : public BonusMenu {
public:
    int persistence = 2;

    void Display() override;
    void Hide() override;
    void SetupUI() override;

    static void Reflect(engine::TypeBuilder<BMReward>& t);

protected:
    void Awake() override;

private:
    void OnClickOffer(BonusButton* button);
    // Fades the decline button out, then brings Play back.
    void OnClickBonus();
    void ShowPlay(bool show);
};
