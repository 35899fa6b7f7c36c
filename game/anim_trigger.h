#pragma once
// Relays the impact events of a model's clips to its fighter: a unit, the
// on-foot cop or a protester.
#include "engine/core/ref.h"
#include "game/qx_behaviour.h"

class Cop;
class CopPlayer;
class Protester;

class AnimTrigger : public QXBehaviour {
public:
    engine::Ref<Cop> cop;
    engine::Ref<CopPlayer> copPlayer;
    engine::Ref<Protester> protester;

    // Impact of a unit's or the on-foot cop's attack.
    void GiveDamage();
    // Impact of a protester's attack.
    void GiveDamageToCop();

    static void Reflect(engine::TypeBuilder<AnimTrigger>& t);
};
