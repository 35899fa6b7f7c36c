// PNG images as textures and sprites ("Sprites/Badge" -> Sprites/Badge.png).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

std::shared_ptr<Texture> LoadPng(const std::string& file) {
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) {
        Log::Error("Image " + file + ": " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) {
        Log::Error("Image " + file + ": " + SDL_GetError());
        return nullptr;
    }
    std::vector<uint8_t> px(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&px[static_cast<size_t>(y) * rgba->w * 4], static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, rgba->w * 4);
    SDL_UnlockSurface(rgba);
    auto t = Texture::FromRGBA(rgba->w, rgba->h, std::move(px));
    SDL_FreeSurface(rgba);
    return t;
}

[[maybe_unused]] const bool kImageLoaders = [] {
    Resources::RegisterLoader<Texture>({".png"}, [](const std::string& file, const std::string&) -> std::shared_ptr<Asset> { return LoadPng(file); });
    // A sprite shares the texture asset of the same path.
    Resources::RegisterLoader<Sprite>({".png"}, [](const std::string&, const std::string& path) -> std::shared_ptr<Asset> {
        auto tex = Resources::Load<Texture>(path);
        if (!tex) return nullptr;
        return Sprite::FromTexture(tex);
    });
    return true;
}();

} // namespace

} // namespace engine
