#pragma once
// An avatar in a team slot of the upgrade screen's team variant: clicked, it
// shrinks away and removes itself (freeing the slot is the screen's job).
#include "game/qx_behaviour.h"

namespace engine {
class Button;
class Image;
}

class BTeamUpgrade : public QXBehaviour {
public:
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Button> bAvatar;
    int ID = 0;

    static void Reflect(engine::TypeBuilder<BTeamUpgrade>& t);

protected:
    void Start() override;
};
