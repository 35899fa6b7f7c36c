// PNG images as textures and sprites ("Sprites/Badge" -> Sprites/Badge.png).
// Nine-slice borders come from "Sprites/slices" (slices.json): resource path ->
// [left, bottom, right, top] in pixels.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <png.h>

#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// True for an 8-bit RGB or RGBA PNG file whose chunks before the pixels ask
// for nothing beyond plain sRGB values: no gamma other than sRGB's, no
// colour profile or end points, no transparent colour.
bool IsPlainPng(std::FILE* f) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint8_t head[33];
    if (std::fread(head, 1, sizeof head, f) != sizeof head || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    const uint8_t depth = head[24], colourType = head[25];
    if (depth != 8 || (colourType != 2 && colourType != 6)) return false;
    auto be32 = [](const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; };
    for (int chunks = 0; chunks < 256; ++chunks) {
        uint8_t c[8];
        if (std::fread(c, 1, sizeof c, f) != sizeof c) return false;
        const uint32_t length = be32(c);
        if (length > (1u << 30)) return false;
        if (std::memcmp(c + 4, "IDAT", 4) == 0) return true;
        if (std::memcmp(c + 4, "tRNS", 4) == 0 || std::memcmp(c + 4, "iCCP", 4) == 0 || std::memcmp(c + 4, "cHRM", 4) == 0) return false;
        if (std::memcmp(c + 4, "gAMA", 4) == 0) {
            uint8_t g[4];
            if (length != 4 || std::fread(g, 1, 4, f) != 4 || be32(g) != 45455) return false;
            if (std::fseek(f, 4, SEEK_CUR) != 0) return false;
            continue;
        }
        if (std::fseek(f, static_cast<long>(length) + 4, SEEK_CUR) != 0) return false;
    }
    return false;
}

// Plain PNG files (every image the game ships) decode with libpng straight
// into the pixel rows: no SDL surface and no converted copy sit beside the
// pixels while they decode. False for any other file (grey, palette, 16-bit,
// gamma, a transparent colour, a broken file): those go through SDL_image
// as before, which also reports the failures.
bool DecodePngDirect(const std::string& file, int& w, int& h, std::vector<uint8_t>& px) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    const bool plain = IsPlainPng(f);
    std::fclose(f);
    if (!plain) return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file.c_str())) return false;
    if (img.width == 0 || img.height == 0 || img.width > 16384 || img.height > 16384) {
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    w = static_cast<int>(img.width);
    h = static_cast<int>(img.height);
    px = std::move(out);
    return true;
}

// What every other file takes.
bool DecodeImageFileWithSdl(const std::string& file, int& w, int& h, std::vector<uint8_t>& px, std::string* error) {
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

} // namespace

bool DecodeImageFile(const std::string& file, int& w, int& h, std::vector<uint8_t>& px, std::string* error) {
    if (DecodePngDirect(file, w, h, px)) return true;
    return DecodeImageFileWithSdl(file, w, h, px, error);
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
