#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <cstring>

#include "engine/core/log.h"

namespace engine {

namespace {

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
    if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &buf, &len)) {
        Log::Error("AudioClip: cannot read " + what + ": " + SDL_GetError());
        return nullptr;
    }
    const int outChannels = wavFormat.channels == 1 ? 1 : 2;
    SDL_AudioCVT cvt;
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
    const int frames = static_cast<int>(outBytes / frameBytes);
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * outChannels);
    if (!pcm.empty()) std::memcpy(pcm.data(), work.data(), pcm.size() * sizeof(int16_t));
    return AudioClip::Create(name, frames, outChannels, wavFormat.freq, std::move(pcm));
}

[[maybe_unused]] const bool kWavLoader = [] {
    Resources::RegisterLoader<AudioClip>({".wav"}, [](const std::string& file, const std::string& path) -> std::shared_ptr<Asset> {
        return AudioClip::LoadWav(file, LastSegment(path));
    });
    return true;
}();

} // namespace

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int samples, int channels, int frequency,
                                             std::vector<int16_t> pcm) {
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

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& file, const std::string& name) {
    return Decode(SDL_RWFromFile(file.c_str(), "rb"), name, file);
}

std::shared_ptr<AudioClip> AudioClip::LoadWavFromMemory(const void* data, size_t size, const std::string& name) {
    return Decode(SDL_RWFromConstMem(data, static_cast<int>(size)), name, "'" + name + "'");
}

} // namespace engine
