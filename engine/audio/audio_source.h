#pragma once
// Audio sources and the listener. A source plays its `clip` (Play, looping or
// not) and any number of overlapping one-shots (PlayOneShot). Sources play in
// real time like a mixer does: a time scale of 0 does not stop them, pausing
// does. A 3D source (spatialBlend > 0) is attenuated by its distance to the
// active AudioListener with its roll-off; we compute that gain ourselves so
// every output device, the null one included, hears the same volume.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

enum class AudioRolloffMode { Logarithmic = 0, Linear = 1, Custom = 2 };

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;   // changing it stops the clip playing on the source
    float volume = 1;                  // 0..1, read live
    float pitch = 1;                   // playback speed 0..3, read live
    bool loop = false;
    bool playOnAwake = true;           // plays `clip` each time the source is enabled
    bool mute = false;
    float spatialBlend = 0;            // 0: 2D, 1: fully 3D
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    // Custom roll-off: keys (distance / maxDistance, volume), linear in between,
    // flat before the first key and after the last; no keys means no attenuation.
    std::vector<Vector2> customRolloffCurve;
    float minDistance = 1;
    float maxDistance = 500;
    int priority = 128;                // 0 most important .. 256 least; decides which one-shot gives way
    float dopplerLevel = 1;            // kept for templates; no pitch shift is applied

    // Starts `clip` from the beginning (a playing clip restarts; one-shots go on).
    // Without a clip, or on an inactive source: a warning and nothing plays.
    void Play();
    // Plays `oneShotClip` once on a voice of its own at volume * volumeScale,
    // overlapping whatever the source is playing.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale = 1);
    // Stops the clip and every one-shot; time goes back to 0.
    void Stop();
    // Pause keeps the position of the clip and of the one-shots; UnPause resumes them.
    void Pause();
    void UnPause();

    // The clip or a one-shot is playing (false while paused by Pause()).
    bool isPlaying() const;
    // Position in the clip, seconds (0 when stopped).
    float time() const;
    // Seeks the clip; before Play() it sets where the next Play() starts.
    void SetTime(float seconds);

    // The gain the output gets for the clip: volume, mute, roll-off blended by
    // spatialBlend, and the listener's global volume. One-shots multiply it by their scale.
    float EffectiveVolume() const;
    // Roll-off gain at a distance, 0..1 (the fully 3D part of EffectiveVolume).
    float RolloffGain(float distance) const;
    static float RolloffGain(AudioRolloffMode mode, const std::vector<Vector2>& curve, float minDistance,
                             float maxDistance, float distance);
    // Voices of this source playing now (the clip and its one-shots).
    int VoiceCount() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<AudioSource>& t);

private:
    friend class AudioSystem;
    uint32_t voice_ = 0;   // the clip's voice in the audio system, 0 until first played
};

// The ears of the scene: 3D sources are heard from the first enabled listener.
// Also holds the global pause and volume of all sources.
class AudioListener : public Component {
public:
    // Pauses or resumes every source at once, keeping their positions. Plays
    // started while paused wait for the resume.
    static void SetPause(bool paused);
    static bool pause() { return pause_; }
    // Global volume 0..1 applied to every source.
    static void SetVolume(float v);
    static float volume() { return volume_; }
    // The listener 3D sounds are heard from (none: the world origin, facing +Z).
    static AudioListener* Active();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    static inline bool pause_ = false;
    static inline float volume_ = 1;
};

} // namespace engine
