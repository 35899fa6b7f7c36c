#pragma once
// Rectangles of the interface. A RectTransform is a component that drives its
// object's Transform: the Transform's local x and y are the pivot's place in
// the parent's rectangle (anchors + anchoredPosition), so world positions are
// UI world pixels (bottom-left origin, see screen.h) and the Transform keeps
// its local scale, rotation and z.
//
// Template fields: anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta
// (all [x, y]); offsets are derived (offsetMin = anchoredPosition - sizeDelta
// * pivot, offsetMax = anchoredPosition + sizeDelta * (1 - pivot)).
//
// The setters apply at once (this element and its descendants). Writing the
// public fields directly, or moving the Transform (DOMove, SetPosition,
// SetParent keeping the world position), is picked up at the next layout pass
// (before input, after tweens, before drawing) or by any getter below; a moved
// Transform re-derives anchoredPosition from where it now is.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/ui/ui_cast.h"

namespace engine {

class Canvas;

struct UIRect {
    float x = 0, y = 0, width = 0, height = 0;   // x, y: bottom-left corner, relative to the pivot
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    bool Contains(const Vector2& p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class RectTransform : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.f, 0.f};
    Vector2 sizeDelta{100.f, 100.f};

    static void Reflect(TypeBuilder<RectTransform>& t);

    // Properties (apply at once).
    Vector2 AnchoredPosition();
    void SetAnchoredPosition(const Vector2& p);
    void SetAnchoredPositionX(float x) { SetAnchoredPosition({x, AnchoredPosition().y}); }
    void SetAnchoredPositionY(float y) { SetAnchoredPosition({AnchoredPosition().x, y}); }
    Vector3 AnchoredPosition3D();
    void SetAnchoredPosition3D(const Vector3& p);
    Vector2 SizeDelta() { Sync(); return sizeDelta; }
    void SetSizeDelta(const Vector2& s);
    void SetAnchorMin(const Vector2& a);
    void SetAnchorMax(const Vector2& a);
    void SetAnchors(const Vector2& min, const Vector2& max);
    void SetPivot(const Vector2& p);
    Vector2 OffsetMin();
    Vector2 OffsetMax();
    void SetOffsetMin(const Vector2& v);
    void SetOffsetMax(const Vector2& v);
    // Size along an axis keeping the anchors (sizeDelta adjusted).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Rectangle in local units, relative to the pivot.
    UIRect rect();
    // Corners in UI world pixels: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]);
    void GetLocalCorners(Vector3 out[4]);
    // Screen-space bounding box, top-left origin.
    void GetScreenRect(float& x, float& y, float& w, float& h);

    // Converts a UI world point to this rectangle's local space (relative to the pivot).
    Vector2 WorldToLocal(const Vector3& world);

    // Applies fields to the Transform now, for this element (and descendants).
    void ForceUpdateRectTransforms();

    // Root canvas this element draws in (none if not under a canvas).
    Canvas* RootCanvas() const;
    static RectTransform* Of(const GameObject* go);
    static RectTransform* Of(const Transform* t);
    // Engine-internal: a Canvas on this object tells its rect about itself.
    void SetCanvas(Canvas* c);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~RectTransform() override;

    // Layout-pass internals.
    void Sync();
    void SyncSubtree();
    Vector2 RectSize() const;   // from the fields (and the driving canvas)
    RectTransform* ParentRect() const;
    // Sync() and RectSize() for a parent rect already known (the draw walk
    // knows it on its way down): the same results without climbing the tree.
    void SyncIn(const Vector2& parentSize, const Vector2& parentPivot);
    Vector2 RectSizeIn(const Vector2& parentSize) const;
    // The pivot this element's children are placed against.
    Vector2 PivotForChildren() const;
    // The Canvas on this element's own object, if any.
    Canvas* OwnCanvas() const;
    // What the element was last looked at with (its fields and its
    // Transform's version): false, and the element marked for layout, when
    // something changed since.
    bool LayoutInputsSame();
    // Place in the list of elements waiting for a layout pass (-1: none).
    int layoutMark = -1;

private:
    Vector2 RefPoint() const;
    Vector2 RefPointIn(const Vector2& parentSize, const Vector2& parentPivot) const;
    void SyncDriven(Canvas* c);
    void SyncPlaced(const Vector2& ref);
    Vector2 ParentSize() const;
    Vector2 ParentPivot() const;
    Canvas* DrivingCanvas() const;
    void RememberLayoutInputs();

    // Look-up caches (the layout pass walks every element every frame).
    mutable const Transform* cachedParent_ = nullptr;
    mutable ui::CheapRef<RectTransform> cachedParentRect_;
    mutable ui::CheapRef<Canvas> cachedCanvas_;
    mutable bool canvasLooked_ = false;
    bool initialised_ = false;
    Vector2 lastLocal_{0.f};
    Vector2 lastAnchored_{0.f};
    uint64_t lastParent_ = 0;
    // Layout inputs as last looked at.
    Vector2 seen_[5];
    uint64_t seenVersion_ = 0;
    const Transform* seenParent_ = nullptr;
    ui::CheapRef<RectTransform> seenParentRect_;
};

} // namespace engine
