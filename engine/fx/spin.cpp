/*
 * Turns an object a little each frame, scaled by the frame's time so the rate does not depend on
 * the frame rate.
 */
#include "engine/fx/spin.h"

#include "engine/core/time.h"
#include "engine/data/codecs.h"

namespace engine {

void Spin::Reflect(TypeBuilder<Spin>& t) { t.Field("axis", &Spin::axis).Field("degreesPerSecond", &Spin::degreesPerSecond); }

void Spin::Update() {
    // A zero axis gives no direction to turn about, so the rotation stays as it is.
    if (math::IsZeroDirection(axis)) return;
    Transform* tr = transform();
    // Multiplying on the right applies the step in the object's own axes.
    tr->SetLocalRotation(tr->localRotation() * math::AngleAxis(degreesPerSecond * Time::deltaTime(), axis));
}

ENGINE_REGISTER_COMPONENT(Spin, Component)

} // namespace engine
