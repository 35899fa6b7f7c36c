#include "engine/render/light.h"

#include "engine/data/codecs.h"
#include "engine/core/live_list.h"

namespace engine {

void Light::Reflect(TypeBuilder<Light>& t) {
    // "type" names the component in a template, so the kind is read as "lightType".
    t.Field("type", &Light::type)
        .Field("lightType", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range);
}

void Light::OnEnable() { LiveList<Light>::Add(this); }
void Light::OnDisable() { LiveList<Light>::Remove(this); }
Light::~Light() { LiveList<Light>::Remove(this); }

ENGINE_REGISTER_COMPONENT(Light, Component)

} // namespace engine
