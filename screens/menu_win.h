#pragma once
// The win screen: the progress toward the next skill fills its picture, then
// Next pops in and leads home through an interstitial.
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "game/a_menu.h"

namespace engine {
class Button;
class Image;
class Text;
class Transform;
}

class MenuWin : public AMenu {
public:
    engine::Ref<engine::Button> bNext;
    engine::Ref<engine::Image> iFillBack;
    engine::Ref<engine::Image> iFill;
    engine::Ref<engine::Text> tFill;
    engine::Ref<engine::GameObject> skillUnlocking;

    void Display() override;
    void UnlockSkill();
    void HideNextBt();
    static void ScaleUp(engine::Transform* rect, const engine::Vector3& scale);

    static void Reflect(engine::TypeBuilder<MenuWin>& t);

protected:
    void Start() override;
    void Update() override;
};
