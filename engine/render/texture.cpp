/*
 * Keeps the CPU pixels of textures and makes them on demand, and also holds the list of overlay
 * drawers. A texture starts with ready pixels, a file name or a generator; EnsurePixels fills rgba
 * from whichever it has, and ReleasePixels empties it again when the same bytes can be remade.
 * Prefetch hands a file to the decode pool through a PendingDecode that texture and worker share,
 * and EnsurePixels later waits on that job and moves its pixels out. Only the job and the pool
 * have locks: rgba, pending_ and the overlay list have none, so they must not be touched from two
 * threads at once.
 */
#include "engine/render/texture.h"

#include <SDL2/SDL_thread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/render/overlay.h"

namespace engine {

namespace {
void (*g_release)(unsigned) = nullptr;
uint64_t g_generation = 0;
struct OverlayEntry { int token; int order; Overlays::Drawer drawer; };
// Built on the first call, so another file's static initialiser can add an overlay before this
// file's own globals would have been set up.
std::vector<OverlayEntry>& Entries() { static std::vector<OverlayEntry> v; return v; }
int g_nextOverlay = 1;
}

// The mutex guards every field. The texture and the queue each hold a reference, so a texture may
// die while its file is still being decoded.
struct Texture::PendingDecode {
    std::mutex m;
    std::condition_variable cv;
    bool done = false, ok = false;
    bool dropped = false;   // decoded, not asked for in time, and given back
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string error;
    std::chrono::steady_clock::time_point doneAt;
};

namespace {

// A few threads that decode image files ahead of their first draw. They are
// SDL's threads, not std::thread: a failed decode leaves its reason in SDL's
// per-thread error text, which SDL frees only when a thread it made ends.
// Pixels decoded ahead for an image that is then not drawn (enabled but
// hidden) would otherwise stay as long as the texture lives: those not asked
// for within a couple of seconds are given back, and decoded again if they
// ever are.
class DecodePool {
public:
    using Job = Texture::PendingDecode;

    static DecodePool& Get() {
        static DecodePool pool;
        return pool;
    }
    // False when no thread could be made.
    bool Post(std::shared_ptr<Job> job, std::string file) {
        std::lock_guard<std::mutex> l(m_);
        if (threads_.empty()) {
            // A quarter of the hardware threads, from 1 to 3: 8 gives 2, 16 gives 4 and is cut to
            // 3, and an unknown count of 0 still gives 1. The threads are made on the first Post;
            // if none could be made, the next Post tries again.
            unsigned n = std::clamp(std::thread::hardware_concurrency() / 4, 1u, 3u);
            for (unsigned i = 0; i < n; ++i)
                if (SDL_Thread* t = SDL_CreateThread(&DecodePool::Entry, "image decoder", this)) threads_.push_back(t);
        }
        if (threads_.empty()) return false;
        jobs_.push_back({std::move(job), std::move(file)});
        cv_.notify_one();
        return true;
    }
    void SetKeepTime(std::chrono::milliseconds keep) {
        std::lock_guard<std::mutex> l(m_);
        // At least 1 ms, because idle threads sleep for keep_ and a zero would make them spin. The
        // notify makes them start a new wait with the new time.
        keep_ = std::max(keep, std::chrono::milliseconds(1));
        cv_.notify_all();
    }
    size_t HeldBytes() {
        std::lock_guard<std::mutex> l(m_);
        size_t bytes = 0;
        for (auto& w : decoded_)
            if (auto job = w.lock()) {
                // Lock order is the pool's mutex first, then the job's, as in GiveBackUnclaimed.
                // Code holding a job's mutex must not call into the pool.
                std::lock_guard<std::mutex> jl(job->m);
                bytes += job->px.size();
            }
        return bytes;
    }
    ~DecodePool() {
        {
            std::lock_guard<std::mutex> l(m_);
            stop_ = true;
        }
        cv_.notify_all();
        // Waits without holding m_, which the threads need to finish. They leave only once the
        // queue is empty, so jobs still queued are decoded first.
        for (SDL_Thread* t : threads_) SDL_WaitThread(t, nullptr);
    }

private:
    struct Queued {
        std::shared_ptr<Job> job;
        std::string file;
    };
    static int Entry(void* self) {
        static_cast<DecodePool*>(self)->Run();
        return 0;
    }
    void Run() {
        for (;;) {
            // Declared inside the loop so its reference to the job ends with each turn; an idle
            // worker would otherwise keep the last job's pixels alive.
            Queued q;
            {
                std::unique_lock<std::mutex> l(m_);
                // Idle threads wake now and then to give back what nobody asked for.
                while (!stop_ && jobs_.empty())
                    if (cv_.wait_for(l, keep_) == std::cv_status::timeout) GiveBackUnclaimed();
                if (jobs_.empty()) return;
                q = std::move(jobs_.front());
                jobs_.pop_front();
                // Swept here too, since a thread that always finds work never reaches the timeout
                // above.
                GiveBackUnclaimed();
            }
            // Runs without m_, so other threads can post and decode meanwhile.
            Decode(*q.job, q.file);
            std::lock_guard<std::mutex> l(m_);
            decoded_.push_back(q.job);
        }
    }
    static void Decode(Job& job, const std::string& file) {
        std::string error;
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        // Decodes into locals and takes the job's lock only to hand over the result, so a caller
        // checking the job is not held up by the decoding itself.
        bool ok = DecodeImageFile(file, w, h, px, &error);
        std::lock_guard<std::mutex> l(job.m);
        job.ok = ok;
        job.w = w;
        job.h = h;
        job.px = std::move(px);
        job.error = std::move(error);
        job.done = true;
        job.doneAt = std::chrono::steady_clock::now();
        job.cv.notify_all();
    }
    // With m_ held: gives back the pixels of decodes finished a while ago and
    // not taken; forgets those taken, failed, or whose texture is gone.
    void GiveBackUnclaimed() {
        const auto now = std::chrono::steady_clock::now();
        for (auto it = decoded_.begin(); it != decoded_.end();) {
            std::shared_ptr<Job> job = it->lock();
            bool forget = !job;
            if (job) {
                std::lock_guard<std::mutex> l(job->m);
                if (job->px.empty()) {
                    forget = true;
                } else if (now - job->doneAt >= keep_) {
                    // Swapping with an empty vector frees the memory; clear() would keep the
                    // capacity.
                    std::vector<uint8_t>().swap(job->px);
                    job->dropped = true;
                    forget = true;
                }
            }
            it = forget ? decoded_.erase(it) : it + 1;
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Queued> jobs_;
    std::deque<std::weak_ptr<Job>> decoded_;
    std::chrono::milliseconds keep_{2000};
    std::vector<SDL_Thread*> threads_;
    bool stop_ = false;
};

} // namespace

size_t Texture::PrefetchedBytes() { return DecodePool::Get().HeldBytes(); }
void Texture::SetPrefetchKeepTime(std::chrono::milliseconds keep) { DecodePool::Get().SetKeepTime(keep); }

void SetTextureReleaseHook(void (*hook)(unsigned)) { g_release = hook; }
void SetTextureGLGeneration(uint64_t generation) { g_generation = generation; }

Texture::~Texture() {
    // A handle from an older context is skipped because the same number may by now name a
    // different texture in the current one.
    if (glHandle && g_release && glGeneration == g_generation) g_release(glHandle);
}

std::shared_ptr<Texture> Texture::FromRGBA(int w, int h, std::vector<uint8_t> pixels) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->rgba = std::move(pixels);
    // Forces the exact size: a 2x2 texture needs 16 bytes, so 12 given bytes get a last pixel of
    // zeros, and surplus bytes are cut off.
    t->rgba.resize(static_cast<size_t>(w) * h * 4, 0);
    return t;
}

std::shared_ptr<Texture> Texture::FromFile(const std::string& file, int w, int h) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->source = file;
    return t;
}

std::shared_ptr<Texture> Texture::FromGenerator(int w, int h, PixelGenerator make) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->generator_ = std::move(make);
    // Makes the pixels at once. The result is not checked, so a failing generator still yields a
    // texture, whose later EnsurePixels calls return false.
    t->EnsurePixels();
    return t;
}

void Texture::Prefetch() const {
    const size_t size = static_cast<size_t>(std::max(0, width)) * std::max(0, height) * 4;
    if (source.empty() || decodeFailed_ || !size || rgba.size() >= size) return;
    if (pending_) {
        std::lock_guard<std::mutex> l(pending_->m);
        if (!pending_->dropped) return;   // on its way, or waiting to be taken
    }
    // Must come before the job is posted, and on the main thread, so Prefetch belongs there too.
    PrepareImageDecoding();
    auto job = std::make_shared<PendingDecode>();
    pending_ = job;
    if (!DecodePool::Get().Post(job, source)) pending_.reset();   // no thread: decoded when asked for
}

// Tries the cheapest source first: pixels already here, then the generator, then a decode ahead,
// then decoding on the calling thread. A failure sets decodeFailed_, which nothing here clears, so
// a bad file is not read again on every draw.
bool Texture::EnsurePixels() const {
    const size_t size = static_cast<size_t>(std::max(0, width)) * std::max(0, height) * 4;
    if (size && rgba.size() >= size) return true;
    if (generator_ && !decodeFailed_ && size) {
        std::vector<uint8_t> px;
        if (!generator_(px) || px.size() != size) {
            Log::Error("Texture of " + std::to_string(width) + "x" + std::to_string(height) + ": its pixels could not be made again");
            decodeFailed_ = true;
            return false;
        }
        rgba = std::move(px);
        decodedVersion_ = version;
        return true;
    }
    if (source.empty() || decodeFailed_ || !size) return false;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    bool ok = false;
    bool decoded = false;
    // Moving pending_ out clears it, so a job is taken once and a later Prefetch can start a new
    // one.
    if (auto job = std::move(pending_)) {
        std::unique_lock<std::mutex> l(job->m);
        job->cv.wait(l, [&] { return job->done; });
        if (!job->dropped) {
            decoded = true;
            ok = job->ok;
            w = job->w;
            h = job->h;
            px = std::move(job->px);
            // The worker only stored its error text; it is logged here, on the asking thread.
            if (!ok) Log::Error(job->error);
        }
    }
    if (!decoded) ok = DecodeImageFile(source, w, h, px);
    if (!ok || w != width || h != height) {
        if (w || h) Log::Error("Image " + source + ": changed size since it was loaded");
        decodeFailed_ = true;
        return false;
    }
    rgba = std::move(px);
    decodedVersion_ = version;
    return true;
}

bool Texture::CanRestorePixels() const {
    const size_t size = static_cast<size_t>(std::max(0, width)) * std::max(0, height) * 4;
    return size && (rgba.size() >= size || ((!source.empty() || generator_) && !decodeFailed_));
}

void Texture::ReleasePixels() {
    // Edited pixels are kept: decoded at version 1 and bumped to 2 by an edit, the two no longer
    // match. Whoever writes to rgba must therefore bump version, or the edit is lost here.
    if ((source.empty() && !generator_) || rgba.empty() || decodedVersion_ != version) return;
    std::vector<uint8_t>().swap(rgba);
}

std::shared_ptr<Texture> Texture::Solid(const Color& c, int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        // Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, and 1 becomes 255.5, cut to
        // 255.
        px[i] = static_cast<uint8_t>(std::clamp(c.r, 0.f, 1.f) * 255 + 0.5f);
        px[i + 1] = static_cast<uint8_t>(std::clamp(c.g, 0.f, 1.f) * 255 + 0.5f);
        px[i + 2] = static_cast<uint8_t>(std::clamp(c.b, 0.f, 1.f) * 255 + 0.5f);
        px[i + 3] = static_cast<uint8_t>(std::clamp(c.a, 0.f, 1.f) * 255 + 0.5f);
    }
    return FromRGBA(w, h, std::move(px));
}

Color Texture::GetPixel(int x, int y) const {
    // Coordinates outside return clear without decoding; a first read inside may block on a
    // decode.
    if (x < 0 || y < 0 || x >= width || y >= height || !EnsurePixels()) return Color::Clear();
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> t) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(t);
    return s;
}

int Overlays::Add(int sortOrder, Drawer d) {
    int t = g_nextOverlay++;
    Entries().push_back({t, sortOrder, std::move(d)});
    // Stable, so equal orders keep the order they were added in: orders 5, 0, 5 draw as tokens 2,
    // 1, 3.
    std::stable_sort(Entries().begin(), Entries().end(), [](const OverlayEntry& a, const OverlayEntry& b) { return a.order < b.order; });
    return t;
}

void Overlays::Remove(int token) {
    auto& v = Entries();
    v.erase(std::remove_if(v.begin(), v.end(), [&](const OverlayEntry& e) { return e.token == token; }), v.end());
}

void Overlays::DrawAll(OverlaySink& sink) {
    // Iterates over a copy, so a drawer may add or remove overlays while drawing; the change shows
    // from the next DrawAll.
    auto snapshot = Entries();
    for (auto& e : snapshot) e.drawer(sink);
}

} // namespace engine
