// PNG files load as sprites ("Sprites/UI/Button" -> resources/Sprites/UI/Button.png).
// An optional "<file>.png.json" beside it gives nine-slice borders in pixels:
//   {"border": [left, bottom, right, top]}
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

std::shared_ptr<Texture> LoadPng(const std::string& file) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) {
        Log::Error("Sprite " + file + ": " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) {
        Log::Error("Sprite " + file + ": " + SDL_GetError());
        return nullptr;
    }
    std::vector<uint8_t> px(static_cast<size_t>(s->w) * s->h * 4);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&px[static_cast<size_t>(y) * s->w * 4], static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch, static_cast<size_t>(s->w) * 4);
    SDL_UnlockSurface(s);
    auto t = Texture::FromRGBA(s->w, s->h, std::move(px));
    SDL_FreeSurface(s);
    return t;
}

[[maybe_unused]] const bool kSpriteLoader = [] {
    Resources::RegisterLoader<Sprite>({".png"}, [](const std::string& file, const std::string& path) -> std::shared_ptr<Asset> {
        auto tex = LoadPng(file);
        if (!tex) return nullptr;
        tex->path = path;
        auto sprite = Sprite::FromTexture(tex);
        sprite->path = path;
        std::string meta;
        if (ReadFile(file + ".json", meta)) {
            Json j = Json::parse(meta, nullptr, false);
            if (j.is_object() && j.contains("border") && j["border"].is_array() && j["border"].size() == 4) {
                for (int i = 0; i < 4; ++i)
                    if (j["border"][i].is_number()) sprite->border[i] = j["border"][i].get<float>();
            } else {
                Log::Warning("Sprite " + file + ".json: expected {\"border\": [left, bottom, right, top]}");
            }
        }
        return sprite;
    });
    return true;
}();

} // namespace
} // namespace engine
