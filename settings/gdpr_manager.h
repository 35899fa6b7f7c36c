#pragma once
// The kit's own three-step consent popup: accept personal data for analytics
// and advertising at once, or walk to the step with one switch for each. The
// choices are stored as the kit preferences "GDPR_ANALYTICS" and "GDPR_ADS".
// Nothing in the game opens it; a caller does through Show.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/data/template.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "kit/base_manager.h"

class GdprManager : public BaseManager {
public:
    struct Privacy {
        std::string label;
        std::string link;
        bool display = true;
        Privacy(std::string l, std::string k, bool d) : label(std::move(l)), link(std::move(k)), display(d) {}
    };

    GdprManager();

    engine::Ref<engine::Canvas> canvas;
    std::shared_ptr<engine::Template> pfBPrivacy;
    engine::Ref<engine::GameObject> gridPrivacies;
    engine::Ref<engine::GameObject> step1, step2, step3;
    engine::Ref<engine::Button> bS1Accept, bS1No, bS2Accept, bS2Next, bS3Accept, bS3Back;
    engine::Ref<engine::Toggle> togAnalytics, togAds;
    // Labels whose text holds "[GAME]", replaced by the product name.
    std::vector<engine::Ref<engine::Text>> texts;
    std::vector<Privacy> privacies;

    static void Reflect(engine::TypeBuilder<GdprManager>& t);

    // Opens step 1; `action` runs once the player has finished.
    void Show(std::function<void()> action);
    void ShowStep(engine::GameObject* step);
    void ShowStep2() { ShowStep(step2.Get()); }
    void ShowStep3() { ShowStep(step3.Get()); }
    void HideAllSteps();
    void Accept();
    void InitPrivacies();

protected:
    void Awake() override;

private:
    void AcceptChoice();
    void Finish();
    std::function<void()> _action;
};
