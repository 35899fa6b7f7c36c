/*
 * Turns the frame's input events into calls on handler interfaces of UI objects. A hit test walks
 * the root canvases for the topmost graphic under the pointer, and the event goes to the nearest
 * object from there upwards that implements the handler. One PointerEventData record lives from
 * press to release and carries the press, drag and click state between the three pointer methods.
 * Keys bypass the hit test and go to the selected object. A second small system runs the layout
 * again later in the frame and looks after the text cache.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/keyboard.h"
#include "engine/ui/layout.h"
#include "engine/ui/pan_gesture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_cast.h"

namespace engine {

ENGINE_REGISTER_SYSTEM(EventSystem, 100)

namespace {

// Twice the signed area of triangle a, b, p: positive when p lies to the left of the line from a
// to b with y up, zero when it is on the line.
float Cross(const Vector2& a, const Vector2& b, const Vector2& p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Point in the element's (possibly rotated) quad; a quad of no area takes no hits.
bool QuadContains(Graphic* g, const Vector2& p) {
    RectTransform* rt = g->rectTransform();
    if (!rt) return false;
    Vector3 c3[4];
    rt->GetWorldCorners(c3);
    Vector2 c[4] = {Vector2(c3[0]), Vector2(c3[1]), Vector2(c3[2]), Vector2(c3[3])};
    // The quad's doubled area as two triangles. Without this test a collapsed quad would give
    // crosses of zero for points along it and count them as hits.
    float area = Cross(c[0], c[1], c[2]) + Cross(c[0], c[2], c[3]);
    if (std::fabs(area) < 1e-6f) return false;
    bool pos = false, neg = false;
    for (int i = 0; i < 4; ++i) {
        float k = Cross(c[i], c[(i + 1) % 4], p);
        if (k > 0) pos = true;
        if (k < 0) neg = true;
    }
    // Inside means p is on the same side of all four edges. Accepting either sign makes mirrored
    // quads work, and a cross of zero sets neither flag, so points on the border count as hits.
    return !(pos && neg);
}

struct Clip {
    bool on = false;
    Vector2 min{0.f}, max{0.f};
};

// Walks the tree in draw order, parents before children. alpha, blocks and clip are passed by
// value, so a change reaches the subtree but not siblings; depth is shared by reference, so it
// keeps counting across the whole canvas.
void Visit(GameObject* go, float alpha, bool blocks, Clip clip, const Vector2& p, int order, int& depth, std::vector<RaycastResult>& out) {
    if (!go->activeSelf()) return;
    bool masked = false;
    // Groups and masks are gathered in a pass of their own, because a CanvasGroup may come after
    // the Graphic in the component list and must still affect it.
    for (auto& c : go->Components()) {
        if (auto* g = ui::Cast<CanvasGroup>(c.get()); g && g->enabled()) {
            // Nested groups multiply: 0.5 inside 0.5 gives 0.25. A group that ignores its parents
            // starts afresh with its own 0.5.
            alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
            blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
        }
        if (auto* m = ui::Cast<RectMask>(c.get()); m && m->enabled()) masked = true;
    }
    for (auto& c : go->Components()) {
        auto* g = ui::Cast<Graphic>(c.get());
        if (!g || !g->isActiveAndEnabled()) continue;
        // Counted before the tests below, so depth remains the draw index even when graphics in
        // between cannot be hit.
        ++depth;
        if (!g->raycastTarget || !blocks || !(alpha * g->VisibleAlpha() > 0.f)) continue;
        if (clip.on && (p.x < clip.min.x || p.y < clip.min.y || p.x > clip.max.x || p.y > clip.max.y)) continue;
        if (QuadContains(g, p)) out.push_back({g, go, order, depth});
    }
    // Done after this object's own graphics were tested, so a mask clips its children and not
    // itself.
    if (RectTransform* rt = masked ? RectTransform::Of(go) : nullptr) {
        Vector3 c[4];
        rt->GetWorldCorners(c);
        // The clip is the axis-aligned box around the mask's corners, so a rotated mask clips to
        // its bounds. If nested clips do not overlap, min exceeds max and no point passes.
        Vector2 mn(c[0]), mx(c[0]);
        for (auto& q : c) {
            mn = glm::min(mn, Vector2(q));
            mx = glm::max(mx, Vector2(q));
        }
        if (clip.on) {
            mn = glm::max(mn, clip.min);
            mx = glm::min(mx, clip.max);
        }
        clip = {true, mn, mx};
    }
    for (Transform* ch : go->transform()->children()) Visit(ch->gameObject(), alpha, blocks, clip, p, order, depth, out);
}

} // namespace

EventSystem::EventSystem() { current_ = this; }
EventSystem::~EventSystem() {
    // A newer instance may have taken over as current; destroying the older one must not clear it.
    if (current_ == this) current_ = nullptr;
}
EventSystem* EventSystem::current() { return current_; }

void EventSystem::OnInit(const EngineOptions&) { ui::ResetScreen(); }

// Forgets the pointer state without calling exit, deselect or end-drag handlers. With pressed_
// cleared, a release that arrives after the unload is ignored.
void EventSystem::OnSceneUnload() {
    data_ = PointerEventData();
    pressed_ = false;
    selected_.Reset();
    hover_.Reset();
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& p) {
    std::vector<RaycastResult> all;
    for (Canvas* c : Canvas::RootsTopFirst()) {
        std::vector<RaycastResult> hits;
        int depth = 0;
        Visit(c->gameObject(), 1.f, true, Clip{}, p, c->sortingOrder, depth, hits);
        // Depth restarts at 0 for each canvas, so hits are sorted within one canvas and then
        // appended. The canvases already come topmost first, which makes the joined list topmost
        // first too.
        std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
        all.insert(all.end(), hits.begin(), hits.end());
    }
    return all;
}

GameObject* EventSystem::RaycastTop(const Vector2& p) {
    auto hits = RaycastAll(p);
    return hits.empty() ? nullptr : hits.front().gameObject;
}

bool EventSystem::IsPointerOverUI() { return RaycastTop(Vector2(ui::ScreenToWorld(Input::pointerPosition()))) != nullptr; }

void EventSystem::SetSelectedGameObject(GameObject* go) {
    if (selected_.Get() == go) return;
    GameObject* old = selected_.Get();
    // Stored before the handlers run, so they already see the new selection.
    selected_.Reset(go);
    if (old) Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (go) Execute<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::OnInput() {
    // Hit tests read the elements' rectangles, so pending layout has to be applied before the
    // first event.
    ui::RunLayout();
    for (const InputEvent& e : Input::FrameEvents()) {
        switch (e.kind) {
            case InputEvent::PointerDown: PointerDown(e.position); break;
            case InputEvent::PointerMove: PointerMove(e.position); break;
            case InputEvent::PointerUp: PointerUp(e.position); break;
            case InputEvent::Key: Key(e.key); break;
        }
        if (e.kind != InputEvent::Key) PanGesture::Feed(e.kind, e.position);
    }
}

// Tracks the nearest object with an enter handler rather than the graphic hit, so moving between
// children of one button raises nothing. An object that implements only the exit handler is never
// tracked and gets no exit.
void EventSystem::UpdateHover(GameObject* hit) {
    GameObject* target = GetEventHandler<IPointerEnterHandler>(hit);
    GameObject* old = hover_.Get();
    if (target == old) return;
    if (old) Execute<IPointerExitHandler>(old, [&](IPointerExitHandler& h) { h.OnPointerExit(data_); });
    hover_.Reset(target);
    data_.pointerEnter.Reset(target);
    if (target) Execute<IPointerEnterHandler>(target, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data_); });
}

void EventSystem::PointerDown(const Vector2& screen) {
    if (pressed_) PointerUp(lastScreen_);   // a second press without a release ends the first
    Vector2 world(ui::ScreenToWorld(screen));
    lastScreen_ = screen;
    // The click history is saved across the reset below, since counting repeated clicks needs the
    // previous press.
    Ref<GameObject> lastPress = data_.pointerPress;
    float lastClick = data_.clickTime;
    int lastCount = data_.clickCount;
    data_ = PointerEventData();
    data_.position = data_.pressPosition = world;
    data_.screenPosition = screen;
    GameObject* hit = RaycastTop(world);
    data_.pointerCurrentRaycast.Reset(hit);
    UpdateHover(hit);
    // UpdateHover leaves pointerEnter alone when the target is unchanged, and the reset has just
    // emptied it.
    data_.pointerEnter = hover_;

    // Pressing elsewhere drops the selection. This comes before the down handlers, so an object
    // that selects itself in OnPointerDown is not deselected again.
    if (GetEventHandler<ISelectHandler>(hit) != selected_.Get()) SetSelectedGameObject(nullptr);

    GameObject* press = GetEventHandler<IPointerDownHandler>(hit);
    if (press) Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
    else press = GetEventHandler<IPointerClickHandler>(hit);
    double now = Time::unscaledTimeD();
    data_.clickTime = lastClick;
    // Measured from the last click's release to this press on the same object. After a click at
    // 10.0 s, a press at 10.2 s counts 2, and one at 10.4 s starts again at 1.
    data_.clickCount = press && press == lastPress.Get() && now - lastClick < 0.3 ? lastCount + 1 : 1;
    data_.pointerPress.Reset(press);
    data_.rawPointerPress.Reset(hit);
    data_.eligibleForClick = true;
    data_.pointerDrag.Reset(GetEventHandler<IDragHandler>(hit));
    data_.dragging = false;
    pressed_ = true;
}

void EventSystem::PointerMove(const Vector2& screen) {
    Vector2 world(ui::ScreenToWorld(screen));
    // Must come before position is overwritten, as the delta is taken from the previous position.
    data_.delta = world - data_.position;
    data_.position = world;
    data_.screenPosition = screen;
    lastScreen_ = screen;
    GameObject* hit = RaycastTop(world);
    data_.pointerCurrentRaycast.Reset(hit);
    UpdateHover(hit);
    if (!pressed_) return;
    GameObject* drag = data_.pointerDrag.Get();
    if (!drag) return;
    // A press at (100, 100) moved to (106, 108) has travelled exactly 10, which reaches the
    // default threshold. OnBeginDrag and the first OnDrag then come from the same move.
    if (!data_.dragging && glm::length(world - data_.pressPosition) >= dragThreshold) {
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
        data_.dragging = true;
    }
    if (!data_.dragging) return;
    if (GameObject* press = data_.pointerPress.Get(); press && press != drag) {
        // A drag that is not the pressed element's own cancels its click.
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
        data_.eligibleForClick = false;
        // Cleared so that the early OnPointerUp is sent once and not repeated on release. This is
        // what happens when a button inside a draggable parent is dragged.
        data_.pointerPress.Reset();
        data_.rawPointerPress.Reset();
    }
    // Fetched again because the handlers called above may have destroyed the object.
    if ((drag = data_.pointerDrag.Get())) Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::PointerUp(const Vector2& screen) {
    if (!pressed_) return;
    Vector2 world(ui::ScreenToWorld(screen));
    // Runs while pressed_ is still set, so a release at a new position can still start or continue
    // the drag.
    if (world != data_.position) PointerMove(screen);
    data_.screenPosition = screen;
    pressed_ = false;
    GameObject* hit = RaycastTop(world);
    data_.pointerCurrentRaycast.Reset(hit);
    GameObject* press = data_.pointerPress.Get();
    if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(hit);
    // A click needs the release to land on the same object that took the press. Click and drop
    // exclude each other: an object dragged and released over itself gets the click, and no drop
    // is sent.
    if (press && press == clickHandler && data_.eligibleForClick) {
        data_.clickTime = static_cast<float>(Time::unscaledTimeD());
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    } else if (data_.dragging && data_.pointerDrag) {
        if (GameObject* drop = GetEventHandler<IDropHandler>(hit)) Execute<IDropHandler>(drop, [&](IDropHandler& h) { h.OnDrop(data_); });
    }
    // Comes after the drop, so the drop target acts before the dragged object ends its drag.
    if (data_.dragging) {
        if (GameObject* drag = data_.pointerDrag.Get()) Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
    }
    // pointerPress is kept on purpose: the next PointerDown compares against it to count clicks.
    data_.dragging = false;
    data_.pointerDrag.Reset();
    data_.eligibleForClick = false;
}

void EventSystem::Key(const std::string& key) {
    // An open on-screen keyboard has the text focus.
    if (TouchScreenKeyboard::HandleKey(key)) return;
    GameObject* sel = selected_.Get();
    if (!sel) return;
    Execute<IKeyInputHandler>(sel, [&](IKeyInputHandler& h) { h.OnKeyInput(key); });
}

// Lays the interface out after the tweens and trims the text cache.
class UISystem : public EngineSystem {
public:
    void OnTweens() override {
        // EventSystem::OnInput runs the same layout before hit testing; this run picks up what has
        // changed since.
        ui::RunLayout();
        ui::TrimTextCache();
    }
    // Text textures belong to the engine (and the GL context) that made them.
    void OnShutdown() override { ui::ClearTextCache(); }
};

ENGINE_REGISTER_SYSTEM(UISystem, 600)

} // namespace engine
