/*
 * Works out each canvas's scale and root status, keeps its overlay drawer registered, lays out the
 * elements under it and draws them. Enabling puts a canvas in one shared registry, which the
 * layout passes walk to refresh root status and overlay order. Between passes, changed elements
 * gather in g_marks; RunLayout takes that list, lays out the topmost marked elements downward and
 * clears their marks. An overlay callback then leads to Canvas::Draw, which runs a layout first if
 * the screen size differs from the last pass and recurses through the tree, handing alpha, clip
 * and parent matrix down. Root status is cached, so it must be refreshed before registration or
 * scale is worked out.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/live_list.h"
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
// seq grows with each enabling, so a canvas that is disabled and enabled again goes above the
// others with its sortingOrder.
struct CanvasEntry {
    Canvas* canvas;
    uint64_t seq;
};
// Built on first use, so it does not depend on the order in which static objects are initialised.
// The pointers are not owned; OnDisable takes them out.
std::vector<CanvasEntry>& Registry() {
    static std::vector<CanvasEntry> v;
    return v;
}
uint64_t g_canvasSeq = 0;
// Screen size used by the last pass, tracked or full. Canvas::Draw compares it with the current
// size to spot a resize.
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
    // Keeps zero out of the divisions and logarithms below.
    if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f || screen.x <= 0.f || screen.y <= 0.f) return 1.f;
    float rx = screen.x / referenceResolution.x;
    float ry = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(rx, ry);
        case ScreenMatchMode::Shrink: return std::max(rx, ry);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
            // Log space makes opposite ratios cancel: with rx = 2, ry = 0.5 and m = 0.5 the logs
            // are 1 and -1, so the scale is 1, where a plain average would give 1.25. With m = 0
            // the result is rx, with m = 1 it is ry.
            return std::exp2(std::log2(rx) * (1.f - m) + std::log2(ry) * m);
        }
    }
}

// One canvas anywhere above is enough to make this one nested. The answer stays cached, so a
// re-parenting shows only after the next call.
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

// Climbs to the top and keeps the last canvas met, so the outermost one wins over those between.
// It reads the tree itself, not the cached root status.
Canvas* Canvas::rootCanvas() {
    Canvas* found = this;
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

float Canvas::scaleFactor() const {
    if (!isRootCanvas()) {
        // The r != this test matters when the cached status still says nested but no canvas is
        // above any more: without it the call would recurse endlessly. In that case the canvas
        // goes on with its own scaler.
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
    // Packs both modes into one number to compare. The match mode is below 4, so pairs cannot
    // collide: ScaleWithScreenSize (1) with Expand (1) gives 5.
    int mode = static_cast<int>(s->uiScaleMode) * 4 + static_cast<int>(s->screenMatchMode);
    if (screen != scaleScreen_ || in != scaleInputs_ || mode != scaleMode_) {
        float f = s->ScaleFor(screen);
        // size() divides by this value, so zero, negative and non-finite results become 1.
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
    // Must come before Register, which reads the cached status; the canvas may have been
    // re-parented while disabled.
    RefreshRootState();
    enableSeq_ = ++g_canvasSeq;
    Registry().push_back({this, enableSeq_});
    Register();
    if (auto* rt = GetComponent<RectTransform>()) {
        rt->SyncSubtree();
        ui::MarkLayout(gameObject());
    }
}

// Can run twice, as OnDestroy calls it too: by then the token is 0 and the registry has no entry
// left to erase.
void Canvas::OnDisable() {
    Unregister();
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(), [&](const CanvasEntry& e) { return e.canvas == this; }), r.end());
}

void Canvas::OnDestroy() {
    OnDisable();
    if (auto* rt = GetComponent<RectTransform>()) rt->SetCanvas(nullptr);
}

// Drops an earlier registration first, so a canvas never holds two. A nested canvas gets none,
// because its root's DrawNode reaches it. The callback captures this, so it has to be removed
// before the canvas goes away.
void Canvas::Register() {
    if (overlayToken_) Unregister();
    if (!isRootCanvas()) return;
    // Remembered so that RefreshCanvas notices a later direct write to sortingOrder.
    registeredOrder_ = sortingOrder;
    overlayToken_ = Overlays::Add(sortingOrder, [this](OverlaySink& sink) { Draw(sink); });
}

void Canvas::Unregister() {
    if (overlayToken_) Overlays::Remove(overlayToken_);
    overlayToken_ = 0;
}

// Returns a copy, so canvases may be enabled or disabled while the caller walks the result.
std::vector<Canvas*> Canvas::Active() {
    std::vector<Canvas*> out;
    for (auto& e : Registry()) out.push_back(e.canvas);
    return out;
}

std::vector<Canvas*> Canvas::RootsTopFirst() {
    std::vector<CanvasEntry> roots;
    for (auto& e : Registry())
        if (e.canvas->isActiveAndEnabled() && e.canvas->isRootCanvas() && !e.canvas->isWorldSpace()) roots.push_back(e);
    // Orders 5, 10, 5 enabled in that sequence come out as the second, the third, then the first.
    std::stable_sort(roots.begin(), roots.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder > b.canvas->sortingOrder;
        return a.seq > b.seq;
    });
    std::vector<Canvas*> out;
    for (auto& e : roots) out.push_back(e.canvas);
    return out;
}

namespace ui {

// Alphas multiply and flags combine with "and" on the way up: two nested groups of alpha 0.5 give
// 0.25. A null object gets the defaults.
GroupState GroupStateOf(const GameObject* go) {
    GroupState s;
    if (CanvasGroup::Count() == 0) return s;
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (auto& comp : t->gameObject()->Components()) {
            auto* g = Cast<CanvasGroup>(comp.get());
            if (!g || !g->enabled()) continue;
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            // This group's own values are already counted; whatever lies above it is not.
            if (g->ignoreParentGroups) return s;
        }
    }
    return s;
}

namespace {

bool g_fullLayout = false;
bool g_layoutCheck = false;
std::vector<std::string> g_checkMisses;
// Elements marked for the next pass; the batch and roots of the pass running.
std::vector<RectTransform*> g_marks, g_batch, g_roots;
size_t g_laidOut = 0;   // objects the last tracked pass went through

template <class T> T* FirstEnabled(GameObject* go) {
    for (auto& c : go->Components())
        if (T* p = Cast<T>(c.get()); p && p->enabled()) return p;
    return nullptr;
}

// layoutMark is the element's index in g_marks, or -1 when unmarked. It keeps an element from
// being listed twice and lets UnmarkLayout find the slot without a search.
void MarkRect(RectTransform* rt) {
    if (!rt || rt->layoutMark >= 0) return;
    rt->layoutMark = static_cast<int>(g_marks.size());
    g_marks.push_back(rt);
}

// Goes parent first: the rect is synced and the group arranges its children before they are
// visited, so they sync with the values just given to them. An inactive object ends the descent
// for its whole subtree. The tracked pass passes false for refreshSelectables, since it refreshes
// every live Selectable at its end.
void LayoutNode(GameObject* go, bool refreshSelectables) {
    if (!go->activeSelf()) return;
    ++g_laidOut;
    RectTransform* rt = nullptr;
    LayoutGroup* group = nullptr;
    for (auto& c : go->Components()) {
        if (!rt) rt = Cast<RectTransform>(c.get());
        if (!group)
            if (auto* g = Cast<LayoutGroup>(c.get()); g && g->enabled()) group = g;
    }
    if (rt) rt->Sync();
    if (group) group->Arrange();
    if (refreshSelectables)
        for (auto& c : go->Components())
            if (auto* s = Cast<Selectable>(c.get()); s && s->enabled()) s->LayoutRefresh();
    for (Transform* ch : go->transform()->children()) LayoutNode(ch->gameObject(), refreshSelectables);
}

// Keeps each canvas's overlay registration in step with its root status and
// sortingOrder; true for the roots that are laid out.
bool RefreshCanvas(Canvas* c) {
    bool root = c->isRootCanvas();
    // Re-registers in three cases: a root without a token, a nested canvas that still has one, and
    // a root whose sortingOrder has changed.
    if (root != (c->overlayToken() != 0) || (root && c->registeredOrder() != c->sortingOrder)) c->Reregister();
    return root;
}

// Whether a marked element is laid out this pass on its own: it is under an
// enabled root canvas with every object on the way active, and no element
// above it is marked too (that one's pass covers it).
bool LaidOutAlone(RectTransform* rt) {
    Canvas* top = nullptr;
    // r keeps step with t: the rect on the object being looked at, or null if it has none, and
    // then the canvas is searched for among the components.
    RectTransform* r = rt;
    for (Transform* t = rt->transform(); t;) {
        GameObject* g = t->gameObject();
        if (!g->activeSelf()) return false;
        if (r) {
            if (r != rt && r->layoutMark >= 0) return false;
            if (Canvas* c = r->OwnCanvas()) top = c;
        } else if (Canvas* c = First<Canvas>(g)) {
            top = c;
        }
        Transform* p = t->parent();
        r = r ? r->ParentRect() : (p ? RectTransform::Of(p) : nullptr);
        t = p;
    }
    // top is the outermost canvas met, since the climb overwrites it; with no canvas at all the
    // element is not laid out.
    return top && top->isActiveAndEnabled();
}

struct RectState {
    RectTransform* rt;
    // Same order as the names array in CheckAgainstFullLayout.
    Vector2 fields[5];
    Vector3 position, scale;
    Quaternion rotation;
};

std::vector<RectState> Snapshot() {
    std::vector<RectState> out;
    for (RectTransform* rt : LiveList<RectTransform>::Items()) {
        const Transform* t = rt->transform();
        out.push_back({rt, {rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta}, t->localPosition(), t->localScale(),
                       t->localRotation()});
    }
    return out;
}

void CheckAgainstFullLayout() {
    std::vector<RectState> before = Snapshot();
    RunFullLayout();
    std::vector<RectState> after = Snapshot();
    const char* names[5] = {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"};
    // Compares bytes, with no tolerance, so even a last-bit difference counts as a miss.
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        const RectState &a = before[i], &b = after[i];
        // Entries are paired by position; once the full pass has changed the list they no longer
        // match, and the comparison ends.
        if (a.rt != b.rt) break;
        std::string what;
        for (int k = 0; k < 5; ++k)
            if (!same(a.fields[k], b.fields[k])) what += std::string(what.empty() ? "" : ", ") + names[k];
        if (!same(a.position, b.position)) what += std::string(what.empty() ? "" : ", ") + "localPosition";
        if (!same(a.scale, b.scale) || !same(a.rotation, b.rotation)) what += std::string(what.empty() ? "" : ", ") + "scale or rotation";
        if (!what.empty()) g_checkMisses.push_back(a.rt->transform()->Path() + ": " + what);
    }
}

// The order matters: canvases and elements first compare their inputs and leave marks, then the
// marks are taken as a batch, the topmost ones picked, and only then is anything laid out.
void RunTrackedLayout() {
    Vector2 screen = ScreenSize();
    bool resized = screen != g_layoutScreen;
    g_layoutScreen = screen;
    auto& reg = Registry();
    for (size_t i = 0; i < reg.size(); ++i) {
        Canvas* c = reg[i].canvas;
        if (!c->isActiveAndEnabled()) continue;
        // Called outside the condition below so that it runs for each active canvas, and before
        // RefreshCanvas, which reads the root status it refreshes.
        bool same = c->LayoutInputsSame();
        if (RefreshCanvas(c) && (resized || !same)) MarkLayout(c->gameObject());
    }
    // Fields written directly since the last pass.
    for (RectTransform* rt : LiveList<RectTransform>::Items()) rt->LayoutInputsSame();
    for (LayoutGroup* g : LiveList<LayoutGroup>::Items()) g->LayoutInputsSame();
    for (LayoutElement* e : LiveList<LayoutElement>::Items()) e->LayoutInputsSame();
    for (Text* t : LiveList<Text>::Items()) t->LayoutInputsSame();
    for (Image* im : LiveList<Image>::Items()) im->LayoutInputsSame();

    // g_batch is empty here, so g_marks starts afresh and marks made during the layout wait for
    // the next pass.
    g_batch.swap(g_marks);
    g_roots.clear();
    for (RectTransform* rt : g_batch)
        if (rt && LaidOutAlone(rt)) g_roots.push_back(rt);
    // Marks are cleared only after the roots are picked, because LaidOutAlone reads them: with a
    // panel and its child both marked, only the panel becomes a root. They are cleared before the
    // layout so that elements can be marked again during it.
    for (RectTransform* rt : g_batch)
        if (rt) rt->layoutMark = -1;
    g_batch.clear();
    g_laidOut = 0;
    for (RectTransform* rt : g_roots) LayoutNode(rt->gameObject(), false);

    g_roots.clear();
    // Tints pick up direct writes of the interactable flags and colours.
    for (Selectable* s : LiveList<Selectable>::Items())
        if (s) s->LayoutRefresh();
}

} // namespace

void MarkLayout(GameObject* go) {
    if (!go) return;
    for (Transform* t = go->transform(); t; t = t->parent())
        if (RectTransform* rt = RectTransform::Of(t->gameObject())) {
            MarkRect(rt);
            break;
        }
    MarkLayoutAbove(go);
}

void MarkLayoutAbove(GameObject* go) {
    if (!go) return;
    if (Transform* p = go->transform()->parent()) MarkLayoutGroupsAt(p->gameObject());
}

void MarkLayoutGroupsAt(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        // Stops at the first object without an enabled layout group. For an item in a row inside a
        // column on a plain panel, the row and the column are marked and the panel is not.
        if (!FirstEnabled<LayoutGroup>(t->gameObject())) break;
        MarkRect(RectTransform::Of(t->gameObject()));
    }
}

void UnmarkLayout(RectTransform* rt) {
    int i = rt->layoutMark;
    // The slot is nulled, not erased, because the other elements' marks are indices into this
    // list.
    if (i >= 0 && i < static_cast<int>(g_marks.size()) && g_marks[i] == rt) g_marks[i] = nullptr;
    rt->layoutMark = -1;
}

size_t LaidOutLastPass() { return g_laidOut; }

size_t MarkedLayoutCount() {
    size_t n = 0;
    for (RectTransform* rt : g_marks) n += rt != nullptr;
    return n;
}

// Neither reads nor clears the marks, so the check mode can run it after a tracked pass. The saved
// count undoes what LayoutNode adds to g_laidOut.
void RunFullLayout() {
    const size_t laidOut = g_laidOut;   // counts the tracked passes only
    g_layoutScreen = ScreenSize();
    auto& reg = Registry();
    for (size_t i = 0; i < reg.size(); ++i) {
        Canvas* c = reg[i].canvas;
        if (!c->isActiveAndEnabled()) continue;
        c->RefreshRootState();   // re-parenting may nest or free it
        if (RefreshCanvas(c)) LayoutNode(c->gameObject(), true);
    }
    g_laidOut = laidOut;
}

void RunLayout() {
    if (g_fullLayout) {
        RunFullLayout();
        // Everything has just been laid out, so pending marks are dropped; resetting layoutMark
        // lets the elements be marked again later.
        for (RectTransform* rt : g_marks)
            if (rt) rt->layoutMark = -1;
        g_marks.clear();
        return;
    }
    RunTrackedLayout();
    if (g_layoutCheck) CheckAgainstFullLayout();
}

void SetFullLayout(bool on) { g_fullLayout = on; }
bool FullLayout() { return g_fullLayout; }
void SetLayoutCheck(bool on) { g_layoutCheck = on; }
const std::vector<std::string>& LayoutCheckMisses() { return g_checkMisses; }
void ClearLayoutCheckMisses() { g_checkMisses.clear(); }

} // namespace ui

void Canvas::Reregister() { Register(); }

bool Canvas::LayoutInputsSame() {
    int before = rootState_;
    RefreshRootState();   // re-parenting may nest or free it
    // Needs the status refreshed just above. A nested canvas uses 0, which scaleFactor() never
    // returns, and seenScale_ starts at -1, so the first look always reports a change.
    float scale = rootState_ == 1 ? scaleFactor() : 0.f;
    uint64_t version = transform()->Version();
    bool same = before == rootState_ && scale == seenScale_ && renderMode == seenMode_ && version == seenVersion_;
    seenScale_ = scale;
    seenMode_ = renderMode;
    seenVersion_ = version;
    return same;
}

namespace {
// ctx is passed by value, so changes to alpha, clip and parent reach this subtree and not the
// siblings. An object's graphics are drawn before its children, which therefore appear on top.
void DrawNode(GameObject* go, ui::DrawContext ctx) {
    if (!go->activeSelf()) return;
    bool masked = false;
    const bool groups = CanvasGroup::Count() > 0;
    RectTransform* rt = nullptr;
    for (auto& c : go->Components()) {
        Component* p = c.get();
        if (groups)
            if (auto* g = ui::Cast<CanvasGroup>(p); g && g->enabled()) ctx.alpha = g->ignoreParentGroups ? g->alpha : ctx.alpha * g->alpha;
        if (auto* m = ui::Cast<RectMask>(p); m && m->enabled()) masked = true;
        if (!rt) rt = ui::Cast<RectTransform>(p);
    }
    // Needs the loop above to be finished, so that a group counts wherever it stands among the
    // components. The whole subtree is skipped.
    if (ctx.alpha <= 0.f) return;
    for (auto& c : go->Components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* gr = ui::Cast<Graphic>(c.get())) gr->Draw(ctx);
    }
    // Declared at this level because ctx.clip points to it throughout the recursion into the
    // children. The mask clips the children, not this object's own graphics, which are already
    // drawn.
    ScreenRect clip;
    if (masked && rt) {
        rt->GetScreenRect(clip.x, clip.y, clip.w, clip.h);
        if (ctx.clip) {
            float x0 = std::max(clip.x, ctx.clip->x), y0 = std::max(clip.y, ctx.clip->y);
            float x1 = std::min(clip.x + clip.w, ctx.clip->x + ctx.clip->w), y1 = std::min(clip.y + clip.h, ctx.clip->y + ctx.clip->h);
            // Intersects with the clip from above: a mask spanning x 0 to 100 inside one spanning
            // 50 to 200 leaves x = 50, w = 50. Rects that do not overlap get size 0, and the
            // children are skipped.
            clip = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
        }
        if (clip.w <= 0.f || clip.h <= 0.f) return;
        ctx.clip = &clip;
    }
    const auto& children = go->transform()->children();
    if (children.empty()) return;
    // What the children need of this element, worked out once on the way
    // down instead of by each of them climbing the tree (the same numbers:
    // a parent's matrix times the child's own, the parent's size).
    ui::DrawFrame frame;
    // Only the object where drawing starts has no parent frame and asks for its full world matrix.
    frame.world = ctx.parent ? ctx.parent->world * go->transform()->localMatrix() : go->transform()->localToWorldMatrix();
    if (rt) {
        frame.size = ctx.parent ? rt->RectSizeIn(ctx.parent->size) : rt->RectSize();
        frame.pivot = rt->PivotForChildren();
    }
    ctx.parent = &frame;
    for (Transform* ch : children) DrawNode(ch->gameObject(), ctx);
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
        // A world-space canvas is sized by its own transform, so the screen scale must not apply
        // as well.
        ctx.canvasScale = 1.f;
    }
    DrawNode(gameObject(), ctx);
}

} // namespace engine
