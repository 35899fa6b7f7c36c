/*
 * Runs each sound as a voice, either on an OpenAL source or, when its al is 0, on a clock advanced
 * once a frame. An AudioSource has at most one voice for its clip, found through voice_ and kept
 * between plays; one-shots get voices of their own that are removed once stopped. Calls change a
 * voice's state, SyncOutput carries state and settings to OpenAL, and Refresh learns from OpenAL
 * that a sound has ended. OnBeginFrame ends finished voices, and OnEndOfFrame sends the frame's
 * changes and the listener. Loops that erase voices collect their ids first, because erasing would
 * invalidate the iteration.
 */
#include "engine/audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {

ENGINE_REGISTER_SYSTEM(AudioSystem, 700)

namespace {
// NaN fails the comparison and reads as 0, like a negative pitch; values above 3 are held at 3.
float PitchOf(const AudioSource* s) { return s->pitch >= 0.f ? std::min(s->pitch, 3.f) : 0.f; }

// Our axes are left-handed (+Z forward); OpenAL's are right-handed (-Z forward).
void ToAL(const Vector3& v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }
} // namespace

AudioSystem::AudioSystem() { instance_ = this; }

AudioSystem::~AudioSystem() {
    CloseDevice();
    if (instance_ == this) instance_ = nullptr;
}

void AudioSystem::OnInit(const EngineOptions& options) {
    // These are static and outlive a single AudioSystem, so a new start must not inherit the pause
    // or volume of the previous one.
    AudioListener::pause_ = false;
    AudioListener::volume_ = 1.f;
    // Returning without a device is a working mode: voices then get no OpenAL source and
    // OnBeginFrame moves their positions.
    if (options.headless && !outputWhenHeadless_) return;

    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        Log::Warning("Audio: no output device opened; playing on the null device");
        return;
    }
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        Log::Warning("Audio: the output device has no context; playing on the null device");
        return;
    }
    device_ = dev;
    context_ = ctx;
    const ALCchar* n = alcGetString(dev, ALC_DEVICE_SPECIFIER);
    deviceName_ = n ? n : "OpenAL";
    // Distance attenuation is ours (AL_GAIN); OpenAL only pans.
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, 1.f);
    // Clears any error left by the setup, so that a later check sees only its own calls.
    alGetError();
    Log::Info("Audio: output device " + deviceName_);
}

void AudioSystem::CloseDevice() {
    // Order matters: sources go first, since OpenAL refuses to delete a buffer that is still
    // attached to one; then buffers, the context and the device. The deletions need the context to
    // be current.
    for (auto& [id, v] : voices_) {
        // A source can outlive its voice here; with 0 it gets a new voice at its next Play()
        // instead of holding an id that is gone.
        if (auto* s = v.source.Get()) s->voice_ = 0;
        if (v.al) {
            alSourceStop(v.al);
            alDeleteSources(1, &v.al);
        }
    }
    voices_.clear();
    listeners_.clear();
    if (!device_) {
        buffers_.clear();
        return;
    }
    for (unsigned s : freeOneShotSources_) alDeleteSources(1, &s);
    freeOneShotSources_.clear();
    for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
    buffers_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context_));
    alcCloseDevice(Dev(device_));
    context_ = nullptr;
    device_ = nullptr;
    deviceName_ = "null";
}

void AudioSystem::OnShutdown() { CloseDevice(); }

void AudioSystem::OnPause(bool paused) {
    enginePaused_ = paused;
    ApplyPause();
}

void AudioSystem::ApplyPause() {
    // Voices without an OpenAL source need no call, as OnBeginFrame checks Halted() before
    // advancing them.
    for (auto& [id, v] : voices_)
        if (v.al) SyncOutput(v);
}

// ---- voices -----------------------------------------------------------------

AudioSystem::Voice* AudioSystem::MainVoice(const AudioSource* s) {
    if (!s->voice_) return nullptr;
    auto it = voices_.find(s->voice_);
    return it == voices_.end() ? nullptr : &it->second;
}

AudioSystem::Voice* AudioSystem::NewVoice(AudioSource* s, bool oneShot) {
    Voice v;
    v.id = nextVoice_++;
    v.source.Reset(s);
    // The id is kept beside the reference so that a voice can be matched to its source by
    // comparing numbers, without resolving the reference.
    v.sourceId = s->InstanceId();
    v.oneShot = oneShot;
    if (device_) v.al = TakeOutputSource(oneShot);
    auto [it, ok] = voices_.emplace(v.id, std::move(v));
    return &it->second;
}

void AudioSystem::RemoveVoice(uint32_t id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    if (v.al) ReturnOutputSource(v.al, v.oneShot);
    // One-shots leave voice_ alone: it is cleared only when it names the voice being removed.
    if (auto* s = v.source.Get())
        if (s->voice_ == id) s->voice_ = 0;
    voices_.erase(it);
}

void AudioSystem::Start(Voice& v, double offset) {
    const double len = v.clip ? v.clip->length : 0.0;
    v.state = VoiceState::Playing;
    // A start position chosen earlier may lie beyond the clip now assigned, so it is held within 0
    // and the clip's length.
    v.position = std::clamp(offset, 0.0, std::max(0.0, len));
    v.started = ++startSerial_;
    if (!v.al) return;
    // OpenAL accepts a new buffer only on a source that is not playing or paused. The offset must
    // follow the buffer it refers to, and clearing alRunning makes SyncOutput issue a fresh play.
    alSourceStop(v.al);
    v.alRunning = false;
    alSourcei(v.al, AL_BUFFER, static_cast<ALint>(BufferFor(v.clip)));
    alSourcef(v.al, AL_SEC_OFFSET, static_cast<float>(v.position));
    SyncOutput(v);
}

void AudioSystem::Finish(Voice& v) {
    v.state = VoiceState::Stopped;
    v.position = 0;
    if (v.al && v.alRunning) alSourceStop(v.al);
    v.alRunning = false;
}

void AudioSystem::Refresh(Voice& v) {
    // Only a source that was told to run is asked. One waiting out a pause before its first play
    // is still in the initial state and would be taken for finished.
    if (!v.al || v.state != VoiceState::Playing || !v.alRunning) return;
    ALint st = AL_STOPPED;
    alGetSourcei(v.al, AL_SOURCE_STATE, &st);
    if (st == AL_STOPPED || st == AL_INITIAL) Finish(v);
}

void AudioSystem::SyncClipChange(const AudioSource* s) {
    Voice* v = MainVoice(s);
    // A clip swapped during play ends the old sound. Queries call this first, so they answer
    // correctly before the end of the frame.
    if (v && v->state != VoiceState::Stopped && v->clip != s->clip) Finish(*v);
}

void AudioSystem::SyncOutput(Voice& v) {
    AudioSource* s = v.source.Get();
    if (!v.al || !s) return;
    alSourcef(v.al, AL_GAIN, s->EffectiveVolume() * v.volumeScale);
    // OpenAL requires a pitch above 0, so a pitch of 0 is sent as 0.001.
    alSourcef(v.al, AL_PITCH, std::max(PitchOf(s), 0.001f));
    alSourcei(v.al, AL_LOOPING, (!v.oneShot && s->loop) ? AL_TRUE : AL_FALSE);
    float p[3] = {0, 0, 0};
    if (s->spatialBlend > 0) {
        alSourcei(v.al, AL_SOURCE_RELATIVE, AL_FALSE);
        ToAL(s->transform()->position(), p);
    } else {
        // With a position of 0 relative to the listener, a 2D sound stays centred wherever the
        // listener goes.
        alSourcei(v.al, AL_SOURCE_RELATIVE, AL_TRUE);
    }
    alSourcefv(v.al, AL_POSITION, p);
    // The voice's own state and the global halt are combined only here. A halt leaves the state at
    // Playing, so lifting it resumes exactly the voices that were not paused themselves.
    const bool want = v.state == VoiceState::Playing && !Halted();
    // Play is sent only on a change, because playing a source that already runs would restart it
    // from the beginning.
    if (want && !v.alRunning) {
        alSourcePlay(v.al);
        v.alRunning = true;
    } else if (!want && v.alRunning) {
        alSourcePause(v.al);
        v.alRunning = false;
    }
}

// ---- output resources -------------------------------------------------------

unsigned AudioSystem::BufferFor(const std::shared_ptr<AudioClip>& clip) {
    if (!device_ || !clip) return 0;
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) return it->second.buffer;
    ALuint b = 0;
    alGetError();
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) {
        Log::Error("Audio: cannot create a buffer for '" + clip->name + "'");
        return 0;
    }
    static const int16_t kSilence[2] = {0, 0};
    clip->EnsurePcm();
    // A clip without samples still gets one silent frame, 2 bytes for mono or 4 for stereo, so the
    // upload has data.
    const void* data = clip->pcm.empty() ? static_cast<const void*>(kSilence) : clip->pcm.data();
    ALsizei bytes = clip->pcm.empty() ? static_cast<ALsizei>(sizeof(int16_t) * clip->channels)
                                      : static_cast<ALsizei>(clip->pcm.size() * sizeof(int16_t));
    alBufferData(b, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data, bytes, clip->frequency);
    if (alGetError() != AL_NO_ERROR) {
        Log::Error("Audio: cannot upload '" + clip->name + "'");
        alDeleteBuffers(1, &b);
        return 0;
    }
    // Stored only after a successful upload; a failed clip is tried again at its next start.
    buffers_[clip.get()] = {clip, b};
    return b;
}

unsigned AudioSystem::TakeOutputSource(bool oneShot) {
    // One-shots come and go quickly, so their sources are reused. Old settings on them do no harm,
    // since SyncOutput sets gain, pitch, looping and position before playing.
    if (oneShot && !freeOneShotSources_.empty()) {
        unsigned s = freeOneShotSources_.back();
        freeOneShotSources_.pop_back();
        return s;
    }
    ALuint s = 0;
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR || !s) {
        if (!warnedNoOutputSource_) {
            Log::Warning("Audio: out of output sources; further voices play silently");
            warnedNoOutputSource_ = true;
        }
        // 0 means no output: the voice still lives and ends on time, driven by the clock in
        // OnBeginFrame.
        return 0;
    }
    return s;
}

void AudioSystem::ReturnOutputSource(unsigned al, bool oneShot) {
    alSourceStop(al);
    // Detaching the buffer keeps an idle source from blocking that buffer's deletion.
    alSourcei(al, AL_BUFFER, 0);
    if (oneShot && freeOneShotSources_.size() < static_cast<size_t>(kMaxOneShotVoices)) {
        freeOneShotSources_.push_back(al);
        return;
    }
    alDeleteSources(1, &al);
}

// ---- frame ------------------------------------------------------------------

void AudioSystem::OnBeginFrame() {
    // The null device's mixer clock: real time at the source's pitch.
    const double dt = Time::unscaledDeltaTime();
    const bool halted = Halted();
    std::vector<uint32_t> gone;
    for (auto& [id, v] : voices_) {
        AudioSource* s = v.source.Get();
        // The source object is gone, so its voice goes too, whatever state it is in.
        if (!s) {
            gone.push_back(id);
            continue;
        }
        if (v.state != VoiceState::Playing) continue;
        if (v.al) {
            Refresh(v);
        } else if (!halted) {
            const double len = v.clip ? v.clip->length : 0.0;
            const bool loops = !v.oneShot && s->loop;
            v.position += dt * PitchOf(s);
            // A clip of no length ends at once, which also keeps a zero divisor away from fmod.
            if (len <= 0) Finish(v);
            else if (v.position >= len) {
                // The remainder keeps the overshoot and covers several laps in a slow frame: 0.25
                // s into a 0.1 s loop becomes 0.05 s.
                if (loops) v.position = std::fmod(v.position, len);
                else Finish(v);
            }
        }
        if (v.oneShot && v.state == VoiceState::Stopped) gone.push_back(id);
    }
    for (auto id : gone) RemoveVoice(id);
}

void AudioSystem::OnEndOfFrame() {
    std::vector<uint32_t> gone;
    for (auto& [id, v] : voices_) {
        AudioSource* s = v.source.Get();
        if (!s || (v.oneShot && v.state == VoiceState::Stopped)) {
            gone.push_back(id);
            continue;
        }
        // Done before the sync, so a voice whose clip was replaced is already stopped and gets no
        // further play call.
        if (!v.oneShot) SyncClipChange(s);
        if (v.al) SyncOutput(v);
    }
    for (auto id : gone) RemoveVoice(id);
    if (!device_) return;
    AudioListener* l = ActiveListener();
    float p[3] = {0, 0, 0};
    // Forward and up for the case without a listener; forward is our +Z with its sign flipped for
    // OpenAL.
    float ori[6] = {0, 0, -1, 0, 1, 0};
    if (l) {
        ToAL(l->transform()->position(), p);
        ToAL(l->transform()->forward(), ori);
        ToAL(l->transform()->up(), ori + 3);
    }
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_ORIENTATION, ori);
}

// ---- sources ----------------------------------------------------------------

void AudioSystem::Record(AudioSource* s, const AudioClip& clip, float volumeScale, bool oneShot) {
    AudioPlay p;
    p.clip = clip.name;
    p.source = s->name();
    p.volume = s->volume * volumeScale;
    p.pitch = s->pitch;
    p.loop = !oneShot && s->loop;
    p.oneShot = oneShot;
    p.effectiveVolume = s->EffectiveVolume() * volumeScale;
    p.time = Time::unscaledTimeD();
    p.gameTime = Time::timeD();
    plays_.push_back(std::move(p));
    // The count goes on growing when old entries leave the list, so a reader can tell how many
    // plays it has missed.
    ++playCount_;
    while (plays_.size() > kMaxRecordedPlays) plays_.pop_front();
}

void AudioSystem::PlayClip(AudioSource* s) {
    if (!s->clip) return;
    Voice* v = MainVoice(s);
    if (!v) {
        v = NewVoice(s, false);
        s->voice_ = v->id;
    }
    // Only a stopped voice uses the position set by SetTime(); Play() on a playing or paused clip
    // restarts at 0. The offset is used once and then cleared.
    const double offset = v->state == VoiceState::Stopped ? v->startOffset : 0.0;
    v->startOffset = 0;
    v->clip = s->clip;
    Record(s, *s->clip, 1.f, false);
    Start(*v, offset);
}

void AudioSystem::PlayOneShot(AudioSource* s, const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip) return;
    if (!(volumeScale >= 0.f)) volumeScale = 0.f;
    // Recorded before the voice limit is applied, so a one-shot that finds no room still appears
    // among the plays.
    Record(s, *clip, volumeScale, true);

    int live = 0;
    Voice* victim = nullptr;
    int victimPriority = -1;
    for (auto& [id, v] : voices_) {
        if (!v.oneShot || v.state == VoiceState::Stopped) continue;
        ++live;
        AudioSource* o = v.source.Get();
        // A voice whose source is gone gets a number far above the 0..256 range and so gives way
        // first.
        int pr = o ? o->priority : 1 << 20;
        // The highest number loses, and among equals the oldest. With 128, 200 and 200 playing,
        // the earlier 200 is the candidate: a new sound at 200 replaces it, one at 210 is dropped.
        if (!victim || pr > victimPriority || (pr == victimPriority && v.started < victim->started)) {
            victim = &v;
            victimPriority = pr;
        }
    }
    if (live >= kMaxOneShotVoices && victim) {
        if (victimPriority < s->priority) return;   // every voice playing matters more
        // Removed before the new voice is made, so its OpenAL source can be handed straight on.
        RemoveVoice(victim->id);
    }
    Voice* v = NewVoice(s, true);
    v->clip = clip;
    v->volumeScale = volumeScale;
    Start(*v, 0);
}

void AudioSystem::StopAll(AudioSource* s) {
    const uint64_t sid = s->InstanceId();
    for (auto& [id, v] : voices_) {
        if (v.sourceId != sid) continue;
        Finish(v);
        v.startOffset = 0;
    }
}

void AudioSystem::PauseAll(AudioSource* s, bool paused) {
    const uint64_t sid = s->InstanceId();
    // A replaced clip is ended first; otherwise UnPause() would resume the old one.
    SyncClipChange(s);
    for (auto& [id, v] : voices_) {
        if (v.sourceId != sid) continue;
        // A sound that has just run out on the device must become Stopped here, or it would be
        // marked paused and start again on resume.
        Refresh(v);
        if (paused && v.state == VoiceState::Playing) v.state = VoiceState::Paused;
        else if (!paused && v.state == VoiceState::Paused) v.state = VoiceState::Playing;
        else continue;
        if (v.al) SyncOutput(v);
    }
}

void AudioSystem::Release(AudioSource* s) {
    const uint64_t sid = s->InstanceId();
    std::vector<uint32_t> ids;
    for (auto& [id, v] : voices_)
        if (v.sourceId == sid) ids.push_back(id);
    for (auto id : ids) RemoveVoice(id);
    // Cleared directly, without relying on RemoveVoice() to resolve the reference while the source
    // is being destroyed.
    s->voice_ = 0;
}

bool AudioSystem::IsPlaying(const AudioSource* s) {
    SyncClipChange(s);
    const uint64_t sid = s->InstanceId();
    for (auto& [id, v] : voices_) {
        if (v.sourceId != sid) continue;
        Refresh(v);
        // Paused voices do not count, but a global halt leaves the state at Playing, so this still
        // answers true during one.
        if (v.state == VoiceState::Playing) return true;
    }
    return false;
}

int AudioSystem::VoiceCount(const AudioSource* s) {
    SyncClipChange(s);
    const uint64_t sid = s->InstanceId();
    int n = 0;
    for (auto& [id, v] : voices_) {
        if (v.sourceId != sid) continue;
        Refresh(v);
        if (v.state == VoiceState::Playing) ++n;
    }
    return n;
}

int AudioSystem::PlayingVoiceCount() const {
    int n = 0;
    for (auto& [id, v] : voices_)
        if (v.state == VoiceState::Playing && v.source.Get()) ++n;
    return n;
}

unsigned AudioSystem::OutputSourceOf(const AudioSource* s) const {
    if (!s->voice_) return 0;
    auto it = voices_.find(s->voice_);
    return it == voices_.end() ? 0 : it->second.al;
}

float AudioSystem::TimeOf(const AudioSource* s) {
    SyncClipChange(s);
    Voice* v = MainVoice(s);
    if (!v) return 0.f;
    Refresh(*v);
    // A stopped voice reports where the next Play() will begin, which is 0 unless SetTime() chose
    // a position.
    if (v->state == VoiceState::Stopped) return static_cast<float>(v->startOffset);
    // On a device OpenAL keeps the time; position is advanced only for voices without an output
    // source.
    if (v->al) {
        ALfloat t = 0;
        alGetSourcef(v->al, AL_SEC_OFFSET, &t);
        return t;
    }
    return static_cast<float>(v->position);
}

void AudioSystem::SetTime(AudioSource* s, float seconds) {
    SyncClipChange(s);
    Voice* v = MainVoice(s);
    // Seeking before the first Play() creates the voice early, just to hold the start position.
    if (!v) {
        v = NewVoice(s, false);
        s->voice_ = v->id;
    }
    const double len = s->clip ? s->clip->length : 0.0;
    double t = seconds >= 0.f ? static_cast<double>(seconds) : 0.0;
    // Keeps the position just inside the clip: seeking to 5 s in a 2 s clip lands at 1.999999.
    // Negative and NaN times became 0 above, and without a clip the result is 0.
    t = std::min(t, std::max(0.0, len - 1e-6));
    if (v->state == VoiceState::Stopped) {
        v->startOffset = t;
        return;
    }
    v->position = t;
    if (v->al) alSourcef(v->al, AL_SEC_OFFSET, static_cast<float>(t));
}

// ---- listener ---------------------------------------------------------------

void AudioSystem::AddListener(AudioListener* l) {
    // Removing first prevents a double entry and puts a listener that is enabled again at the end,
    // behind those already active.
    RemoveListener(l);
    listeners_.emplace_back(l);
}

void AudioSystem::RemoveListener(AudioListener* l) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [l](const Ref<AudioListener>& r) { return !r.Get() || r.Get() == l; }),
                     listeners_.end());
}

AudioListener* AudioSystem::ActiveListener() const {
    // The list is in order of enabling, so the earliest listener that still exists wins.
    for (auto& r : listeners_)
        if (auto* l = r.Get()) return l;
    return nullptr;
}

Vector3 AudioSystem::ListenerPosition() const {
    if (auto* l = ActiveListener()) return l->transform()->position();
    WarnNoListenerOnce();
    return Vector3(0.f);
}

void AudioSystem::WarnNoListenerOnce() const {
    if (warnedNoListener_) return;
    warnedNoListener_ = true;
    Log::Warning("Audio: no AudioListener in the scene; 3D sounds are heard from the origin");
}

} // namespace engine
