/*
 * Holds the settings of sound sources and of the listener, while the playing itself happens in
 * AudioSystem. Play and PlayOneShot check the source and the clip before they forward to the
 * system; without a system instance nothing plays and the queries answer false, 0 or null. In the
 * other direction the system reads EffectiveVolume, which joins volume, mute, roll-off and the
 * global volume. Enabling, disabling and destroying a component keep the system's voices and
 * listener list in step.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/data/codecs.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AudioSource, Component)
ENGINE_REGISTER_COMPONENT(AudioListener, Component)

namespace {
// NaN reads as 0 so a bad value can only silence a sound.
float Unit(float v) { return v >= 0.f ? std::min(v, 1.f) : 0.f; }

float EvaluateCurve(const std::vector<Vector2>& keysIn, float x) {
    if (keysIn.empty()) return 1.f;
    const std::vector<Vector2>* keys = &keysIn;
    std::vector<Vector2> sorted;
    auto byX = [](const Vector2& a, const Vector2& b) { return a.x < b.x; };
    // Keys may come in any order; the copy is made only when they are unsorted. The stable sort
    // keeps keys with equal x in their given order, which matters where two of them form a step.
    if (!std::is_sorted(keysIn.begin(), keysIn.end(), byX)) {
        sorted = keysIn;
        std::stable_sort(sorted.begin(), sorted.end(), byX);
        keys = &sorted;
    }
    const auto& k = *keys;
    if (x <= k.front().x) return k.front().y;
    if (x >= k.back().x) return k.back().y;
    for (size_t i = 1; i < k.size(); ++i) {
        // The first key at or beyond x ends the segment. With keys (0, 1), (0.5, 0.4) and (1, 0),
        // x = 0.25 gives t = 0.5 and a gain of 1 - 0.6 * 0.5 = 0.7.
        if (x <= k[i].x) {
            float span = k[i].x - k[i - 1].x;
            float t = span > 0 ? (x - k[i - 1].x) / span : 1.f;
            return k[i - 1].y + (k[i].y - k[i - 1].y) * t;
        }
    }
    return k.back().y;
}
} // namespace

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("rolloffMode", &AudioSource::rolloffMode)
        .Field("customRolloffCurve", &AudioSource::customRolloffCurve)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("priority", &AudioSource::priority)
        .Field("dopplerLevel", &AudioSource::dopplerLevel)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}

void AudioSource::Play() {
    // The object's own flag is not enough: a disabled parent makes the source inactive too, and
    // then it must not start a voice.
    if (!gameObject() || !enabled() || !gameObject()->activeInHierarchy()) {
        Log::Warning("AudioSource: cannot play on '" + name() + "': the source is disabled");
        return;
    }
    if (!clip) {
        Log::Warning("AudioSource: Play() on '" + name() + "' without a clip");
        return;
    }
    if (auto* a = AudioSystem::Get()) a->PlayClip(this);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale) {
    if (!gameObject() || !enabled() || !gameObject()->activeInHierarchy()) {
        Log::Warning("AudioSource: cannot play on '" + name() + "': the source is disabled");
        return;
    }
    if (!oneShotClip) {
        Log::Warning("AudioSource: PlayOneShot() on '" + name() + "' without a clip");
        return;
    }
    if (auto* a = AudioSystem::Get()) a->PlayOneShot(this, oneShotClip, volumeScale);
}

void AudioSource::Stop() {
    // This ends the voices and also clears a start position set by SetTime, so the next Play()
    // begins at 0.
    if (auto* a = AudioSystem::Get()) a->StopAll(this);
}

void AudioSource::Pause() {
    if (auto* a = AudioSystem::Get()) a->PauseAll(this, true);
}

void AudioSource::UnPause() {
    if (auto* a = AudioSystem::Get()) a->PauseAll(this, false);
}

bool AudioSource::isPlaying() const {
    auto* a = AudioSystem::Get();
    return a && a->IsPlaying(this);
}

int AudioSource::VoiceCount() const {
    auto* a = AudioSystem::Get();
    return a ? a->VoiceCount(this) : 0;
}

float AudioSource::time() const {
    auto* a = AudioSystem::Get();
    return a ? a->TimeOf(this) : 0.f;
}

void AudioSource::SetTime(float seconds) {
    if (auto* a = AudioSystem::Get()) a->SetTime(this, seconds);
}

float AudioSource::RolloffGain(AudioRolloffMode mode, const std::vector<Vector2>& curve, float minD, float maxD,
                               float distance) {
    if (!(distance > 0)) distance = 0;   // NaN or negative: at the listener
    minD = std::max(minD, 0.f);
    maxD = std::max(maxD, 0.f);
    float g = 1.f;
    // With distances 1 and 500, Logarithmic gives 0.25 at distance 4 and stays at 1/500 = 0.002
    // from 500 on. Linear with 1 and 5 gives 1 - 2/4 = 0.5 at distance 3. When minDistance is 0,
    // Logarithmic is silent everywhere but at the listener.
    switch (mode) {
    case AudioRolloffMode::Logarithmic:
        // 1 / distance from minDistance on; it stops falling at maxDistance.
        if (distance <= minD) g = 1.f;
        else if (minD <= 0) g = 0.f;
        else g = minD / std::min(distance, std::max(maxD, minD));
        break;
    case AudioRolloffMode::Linear:
        if (distance <= minD) g = 1.f;
        else if (maxD <= minD) g = 0.f;
        else g = 1.f - (distance - minD) / (maxD - minD);
        break;
    case AudioRolloffMode::Custom:
        // The curve is read at a fraction of maxDistance, held at 1 beyond it. A maxDistance of 0
        // reads the curve's end.
        g = EvaluateCurve(curve, maxD > 0 ? std::min(distance / maxD, 1.f) : 1.f);
        break;
    }
    // Linear goes below 0 past maxDistance and a custom key may hold any value; both are brought
    // back into 0..1 here.
    return Unit(g);
}

float AudioSource::RolloffGain(float distance) const {
    return RolloffGain(rolloffMode, customRolloffCurve, minDistance, maxDistance, distance);
}

float AudioSource::EffectiveVolume() const {
    if (mute) return 0.f;
    float g = Unit(volume);
    float blend = Unit(spatialBlend);
    // A 2D or silent source skips the listener lookup, and with it the warning about a missing
    // listener.
    if (blend > 0 && g > 0) {
        auto* a = AudioSystem::Get();
        Vector3 ears = a ? a->ListenerPosition() : Vector3(0.f);
        float spatial = RolloffGain(math::Distance(transform()->position(), ears));
        // Blends between no attenuation and the full roll-off: a spatial gain of 0.2 at blend 0.5
        // gives a factor of 1 - 0.8 * 0.5 = 0.6.
        g *= 1.f + (spatial - 1.f) * blend;
    }
    return Unit(g * AudioListener::volume());
}

void AudioSource::OnEnable() {
    // The clip is tested here so that an empty source does not log Play()'s warning each time it
    // is enabled.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    // Unlike Stop(), which leaves the clip's voice in place for the next Play(), this removes
    // every voice that belongs to the source.
    if (auto* a = AudioSystem::Get()) a->Release(this);
}

void AudioListener::SetPause(bool paused) {
    // The flag has to change before ApplyPause() brings the running outputs in line with it.
    pause_ = paused;
    if (auto* a = AudioSystem::Get()) a->ApplyPause();
}

// Nothing is sent to the device here; voices pick the new volume up through EffectiveVolume() at
// their next sync.
void AudioListener::SetVolume(float v) { volume_ = Unit(v); }

AudioListener* AudioListener::Active() {
    auto* a = AudioSystem::Get();
    return a ? a->ActiveListener() : nullptr;
}

void AudioListener::OnEnable() {
    if (auto* a = AudioSystem::Get()) a->AddListener(this);
}

void AudioListener::OnDisable() {
    if (auto* a = AudioSystem::Get()) a->RemoveListener(this);
}

} // namespace engine
