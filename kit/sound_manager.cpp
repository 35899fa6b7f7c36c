/*
 * Plays named effects on pooled sources and one music track on a source of its own. An effect play
 * drops dead pool entries, checks the switches, finds the clip, then reuses or creates the element
 * stored under the sound name plus key and starts its source. The pause, stop and lookup calls
 * read the same map, so they need that joined key and not just the name. Awake has to run before
 * any play, because it creates the clip loader that FindClip reads and registers the manager with
 * the hub.
 */
#include "kit/sound_manager.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/codecs.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"
#include "kit/sound_element.h"
#include "kit/sound_resources_manager.h"

using engine::AudioSource;

namespace {
const std::string kNotFound = "[SOUNDMANAGER] EFFECT NOT FOUND ";
const std::string kNotFoundOrNotLooping = "[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING ";
const std::string kMusicNotFound = "[SOUNDMANAGER] MUSIC NOT FOUND ";
} // namespace

void SoundManager::Reflect(engine::TypeBuilder<SoundManager>& t) { t.Field("pfSoundElement", &SoundManager::pfSoundElement); }

void SoundManager::Awake() {
    // While there is no hub the loader is still created, but CanEffect and CanMusic refuse to
    // play.
    if (QXManager* hub = QXMANAGER.Get()) hub->soundManager = this;
    else engine::Log::Error("[Tessaron] SoundManager : no hub to register with");
    engine::GameObject* go = gameObject()->world()->CreateObject("SoundResourcesManager", transform());
    _rc = go->AddComponent<SoundResourcesManager>();
}

// ------------------------------------------------------------------ effects

AudioSource* SoundManager::PlayEffect(const std::string& soundName, float volume, float pitch, engine::Transform* spacialParent,
                                      float spacialMaxDistance, bool loop, const std::string& key, float delta) {
    SoundEffectSetup s;
    s.delta = delta;
    s.key = key;
    s.volume = volume;
    s.pitch = pitch;
    s.loop = loop;
    s.spacialParent = spacialParent;
    s.spacialMaxDistance = spacialMaxDistance;
    return _PlayEffect(soundName, s);
}

AudioSource* SoundManager::PlayEffect(const std::string& soundName, float volume, const std::string& key, float delta) {
    // The 10 is only a filler: _PlayEffect reads the distance when there is a spatial parent, and
    // here there is none.
    return PlayEffect(soundName, volume, 1.f, nullptr, 10.f, false, key, delta);
}

AudioSource* SoundManager::PlayEffect(const std::string& soundName, float volume, float pitch, const std::string& key, float delta) {
    return PlayEffect(soundName, volume, pitch, nullptr, 10.f, false, key, delta);
}

AudioSource* SoundManager::PlayEffect(const std::string& soundName, const SoundEffectSetup& setup) { return _PlayEffect(soundName, setup); }

AudioSource* SoundManager::PlayEffectLoop(const std::string& soundName, float volume, float pitch, bool loop, const std::string& key,
                                          float delta) {
    return PlayEffect(soundName, volume, pitch, nullptr, 10.f, loop, key, delta);
}

AudioSource* SoundManager::_PlayEffect(const std::string& soundName, const SoundEffectSetup& setup) {
    // Has to come before the lookup: it guarantees that an element found below still has its
    // source, which is then used without a null check.
    DropGoneElements();
    if (!CanEffect()) return nullptr;

    std::shared_ptr<engine::AudioClip> clip = GetEffectAudioClip(soundName);
    if (!clip) return nullptr;

    // Each joined key has its own source and its own throttle: "hit" with key "A" is stored as
    // "hitA" and does not hold back "hit" with key "B".
    const std::string effectKey = soundName + setup.key;
    const float now = engine::Time::time();
    SoundElement* element = GetElement(effectKey);
    // With a delta of 0.03, a play accepted at 10.00 sets the limit to 10.03: one at 10.02 is
    // refused, one at 10.04 goes through. A refused play returns null and does not push the limit
    // further.
    if (element && now < element->time) return nullptr;   // throttled
    if (!element) element = CreateElement(soundName, effectKey);
    if (!element) return nullptr;
    AudioSource* source = element->audioSource.Get();

    element->time = now + setup.delta;
    source->volume = setup.volume;
    source->pitch = setup.pitch;
    // Puts the source exactly on the parent. If the element is destroyed along with that parent,
    // its destroy callback clears the map entry, and the next play of the key creates a new
    // element.
    if (setup.spacialParent) {
        source->gameObject()->transform()->SetParent(setup.spacialParent, false);
        source->gameObject()->transform()->SetLocalPosition(engine::Vector3(0.f));
        source->maxDistance = setup.spacialMaxDistance;
        source->spatialBlend = 1;
        source->rolloffMode = engine::AudioRolloffMode::Custom;
    }
    // The loop flag set here is what PauseEffect and UnPauseEffect later require of a source.
    if (setup.loop) {
        source->clip = clip;
        source->loop = true;
        source->Play();
    } else {
        source->PlayOneShot(clip);
    }
    return source;
}

// Builds an element from the template, or from a plain object when there is no template or it
// yields nothing, and stores it under effectKey. Returns null, with the new object destroyed, when
// no element with a source comes out of it.
SoundElement* SoundManager::CreateElement(const std::string& soundName, const std::string& effectKey) {
    engine::GameObject* go = nullptr;
    if (pfSoundElement) go = engine::Instantiate(pfSoundElement, transform());
    if (!go) {
        // The flag limits the warning to one per manager; without it each new effect key would log
        // again.
        if (!warnedNoElementTemplate_)
            engine::Log::Warning("[SOUNDMANAGER] no sound element template; effects use a plain audio source");
        warnedNoElementTemplate_ = true;
        go = gameObject()->world()->CreateObject("SoundElement", transform());
        // Inactive while it is put together, so that playOnAwake is off and the element knows its
        // source before the object goes live.
        go->SetActive(false);
        auto* src = go->AddComponent<AudioSource>();
        src->playOnAwake = false;
        go->AddComponent<SoundElement>()->audioSource = src;
        go->SetActive(true);
    }
    go->name = "AudioSourceEffects-" + soundName;
    SoundElement* element = go->GetComponent<SoundElement>();
    // A template may leave the element's source field unset; the source on the same object is then
    // used.
    if (element && !element->audioSource) element->audioSource = go->GetComponent<AudioSource>();
    if (!element || !element->audioSource) {
        engine::Log::Error("[SOUNDMANAGER] the sound element template needs a SoundElement with an AudioSource");
        engine::Destroy(go);
        return nullptr;
    }
    // Held as a Ref because the element can sit under a foreign parent and outlive the manager.
    // The raw pointer is only compared, never followed.
    engine::Ref<SoundManager> self(this);
    SoundElement* raw = element;
    // Removes the key only while it still names this element, and never
    // reaches a manager that is gone.
    element->onDestroyAction.push_back([self, effectKey, raw] {
        SoundManager* m = self.Get();
        if (!m) return;
        auto it = m->_effects.find(effectKey);
        // The key may already have a successor: DropGoneElements can erase the old entry and a new
        // play can refill it before this callback runs.
        if (it != m->_effects.end() && it->second.Get() == raw) m->_effects.erase(it);
    });
    _effects[effectKey] = element;
    return element;
}

void SoundManager::DropGoneElements() {
    for (auto it = _effects.begin(); it != _effects.end();) {
        SoundElement* e = it->second.Get();
        // An element can outlive its audio source, so both are checked. erase returns the next
        // iterator, hence the step forward only for kept entries.
        if (!e || !e->audioSource) it = _effects.erase(it);
        else ++it;
    }
}

SoundElement* SoundManager::GetElement(const std::string& effectKey) const {
    auto it = _effects.find(effectKey);
    return it == _effects.end() ? nullptr : it->second.Get();
}

AudioSource* SoundManager::LiveSource(const std::string& effectKey) const {
    SoundElement* e = GetElement(effectKey);
    return e ? e->audioSource.Get() : nullptr;
}

void SoundManager::PauseEffect(const std::string& soundName) {
    // An unknown key is passed over silently; the error is for a pooled element whose source is
    // gone or does not loop.
    if (!_effects.count(soundName)) return;
    AudioSource* s = LiveSource(soundName);
    if (s && s->loop) s->Pause();
    else engine::Log::Error(kNotFoundOrNotLooping + soundName);
}

void SoundManager::UnPauseEffect(const std::string& soundName) {
    if (!_effects.count(soundName)) return;
    AudioSource* s = LiveSource(soundName);
    if (s && s->loop) s->UnPause();
    else engine::Log::Error(kNotFoundOrNotLooping + soundName);
}

// Works on looping and one-shot sources alike, and logs an unknown key too, unlike PauseEffect.
// The element stays in the pool with its throttle time.
void SoundManager::StopEffect(const std::string& soundName) {
    if (AudioSource* s = LiveSource(soundName)) s->Stop();
    else engine::Log::Error(kNotFound + soundName);
}

AudioSource* SoundManager::GetEffectAudioSource(const std::string& soundName) {
    AudioSource* s = LiveSource(soundName);
    if (!s) engine::Log::Error(kNotFound + soundName);
    return s;
}

// A missing loader and a missing name end in the same error line, so the log alone does not tell
// them apart.
std::shared_ptr<engine::AudioClip> SoundManager::FindClip(bool music, const std::string& name) const {
    if (SoundResourcesManager* rc = _rc.Get()) {
        const auto& clips = music ? rc->musics : rc->effects;
        auto it = clips.find(name);
        if (it != clips.end()) return it->second;
    }
    engine::Log::Error((music ? kMusicNotFound : kNotFound) + name);
    return nullptr;
}

std::shared_ptr<engine::AudioClip> SoundManager::GetEffectAudioClip(const std::string& soundName) const { return FindClip(false, soundName); }

std::shared_ptr<engine::AudioClip> SoundManager::GetMusicAudioClip(const std::string& soundName) const { return FindClip(true, soundName); }

// -------------------------------------------------------------------- music

bool SoundManager::CanEffect() const {
    // The configuration must exist and allow effects. The player's setting counts only when there
    // is a data manager; without one it is taken as on.
    QXManager* hub = QXMANAGER.Get();
    if (!hub || !hub->qxConfig || !hub->qxConfig->SoundEffect) return false;
    QXDataManager* data = hub->dataManager.Get();
    return data ? data->GetSoundEffect() : true;
}

bool SoundManager::PlayerMusicOn() const {
    QXManager* hub = QXMANAGER.Get();
    QXDataManager* data = hub ? hub->dataManager.Get() : nullptr;
    return data ? data->GetSoundMusic() : true;
}

bool SoundManager::CanMusic() const {
    QXManager* hub = QXMANAGER.Get();
    return hub && hub->qxConfig && hub->qxConfig->SoundMusic && PlayerMusicOn();
}

// The source is created on the first permitted call and reused from then on, so a new track
// replaces the old one. An unknown name returns before the source is touched, which leaves the
// current track as it was.
void SoundManager::PlayMusic(const std::string& musicName, float volume) {
    if (!CanMusic()) return;
    if (!_audioSourceMusics) {
        engine::GameObject* go = gameObject()->world()->CreateObject("AudioSourceMusics", transform());
        go->SetActive(false);
        auto* src = go->AddComponent<AudioSource>();
        src->playOnAwake = false;
        src->loop = true;
        go->SetActive(true);
        _audioSourceMusics = src;
    }
    std::shared_ptr<engine::AudioClip> clip = GetMusicAudioClip(musicName);
    if (!clip) return;
    _audioSourceMusics->clip = clip;
    _audioSourceMusics->volume = volume;
    _audioSourceMusics->Play();
}

void SoundManager::PauseMusic() {
    if (AudioSource* s = _audioSourceMusics.Get()) s->Pause();
}

void SoundManager::UnPauseMusic() {
    // Resuming is checked against the switches again, since music may have been turned off during
    // the pause; PauseMusic needs no such check.
    if (AudioSource* s = _audioSourceMusics.Get(); s && CanMusic()) s->UnPause();
}

void SoundManager::StopMusic() {
    // The source itself is kept for the next PlayMusic; with its clip cleared, UnPauseMusic has no
    // track to resume.
    if (AudioSource* s = _audioSourceMusics.Get()) s->clip = nullptr;
}

// Applies the player's current music setting to the existing track. Before the first PlayMusic
// there is no source, and nothing happens.
void SoundManager::CheckStartStopMusic() {
    AudioSource* s = _audioSourceMusics.Get();
    if (!s) return;
    if (PlayerMusicOn()) s->UnPause();
    else s->Pause();
}

ENGINE_REGISTER_COMPONENT(SoundManager, BaseManager)
