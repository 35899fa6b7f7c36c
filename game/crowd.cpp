#include "game/crowd.h"

#include "engine/data/codecs.h"
#include "game/protester.h"

void Crowd::Reflect(engine::TypeBuilder<Crowd>& t) {
    t.Field("indicator", &Crowd::indicator)
        .Field("groundIndicator", &Crowd::groundIndicator)
        .Field("range", &Crowd::range)
        .Field("crowdDead", &Crowd::crowdDead);
}

ENGINE_REGISTER_COMPONENT(Crowd, QXBehaviour)
