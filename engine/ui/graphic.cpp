/*
 * Turns UI elements into coloured, textured triangles and hands them to the draw sink. Image::Draw
 * builds a mesh in the element's local space, as a plain quad, nine slices or a partial fill, and
 * Graphic::Emit transforms it, applies alpha and flips it into top-left screen coordinates. The
 * rectangle and matrix come either from the element's own transform or, when the draw context
 * names a parent, from that parent's size and world matrix. Image also tells the layout when an
 * input that it depends on changes.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/live_list.h"
#include "engine/data/codecs.h"
#include "engine/ui/canvas.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Graphic, Component)
ENGINE_REGISTER_COMPONENT(RaycastArea, Graphic)
ENGINE_REGISTER_COMPONENT(Image, Graphic)

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

// Looked up once and cached through a Ref; the lookup is repeated whenever the cached reference
// yields null.
RectTransform* Graphic::rectTransform() const {
    RectTransform* r = rect_.Get();
    if (!r) {
        r = RectTransform::Of(gameObject());
        rect_.Reset(r);
    }
    return r;
}

Color Graphic::DrawColor() const {
    // Tint scales all four channels, while crossAlpha_ fades only the alpha. The color field
    // itself is never altered by either.
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * crossAlpha_};
}

void Graphic::Draw(ui::DrawContext&) {}

UIRect Graphic::DrawRect(const ui::DrawContext& ctx) const {
    RectTransform* rt = rectTransform();
    if (!rt) return {};
    if (!ctx.parent) return rt->rect();
    // The transform must be synced to the context's parent before DrawMatrix reads the local
    // matrix, or position and size would belong to different layouts.
    rt->SyncIn(ctx.parent->size, ctx.parent->pivot);
    Vector2 s = rt->RectSizeIn(ctx.parent->size);
    // Local space has its origin at the pivot: a 100 by 40 element with pivot (0.5, 0.5) gives
    // {-50, -20, 100, 40}.
    return {-rt->pivot.x * s.x, -rt->pivot.y * s.y, s.x, s.y};
}

Matrix4 Graphic::DrawMatrix(const ui::DrawContext& ctx) const {
    return ctx.parent ? ctx.parent->world * transform()->localMatrix() : transform()->localToWorldMatrix();
}

void Graphic::Emit(ui::DrawContext& ctx, const Texture* tex, const std::vector<ui::LocalVertex>& tris, const Color& c) {
    if (tris.empty() || !ctx.sink) return;
    Color col = c;
    col.a *= ctx.alpha;
    // Fully transparent meshes are dropped before any vertex is transformed.
    if (col.a <= 0.f) return;
    Matrix4 m = DrawMatrix(ctx);
    // Main thread only, as drawing is: kept so that no draw allocates.
    static std::vector<OverlayVertex> v;
    v.resize(tris.size());
    for (size_t i = 0; i < tris.size(); ++i) {
        Vector4 w = m * Vector4(tris[i].position.x, tris[i].position.y, 0.f, 1.f);
        if (ctx.worldCamera) {
            Vector3 s = ctx.worldCamera->WorldToScreenPoint(Vector3(w));
            // A triangle reaching behind the camera would fold across the screen.
            if (!(s.z > 0.f)) return;
            w = Vector4(s.x, s.y, 0.f, 1.f);
        }
        // UI space has y up and the sink has y down: with a screen height of 1080, y = 1000
        // becomes 80.
        v[i].position = {w.x, ctx.screenHeight - w.y};
        v[i].uv = tris[i].uv;
        v[i].color = col;
    }
    ctx.sink->DrawTriangles(tex, v.data(), v.size(), ctx.clip);
}

void Image::OnEnable() {
    if (sprite && sprite->texture) sprite->texture->Prefetch();
    LiveList<Image>::Add(this);
    // Brings the remembered inputs up to date. The mark after it is still needed, because
    // re-enabling with unchanged inputs would otherwise mark nothing.
    LayoutInputsSame();
    ui::MarkLayoutAbove(gameObject());
}

void Image::OnDisable() {
    LiveList<Image>::Remove(this);
    ui::MarkLayoutAbove(gameObject());
}

Image::~Image() { LiveList<Image>::Remove(this); }

// Fields such as sprite are public and can be assigned directly, so changes are found by comparing
// with the values last seen. Sprites are compared by pointer, not by content.
bool Image::LayoutInputsSame() {
    const float now[2] = {static_cast<float>(imageType), pixelsPerUnitMultiplier};
    if (seen_.Same(now, sprite.get())) return true;
    ui::MarkLayoutAbove(gameObject());
    return false;
}

void Image::SetSprite(std::shared_ptr<Sprite> s) {
    sprite = std::move(s);
    // An inactive image does not fetch its texture here; OnEnable does so once it is shown.
    if (sprite && sprite->texture && isActiveAndEnabled()) sprite->texture->Prefetch();
}

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite)
        .Field("imageType", &Image::imageType)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount_)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillCenter", &Image::fillCenter)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
}

// Clamped on reading as well, since loading writes fillAmount_ without the setter. NaN and both
// infinities count as 0, so an infinite amount is empty, not full.
float Image::fillAmount() const { return std::isfinite(fillAmount_) ? std::clamp(fillAmount_, 0.f, 1.f) : 0.f; }
void Image::SetFillAmount(float v) { fillAmount_ = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }

void Image::SetNativeSize() {
    if (!sprite) return;
    if (auto* rt = rectTransform()) {
        Vector2 s = sprite->size();
        float k = pixelsPerUnitMultiplier > 0.f ? pixelsPerUnitMultiplier : 1.f;
        // Both anchors are brought to one point so that the size delta is the element's size
        // itself and not an addition to a stretched parent area.
        rt->SetAnchors(rt->anchorMin, rt->anchorMin);
        rt->SetSizeDelta(s / k);
    }
}

void Image::Draw(ui::DrawContext& ctx) {
    static std::vector<ui::LocalVertex> tris;   // kept so that no draw allocates
    BuildMeshIn(tris, &ctx);
    Emit(ctx, sprite ? sprite->texture.get() : nullptr, tris, DrawColor());
}

namespace {

// Ties positions in a rectangle to texture coordinates, with v running downwards. For rectangle
// {0, 0, 100, 50} and uv (0, 0, 1, 1), At(25, 50) gives u 0.25 and v 0, the top of the image.
struct Mapper {
    UIRect r;
    Vector4 uv;   // u0, v0 (top), u1, v1 (bottom)
    ui::LocalVertex At(float x, float y) const {
        float fx = r.width != 0.f ? (x - r.x) / r.width : 0.f;
        float fy = r.height != 0.f ? (y - r.y) / r.height : 0.f;
        return {{x, y}, {uv.x + fx * (uv.z - uv.x), uv.w + fy * (uv.y - uv.w)}};
    }
};

void Quad(std::vector<ui::LocalVertex>& out, const ui::LocalVertex& bl, const ui::LocalVertex& tl, const ui::LocalVertex& tr, const ui::LocalVertex& br) {
    out.insert(out.end(), {bl, tl, tr, bl, tr, br});
}

void MappedQuad(std::vector<ui::LocalVertex>& out, const Mapper& m, float x0, float y0, float x1, float y1) {
    // Empty or inverted spans add nothing, so callers need not test for them.
    if (x1 <= x0 || y1 <= y0) return;
    Quad(out, m.At(x0, y0), m.At(x0, y1), m.At(x1, y1), m.At(x1, y0));
}

// Finds where a ray from c, inside or on the edge of r, leaves the rectangle: the nearer of the
// vertical and horizontal edge it heads for.
Vector2 RayToBoundary(const UIRect& r, const Vector2& c, float angle) {
    Vector2 d(std::cos(angle), std::sin(angle));
    const float inf = 1e30f;
    float tx = inf, ty = inf;
    // Components near zero count as parallel. The cosine of a rounded half pi is a tiny nonzero
    // number; from a centre on the left edge it could give a distance of 0 and collapse the ray.
    if (d.x > 1e-6f) tx = (r.xMax() - c.x) / d.x;
    else if (d.x < -1e-6f) tx = (r.xMin() - c.x) / d.x;
    if (d.y > 1e-6f) ty = (r.yMax() - c.y) / d.y;
    else if (d.y < -1e-6f) ty = (r.yMin() - c.y) / d.y;
    float t = std::max(0.f, std::min(tx, ty));
    if (t >= inf) t = 0.f;
    Vector2 p = c + d * t;
    // Takes off rounding errors, so the mesh never reaches outside the rectangle.
    p.x = std::clamp(p.x, r.xMin(), r.xMax());
    p.y = std::clamp(p.y, r.yMin(), r.yMax());
    return p;
}

} // namespace

void Image::BuildMesh(std::vector<ui::LocalVertex>& out) { BuildMeshIn(out, nullptr); }

void Image::BuildMeshIn(std::vector<ui::LocalVertex>& out, const ui::DrawContext* ctx) {
    out.clear();
    RectTransform* rt = rectTransform();
    if (!rt) return;
    UIRect r = ctx ? DrawRect(*ctx) : rt->rect();
    // Besides skipping empty elements, this keeps the divisions by width and height below valid.
    if (r.width <= 0.f || r.height <= 0.f) return;
    Vector4 uv = sprite ? sprite->uv : Vector4(0, 0, 1, 1);

    // Slicing divides by the texture's size, so it needs a texture, and at least one border.
    // Otherwise the image falls through to the plain quad.
    bool sliced = imageType == ImageType::Sliced && sprite && sprite->texture &&
                  (sprite->border.x > 0 || sprite->border.y > 0 || sprite->border.z > 0 || sprite->border.w > 0);
    if (preserveAspect && sprite && !sliced) {
        Vector2 s = sprite->size();
        if (s.x > 0 && s.y > 0) {
            float aspect = s.x / s.y;
            float w = r.width, h = r.height;
            // Shrinks the longer side and shares out the spare room by the pivot. A square sprite
            // in a 200 by 100 rectangle becomes 100 by 100, moved right by 50 at pivot 0.5.
            if (w / h > aspect) w = h * aspect;
            else h = w / aspect;
            Vector2 p = rt->pivot;
            r = {r.x + (r.width - w) * p.x, r.y + (r.height - h) * p.y, w, h};
        }
    }
    Mapper m{r, uv};

    if (sliced) {
        float k = pixelsPerUnitMultiplier > 0.f ? pixelsPerUnitMultiplier : 1.f;
        Vector4 b = sprite->border / k;   // left, bottom, right, top in local units
        // Borders that do not fit are shrunk together: two of 10 in a width of 10 get factor 0.5,
        // so each is 5 wide and the middle column vanishes. The texture coordinates keep the full
        // border.
        float sx = b.x + b.z > r.width ? r.width / (b.x + b.z) : 1.f;
        float sy = b.y + b.w > r.height ? r.height / (b.y + b.w) : 1.f;
        float tw = static_cast<float>(sprite->texture->width), th = static_cast<float>(sprite->texture->height);
        float xs[4] = {r.xMin(), r.xMin() + b.x * sx, r.xMax() - b.z * sx, r.xMax()};
        float ys[4] = {r.yMin(), r.yMin() + b.y * sy, r.yMax() - b.w * sy, r.yMax()};
        float us[4] = {uv.x, uv.x + sprite->border.x / tw, uv.z - sprite->border.z / tw, uv.z};
        // Rows go from bottom to top while v grows downwards, hence the start at uv.w and the
        // reversed signs.
        float vs[4] = {uv.w, uv.w - sprite->border.y / th, uv.y + sprite->border.w / th, uv.y};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                if (i == 1 && j == 1 && !fillCenter) continue;
                if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                ui::LocalVertex bl{{xs[i], ys[j]}, {us[i], vs[j]}}, tl{{xs[i], ys[j + 1]}, {us[i], vs[j + 1]}};
                ui::LocalVertex tr{{xs[i + 1], ys[j + 1]}, {us[i + 1], vs[j + 1]}}, br{{xs[i + 1], ys[j]}, {us[i + 1], vs[j]}};
                Quad(out, bl, tl, tr, br);
            }
        return;
    }

    if (imageType != ImageType::Filled) {
        MappedQuad(out, m, r.xMin(), r.yMin(), r.xMax(), r.yMax());
        return;
    }

    // Partial fills cut the mesh but keep the mapper of the full rectangle, so the picture is
    // uncovered rather than squeezed. At 0.25 of a width of 200, origin 1 shows the rightmost 50.
    float f = fillAmount();
    if (f <= 0.f) return;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            if (fillOrigin == 1) MappedQuad(out, m, r.xMax() - r.width * f, r.yMin(), r.xMax(), r.yMax());
            else MappedQuad(out, m, r.xMin(), r.yMin(), r.xMin() + r.width * f, r.yMax());
            return;
        case FillMethod::Vertical:
            if (fillOrigin == 1) MappedQuad(out, m, r.xMin(), r.yMax() - r.height * f, r.xMax(), r.yMax());
            else MappedQuad(out, m, r.xMin(), r.yMin(), r.xMax(), r.yMin() + r.height * f);
            return;
        default: break;
    }

    const float pi = 3.14159265358979f;
    Vector2 c = r.center();
    float start = 0.f, span = 2.f * pi;
    // Wraps any origin into 0 to 3, negatives included: -1 becomes 3 and 5 becomes 1. It indexes
    // the tables below.
    int o = ((fillOrigin % 4) + 4) % 4;
    if (fillMethod == FillMethod::Radial360) {
        const float starts[4] = {-0.5f * pi, 0.f, 0.5f * pi, pi};   // bottom, right, top, left
        start = starts[o];
    } else if (fillMethod == FillMethod::Radial180) {
        span = pi;
        const Vector2 centres[4] = {{r.center().x, r.yMin()}, {r.xMin(), r.center().y}, {r.center().x, r.yMax()}, {r.xMax(), r.center().y}};
        // The angles at which a clockwise fill begins. From the bottom centre it runs from pi over
        // the top to 0.
        const float starts[4] = {pi, 0.5f * pi, 0.f, -0.5f * pi};
        c = centres[o];
        start = starts[o];
    } else {
        span = 0.5f * pi;
        const Vector2 centres[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
        const float starts[4] = {0.5f * pi, 0.f, -0.5f * pi, pi};
        c = centres[o];
        start = starts[o];
    }
    float dir = fillClockwise ? -1.f : 1.f;
    // A counter-clockwise fill begins at the other end of the span, so both directions cover the
    // same area when full.
    float a0 = fillClockwise ? start : start - span;
    float sweep = span * f;
    // The sweep's ends and the corners inside it (no allocation per draw).
    float steps[6] = {0.f, sweep};
    size_t nSteps = 2;
    const Vector2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    for (auto& k : corners) {
        Vector2 v = k - c;
        // In a quarter fill the centre is itself a corner, and a zero vector has no direction.
        if (glm::length(v) < 1e-5f) continue;
        // The corner's angle measured from the start in the direction of the fill, brought into 0
        // to 2 pi so it can be compared with the sweep.
        float s = (std::atan2(v.y, v.x) - a0) * dir;
        s = std::fmod(s, 2.f * pi);
        if (s < 0) s += 2.f * pi;
        // Corners at the very ends are left out, as they would only add slivers. With at most four
        // corners, the six slots suffice.
        if (s > 1e-6f && s < sweep - 1e-6f) steps[nSteps++] = s;
    }
    // The corners were found in a fixed order, but the fan needs them by angle.
    std::sort(steps, steps + nSteps);
    ui::LocalVertex centre = m.At(c.x, c.y);
    // Between neighbouring steps the border is straight, so one triangle covers each piece
    // exactly. A clockwise quarter of Radial360 from the bottom of a square has steps 0, pi/4 and
    // pi/2, giving two triangles over the lower left.
    for (size_t i = 0; i + 1 < nSteps; ++i) {
        Vector2 p0 = RayToBoundary(r, c, a0 + dir * steps[i]);
        Vector2 p1 = RayToBoundary(r, c, a0 + dir * steps[i + 1]);
        out.push_back(centre);
        out.push_back(m.At(p0.x, p0.y));
        out.push_back(m.At(p1.x, p1.y));
    }
}

} // namespace engine
