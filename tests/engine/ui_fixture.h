/*
 * Builds screens as JSON, instantiates them in a fresh engine and drives them with simulated
 * pointer input. The free functions nest into one template: rects go into nodes and nodes into a
 * canvas, which Load turns into live objects that Find and Get look up by path. Input is queued
 * until eng().Frame() handles it, and all the helpers work on the engine that Make built last.
 */
#pragma once
// Shared set-up for the interface tests: an engine per test, screens built
// from JSON templates, pointer helpers in top-left pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/data/template.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

namespace uitest {

using engine::Json;

inline Json Rect(Json anchorsMin, Json anchorsMax, Json pos, Json size, Json pivot = Json::array({0.5, 0.5})) {
    return {{"type", "RectTransform"}, {"anchorMin", anchorsMin}, {"anchorMax", anchorsMax}, {"anchoredPosition", pos}, {"sizeDelta", size}, {"pivot", pivot}};
}
// A centred element of a given size at an anchored position (canvas units, from the centre).
inline Json Centered(float x, float y, float w, float h) { return Rect({0.5, 0.5}, {0.5, 0.5}, {x, y}, {w, h}); }

inline Json Node(const std::string& name, Json components, Json children = Json::array()) {
    return {{"name", name}, {"components", components}, {"children", children}};
}

// The scaler gets no reference size here, so the canvas scale depends on its defaults, the screen
// size and match.
inline Json CanvasNode(const std::string& name, Json children, int sortingOrder = 0, float match = 0.f) {
    return Node(name,
                Json::array({{{"type", "RectTransform"}},
                             {{"type", "Canvas"}, {"sortingOrder", sortingOrder}},
                             {{"type", "CanvasScaler"}, {"matchWidthOrHeight", match}}}),
                children);
}

class UiTest : public ::testing::Test {
public:
    void SetUp() override {
        engine::Log::SetConsole(false);
        Make(576, 1244);
    }
    void TearDown() override { engine_.reset(); }
    void Make(int w, int h) {
        // Destroys the old engine before the new one is built, so two never exist at once.
        // Pointers from earlier Load or Get calls are dead after this.
        engine_.reset();
        engine::EngineOptions o;
        o.windowWidth = w;
        o.windowHeight = h;
        engine_ = std::make_unique<engine::Engine>(o);
    }
    engine::Engine& eng() { return *engine_; }
    engine::World& world() { return engine_->world(); }
    engine::GameObject* Load(const Json& j, engine::Transform* parent = nullptr) {
        return engine::Template::FromJson(j, "test")->Instantiate(world(), parent);
    }
    engine::GameObject* Find(const std::string& path) { return world().Find(path); }
    // Null if either the object or the component is missing.
    template <class T> T* Get(const std::string& path) {
        auto* g = Find(path);
        return g ? g->GetComponent<T>() : nullptr;
    }
    engine::Vector2 Center(const std::string& path) {
        // EXPECT is used because ASSERT can't be used in a function that returns a value.
        engine::Vector2 p(-1.f);
        EXPECT_TRUE(engine::ui::ScreenCenterOf(Find(path), p)) << path;
        return p;
    }
    void Tap(const engine::Vector2& p) {
        // Press and release go into the same frame, so a click has to work without a frame between
        // them.
        engine::Input::PointerDown(p.x, p.y);
        engine::Input::PointerUp(p.x, p.y);
        eng().Frame();
    }
    void TapAt(const std::string& path) { Tap(Center(path)); }

    std::unique_ptr<engine::Engine> engine_;
};

} // namespace uitest
