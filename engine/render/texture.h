#pragma once
// Images on the CPU side; the renderer uploads them on first use. Works
// without any GL context, so UI logic and tests can use them headless.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/data/resources.h"

namespace engine {

class Texture : public Asset {
public:
    int width = 0, height = 0;
    // width * height * 4, rows top to bottom. A texture read from a file (or
    // made by a generator) decodes (makes) its pixels on first need
    // (EnsurePixels) and may drop them once the renderer holds its own copy;
    // they are made again when asked for.
    mutable std::vector<uint8_t> rgba;
    std::string source;   // the image file behind the pixels, when there is one
    bool linearFilter = true;
    bool wrapRepeat = false;   // tiling textures of materials; UI images clamp
    // Bumped when pixels change so the renderer re-uploads.
    uint64_t version = 1;
    // Renderer-owned GL handle (0 until uploaded).
    unsigned glHandle = 0;
    uint64_t uploadedVersion = 0;
    uint64_t glGeneration = 0;   // context the handle belongs to

    static std::shared_ptr<Texture> FromRGBA(int w, int h, std::vector<uint8_t> pixels);
    // A texture whose pixels are decoded from `file` when first needed.
    static std::shared_ptr<Texture> FromFile(const std::string& file, int w, int h);
    // Pixels that can be made again at will (text drawn from its string):
    // `make` fills w * h * 4 bytes, or returns false when it cannot. It is
    // called now and again whenever the dropped pixels are needed, on the
    // thread that asks for them.
    using PixelGenerator = std::function<bool(std::vector<uint8_t>&)>;
    static std::shared_ptr<Texture> FromGenerator(int w, int h, PixelGenerator make);
    // Makes `rgba` hold the pixels (decoding them from the file if they were
    // dropped or never read); false when there are none to be had.
    bool EnsurePixels() const;
    // Starts decoding the file's pixels on a worker thread, for a texture
    // about to be drawn; EnsurePixels then waits for them. Does nothing when
    // the pixels are there or on their way. Pixels decoded ahead and not
    // asked for within the keep time (two seconds) are given back.
    void Prefetch() const;
    // Bytes of pixels decoded ahead and not asked for yet, over all textures.
    static size_t PrefetchedBytes();
    static void SetPrefetchKeepTime(std::chrono::milliseconds keep);
    // Drops the CPU pixels when they can be made again unchanged: the
    // texture comes from a file or a generator and nobody has written to
    // them since.
    void ReleasePixels();
    // The pixels are here, or can be made again from the file or generator.
    bool CanRestorePixels() const;
    static std::shared_ptr<Texture> Solid(const Color& c, int w = 1, int h = 1);
    Color GetPixel(int x, int y) const;
    ~Texture() override;

    struct PendingDecode;   // a decode ahead, shared with the decoding thread

private:
    mutable std::shared_ptr<PendingDecode> pending_;
    PixelGenerator generator_;
    mutable uint64_t decodedVersion_ = 0;   // version the decoded pixels belong to
    mutable bool decodeFailed_ = false;
};

// Decodes an image file into RGBA rows, top to bottom; false when it cannot,
// with the reason logged, or put in `error` when one is given (worker threads
// do not log). Safe on any thread once PrepareImageDecoding has run on the
// main thread.
bool DecodeImageFile(const std::string& file, int& w, int& h, std::vector<uint8_t>& rgba, std::string* error = nullptr);
void PrepareImageDecoding();

// A region of a texture ("Sprites/..." PNG files load as one sprite each).
class Sprite : public Asset {
public:
    std::shared_ptr<Texture> texture;
    Vector4 uv{0, 0, 1, 1};        // u0, v0, u1, v1 (v from the top)
    Vector4 border{0, 0, 0, 0};    // nine-slice borders in pixels: left, bottom, right, top
    Vector2 size() const { return texture ? Vector2(texture->width * (uv.z - uv.x), texture->height * (uv.w - uv.y)) : Vector2(0.f); }
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> t);
};

// Called by the renderer when a texture dies so its GL handle is freed.
void SetTextureReleaseHook(void (*hook)(unsigned));
// The renderer's current context; handles made in an older one are not freed
// through the hook (they died with their context).
void SetTextureGLGeneration(uint64_t generation);

} // namespace engine
