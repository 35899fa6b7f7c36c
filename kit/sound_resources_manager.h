#pragma once
// The sound manager's clip loader: every clip of "Sounds/Effects" and
// "Sounds/Musics" by name, loaded when the loader is created.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

class SoundResourcesManager : public engine::Component {
public:
    static inline const std::string EFFECTS_PATH = "Sounds/Effects";
    static inline const std::string MUSICS_PATH = "Sounds/Musics";

    std::map<std::string, std::shared_ptr<engine::AudioClip>> effects;
    std::map<std::string, std::shared_ptr<engine::AudioClip>> musics;

protected:
    void Awake() override;
};
