#include "engine/render/render_system.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>


#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/driver_code.h"
#include "engine/render/gl_renderer.h"
#include "engine/core/live_list.h"
#include "engine/render/particle_system.h"

namespace engine {

namespace {

// Most of making an offscreen context is loading the software driver (a
// large library and LLVM's symbols). A worker thread loads it through the
// EGL display SDL's offscreen video opens (the first EGL device), while the
// main thread goes on loading the scene; the context is then made on the
// main thread as before, finding the driver in place.
class DriverWarmUp {
public:
    void Start() {
        if (thread_.joinable()) return;
        display_ = EGL_NO_DISPLAY;
        thread_ = std::thread([this] {
            if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_device_enumeration") ||
                !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_device"))
                return;
            EGLDeviceEXT device = nullptr;
            EGLint n = 0;
            if (!eglQueryDevicesEXT(1, &device, &n) || n < 1) return;
            EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
            EGLint major = 0, minor = 0;
            if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) display_ = d;
        });
    }
    // Waits for the worker; call before any SDL video or GL call.
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    // Once the context exists: a display other than the one SDL opened is let go.
    void Release() {
        Join();
        if (display_ != EGL_NO_DISPLAY && display_ != eglGetCurrentDisplay()) eglTerminate(display_);
        display_ = EGL_NO_DISPLAY;
    }

private:
    std::thread thread_;
    EGLDisplay display_ = EGL_NO_DISPLAY;
};

DriverWarmUp& WarmUp() {
    static DriverWarmUp w;
    return w;
}

} // namespace

RenderSystem::RenderSystem() { instance_ = this; }

RenderSystem::~RenderSystem() {
    WarmUp().Release();
    DestroyContext();
    if (instance_ == this) instance_ = nullptr;
}

bool RenderSystem::HasContext() const {
    EnsureContext();
    return gl_ != nullptr;
}

bool RenderSystem::IsWindowed() const {
    EnsureContext();
    return window_ != nullptr && windowed_;
}

SDL_Window* RenderSystem::window() const {
    EnsureContext();
    return window_;
}

void RenderSystem::OnInit(const EngineOptions& options) {
    width_ = std::max(1, options.windowWidth);
    height_ = std::max(1, options.windowHeight);
    // Headless runs without rendering touch no GL at all.
    if (options.headless && !options.render) return;
    driver_code::NoteLoadedLibraries();
    if (options.headless) {
        // The frame size is the requested one: nothing needs the context before it draws.
        deferredOptions_ = options;
        deferred_ = true;
        WarmUp().Start();
        return;
    }
    if (CreateContext(options)) driver_code::ReleaseLoadedSince();
}

void RenderSystem::EnsureContext() const {
    if (!deferred_) return;
    deferred_ = false;
    auto* self = const_cast<RenderSystem*>(this);
    WarmUp().Join();
    bool made = self->CreateContext(deferredOptions_);
    WarmUp().Release();
    if (made) driver_code::ReleaseLoadedSince();
}

namespace {

SDL_GLContext TryContext(SDL_Window* w) {
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) return nullptr;
    SDL_GL_MakeCurrent(w, c);
    if (epoxy_gl_version() < 33) {
        SDL_GL_DeleteContext(c);
        return nullptr;
    }
    return c;
}

void SetContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Drawing goes to our own frame buffer; the window's needs no depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

} // namespace

bool RenderSystem::CreateContext(const EngineOptions& options) {
    windowed_ = !options.headless;
    if (options.headless) {
        // Mesa's software renderer through SDL's offscreen driver (EGL), no display needed.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Renderer: video start failed: ") + SDL_GetError() + "; running without rendering");
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        return false;
    }
    videoInit_ = true;
    SetContextAttributes();

    if (windowed_) {
        window_ = SDL_CreateWindow(options.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        if (window_) glContext_ = TryContext(window_);
    } else {
        // The frame is drawn into a frame buffer of the requested size, so the
        // window only carries the context: a small hidden one.
        window_ = SDL_CreateWindow(options.windowTitle.c_str(), 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_) glContext_ = TryContext(window_);
        if (!glContext_) {
            if (window_) SDL_DestroyWindow(window_);
            window_ = SDL_CreateWindow(options.windowTitle.c_str(), 0, 0, 16, 16, SDL_WINDOW_OPENGL);
            if (window_) glContext_ = TryContext(window_);
        }
    }
    if (!glContext_) {
        Log::Error(std::string("Renderer: no OpenGL 3.3 core context (") + SDL_GetError() + "); running without rendering");
        DestroyContext();
        return false;
    }
    if (windowed_) SDL_GL_SetSwapInterval(1);
    if (windowed_) SDL_GL_GetDrawableSize(window_, &width_, &height_);

    gl_ = std::make_unique<GlRenderer>();
    if (!gl_->Init(width_, height_)) {
        Log::Error("Renderer: GL set-up failed; running without rendering");
        DestroyContext();
        return false;
    }
    Log::Info(std::string("Renderer: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", OpenGL " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " + std::to_string(width_) + "x" + std::to_string(height_) +
              (windowed_ ? " window" : " offscreen"));
    return true;
}

void RenderSystem::DestroyContext() {
    deferred_ = false;
    gl_.reset();
    if (glContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
    glContext_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoInit_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    videoInit_ = false;
}

void RenderSystem::OnShutdown() {
    WarmUp().Release();
    DestroyContext();
}

void RenderSystem::OnAnimate() {
    float dt = Time::deltaTime();
    auto systems = LiveList<ParticleSystem>::Items();
    for (auto* ps : systems) ps->Step(dt);
}

void RenderSystem::OnWindowResized(int w, int h) {
    if (window_ && windowed_) SDL_GL_GetDrawableSize(window_, &w, &h);
    width_ = std::max(1, w);
    height_ = std::max(1, h);
    if (gl_) gl_->Resize(width_, height_);
}

void RenderSystem::RenderNow() {
    EnsureContext();
    if (!gl_) return;
    FrameSettings fs{ambientLight, fog};
    gl_->RenderFrame(fs, stats_);
    ++framesRendered_;
    if (windowed_ && window_) {
        int dw = width_, dh = height_;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        gl_->Present(dw, dh);
        SDL_GL_SwapWindow(window_);
    } else {
        // Nothing presents offscreen frames, so nothing makes the driver wait
        // for them: without this, queued frames pile up in its memory.
        glFinish();
    }
}

void RenderSystem::OnRender() { RenderNow(); }

void RenderSystem::Finish() {
    EnsureContext();
    if (gl_) glFinish();
}

std::shared_ptr<Texture> RenderSystem::CaptureFrame() {
    EnsureContext();
    if (!gl_) return nullptr;
    if (framesRendered_ == 0) RenderNow();
    std::vector<uint8_t> px;
    if (!gl_->ReadPixels(px)) {
        Log::Error("Renderer: reading the frame back failed");
        return nullptr;
    }
    return Texture::FromRGBA(gl_->width(), gl_->height(), std::move(px));
}

bool RenderSystem::SaveScreenshot(const std::string& pngPath) {
    EnsureContext();
    if (!gl_) {
        Log::Error("Screenshot " + pngPath + ": no renderer (headless without rendering)");
        return false;
    }
    auto frame = CaptureFrame();
    if (!frame) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(frame->rgba.data(), frame->width, frame->height, 32, frame->width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::Error("Screenshot " + pngPath + ": " + SDL_GetError());
        return false;
    }
    // The file is closed here so that a write failing only at the final
    // flush (a full disk) is seen too.
    SDL_RWops* out = SDL_RWFromFile(pngPath.c_str(), "wb");
    if (!out) {
        SDL_FreeSurface(s);
        Log::Error("Screenshot " + pngPath + ": cannot write: " + SDL_GetError());
        return false;
    }
    int rc = IMG_SavePNG_RW(s, out, 0);
    std::string why = rc != 0 ? IMG_GetError() : "";
    SDL_FreeSurface(s);
    if (SDL_RWclose(out) != 0 && rc == 0) {
        rc = -1;
        why = SDL_GetError();
    }
    if (rc != 0) {
        Log::Error("Screenshot " + pngPath + ": cannot write: " + why);
        return false;
    }
    Log::Info("Screenshot saved: " + pngPath);
    return true;
}

// Late, so every other system has acted on the frame before it is drawn.
ENGINE_REGISTER_SYSTEM(RenderSystem, 1000)

} // namespace engine
