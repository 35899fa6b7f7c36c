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

public:
    void RefreshRootState() const;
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

    static void Reflect(TypeBuilder<CanvasGroup>& t);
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
// Runs the layout pass over every root canvas (rect sync, layout groups, tints).
void RunLayout();
}

} // namespace engine
