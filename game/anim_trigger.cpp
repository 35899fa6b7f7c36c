/*
 * Turns impact events, bound by method name, into a punch sound and a damage call on whichever
 * fighter is linked. The links are weak references, so each is checked at the moment of impact.
 */
#include "game/anim_trigger.h"

#include <string>

#include "engine/core/random.h"
#include "engine/data/codecs.h"
#include "game/cop.h"
#include "game/cop_player.h"
#include "game/protester.h"
#include "game/squad_sound.h"

void AnimTrigger::Reflect(engine::TypeBuilder<AnimTrigger>& t) {
    t.Field("cop", &AnimTrigger::cop)
        .Field("copPlayer", &AnimTrigger::copPlayer)
        .Field("protester", &AnimTrigger::protester)
        .Method("GiveDamage", &AnimTrigger::GiveDamage)
        .Method("GiveDamageToCop", &AnimTrigger::GiveDamageToCop);
}

namespace {
void Punch(const engine::Vector3& at) {
    std::string clip = "Punch" + std::to_string(engine::Random::Range(1, 4));
    game::PlayEffect(clip, game::DistanceVolume(at));
}
} // namespace

// A linked unit takes precedence over the on-foot cop, whose branch plays no punch sound here.
void AnimTrigger::GiveDamage() {
    if (Cop* c = cop.Get()) {
        Punch(transform()->position());
        c->GiveDamge();
    } else if (CopPlayer* cp = copPlayer.Get()) {
        cp->GiveDamge();
    }
}

void AnimTrigger::GiveDamageToCop() {
    Punch(transform()->position());
    // The sound has already played by now, even when the protester is gone.
    if (Protester* p = protester.Get()) p->DamageCop();
}

ENGINE_REGISTER_COMPONENT(AnimTrigger, QXBehaviour)
