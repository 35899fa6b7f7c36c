#pragma once
// Removes a played effect once its particles are done, so long fights do not
// pile up effect objects under Game.trash.
#include "game/qx_behaviour.h"

class VfxLifetime : public QXBehaviour {
public:
    float lifetime = 1.5f;   // seconds of game time
    static void Reflect(engine::TypeBuilder<VfxLifetime>& t);

protected:
    void Start() override;
};
