#pragma once
// Interactive widgets: Selectable (interactable flag, colour tints), Button,
// Toggle.
//
// Template:
//   {"type": "Button", "interactable": true, "targetGraphic": "",   (default: the Graphic on the object)
//    "normalColor": [1,1,1,1], "highlightedColor": [...], "pressedColor": [...],
//    "disabledColor": [...], "colorMultiplier": 1, "transition": "ColorTint",
//    "onClick": [{"target": "", "method": "Play"}]}
//   {"type": "Toggle", "isOn": true, "graphic": "Checkmark",
//    "onValueChanged": [{"target": "...", "method": "..."}]}
#include "engine/core/component.h"
#include "engine/data/named_enum.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class SelectableTransition { None, ColorTint };
ENGINE_NAMED_ENUM(SelectableTransition, {"None", SelectableTransition::None}, {"ColorTint", SelectableTransition::ColorTint})

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    Ref<Graphic> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.f;

    static void Reflect(TypeBuilder<Selectable>& t);

    void SetInteractable(bool on) { interactable = on; UpdateTint(); }
    // Interactable itself and in every CanvasGroup above it.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }
    bool IsHighlighted() const { return hovered_; }
    Graphic* TargetGraphic() const;
    // Applies the state colour to the target graphic.
    void UpdateTint();
    // Called by every layout pass: picks up direct field writes.
    virtual void LayoutRefresh() { UpdateTint(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~Selectable() override;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

protected:
    bool pressed_ = false;
    bool hovered_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<> onClick;

    static void Reflect(TypeBuilder<Button>& t);
    void OnPointerClick(PointerEventData& e) override;
    // What a click does (only when active and interactable).
    void Press();
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn = true;
    Ref<Graphic> graphic;   // shown while on
    UIEvent<bool> onValueChanged;

    static void Reflect(TypeBuilder<Toggle>& t);
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void Start() override;
    void OnPointerClick(PointerEventData& e) override;
    void UpdateGraphic();
    void LayoutRefresh() override {
        UpdateTint();
        UpdateGraphic();
    }
};

} // namespace engine
