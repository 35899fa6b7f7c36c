/*
 * Turns WAV data into clips of 16-bit samples, either at once through SDL or on demand. The
 * registered loader first reads only the chunk headers: a plain 16-bit file gives a clip with its
 * shape and source path but no samples, and EnsurePcm decodes that file later through LoadWav.
 * Other files go straight to Decode, which ends in Create, where the sample vector is made to fit
 * the shape. The size of pcm serves as the loaded mark: it equals samples * channels once a clip
 * is filled.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "engine/core/log.h"

namespace engine {

namespace {

// "Sounds/Effects/Punch1" gives "Punch1"; a path without a slash comes back whole.
std::string LastSegment(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Takes ownership of the SDL_RWops.
std::shared_ptr<AudioClip> Decode(SDL_RWops* rw, const std::string& name, const std::string& what) {
    if (!rw) {
        Log::Error("AudioClip: cannot read " + what + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec wavFormat;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    // The 1 hands rw to SDL, which closes it on success and failure alike, so no path here does.
    // After success buf belongs to SDL's allocator and must reach SDL_FreeWAV on each way out.
    if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &buf, &len)) {
        Log::Error("AudioClip: cannot read " + what + ": " + SDL_GetError());
        return nullptr;
    }
    const int outChannels = wavFormat.channels == 1 ? 1 : 2;
    SDL_AudioCVT cvt;
    // The sample rate is the same on both sides, so only the sample format and channel count can
    // change. The result is 0 when the data already fits and negative when SDL has no conversion.
    int need = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS, outChannels, wavFormat.freq);
    if (need < 0) {
        Log::Error("AudioClip: cannot convert " + what + ": " + SDL_GetError());
        SDL_FreeWAV(buf);
        return nullptr;
    }
    std::vector<Uint8> work;
    size_t outBytes = len;
    if (need == 0) {
        work.assign(buf, buf + len);
    } else {
        cvt.len = static_cast<int>(len);
        // SDL converts in place and may need more room on the way than the input takes; len_mult
        // is that factor. With a factor of 2, 1000 input bytes get a 2000-byte buffer. The final
        // size is read from len_cvt afterwards.
        work.resize(static_cast<size_t>(len) * static_cast<size_t>(cvt.len_mult));
        std::memcpy(work.data(), buf, len);
        cvt.buf = work.data();
        if (SDL_ConvertAudio(&cvt) != 0) {
            Log::Error("AudioClip: cannot convert " + what + ": " + SDL_GetError());
            SDL_FreeWAV(buf);
            return nullptr;
        }
        outBytes = static_cast<size_t>(cvt.len_cvt);
    }
    SDL_FreeWAV(buf);

    const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(outChannels);
    // The division drops an incomplete last frame: 4410 bytes of stereo at 4 bytes a frame make
    // 1102 frames, and 2 bytes are left out.
    const int frames = static_cast<int>(outBytes / frameBytes);
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * outChannels);
    if (!pcm.empty()) std::memcpy(pcm.data(), work.data(), pcm.size() * sizeof(int16_t));
    return AudioClip::Create(name, frames, outChannels, wavFormat.freq, std::move(pcm));
}

// The shape of a plain 16-bit PCM WAV (mono or stereo) from its chunks, when
// the whole data chunk is in the file; anything else is decoded at once.
bool ReadPlainWavShape(const std::string& file, int& channels, int& frequency, int& frames) {
    // The out parameters may already be written when the result is false, so they count only after
    // true.
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    auto u16 = [](const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); };
    // The top byte is widened before its shift, because shifting a value of 0x80 or more by 24
    // would overflow a signed int.
    auto u32 = [](const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<uint32_t>(p[3]) << 24); };
    bool ok = false, haveFormat = false;
    uint8_t head[12];
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        std::rewind(f);
        if (size > 12 && std::fread(head, 1, 12, f) == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
            long at = 12;
            uint8_t chunk[8];
            while (at + 8 <= size && std::fseek(f, at, SEEK_SET) == 0 && std::fread(chunk, 1, 8, f) == 8) {
                const uint32_t n = u32(chunk + 4);
                if (std::memcmp(chunk, "fmt ", 4) == 0) {
                    uint8_t fmt[16];
                    if (n < 16 || std::fread(fmt, 1, 16, f) != 16) break;
                    const uint32_t tag = u16(fmt), ch = u16(fmt + 2), rate = u32(fmt + 4), align = u16(fmt + 12), bits = u16(fmt + 14);
                    // A frame must be exactly 2 bytes per channel, which the frame count below
                    // relies on. Refusing a rate of 0 also protects the loader's division by
                    // frequency.
                    if (tag != 1 || bits != 16 || (ch != 1 && ch != 2) || align != 2 * ch || rate < 1 || rate > 1000000) break;
                    channels = static_cast<int>(ch);
                    frequency = static_cast<int>(rate);
                    haveFormat = true;
                } else if (std::memcmp(chunk, "data", 4) == 0) {
                    // The format has to come first, since the channel count turns bytes into
                    // frames: 176400 bytes of stereo are 44100 frames.
                    if (!haveFormat || at + 8 + static_cast<long>(n) > size) break;
                    frames = static_cast<int>(n / (2u * static_cast<uint32_t>(channels)));
                    ok = true;
                    break;
                }
                // Chunks are padded to an even length that their size field leaves out: a 5-byte
                // chunk moves the position by 8 + 5 + 1 = 14.
                at += 8 + static_cast<long>(n) + (n & 1);
            }
        }
    }
    std::fclose(f);
    return ok;
}

// Runs during static initialization, so the loader is registered without a call from elsewhere;
// the bool exists only to trigger it.
[[maybe_unused]] const bool kWavLoader = [] {
    Resources::RegisterLoader<AudioClip>({".wav"}, [](const std::string& file, const std::string& path) -> std::shared_ptr<Asset> {
        int channels = 0, frequency = 0, frames = 0;
        if (!ReadPlainWavShape(file, channels, frequency, frames)) return AudioClip::LoadWav(file, LastSegment(path));
        auto clip = std::make_shared<AudioClip>();
        clip->name = LastSegment(path);
        clip->frequency = frequency;
        clip->channels = channels;
        clip->samples = frames;
        clip->length = static_cast<float>(static_cast<double>(frames) / frequency);
        clip->source = file;
        return clip;
    });
    return true;
}();

} // namespace

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int samples, int channels, int frequency,
                                             std::vector<int16_t> pcm) {
    // Checked before anything is computed, as length divides by frequency and the vector size is
    // built from samples and channels.
    if ((channels != 1 && channels != 2) || frequency < 1 || samples < 0) {
        Log::Error("AudioClip: cannot create '" + name + "' with " + std::to_string(channels) + " channels, " +
                   std::to_string(frequency) + " Hz and " + std::to_string(samples) + " samples");
        return nullptr;
    }
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->frequency = frequency;
    c->channels = channels;
    c->samples = samples;
    c->length = static_cast<float>(static_cast<double>(samples) / frequency);
    c->pcm = std::move(pcm);
    c->pcm.resize(static_cast<size_t>(samples) * static_cast<size_t>(channels), 0);
    return c;
}

bool AudioClip::EnsurePcm() const {
    const size_t want = static_cast<size_t>(samples) * static_cast<size_t>(channels);
    // A clip of 0 samples wants 0 values and returns here without touching its file.
    if (pcm.size() == want) return true;
    if (source.empty()) {
        pcm.resize(want, 0);
        return false;
    }
    auto full = LoadWav(source, name);
    // Only channels and frequency must still match. A different sample count passes, and the
    // resize below cuts or pads it so that samples and length stay true.
    if (!full || full->channels != channels || full->frequency != frequency) {
        if (full) Log::Error("AudioClip: " + source + " changed since it was loaded; it plays silent");
        // The silence has the full size, so later calls return early instead of opening the file
        // again.
        pcm.assign(want, 0);
        return false;
    }
    pcm = std::move(full->pcm);
    pcm.resize(want, 0);
    return true;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& file, const std::string& name) {
    return Decode(SDL_RWFromFile(file.c_str(), "rb"), name, file);
}

std::shared_ptr<AudioClip> AudioClip::LoadWavFromMemory(const void* data, size_t size, const std::string& name) {
    return Decode(SDL_RWFromConstMem(data, static_cast<int>(size)), name, "'" + name + "'");
}

} // namespace engine
