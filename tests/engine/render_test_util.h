/*
 * Gives a renderer test an engine of its own and a way to read back what it drew.
 * RenderTest::SetUp builds the engine, the test places camera, light and boxes, and Render steps
 * one frame and returns it as a texture. Near and Describe compare and print colours, and TempDir
 * supplies files on disk.
 */
#pragma once
// Shared set-up for the renderer tests: a headless engine that renders
// offscreen, a camera, and pixel helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"

namespace rendertest {

using namespace engine;

inline EngineOptions Options(int w = 96, int h = 160, const std::string& root = {}) {
    EngineOptions o;
    o.headless = true;
    o.render = true;
    o.windowWidth = w;
    o.windowHeight = h;
    o.resourceRoot = root;
    return o;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        // Size and resource root are read here, so a derived fixture has to set them before this
        // SetUp runs.
        eng = std::make_unique<Engine>(Options(width, height, resourceRoot));
        rs = RenderSystem::Get();
        // A skip in SetUp keeps the test body from running, but TearDown still runs and releases
        // the engine.
        if (!rs || !rs->HasContext()) GTEST_SKIP() << "no OpenGL 3.3 context could be created (offscreen driver); render tests skipped";
    }
    void TearDown() override { eng.reset(); }

    // A camera at `pos` looking along +Z (or at `target`), clearing to `bg`.
    Camera* MakeCamera(const Vector3& pos, const Color& bg, const Vector3* target = nullptr) {
        GameObject* go = eng->world().CreateObject("Main Camera");
        go->tag = "MainCamera";
        go->transform()->SetPosition(pos);
        // Comes after SetPosition because the direction to the target depends on where the camera
        // stands.
        if (target) go->transform()->LookAt(*target);
        auto* c = go->AddComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = bg;
        return c;
    }
    // A white directional light shining along `dir`.
    Light* MakeSun(const Vector3& dir = {0, 0, 1}, float intensity = 1.f) {
        GameObject* go = eng->world().CreateObject("Sun");
        go->transform()->SetRotation(math::LookRotation(dir));
        auto* l = go->AddComponent<Light>();
        l->type = LightType::Directional;
        l->intensity = intensity;
        return l;
    }
    GameObject* Box(const Vector3& pos, const Color& c, const Vector3& scale = Vector3(1.f)) {
        GameObject* go = CreatePrimitive(PrimitiveType::Cube, nullptr, Material::Create(c));
        go->transform()->SetPosition(pos);
        go->transform()->SetLocalScale(scale);
        return go;
    }
    std::shared_ptr<Texture> Render() {
        // The frame has to come first, or the capture could not show what the test has just
        // changed.
        eng->Frame();
        return rs->CaptureFrame();
    }

    int width = 96, height = 160;
    std::string resourceRoot;
    std::unique_ptr<Engine> eng;
    RenderSystem* rs = nullptr;
};

// Compares channel by channel and ignores alpha; the default tolerance of 0.04 is about 10 steps
// out of 255.
inline bool Near(const Color& a, const Color& b, float tol = 0.04f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

inline std::string Describe(const Color& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.3f, %.3f, %.3f)", c.r, c.g, c.b);
    return buf;
}

// A fresh folder under the system temp dir, removed by the destructor.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& tag) {
        // The process id keeps test programs running side by side apart; two TempDirs with the
        // same tag in one process would share a folder.
        path = std::filesystem::temp_directory_path() / ("squad-render-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        // The error_code overload reports a failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void Write(const std::string& rel, const std::string& text) const;
};

} // namespace rendertest

inline void rendertest::TempDir::Write(const std::string& rel, const std::string& text) const {
    auto f = path / rel;
    std::filesystem::create_directories(f.parent_path());
    // The temporary stream closes at the end of this statement, so the file is written out when
    // Write returns.
    std::ofstream(f) << text;
}
