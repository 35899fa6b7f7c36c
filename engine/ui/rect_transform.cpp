#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cstring>

#include "engine/core/live_list.h"
#include "engine/data/codecs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RectTransform, Component)

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

RectTransform* RectTransform::Of(const GameObject* go) { return go ? ui::First<RectTransform>(go) : nullptr; }
RectTransform* RectTransform::Of(const Transform* t) { return t ? Of(t->gameObject()) : nullptr; }

Canvas* RectTransform::OwnCanvas() const {
    if (!canvasLooked_) {
        cachedCanvas_.Reset(ui::First<Canvas>(gameObject()));
        canvasLooked_ = true;
    }
    return cachedCanvas_.Get();
}

Canvas* RectTransform::DrivingCanvas() const {
    Canvas* c = OwnCanvas();
    return c && c->isRootCanvas() && !c->isWorldSpace() ? c : nullptr;
}

void RectTransform::SetCanvas(Canvas* c) {
    cachedCanvas_.Reset(c);
    canvasLooked_ = true;
}

RectTransform* RectTransform::ParentRect() const {
    const Transform* p = transform()->parent();
    RectTransform* r = cachedParentRect_.Get();
    if (p != cachedParent_ || !r) {
        cachedParent_ = p;
        r = Of(p);
        cachedParentRect_.Reset(r);
    }
    return r;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

Vector2 RectTransform::ParentSize() const {
    RectTransform* p = ParentRect();
    return p ? p->RectSize() : Vector2(0.f);
}

Vector2 RectTransform::PivotForChildren() const { return DrivingCanvas() ? Vector2(0.5f) : pivot; }

Vector2 RectTransform::ParentPivot() const {
    RectTransform* p = ParentRect();
    return p ? p->PivotForChildren() : Vector2(0.f);
}

Vector2 RectTransform::RectSize() const {
    if (Canvas* c = DrivingCanvas()) return c->size();
    return ParentSize() * (anchorMax - anchorMin) + sizeDelta;
}

Vector2 RectTransform::RectSizeIn(const Vector2& ps) const {
    if (Canvas* c = DrivingCanvas()) return c->size();
    return ps * (anchorMax - anchorMin) + sizeDelta;
}

Vector2 RectTransform::RefPoint() const { return RefPointIn(ParentSize(), ParentPivot()); }

Vector2 RectTransform::RefPointIn(const Vector2& ps, const Vector2& pp) const {
    Vector2 pmin = -pp * ps;
    Vector2 amin = pmin + ps * anchorMin;
    Vector2 amax = pmin + ps * anchorMax;
    return amin + (amax - amin) * pivot;
}

void RectTransform::Awake() { Sync(); }

void RectTransform::OnEnable() {
    LiveList<RectTransform>::Add(this);
    RememberLayoutInputs();
    ui::MarkLayout(gameObject());
}

void RectTransform::OnDisable() {
    // Only the component switched off: the layout pass still places it.
    if (!gameObject()->activeInHierarchy()) LiveList<RectTransform>::Remove(this);
    ui::MarkLayoutAbove(gameObject());
    // Moved under a hidden parent: the one it left lost a child.
    if (RectTransform* old = seenParentRect_.Get(); old && old->transform() != transform()->parent()) ui::MarkLayoutGroupsAt(old->gameObject());
}

RectTransform::~RectTransform() {
    LiveList<RectTransform>::Remove(this);
    ui::UnmarkLayout(this);
}

void RectTransform::RememberLayoutInputs() {
    const Transform* t = transform();
    seen_[0] = anchorMin;
    seen_[1] = anchorMax;
    seen_[2] = pivot;
    seen_[3] = anchoredPosition;
    seen_[4] = sizeDelta;
    seenVersion_ = t->LocalVersion();
    if (seenParent_ != t->parent() || !seenParentRect_.Get()) {
        seenParent_ = t->parent();
        seenParentRect_.Reset(ParentRect());
    }
}

bool RectTransform::LayoutInputsSame() {
    const Transform* t = transform();
    // Compared bit for bit: a NaN written twice is no change.
    const Vector2 now[5] = {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta};
    if (t->LocalVersion() == seenVersion_ && std::memcmp(now, seen_, sizeof now) == 0) return true;
    if (t->parent() != seenParent_)
        if (RectTransform* old = seenParentRect_.Get()) ui::MarkLayoutGroupsAt(old->gameObject());   // it lost a child
    ui::MarkLayout(gameObject());
    RememberLayoutInputs();
    return false;
}
void RectTransform::Sync() {
    if (Canvas* c = DrivingCanvas()) SyncDriven(c);
    else SyncPlaced(RefPoint());
}

void RectTransform::SyncIn(const Vector2& parentSize, const Vector2& parentPivot) {
    if (Canvas* c = DrivingCanvas()) SyncDriven(c);
    else SyncPlaced(RefPointIn(parentSize, parentPivot));
}

void RectTransform::SyncDriven(Canvas* c) {
    Transform* t = transform();
    Transform* parent = t->parent();
    uint64_t pid = parent ? parent->gameObject()->InstanceId() : 0;
    // An overlay canvas covers the screen whatever its parents do.
    float s = c->scaleFactor();
    Vector2 scr = ui::ScreenSize();
    pivot = Vector2(0.5f);
    anchorMin = anchorMax = Vector2(0.5f);
    sizeDelta = scr / s;
    anchoredPosition = scr * 0.5f;
    Vector3 world(scr.x * 0.5f, scr.y * 0.5f, 0.f);
    if (glm::length(t->position() - world) > 1e-4f) t->SetPosition(world);
    if (math::Angle(t->rotation(), math::Identity()) > 1e-3f) t->SetRotation(math::Identity());
    Vector3 ps = parent ? parent->lossyScale() : Vector3(1.f);
    auto safe = [](float a, float b) { return b == 0.f ? a : a / b; };
    Vector3 ls(safe(s, ps.x), safe(s, ps.y), safe(1.f, ps.z));
    if (glm::length(t->localScale() - ls) > 1e-6f) t->SetLocalScale(ls);
    Vector3 lp = t->localPosition();
    lastLocal_ = Vector2(lp.x, lp.y);
    lastAnchored_ = anchoredPosition;
    lastParent_ = pid;
    initialised_ = true;
}

void RectTransform::SyncPlaced(const Vector2& ref) {
    Transform* t = transform();
    Transform* parent = t->parent();
    uint64_t pid = parent ? parent->gameObject()->InstanceId() : 0;
    Vector3 lp = t->localPosition();
    if (initialised_) {
        bool moved = lp.x != lastLocal_.x || lp.y != lastLocal_.y;
        bool fieldWritten = anchoredPosition != lastAnchored_;
        // The Transform was moved (or re-parented keeping its world place):
        // keep where it is and read the anchored position back from it.
        if (moved && !fieldWritten) anchoredPosition = Vector2(lp.x, lp.y) - ref;
    }
    Vector2 want = ref + anchoredPosition;
    if (lp.x != want.x || lp.y != want.y) t->SetLocalPosition(Vector3(want, lp.z));
    lastLocal_ = want;
    lastAnchored_ = anchoredPosition;
    lastParent_ = pid;
    initialised_ = true;
}

void RectTransform::SyncSubtree() {
    Sync();
    struct Walk {
        static void Children(Transform* t) {
            for (Transform* ch : t->children()) {
                if (RectTransform* rt = Of(ch)) rt->SyncSubtree();
                else Children(ch);
            }
        }
    };
    Walk::Children(transform());
}

void RectTransform::ForceUpdateRectTransforms() { SyncSubtree(); }

Vector2 RectTransform::AnchoredPosition() {
    Sync();
    return anchoredPosition;
}

void RectTransform::SetAnchoredPosition(const Vector2& p) {
    Sync();
    anchoredPosition = p;
    Sync();
}

Vector3 RectTransform::AnchoredPosition3D() {
    Sync();
    return {anchoredPosition, transform()->localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(const Vector3& p) {
    Sync();
    anchoredPosition = Vector2(p.x, p.y);
    Vector3 lp = transform()->localPosition();
    transform()->SetLocalPosition({lp.x, lp.y, p.z});
    lastLocal_ = Vector2(lp.x, lp.y);
    Sync();
}

void RectTransform::SetSizeDelta(const Vector2& s) {
    Sync();
    sizeDelta = s;
    SyncSubtree();
}

void RectTransform::SetAnchorMin(const Vector2& a) {
    Sync();
    anchorMin = a;
    SyncSubtree();
}

void RectTransform::SetAnchorMax(const Vector2& a) {
    Sync();
    anchorMax = a;
    SyncSubtree();
}

void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
    Sync();
    anchorMin = min;
    anchorMax = max;
    SyncSubtree();
}

void RectTransform::SetPivot(const Vector2& p) {
    Sync();
    pivot = p;
    SyncSubtree();
}

Vector2 RectTransform::OffsetMin() {
    Sync();
    return anchoredPosition - sizeDelta * pivot;
}

Vector2 RectTransform::OffsetMax() {
    Sync();
    return anchoredPosition + sizeDelta * (Vector2(1.f) - pivot);
}

void RectTransform::SetOffsetMin(const Vector2& v) {
    Vector2 d = v - OffsetMin();
    sizeDelta -= d;
    anchoredPosition += d * (Vector2(1.f) - pivot);
    SyncSubtree();
}

void RectTransform::SetOffsetMax(const Vector2& v) {
    Vector2 d = v - OffsetMax();
    sizeDelta += d;
    anchoredPosition += d * pivot;
    SyncSubtree();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Sync();
    int i = axis == Axis::Horizontal ? 0 : 1;
    Vector2 ps = ParentSize();
    sizeDelta[i] = size - ps[i] * (anchorMax[i] - anchorMin[i]);
    SyncSubtree();
}

UIRect RectTransform::rect() {
    Sync();
    Vector2 s = RectSize();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::GetLocalCorners(Vector3 out[4]) {
    UIRect r = rect();
    out[0] = {r.xMin(), r.yMin(), 0};
    out[1] = {r.xMin(), r.yMax(), 0};
    out[2] = {r.xMax(), r.yMax(), 0};
    out[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) {
    GetLocalCorners(out);
    Matrix4 m = transform()->localToWorldMatrix();
    for (int i = 0; i < 4; ++i) out[i] = Vector3(m * Vector4(out[i], 1.f));
}

void RectTransform::GetScreenRect(float& x, float& y, float& w, float& h) {
    Vector3 c[4];
    GetWorldCorners(c);
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (auto& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    float H = ui::ScreenSize().y;
    x = minX;
    y = H - maxY;
    w = maxX - minX;
    h = maxY - minY;
}

Vector2 RectTransform::WorldToLocal(const Vector3& world) {
    Sync();
    Vector3 l = transform()->InverseTransformPoint(world);
    return {l.x, l.y};
}

} // namespace engine
