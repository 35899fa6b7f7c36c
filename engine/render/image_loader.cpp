// PNG images as textures and sprites ("Sprites/Badge" -> Sprites/Badge.png).
// Nine-slice borders come from "Sprites/slices" (slices.json): resource path ->
// [left, bottom, right, top] in pixels.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/registry.h"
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
