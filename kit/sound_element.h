#pragma once
// One pooled audio source of the sound manager, shared by every play of one
// effect key, with the time before which a new play of that key is refused.
#include <functional>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

class SoundElement : public engine::Component {
public:
    engine::Ref<engine::AudioSource> audioSource;
    float time = 0;   // game seconds
    std::vector<std::function<void()>> onDestroyAction;

    static void Reflect(engine::TypeBuilder<SoundElement>& t);

protected:
    void OnDestroy() override;
};
