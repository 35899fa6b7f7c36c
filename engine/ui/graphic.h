#pragma once
// Drawn interface elements: the Graphic base, Image and RaycastArea.
//
// Template:
//   {"type": "Image", "sprite": "Sprites/UI/Button", "color": [1, 1, 1, 1],
//    "imageType": "Filled", "fillMethod": "Radial360", "fillOrigin": 2,
//    "fillAmount": 0.5, "fillClockwise": true, "preserveAspect": false,
//    "raycastTarget": true}
//   {"type": "RaycastArea"}   an invisible touch area (hit like a visible graphic)
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/named_enum.h"
#include "engine/render/overlay.h"
#include "engine/render/texture.h"
#include "engine/ui/layout_inputs.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class RectTransform;
class Canvas;
class Camera;

namespace ui {
// What the draw walk knows of the parent of the element it draws: its rect's
// size, the pivot children are placed against, its world matrix.
struct DrawFrame {
    Vector2 size{0.f};
    Vector2 pivot{0.f};
    Matrix4 world{1.f};
};
// One draw of a canvas: where the triangles go and what applies to them.
struct DrawContext {
    OverlaySink* sink = nullptr;
    float alpha = 1.f;                 // CanvasGroup alpha
    const ScreenRect* clip = nullptr;  // RectMask clip, top-left pixels
    float screenHeight = 0.f;
    float canvasScale = 1.f;           // canvas units to pixels
    const Camera* worldCamera = nullptr;   // world-space canvas: projects through it
    const DrawFrame* parent = nullptr;     // none: found by climbing the tree
};
// A vertex in the element's rect-local space (relative to the pivot).
struct LocalVertex {
    Vector2 position;
    Vector2 uv;
};
}

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // Colour after the selectable tint and the toggle's cross-fade.
    Color DrawColor() const;
    // Alpha that decides whether the element counts as visible for hits.
    virtual float VisibleAlpha() const { return color.a * tint_.a * crossAlpha_; }
    virtual void Draw(ui::DrawContext& ctx);

    // Tint from a Selectable (multiplied into the colour).
    void SetTint(const Color& c) { tint_ = c; }
    const Color& tint() const { return tint_; }
    // Toggle-style show/hide without disabling the component.
    void SetCrossAlpha(float a) { crossAlpha_ = a; }
    float crossAlpha() const { return crossAlpha_; }
    void SetColor(const Color& c) { color = c; }
    void SetAlpha(float a) { color.a = a; }

    static void Reflect(TypeBuilder<Graphic>& t);

protected:
    // Transforms local triangles to the screen and hands them to the sink.
    void Emit(ui::DrawContext& ctx, const Texture* tex, const std::vector<ui::LocalVertex>& tris, const Color& c);
    // rectTransform()->rect() and the world matrix, from what the walk knows.
    UIRect DrawRect(const ui::DrawContext& ctx) const;
    Matrix4 DrawMatrix(const ui::DrawContext& ctx) const;
    Color tint_ = Color::White();
    float crossAlpha_ = 1.f;
    mutable Ref<RectTransform> rect_;
};

// Invisible graphic that still takes hits (touch areas).
class RaycastArea : public Graphic {
public:
    float VisibleAlpha() const override { return 1.f; }
    void Draw(ui::DrawContext&) override {}
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
ENGINE_NAMED_ENUM(ImageType, {"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Tiled", ImageType::Tiled}, {"Filled", ImageType::Filled})
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
ENGINE_NAMED_ENUM(FillMethod, {"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}, {"Radial90", FillMethod::Radial90},
                  {"Radial180", FillMethod::Radial180}, {"Radial360", FillMethod::Radial360})

// Fill origins: Horizontal Left 0 / Right 1; Vertical Bottom 0 / Top 1;
// Radial90 BottomLeft 0, TopLeft 1, TopRight 2, BottomRight 3;
// Radial180 and Radial360 Bottom 0, Left 1 (Radial360: Right 1), Top 2, Right 3 (Radial360: Left 3).
class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool fillCenter = true;
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1.f;

    static void Reflect(TypeBuilder<Image>& t);

    // Always within 0..1 (a template or field value outside is clamped when read).
    float fillAmount() const;
    void SetFillAmount(float v);
    void SetSprite(std::shared_ptr<Sprite> s);
    // Size delta = the sprite's pixel size.
    void SetNativeSize();

    void Draw(ui::DrawContext& ctx) override;
    // A shown image's pixels are decoded ahead, off the main thread.
    void OnEnable() override;
    void OnDisable() override;
    ~Image() override;
    // False, and the groups above marked for layout, when what the image
    // measures (sprite, type, pixels per unit) changed since the last look.
    bool LayoutInputsSame();
    // Triangles (3 vertices each) in rect-local space for the current state.
    void BuildMesh(std::vector<ui::LocalVertex>& out);

private:
    void BuildMeshIn(std::vector<ui::LocalVertex>& out, const ui::DrawContext* ctx);
    float fillAmount_ = 1.f;
    ui::LayoutInputs<2, const Sprite*> seen_;
};

} // namespace engine
