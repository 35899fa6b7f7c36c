#pragma once
// Canvases: the roots of the interface, drawn over the 3D scene through the
// overlay drawers (engine/render/overlay.h) in sortingOrder, lowest first.
// A root canvas (one with no canvas above it) drives its RectTransform: it
// covers the screen (size = screen / scale factor), sits at the screen centre
// and is scaled by the factor, so its descendants' world positions are screen
// pixels (bottom-left origin). A canvas below another one is drawn and hit as
// part of its root.
//
// Template:
//   {"type": "Canvas", "sortingOrder": 10}            ("renderMode": "WorldSpace": see below)
//   {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
//    "referenceResolution": [1248, 2688], "screenMatchMode": "MatchWidthOrHeight",
//    "matchWidthOrHeight": 0}
//   {"type": "CanvasGroup", "alpha": 1, "interactable": true, "blocksRaycasts": true}
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/named_enum.h"
#include "engine/render/overlay.h"
#include "engine/ui/ui_cast.h"

namespace engine {

class RectTransform;

// WorldSpace: the canvas is a flat object in the 3D scene. Its RectTransform
// keeps its own size and place (units of its transform, so a scale of 0.01
// makes 100 canvas units one metre); its graphics are projected through the
// main camera and drawn with the overlays, over the 3D scene, nothing drawn
// behind the camera. It takes no pointer events.
enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
ENGINE_NAMED_ENUM(RenderMode, {"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay}, {"WorldSpace", RenderMode::WorldSpace})

class CanvasScaler;

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;

    static void Reflect(TypeBuilder<Canvas>& t);

    bool isRootCanvas() const;
    bool isWorldSpace() const { return renderMode == RenderMode::WorldSpace; }
    // Canvas units to screen pixels (from the CanvasScaler, else 1).
    float scaleFactor() const;
    // Size of the canvas rectangle in canvas units.
    Vector2 size() const;
    Canvas* rootCanvas();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Enabled canvases in enabling order (the UI passes walk them).
    static std::vector<Canvas*> Active();
    // Root canvases, topmost first (highest sortingOrder; ties: later enabled on top).
    static std::vector<Canvas*> RootsTopFirst();

    // Drawing (called by the overlay drawer).
    void Draw(OverlaySink& sink);
    // Overlay registration (the layout pass keeps it in step with sortingOrder).
    int overlayToken() const { return overlayToken_; }
    int registeredOrder() const { return registeredOrder_; }
    void Reregister();

private:
    void Register();
    void Unregister();
    int overlayToken_ = 0;
    int registeredOrder_ = 0;
    uint64_t enableSeq_ = 0;
    // Root status, refreshed each layout pass and on enabling.
    mutable int rootState_ = -1;   // -1 unknown, 0 nested, 1 root
    // Scale factor for the last inputs.
    mutable Vector2 scaleScreen_{-1.f};
    mutable Vector4 scaleInputs_{-1.f};
    mutable int scaleMode_ = -1;
    mutable float scale_ = 1.f;
    // The scaler found last (looked up again once it is gone).
    mutable ui::CheapRef<CanvasScaler> scaler_;

    // Layout inputs as last looked at (see LayoutInputsSame).
    float seenScale_ = -1.f;
    RenderMode seenMode_ = RenderMode::ScreenSpaceOverlay;
    uint64_t seenVersion_ = 0;

public:
    void RefreshRootState() const;
    // Refreshes the root status; false when it, the scale factor, the render
    // mode or the Transform (or one above) changed since the last look.
    bool LayoutInputsSame();
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
ENGINE_NAMED_ENUM(ScaleMode, {"ConstantPixelSize", ScaleMode::ConstantPixelSize}, {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize})
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
ENGINE_NAMED_ENUM(ScreenMatchMode, {"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight}, {"Expand", ScreenMatchMode::Expand},
                  {"Shrink", ScreenMatchMode::Shrink})

class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1.f;                   // ConstantPixelSize
    Vector2 referenceResolution{1248.f, 2688.f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.f;            // 0 = width, 1 = height
    float referencePixelsPerUnit = 100.f;

    static void Reflect(TypeBuilder<CanvasScaler>& t);

    // Scale for a screen size (pixels): ScaleWithScreenSize + MatchWidthOrHeight
    // blends width and height ratios in log space, Expand takes the smaller
    // ratio, Shrink the larger one.
    float ScaleFor(const Vector2& screen) const;
};

class CanvasGroup : public Component {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    CanvasGroup() { ++count_; }
    ~CanvasGroup() override { --count_; }
    static void Reflect(TypeBuilder<CanvasGroup>& t);
    // How many exist (enabled or not): none, and no element has to look
    // above itself for one.
    static int Count() { return count_; }

private:
    static inline int count_ = 0;
};

namespace ui {
// Group state at an object: alpha, interactable and raycast blocking from the
// CanvasGroups on it and above it.
struct GroupState {
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject* go);
// The layout pass: lays out the elements marked since the last pass (rect
// sync, layout groups) under every root canvas, and refreshes the tints.
// Marks come from the elements themselves: each live RectTransform, layout
// group, layout element, text and image remembers what it was last laid out
// with and is compared with it at the start of a pass (so fields written
// directly count), and activation, enabling, re-parenting, reordering,
// screen size and canvas scale mark what they change.
void RunLayout();
// Lays out every element under every root canvas, as if all were marked.
void RunFullLayout();
// Every pass a full one (tools, and the check that tracking changes nothing).
void SetFullLayout(bool on);
bool FullLayout();
// Check mode: after every tracked pass a full pass runs, and each element
// that it moves or resizes is recorded ("path: what"), the sign of a change
// that marked nothing.
void SetLayoutCheck(bool on);
const std::vector<std::string>& LayoutCheckMisses();
void ClearLayoutCheckMisses();

// The element's subtree, and the layout groups above it that arrange it or
// measure it, are laid out at the next pass.
void MarkLayout(GameObject* go);
// Only the layout groups above it (it left their layout, or what it measures changed).
void MarkLayoutAbove(GameObject* go);
// The object if it carries a layout group, and the groups above it in a row.
void MarkLayoutGroupsAt(GameObject* go);
void UnmarkLayout(RectTransform* rt);
// Elements waiting for the next pass.
size_t MarkedLayoutCount();
// Objects the last tracked pass laid out.
size_t LaidOutLastPass();
}

} // namespace engine
