#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/data/codecs.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_cast.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Canvas, Component)
ENGINE_REGISTER_COMPONENT(CanvasScaler, Component)
ENGINE_REGISTER_COMPONENT(CanvasGroup, Component)

namespace {
struct CanvasEntry {
    Canvas* canvas;
    uint64_t seq;
};
std::vector<CanvasEntry>& Registry() {
    static std::vector<CanvasEntry> v;
    return v;
}
uint64_t g_canvasSeq = 0;
Vector2 g_layoutScreen{0.f};
}

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode).Field("sortingOrder", &Canvas::sortingOrder);
}

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
}

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

float CanvasScaler::ScaleFor(const Vector2& screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.f ? scaleFactor : 1.f;
    if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f || screen.x <= 0.f || screen.y <= 0.f) return 1.f;
    float rx = screen.x / referenceResolution.x;
    float ry = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(rx, ry);
        case ScreenMatchMode::Shrink: return std::max(rx, ry);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
            return std::exp2(std::log2(rx) * (1.f - m) + std::log2(ry) * m);
        }
    }
}

void Canvas::RefreshRootState() const {
    rootState_ = 1;
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) {
            rootState_ = 0;
            break;
        }
}

bool Canvas::isRootCanvas() const {
    if (rootState_ < 0) RefreshRootState();
    return rootState_ == 1;
}

Canvas* Canvas::rootCanvas() {
    Canvas* found = this;
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

float Canvas::scaleFactor() const {
    if (!isRootCanvas()) {
        if (Canvas* r = const_cast<Canvas*>(this)->rootCanvas(); r && r != this) return r->scaleFactor();
    }
    // Every element's size asks for this: the scaler is remembered while it lives.
    CanvasScaler* s = scaler_.Get();
    if (!s) {
        s = ui::First<CanvasScaler>(gameObject());
        scaler_.Reset(s);
    }
    if (!s || !s->enabled()) return 1.f;
    Vector2 screen = ui::ScreenSize();
    Vector4 in(s->referenceResolution, s->matchWidthOrHeight, s->scaleFactor);
    int mode = static_cast<int>(s->uiScaleMode) * 4 + static_cast<int>(s->screenMatchMode);
    if (screen != scaleScreen_ || in != scaleInputs_ || mode != scaleMode_) {
        float f = s->ScaleFor(screen);
        scale_ = f > 0.f && std::isfinite(f) ? f : 1.f;
        scaleScreen_ = screen;
        scaleInputs_ = in;
        scaleMode_ = mode;
    }
    return scale_;
}

Vector2 Canvas::size() const { return ui::ScreenSize() / scaleFactor(); }

void Canvas::Awake() {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) rt = gameObject()->AddComponent<RectTransform>();
    rt->SetCanvas(this);
}

void Canvas::OnEnable() {
    RefreshRootState();
    enableSeq_ = ++g_canvasSeq;
    Registry().push_back({this, enableSeq_});
    Register();
    if (auto* rt = GetComponent<RectTransform>()) rt->SyncSubtree();
}

void Canvas::OnDisable() {
    Unregister();
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(), [&](const CanvasEntry& e) { return e.canvas == this; }), r.end());
}

void Canvas::OnDestroy() {
    OnDisable();
    if (auto* rt = GetComponent<RectTransform>()) rt->SetCanvas(nullptr);
}

void Canvas::Register() {
    if (overlayToken_) Unregister();
    if (!isRootCanvas()) return;
    registeredOrder_ = sortingOrder;
    overlayToken_ = Overlays::Add(sortingOrder, [this](OverlaySink& sink) { Draw(sink); });
}

void Canvas::Unregister() {
    if (overlayToken_) Overlays::Remove(overlayToken_);
    overlayToken_ = 0;
}

std::vector<Canvas*> Canvas::Active() {
    std::vector<Canvas*> out;
    for (auto& e : Registry()) out.push_back(e.canvas);
    return out;
}

std::vector<Canvas*> Canvas::RootsTopFirst() {
    std::vector<CanvasEntry> roots;
    for (auto& e : Registry())
        if (e.canvas->isActiveAndEnabled() && e.canvas->isRootCanvas() && !e.canvas->isWorldSpace()) roots.push_back(e);
    std::stable_sort(roots.begin(), roots.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder > b.canvas->sortingOrder;
        return a.seq > b.seq;
    });
    std::vector<Canvas*> out;
    for (auto& e : roots) out.push_back(e.canvas);
    return out;
}

namespace ui {

GroupState GroupStateOf(const GameObject* go) {
    GroupState s;
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (auto& comp : t->gameObject()->Components()) {
            auto* g = Cast<CanvasGroup>(comp.get());
            if (!g || !g->enabled()) continue;
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            if (g->ignoreParentGroups) return s;
        }
    }
    return s;
}

namespace {
void LayoutNode(GameObject* go) {
    if (!go->activeSelf()) return;
    RectTransform* rt = nullptr;
    LayoutGroup* group = nullptr;
    for (auto& c : go->Components()) {
        if (!rt) rt = Cast<RectTransform>(c.get());
        if (!group)
            if (auto* g = Cast<LayoutGroup>(c.get()); g && g->enabled()) group = g;
    }
    if (rt) rt->Sync();
    if (group) group->Arrange();
    for (auto& c : go->Components())
        if (auto* s = Cast<Selectable>(c.get()); s && s->enabled()) s->LayoutRefresh();
    for (Transform* ch : go->transform()->children()) LayoutNode(ch->gameObject());
}
}

void RunLayout() {
    g_layoutScreen = ScreenSize();
    for (Canvas* c : Canvas::Active()) {
        if (!c->isActiveAndEnabled()) continue;
        c->RefreshRootState();   // re-parenting may nest or free it
        bool root = c->isRootCanvas();
        if (root != (c->overlayToken() != 0) || (root && c->registeredOrder() != c->sortingOrder)) c->Reregister();
        if (root) LayoutNode(c->gameObject());
    }
}

} // namespace ui

void Canvas::Reregister() { Register(); }

namespace {
void DrawNode(GameObject* go, ui::DrawContext ctx) {
    if (!go->activeSelf()) return;
    bool masked = false;
    for (auto& c : go->Components()) {
        if (auto* g = ui::Cast<CanvasGroup>(c.get()); g && g->enabled()) ctx.alpha = g->ignoreParentGroups ? g->alpha : ctx.alpha * g->alpha;
        if (auto* m = ui::Cast<RectMask>(c.get()); m && m->enabled()) masked = true;
    }
    if (ctx.alpha <= 0.f) return;
    for (auto& c : go->Components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* gr = ui::Cast<Graphic>(c.get())) gr->Draw(ctx);
    }
    ScreenRect clip;
    if (RectTransform* rt = masked ? RectTransform::Of(go) : nullptr) {
        rt->GetScreenRect(clip.x, clip.y, clip.w, clip.h);
        if (ctx.clip) {
            float x0 = std::max(clip.x, ctx.clip->x), y0 = std::max(clip.y, ctx.clip->y);
            float x1 = std::min(clip.x + clip.w, ctx.clip->x + ctx.clip->w), y1 = std::min(clip.y + clip.h, ctx.clip->y + ctx.clip->h);
            clip = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
        }
        if (clip.w <= 0.f || clip.h <= 0.f) return;
        ctx.clip = &clip;
    }
    for (Transform* ch : go->transform()->children()) DrawNode(ch->gameObject(), ctx);
}
}

void Canvas::Draw(OverlaySink& sink) {
    if (!isActiveAndEnabled() || !isRootCanvas()) return;
    if (ui::ScreenSize() != g_layoutScreen) ui::RunLayout();   // resized since the last pass
    ui::DrawContext ctx;
    ctx.sink = &sink;
    ctx.screenHeight = static_cast<float>(sink.ScreenHeight());
    ctx.canvasScale = scaleFactor();
    if (isWorldSpace()) {
        ctx.worldCamera = Camera::main();
        if (!ctx.worldCamera) return;
        ctx.canvasScale = 1.f;
    }
    DrawNode(gameObject(), ctx);
}

} // namespace engine
