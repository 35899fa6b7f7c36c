// PNG images as textures and sprites ("Sprites/Badge" -> Sprites/Badge.png).
// Nine-slice borders come from "Sprites/slices" (slices.json): resource path ->
// [left, bottom, right, top] in pixels.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/render/texture.h"

namespace engine {

bool DecodeImageFile(const std::string& file, int& w, int& h, std::vector<uint8_t>& px, std::string* error) {
    auto fail = [&](const char* why) {
        std::string line = "Image " + file + ": " + why;
        if (error) *error = line;
        else Log::Error(line);
        return false;
    };
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return fail(IMG_GetError());
    SDL_Surface* rgba = s->format->format == SDL_PIXELFORMAT_RGBA32 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba != s) SDL_FreeSurface(s);
    if (!rgba) return fail(SDL_GetError());
    w = rgba->w;
    h = rgba->h;
    px.resize(static_cast<size_t>(w) * h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y)
        std::memcpy(&px[static_cast<size_t>(y) * w * 4], static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, w * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

void PrepareImageDecoding() {
    // SDL_image loads its PNG support on first use, and SDL shares one pixel
    // format object per format between all surfaces, made by the first
    // surface that needs it and freed with the last (a list guarded by a lock
    // of SDL's own, which ThreadSanitizer cannot see and older SDLs lack).
    // Both done here, once, on the main thread, and the formats a decode
    // uses (what PNGs load as, and what they are converted to) kept for the
    // process: decoders on other threads then only read them.
    static const bool ready = [] {
        IMG_Init(IMG_INIT_PNG);
        for (Uint32 format : {SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_RGBA32}) SDL_AllocFormat(format);
        return true;
    }();
    (void)ready;
}

namespace {

// Width and height from the PNG signature and header chunk, without decoding;
// false when the file is no PNG.
bool ReadPngSize(const std::string& file, int& w, int& h) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint8_t head[24];
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n != sizeof head || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto be32 = [](const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; };
    uint32_t uw = be32(head + 16), uh = be32(head + 20);
    if (uw == 0 || uh == 0 || uw > 16384 || uh > 16384) return false;
    w = static_cast<int>(uw);
    h = static_cast<int>(uh);
    return true;
}

// Only the header is read at load; the pixels are decoded when first drawn
// or read, so images nobody shows cost no decoding and no memory.
std::shared_ptr<Texture> LoadPng(const std::string& file) {
    int w = 0, h = 0;
    if (!ReadPngSize(file, w, h)) {
        Log::Error("Image " + file + ": not a PNG image");
        return nullptr;
    }
    return Texture::FromFile(file, w, h);
}

Vector4 SliceBorder(const std::string& path) {
    auto table = Resources::Load<TextAsset>("Sprites/slices");
    if (!table) return Vector4(0.f);
    Json j = Json::parse(table->text, nullptr, false);
    if (!j.is_object()) {
        Log::Error("Sprites/slices.json: not a JSON object; sprites get no borders");
        return Vector4(0.f);
    }
    auto it = j.find(path);
    if (it == j.end()) return Vector4(0.f);
    const Json& b = *it;
    if (!b.is_array() || b.size() != 4 || !b[0].is_number() || !b[1].is_number() || !b[2].is_number() || !b[3].is_number()) {
        Log::Error("Sprites/slices.json: border of " + path + " is not [left, bottom, right, top]");
        return Vector4(0.f);
    }
    return {b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>()};
}

[[maybe_unused]] const bool kImageLoaders = [] {
    Resources::RegisterLoader<Texture>({".png"}, [](const std::string& file, const std::string&) -> std::shared_ptr<Asset> { return LoadPng(file); });
    // A sprite shares the texture asset of the same path.
    Resources::RegisterLoader<Sprite>({".png"}, [](const std::string&, const std::string& path) -> std::shared_ptr<Asset> {
        auto tex = Resources::Load<Texture>(path);
        if (!tex) return nullptr;
        auto sprite = Sprite::FromTexture(tex);
        sprite->border = SliceBorder(path);
        return sprite;
    });
    return true;
}();

} // namespace

} // namespace engine
