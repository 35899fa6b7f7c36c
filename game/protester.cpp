#include "game/protester.h"

#include "engine/data/codecs.h"

void Protester::Reflect(engine::TypeBuilder<Protester>& t) {
    t.Field("isAlive", &Protester::isAlive)
        .Field("health", &Protester::health)
        .Field("targetedBy", &Protester::targetedBy)
        .Field("hitPosition", &Protester::hitPosition)
        .Field("agressive", &Protester::agressive)
        .Field("cd", &Protester::cd)
        .Field("hitRate", &Protester::hitRate)
        .Field("damage", &Protester::damage)
        .Field("range", &Protester::range);
}

ENGINE_REGISTER_COMPONENT(Protester, QXBehaviour)
