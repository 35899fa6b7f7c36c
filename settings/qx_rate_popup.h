#pragma once
// The rating prompt: a row of stars. A rating at or above the threshold sends
// the player to the game's store page, a lower one opens an improvement
// window. Once rated (or the improvement window sent) it never shows again;
// with showOnce it shows once at all. The game offers it on every return home
// from saved level 3; the prompt decides whether to show.
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "kit/a_rate_popup.h"

class QXRatePopup : public ARatePopup {
public:
    struct StarButton {
        engine::Ref<engine::Image> image;
        engine::Ref<engine::Button> button;
    };

    engine::Ref<engine::GameObject> _starsWindow;
    std::vector<StarButton> _bStars;
    engine::Ref<engine::Button> _bStarClose;
    engine::Ref<engine::GameObject> _improvementWindow;
    engine::Ref<engine::Button> _bImprovementSubmit;
    std::shared_ptr<engine::Sprite> _iEmptyStar;
    std::shared_ptr<engine::Sprite> _iStar;
    int initialValue = 0;
    // The lowest number of stars (counted from 1) that leads to the store page.
    int minValueForRedirect = 0;
    bool showOnce = false;
    // True when the player rated or sent the improvement window, false when closed.
    engine::Event<bool> onComplete;

    static void Reflect(engine::TypeBuilder<QXRatePopup>& t);

    virtual void InitPopup(int initialValue = -1);
    virtual void InitButtons();
    void Show(int initialValue = -1) override;
    virtual void SelectStar(int index, bool submit = true);
    virtual void Submit();
    virtual void OpenStorePage();

    static bool GetRatePopupShown();
    static void SetRatePopupShown(bool shown);
    static bool GetRatePopupDone();
    static void SetRatePopupDone(bool done);

protected:
    void Awake() override;

private:
    void Close();
    void SendImprovement();
};
