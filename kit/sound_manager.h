#pragma once
// Named sound effects on pooled audio sources, throttled per effect key in
// game time, and one music track; gated by the configuration's switches and
// the player's settings.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/transform.h"
#include "engine/data/template.h"
#include "kit/base_manager.h"

class SoundElement;
class SoundResourcesManager;

class SoundManager : public BaseManager {
public:
    // One play's parameters.
    struct SoundEffectSetup {
        float delta = 0.03f;
        std::string key = "";
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        engine::Transform* spacialParent = nullptr;   // read during the call only
        float spacialMaxDistance = 10;
    };

    std::shared_ptr<engine::Template> pfSoundElement;

    // Each returns the source that plays, or none when nothing plays.
    engine::AudioSource* PlayEffect(const std::string& soundName, float volume, float pitch, engine::Transform* spacialParent,
                                    float spacialMaxDistance, bool loop = false, const std::string& key = "", float delta = 0.03f);
    engine::AudioSource* PlayEffect(const std::string& soundName, float volume = 1, const std::string& key = "", float delta = 0.03f);
    engine::AudioSource* PlayEffect(const std::string& soundName, float volume, float pitch, const std::string& key = "",
                                    float delta = 0.03f);
    engine::AudioSource* PlayEffect(const std::string& soundName, const SoundEffectSetup& setup);
    // Looping (or not) without a spatial parent. Its own name, so that a text
    // argument can never bind to the loop flag of a PlayEffect overload.
    engine::AudioSource* PlayEffectLoop(const std::string& soundName, float volume, float pitch, bool loop,
                                        const std::string& key = "", float delta = 0.03f);

    // By effect key (name followed by the play's key).
    void PauseEffect(const std::string& soundName);
    void UnPauseEffect(const std::string& soundName);
    void StopEffect(const std::string& soundName);
    engine::AudioSource* GetEffectAudioSource(const std::string& soundName);
    std::shared_ptr<engine::AudioClip> GetEffectAudioClip(const std::string& soundName) const;
    std::shared_ptr<engine::AudioClip> GetMusicAudioClip(const std::string& soundName) const;

    void PlayMusic(const std::string& musicName, float volume = 0.5f);
    void PauseMusic();
    void UnPauseMusic();
    void StopMusic();
    engine::AudioSource* GetMusicAudiosource() const { return _audioSourceMusics.Get(); }
    void CheckStartStopMusic();
    bool CanMusic() const;

    // The element pooled under an effect key, or none.
    SoundElement* GetElement(const std::string& effectKey) const;
    size_t ElementCount() const { return _effects.size(); }

    static void Reflect(engine::TypeBuilder<SoundManager>& t);

protected:
    void Awake() override;

private:
    // The clip of that name among the effects or the musics; none, with its log line, when missing.
    std::shared_ptr<engine::AudioClip> FindClip(bool music, const std::string& name) const;
    engine::AudioSource* _PlayEffect(const std::string& soundName, const SoundEffectSetup& setup);
    SoundElement* CreateElement(const std::string& soundName, const std::string& effectKey);
    void DropGoneElements();
    // The pooled source of an effect key whose source still exists.
    engine::AudioSource* LiveSource(const std::string& effectKey) const;
    bool CanEffect() const;
    bool PlayerMusicOn() const;

    engine::Ref<engine::AudioSource> _audioSourceMusics;
    std::map<std::string, engine::Ref<SoundElement>> _effects;
    engine::Ref<SoundResourcesManager> _rc;
    bool warnedNoElementTemplate_ = false;
};
