#pragma once
// Layout groups place their active children in a row or a column; RectMask
// clips what is drawn (and hit) below it to its rectangle.
//
// Template:
//   {"type": "HorizontalLayoutGroup", "padding": [left, right, top, bottom], "spacing": 10,
//    "childAlignment": "MiddleCenter", "childControlWidth": false, "childControlHeight": false,
//    "childForceExpandWidth": true, "childForceExpandHeight": true, "reverseArrangement": false}
//   {"type": "LayoutElement", "ignoreLayout": false, "preferredWidth": -1, "preferredHeight": -1,
//    "flexibleWidth": -1, "flexibleHeight": -1}
//   {"type": "GridLayoutGroup", "padding": [left, right, top, bottom], "cellSize": [w, h],
//    "spacing": 10, "childAlignment": "UpperCenter", "constraintCount": 3}
//   {"type": "RectMask"}
// Children are anchored to the group's top left and positioned each layout
// pass; inactive children and those with ignoreLayout are skipped. With
// control on, a child's size along the axis is its preferred size (layout
// element, else text or sprite size, else 0) plus its share of the free space
// when force-expand is on; with control off it keeps its size and force-expand
// only widens its cell.
#include "engine/core/component.h"
#include "engine/ui/layout_inputs.h"
#include "engine/ui/text.h"

namespace engine {

class RectTransform;

class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float preferredWidth = -1.f;
    float preferredHeight = -1.f;
    float flexibleWidth = -1.f;
    float flexibleHeight = -1.f;
    static void Reflect(TypeBuilder<LayoutElement>& t);

    void OnEnable() override;
    void OnDisable() override;
    ~LayoutElement() override;
    // False, and the groups above marked for layout, when a field changed since the last look.
    bool LayoutInputsSame();

private:
    ui::LayoutInputs<5> seen_;
};

class LayoutGroup : public Component {
public:
    Vector4 padding{0, 0, 0, 0};   // left, right, top, bottom
    float spacing = 0.f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool reverseArrangement = false;

    static void Reflect(TypeBuilder<LayoutGroup>& t);
    // Positions the children now (the layout pass calls it when the group or
    // what it arranges changed).
    virtual void Arrange();
    virtual bool Vertical() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    ~LayoutGroup() override;
    // False, and the group marked for layout, when a field changed since the last look.
    bool LayoutInputsSame();

protected:
    static constexpr int kInputs = 16;
    // The fields that decide the arrangement, as numbers.
    virtual void Inputs(float out[kInputs]) const;

private:
    ui::LayoutInputs<kInputs> seen_;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    bool Vertical() const override { return false; }
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    bool Vertical() const override { return true; }
};

// Fixed cells, filled row by row from the top left: `constraintCount`
// columns (0: as many as fit the width), `spacing` between cells both ways.
// The block of cells is placed in the group by childAlignment; each child
// takes its cell's size.
class GridLayoutGroup : public LayoutGroup {
public:
    Vector2 cellSize{100.f, 100.f};
    int constraintCount = 0;

    static void Reflect(TypeBuilder<GridLayoutGroup>& t);
    void Arrange() override;
    bool Vertical() const override { return false; }

protected:
    void Inputs(float out[kInputs]) const override;
};

class RectMask : public Component {
public:
    static void Reflect(TypeBuilder<RectMask>&) {}
};

namespace ui {
// Preferred size of an element for layout (see above).
Vector2 PreferredSize(GameObject* go);
}

} // namespace engine
