/*
 * Loads both clip folders into name-keyed maps at wake-up, so later lookups read memory and load
 * nothing.
 */
#include "kit/sound_resources_manager.h"

#include "engine/core/registry.h"

#include "kit/a_resources_manager.h"

void SoundResourcesManager::Awake() {
    effects = AResourcesManager::LoadDictionary<engine::AudioClip>(EFFECTS_PATH);
    musics = AResourcesManager::LoadDictionary<engine::AudioClip>(MUSICS_PATH);
}

ENGINE_REGISTER_COMPONENT(SoundResourcesManager, engine::Component)
