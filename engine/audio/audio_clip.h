#pragma once
// Sound data in memory: 16-bit PCM, mono or stereo, interleaved. Clips load
// from WAV files under the resource root ("Sounds/Effects/Punch1") and are
// shared; the output device uploads each one once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/resources.h"

namespace engine {

class AudioClip : public Asset {
public:
    std::string name;            // last segment of the resource path
    int frequency = 0;           // sample frames per second
    int channels = 0;            // 1 or 2
    int samples = 0;             // sample frames (per channel)
    float length = 0;            // seconds: samples / frequency
    // samples * channels values, interleaved. A clip read from a plain 16-bit
    // WAV file knows its shape from the header and decodes these on first
    // need (EnsurePcm): most clips are never played, and a headless run plays
    // none on a device.
    mutable std::vector<int16_t> pcm;
    std::string source;          // the file behind a clip whose samples are read on demand
    // Makes `pcm` hold the samples; false (silence) when the file cannot be read again.
    bool EnsurePcm() const;

    // A clip from raw PCM (tests, generated sounds). `pcm` is padded with
    // silence or cut to samples * channels. None, with an error logged, for
    // a channel count other than 1 or 2, a frequency below 1 or negative samples.
    static std::shared_ptr<AudioClip> Create(const std::string& name, int samples, int channels, int frequency,
                                             std::vector<int16_t> pcm = {});
    // Decodes any WAV that SDL reads (PCM 8/16/24/32, float, ADPCM, ...) and
    // converts it to 16-bit, keeping mono as mono and folding more channels
    // into stereo. None, with an error naming the file, when it cannot be read.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& file, const std::string& name);
    static std::shared_ptr<AudioClip> LoadWavFromMemory(const void* data, size_t size, const std::string& name);
};

} // namespace engine
