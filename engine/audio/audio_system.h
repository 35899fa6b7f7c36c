#pragma once
// The audio output: an OpenAL Soft device, or, headless and whenever no
// output device opens, a null device of ours that plays nothing but keeps
// every source's position and state in real (unscaled) engine time.
// Either way every play is recorded for tests (Plays()).
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace engine {

// One Play() or PlayOneShot() as requested.
struct AudioPlay {
    std::string clip;           // clip name
    std::string source;         // name of the source's object
    float volume = 1;           // source volume (times the one-shot's scale)
    float pitch = 1;
    bool loop = false;
    bool oneShot = false;
    float effectiveVolume = 1;  // gain sent to the output at the start
    double time = 0;            // unscaled engine time of the request
    double gameTime = 0;        // scaled (game) time of the request
};

class AudioSystem : public EngineSystem {
public:
    // Overlapping one-shots across all sources; past this the least important
    // (highest priority value, then oldest) gives way.
    static constexpr int kMaxOneShotVoices = 32;
    // The play record keeps the latest this many entries.
    static constexpr size_t kMaxRecordedPlays = 100000;

    AudioSystem();
    ~AudioSystem() override;

    // The running engine's audio system (none outside an engine).
    static AudioSystem* Get() { return instance_; }
    // Tests of the OpenAL path: open the output device even when headless.
    // Read when an engine starts.
    static void SetOutputDeviceWhenHeadless(bool on) { outputWhenHeadless_ = on; }

    bool IsNullDevice() const { return device_ == nullptr; }
    std::string DeviceName() const { return deviceName_; }
    // Every request in order, one-shots that the voice cap dropped included.
    const std::deque<AudioPlay>& Plays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }
    // Plays recorded since the engine started, the ones the record let go included.
    uint64_t PlayCount() const { return playCount_; }
    // Voices playing now, over all sources (paused ones excluded).
    int PlayingVoiceCount() const;
    // OpenAL source behind a source's clip voice, 0 on the null device.
    unsigned OutputSourceOf(const AudioSource* s) const;

    void OnInit(const EngineOptions& options) override;
    void OnBeginFrame() override;
    void OnEndOfFrame() override;
    void OnPause(bool paused) override;
    void OnShutdown() override;

    // Used by AudioSource and AudioListener.
    void PlayClip(AudioSource* s);
    void PlayOneShot(AudioSource* s, const std::shared_ptr<AudioClip>& clip, float volumeScale);
    void StopAll(AudioSource* s);
    void PauseAll(AudioSource* s, bool paused);
    void Release(AudioSource* s);
    bool IsPlaying(const AudioSource* s);
    int VoiceCount(const AudioSource* s);
    float TimeOf(const AudioSource* s);
    void SetTime(AudioSource* s, float seconds);
    void AddListener(AudioListener* l);
    void RemoveListener(AudioListener* l);
    AudioListener* ActiveListener() const;
    Vector3 ListenerPosition() const;
    void ApplyPause();

private:
    enum class VoiceState { Stopped, Playing, Paused };
    struct Voice {
        uint32_t id = 0;
        Ref<AudioSource> source;
        uint64_t sourceId = 0;
        std::shared_ptr<AudioClip> clip;
        bool oneShot = false;
        float volumeScale = 1;
        VoiceState state = VoiceState::Stopped;
        double position = 0;       // seconds into the clip (the null device's clock)
        double startOffset = 0;    // where the next start begins (SetTime before Play)
        uint64_t started = 0;      // start serial, for giving way
        unsigned al = 0;           // OpenAL source, 0 when simulated
        bool alRunning = false;    // the OpenAL source was told to play
    };

    Voice* MainVoice(const AudioSource* s);
    Voice* NewVoice(AudioSource* s, bool oneShot);
    void Start(Voice& v, double offset);
    void Finish(Voice& v);
    void RemoveVoice(uint32_t id);
    void Refresh(Voice& v);          // end detection on the output device
    void SyncOutput(Voice& v);       // gain, pitch, loop, position, running state
    void SyncClipChange(const AudioSource* s);
    bool Halted() const { return AudioListener::pause() || enginePaused_; }
    void Record(AudioSource* s, const AudioClip& clip, float volumeScale, bool oneShot);
    unsigned BufferFor(const std::shared_ptr<AudioClip>& clip);
    unsigned TakeOutputSource(bool oneShot);
    void ReturnOutputSource(unsigned al, bool oneShot);
    void CloseDevice();
    void WarnNoListenerOnce() const;

    std::unordered_map<uint32_t, Voice> voices_;
    uint32_t nextVoice_ = 1;
    uint64_t startSerial_ = 0;
    std::deque<AudioPlay> plays_;
    uint64_t playCount_ = 0;
    std::vector<Ref<AudioListener>> listeners_;
    bool enginePaused_ = false;
    mutable bool warnedNoListener_ = false;
    bool warnedNoOutputSource_ = false;

    void* device_ = nullptr;    // ALCdevice
    void* context_ = nullptr;   // ALCcontext
    std::string deviceName_ = "null";
    struct CachedBuffer {
        std::shared_ptr<AudioClip> clip;   // kept alive while the buffer exists
        unsigned buffer = 0;
    };
    std::unordered_map<const AudioClip*, CachedBuffer> buffers_;
    std::vector<unsigned> freeOneShotSources_;
    int oneShotSourcesMade_ = 0;

    static inline AudioSystem* instance_ = nullptr;
    static inline bool outputWhenHeadless_ = false;
};

} // namespace engine
