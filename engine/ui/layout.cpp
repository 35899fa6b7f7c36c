/*
 * Measures interface elements and places the children of row, column and grid groups. Components
 * mark the layout when they are enabled, disabled or found to have changed fields; Arrange then
 * reads the group's own rectangle, collects the children that take part, and writes their anchors,
 * size and position. Sizes flow upwards through PreferredSize, which recurses into nested groups,
 * while positions flow downwards from a group to its direct children. A group's rectangle
 * therefore has to be settled before its Arrange runs.
 */
#include "engine/ui/layout.h"

#include <algorithm>

#include "engine/core/live_list.h"
#include "engine/data/codecs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_cast.h"

namespace engine {

// The second argument names the base type. That chain is what lets a look-up for LayoutGroup find
// a row, column or grid.
ENGINE_REGISTER_COMPONENT(LayoutElement, Component)
ENGINE_REGISTER_COMPONENT(LayoutGroup, Component)
ENGINE_REGISTER_COMPONENT(HorizontalLayoutGroup, LayoutGroup)
ENGINE_REGISTER_COMPONENT(VerticalLayoutGroup, LayoutGroup)
ENGINE_REGISTER_COMPONENT(GridLayoutGroup, LayoutGroup)
ENGINE_REGISTER_COMPONENT(RectMask, Component)

void LayoutElement::Reflect(TypeBuilder<LayoutElement>& t) {
    t.Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight);
}

void LayoutGroup::Reflect(TypeBuilder<LayoutGroup>& t) {
    t.Field("padding", &LayoutGroup::padding)
        .Field("spacing", &LayoutGroup::spacing)
        .Field("childAlignment", &LayoutGroup::childAlignment)
        .Field("childControlWidth", &LayoutGroup::childControlWidth)
        .Field("childControlHeight", &LayoutGroup::childControlHeight)
        .Field("childForceExpandWidth", &LayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &LayoutGroup::childForceExpandHeight)
        .Field("reverseArrangement", &LayoutGroup::reverseArrangement);
}

void GridLayoutGroup::Reflect(TypeBuilder<GridLayoutGroup>& t) {
    t.Field("cellSize", &GridLayoutGroup::cellSize).Field("constraintCount", &GridLayoutGroup::constraintCount);
}

void LayoutElement::OnEnable() {
    // LayoutInputsSame records the current fields so that the next look does not report them as
    // new. The explicit mark is still needed: after a disable and enable with unchanged fields,
    // that call sees no difference and marks nothing.
    LiveList<LayoutElement>::Add(this);
    LayoutInputsSame();
    ui::MarkLayoutAbove(gameObject());
}

void LayoutElement::OnDisable() {
    LiveList<LayoutElement>::Remove(this);
    // A disabled element no longer counts in ElementOf, so its sizes and ignoreLayout stop
    // applying and the groups above must be laid out again.
    ui::MarkLayoutAbove(gameObject());
}

LayoutElement::~LayoutElement() { LiveList<LayoutElement>::Remove(this); }

// Same stores the new values when they differ, so one change is reported and marked once.
bool LayoutElement::LayoutInputsSame() {
    const float now[5] = {ignoreLayout ? 1.f : 0.f, preferredWidth, preferredHeight, flexibleWidth, flexibleHeight};
    if (seen_.Same(now)) return true;
    ui::MarkLayoutAbove(gameObject());
    return false;
}

void LayoutGroup::Inputs(float out[kInputs]) const {
    const float v[] = {padding.x, padding.y, padding.z, padding.w, spacing, static_cast<float>(childAlignment),
                       childControlWidth ? 1.f : 0.f, childControlHeight ? 1.f : 0.f, childForceExpandWidth ? 1.f : 0.f,
                       childForceExpandHeight ? 1.f : 0.f, reverseArrangement ? 1.f : 0.f};
    // All 16 slots are compared, so the unused ones need a fixed value; leftover stack contents
    // would look like a change. The base fills slots 0 to 10, and a derived group may use the
    // rest.
    std::fill(out, out + kInputs, 0.f);
    std::copy(std::begin(v), std::end(v), out);
}

void GridLayoutGroup::Inputs(float out[kInputs]) const {
    // The base call has to come first because it clears the whole array, which would wipe slots 11
    // to 13.
    LayoutGroup::Inputs(out);
    out[11] = cellSize.x;
    out[12] = cellSize.y;
    out[13] = static_cast<float>(constraintCount);
}

void LayoutGroup::OnEnable() {
    LiveList<LayoutGroup>::Add(this);
    LayoutInputsSame();
    ui::MarkLayout(gameObject());
}

void LayoutGroup::OnDisable() {
    LiveList<LayoutGroup>::Remove(this);
    ui::MarkLayout(gameObject());
}

LayoutGroup::~LayoutGroup() { LiveList<LayoutGroup>::Remove(this); }

bool LayoutGroup::LayoutInputsSame() {
    float now[kInputs];
    Inputs(now);
    if (seen_.Same(now)) return true;
    ui::MarkLayout(gameObject());
    return false;
}

namespace {

// The layout pass runs twice a frame over every element: look-ups go through
// the registry's type chain (ui::Cast), not dynamic_cast, and allocate nothing.
template <class T> T* FirstEnabled(GameObject* go) {
    for (auto& c : go->Components())
        if (T* p = ui::Cast<T>(c.get()); p && p->enabled()) return p;
    return nullptr;
}

LayoutElement* ElementOf(GameObject* go) { return FirstEnabled<LayoutElement>(go); }

std::vector<RectTransform*> LaidOutChildren(GameObject* go) {
    std::vector<RectTransform*> out;
    for (Transform* ch : go->transform()->children()) {
        GameObject* c = ch->gameObject();
        // Tests the child's own flag, not its parents', so a group can be measured even while
        // something above it is inactive.
        if (!c->activeSelf()) continue;
        RectTransform* rt = RectTransform::Of(c);
        if (!rt) continue;
        if (LayoutElement* e = ElementOf(c); e && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

} // namespace

namespace ui {

// Each axis is settled separately: a LayoutElement value of 0 or more wins, a negative one means
// unset and falls back to the content. For example, preferredWidth 200 and preferredHeight -1 on a
// text measuring 150 by 40 give 200 by 40.
Vector2 PreferredSize(GameObject* go) {
    Vector2 p(0.f);
    bool have[2] = {false, false};
    if (LayoutElement* e = ElementOf(go)) {
        if (e->preferredWidth >= 0.f) { p.x = e->preferredWidth; have[0] = true; }
        if (e->preferredHeight >= 0.f) { p.y = e->preferredHeight; have[1] = true; }
    }
    if (have[0] && have[1]) return p;
    Vector2 intrinsic(0.f);
    LayoutGroup* group = FirstEnabled<LayoutGroup>(go);
    if (auto* grid = ui::Cast<GridLayoutGroup>(group)) {
        // Seven children with constraintCount 3 give 3 columns and (7 + 2) / 3 = 3 rows; three
        // cells of 100 with spacing 10 span 320. Without a constraint all children count as one
        // row. With no children only the padding remains.
        int n = static_cast<int>(LaidOutChildren(go).size());
        int cols = grid->constraintCount > 0 ? std::min(n, grid->constraintCount) : n;
        int rows = cols > 0 ? (n + cols - 1) / cols : 0;
        auto span = [&](int k, float cell) { return k > 0 ? k * cell + (k - 1) * grid->spacing : 0.f; };
        intrinsic = {span(cols, grid->cellSize.x) + grid->padding.x + grid->padding.y,
                     span(rows, grid->cellSize.y) + grid->padding.z + grid->padding.w};
    } else if (group) {
        int axis = group->Vertical() ? 1 : 0;
        auto kids = LaidOutChildren(go);
        float main = 0.f, cross = 0.f;
        // Sizes add up along the group's direction, while the largest one decides across it.
        for (auto* k : kids) {
            Vector2 s = PreferredSize(k->gameObject());
            main += s[axis];
            cross = std::max(cross, s[1 - axis]);
        }
        // The size is unsigned, so subtracting 1 from an empty list would wrap to a huge number.
        if (!kids.empty()) main += group->spacing * static_cast<float>(kids.size() - 1);
        float padMain = axis == 0 ? group->padding.x + group->padding.y : group->padding.z + group->padding.w;
        float padCross = axis == 0 ? group->padding.z + group->padding.w : group->padding.x + group->padding.y;
        intrinsic[axis] = main + padMain;
        intrinsic[1 - axis] = cross + padCross;
    } else if (Text* t = ui::First<Text>(go); t && t->enabled()) {
        intrinsic = {t->preferredWidth(), t->preferredHeight()};
    } else if (Image* i = ui::First<Image>(go); i && i->enabled() && i->sprite && i->imageType != ImageType::Sliced) {
        // A multiplier of 0 or less counts as 1, which also avoids dividing by zero.
        float k = i->pixelsPerUnitMultiplier > 0.f ? i->pixelsPerUnitMultiplier : 1.f;
        intrinsic = i->sprite->size() / k;
    }
    if (!have[0]) p.x = intrinsic.x;
    if (!have[1]) p.y = intrinsic.y;
    return p;
}

} // namespace ui

void LayoutGroup::Arrange() {
    RectTransform* rt = RectTransform::Of(gameObject());
    if (!rt) return;
    UIRect r = rt->rect();
    auto kids = LaidOutChildren(gameObject());
    // The code below relies on at least one child, for n - 1 and for indexing.
    if (kids.empty()) return;
    // Only this local list is reversed; the order in the hierarchy stays as it is.
    if (reverseArrangement) std::reverse(kids.begin(), kids.end());

    const int axis = Vertical() ? 1 : 0, other = 1 - axis;
    // Padding as start/end along each axis (x: left/right, y: top/bottom, top first).
    const float padStart[2] = {padding.x, padding.z};
    const float inner[2] = {r.width - padding.x - padding.y, r.height - padding.z - padding.w};
    const bool control[2] = {childControlWidth, childControlHeight};
    const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
    int ai = static_cast<int>(childAlignment);
    // The anchors are numbered row by row, three to a row. Index 5 gives 5 % 3 = 2, so 1.0
    // (right), and 5 / 3 = 1, so 0.5 (middle).
    const float align[2] = {(ai % 3) * 0.5f, (ai / 3) * 0.5f};   // from the left / from the top

    size_t n = kids.size();
    std::vector<Vector2> size(n), pref(n);
    std::vector<float> flex(n, 0.f);
    float total = 0.f, flexSum = 0.f;
    for (size_t i = 0; i < n; ++i) {
        Vector2 cur = kids[i]->RectSize();
        // Preferred sizes (text measuring) only matter for controlled axes.
        if (control[0] || control[1]) pref[i] = ui::PreferredSize(kids[i]->gameObject());
        size[i] = cur;
        if (control[axis]) size[i][axis] = pref[i][axis];
        float f = expand[axis] ? 1.f : 0.f;
        // An element's flexible value replaces the force-expand default, so 0 keeps that child
        // from growing and 2 gives it twice the share of a child with 1.
        if (LayoutElement* e = ElementOf(kids[i]->gameObject())) {
            float ef = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
            if (ef >= 0.f) f = ef;
        }
        flex[i] = f;
        flexSum += f;
        total += size[i][axis];
        // Cross axis.
        if (control[other]) size[i][other] = expand[other] ? inner[other] : std::min(pref[i][other], std::max(0.f, inner[other]));
    }
    total += spacing * static_cast<float>(n - 1);
    float free = inner[axis] - total;
    std::vector<float> cell(n);
    float blockOffset = 0.f;
    // With 300 free and flex values 1 and 2, the extras are 100 and 200. A controlled child grows
    // by its extra; an uncontrolled one keeps its size and only its cell widens.
    if (free > 0.f && flexSum > 0.f) {
        for (size_t i = 0; i < n; ++i) {
            float extra = free * flex[i] / flexSum;
            if (control[axis]) size[i][axis] += extra;
            cell[i] = size[i][axis] + (control[axis] ? 0.f : extra);
        }
    } else {
        for (size_t i = 0; i < n; ++i) cell[i] = size[i][axis];
        // With nothing to stretch, the whole block is shifted instead. Free space can be negative:
        // -100 with centre alignment shifts by -50, so the children overflow equally on both
        // sides.
        blockOffset = free * align[axis];
    }

    float cursor = padStart[axis] + blockOffset;
    for (size_t i = 0; i < n; ++i) {
        RectTransform* k = kids[i];
        float offs[2];
        offs[axis] = cursor + (cell[i] - size[i][axis]) * align[axis];
        offs[other] = padStart[other] + (inner[other] - size[i][other]) * align[other];
        cursor += cell[i] + spacing;
        // Anchored to the group's top left; offsets run right and down.
        k->anchorMin = k->anchorMax = Vector2(0.f, 1.f);
        k->sizeDelta = size[i];
        // anchoredPosition places the pivot, and y points up, hence the negation. Offsets (20,
        // 10), size (100, 40) and a centred pivot give (70, -30).
        k->anchoredPosition = {offs[0] + size[i].x * k->pivot.x, -(offs[1] + size[i].y * (1.f - k->pivot.y))};
        k->Sync();
    }
}

void GridLayoutGroup::Arrange() {
    RectTransform* rt = RectTransform::Of(gameObject());
    if (!rt) return;
    UIRect r = rt->rect();
    auto kids = LaidOutChildren(gameObject());
    if (kids.empty()) return;
    if (reverseArrangement) std::reverse(kids.begin(), kids.end());

    const float innerW = r.width - padding.x - padding.y, innerH = r.height - padding.z - padding.w;
    int n = static_cast<int>(kids.size());
    int cols = constraintCount;
    // One spacing is added to the width because the last column has no gap after it: (320 + 10) /
    // 110 = 3 columns. The inner max keeps the divisor at 1 or more, the outer one guarantees a
    // column.
    if (cols <= 0) cols = std::max(1, static_cast<int>((innerW + spacing) / std::max(1.f, cellSize.x + spacing)));
    // Capping at the child count makes alignment use only the columns that are filled.
    cols = std::min(cols, n);
    int rows = (n + cols - 1) / cols;
    float blockW = cols * cellSize.x + (cols - 1) * spacing, blockH = rows * cellSize.y + (rows - 1) * spacing;
    int ai = static_cast<int>(childAlignment);
    float left = padding.x + (innerW - blockW) * ((ai % 3) * 0.5f);
    float top = padding.z + (innerH - blockH) * ((ai / 3) * 0.5f);
    for (int i = 0; i < n; ++i) {
        RectTransform* k = kids[i];
        // Child 4 of a three-column grid lands in column 1, row 1. A short last row starts at the
        // block's left edge.
        float x = left + (i % cols) * (cellSize.x + spacing), y = top + (i / cols) * (cellSize.y + spacing);
        k->anchorMin = k->anchorMax = Vector2(0.f, 1.f);
        k->sizeDelta = cellSize;
        k->anchoredPosition = {x + cellSize.x * k->pivot.x, -(y + cellSize.y * (1.f - k->pivot.y))};
        k->Sync();
    }
}

} // namespace engine
