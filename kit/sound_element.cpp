/*
 * Runs the registered destroy callbacks when the element is destroyed.
 */
#include "kit/sound_element.h"

#include "engine/data/codecs.h"

void SoundElement::Reflect(engine::TypeBuilder<SoundElement>& t) {
    t.Field("audioSource", &SoundElement::audioSource).Field("time", &SoundElement::time);
}

void SoundElement::OnDestroy() {
    // Moved out first, so a callback that touches onDestroyAction cannot disturb this loop.
    auto actions = std::move(onDestroyAction);
    onDestroyAction.clear();
    for (auto& a : actions)
        if (a) a();
}

ENGINE_REGISTER_COMPONENT(SoundElement, engine::Component)
