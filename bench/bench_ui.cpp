// Interface cost per frame: a screen of buttons in layout groups with labels,
// laid out, hit-tested and drawn into a counting sink (no GL), plus tweens.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/data/template.h"
#include "engine/render/overlay.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"

using namespace engine;

namespace {

// Stands in for the GL overlay so that drawing costs only what the interface code itself does. The
// count grows over each call and is not reset between frames.
class CountingSink : public OverlaySink {
public:
    void DrawTriangles(const Texture*, const OverlayVertex*, size_t n, const ScreenRect*) override { triangles += n / 3; }
    int ScreenWidth() const override { return 576; }
    int ScreenHeight() const override { return 1244; }
    size_t triangles = 0;
};

// Builds the scene as template data. Rows sit 100 units apart from 1200 downwards, so row 0 is at
// 1200 and row 10 at 200. Each button carries a label child whose anchors 0 to 1 and zero
// sizeDelta stretch it over the button.
Json Screen(int rows, int perRow) {
    Json rowsJson = Json::array();
    for (int r = 0; r < rows; ++r) {
        Json buttons = Json::array();
        for (int b = 0; b < perRow; ++b)
            buttons.push_back({{"name", "B" + std::to_string(b)},
                               {"components", Json::array({{{"type", "RectTransform"}, {"sizeDelta", {150, 80}}},
                                                           {{"type", "Image"}},
                                                           {{"type", "Button"}}})},
                               {"children", Json::array({{{"name", "Label"},
                                                          {"components", Json::array({{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
                                                                                      {{"type", "Text"}, {"text", "x" + std::to_string(b)}, {"fontSize", 30}}})}}})}});
        rowsJson.push_back({{"name", "Row" + std::to_string(r)},
                            {"components", Json::array({{{"type", "RectTransform"}, {"anchoredPosition", {0, 1200 - r * 100}}, {"sizeDelta", {1200, 90}}},
                                                        {{"type", "HorizontalLayoutGroup"}, {"spacing", 8}}})},
                            {"children", buttons}});
    }
    return {{"name", "UI"},
            {"components", Json::array({{{"type", "RectTransform"}}, {{"type", "Canvas"}}, {{"type", "CanvasScaler"}}})},
            {"children", rowsJson}};
}

void BM_UiFrame(benchmark::State& state) {
    Log::SetConsole(false);
    Engine eng;
    Template::FromJson(Screen(static_cast<int>(state.range(0)), 7), "bench")->Instantiate(eng.world());
    // All twenty tweens drive the scale of the same button, and the endless yoyo keeps that scale
    // changing for as long as the loop runs.
    for (int i = 0; i < 20; ++i) tween::DOScale(eng.world().Find("UI/Row0/B0")->transform(), 1.1f, 0.5f).SetLoops(-1, LoopType::Yoyo);
    CountingSink sink;
    eng.Frame();
    Overlays::DrawAll(sink);   // first raster of the labels
    float y = 100;
    for (auto _ : state) {
        Input::PointerMove(288, y);
        // Sweeps the pointer down the screen 7 units a frame: 100, 107 and so on to 1206, then
        // back to 100, so the hit test keeps meeting different rows.
        y = y > 1200 ? 100 : y + 7;
        eng.Frame();
        Overlays::DrawAll(sink);
    }
    // Seven buttons a row, each counted with its label: 10 rows give 140 and 24 rows give 336. Row
    // and canvas objects are left out.
    state.counters["elements"] = static_cast<double>(state.range(0) * 7 * 2);
    // kAvgIterations divides the running total by the number of iterations when the result is
    // reported.
    state.counters["triangles/frame"] = benchmark::Counter(static_cast<double>(sink.triangles), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UiFrame)->Arg(10)->Arg(24)->Unit(benchmark::kMicrosecond);

// The same screen with nothing changing: no tweens, the pointer still.
void BM_UiStillFrame(benchmark::State& state) {
    Log::SetConsole(false);
    Engine eng;
    Template::FromJson(Screen(static_cast<int>(state.range(0)), 7), "bench")->Instantiate(eng.world());
    CountingSink sink;
    eng.Frame();
    Overlays::DrawAll(sink);
    // The pointer is placed and one frame run before timing starts, so a hover change it causes is
    // not measured as part of a still frame.
    Input::PointerMove(288, 600);
    eng.Frame();
    for (auto _ : state) {
        eng.Frame();
        Overlays::DrawAll(sink);
    }
    state.counters["elements"] = static_cast<double>(state.range(0) * 7 * 2);
}
BENCHMARK(BM_UiStillFrame)->Arg(24)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
