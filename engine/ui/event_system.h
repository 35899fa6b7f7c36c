#pragma once
// Pointer and key events of the interface.
//
// The EventSystem is an engine system that runs at the input phase: it walks
// Input::FrameEvents() in order and delivers pointer down/up, click,
// begin-drag, drag, end-drag and drop to the topmost hit element: the last
// drawn raycast-target Graphic under the pointer in the root canvas with the
// highest sortingOrder, among those active, visible (alpha above 0 through
// CanvasGroups, non-zero scale), inside their RectMasks and not in a group
// that stops raycasts. The event goes to the nearest object, from the hit one
// up its parents, that has a component implementing the handler interface
// (every enabled such component of that object gets it). A Selectable that is
// not interactable still takes the hit (it hides what is behind it) but does
// nothing, so a dimmed button never clicks the one beneath.
//
// Positions in PointerEventData are UI world pixels (bottom-left origin, the
// space element positions use); screenPosition is the top-left Input point.
// Keys go to the selected object (an InputField after it was pressed).
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/ref.h"

namespace engine {

class Graphic;
class GameObject;

struct PointerEventData {
    Vector2 position{0.f};        // UI world pixels, bottom-left origin
    Vector2 delta{0.f};
    Vector2 pressPosition{0.f};
    Vector2 screenPosition{0.f};  // top-left pixels, as Input has it
    Ref<GameObject> pointerCurrentRaycast;   // object of the topmost hit now
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;            // handler of the press (down, else click)
    Ref<GameObject> rawPointerPress;         // object hit at the press
    Ref<GameObject> pointerDrag;             // drag handler found at the press
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
    float clickTime = 0.f;
    bool used = false;
    void Use() { used = true; }
};

class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IPointerEnterHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IDropHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrop(PointerEventData& e) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSelect() = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDeselect() = 0;
};
// Keys while selected: "text:<utf8>" for typed text, else key names
// ("Backspace", "Delete", "Return", "Left", "Right", "Home", "End", "Escape").
class IKeyInputHandler : public virtual IEventSystemHandler {
public:
    virtual void OnKeyInput(const std::string& key) = 0;
};

// What a pointer hits on the interface (the physics layer owns RaycastHit).
struct RaycastResult {
    Graphic* graphic = nullptr;
    GameObject* gameObject = nullptr;
    int sortingOrder = 0;
    int depth = 0;   // draw index within the canvas (higher is on top)
};

class EventSystem : public EngineSystem {
public:
    EventSystem();
    ~EventSystem() override;
    static EventSystem* current();

    void OnInit(const EngineOptions& o) override;
    void OnInput() override;
    void OnSceneUnload() override;

    // Hits at a UI world point, topmost first.
    static std::vector<RaycastResult> RaycastAll(const Vector2& uiWorld);
    static GameObject* RaycastTop(const Vector2& uiWorld);
    // True when the pointer is over a raycast target of the interface.
    static bool IsPointerOverUI();
    static bool IsPointerOverGameObject() { return IsPointerOverUI(); }

    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(GameObject* go);
    bool dragging() const { return data_.dragging; }
    // Pixels the pointer must travel from the press before a drag begins.
    float dragThreshold = 10.f;

    // Nearest object from `go` up with an enabled component implementing H.
    template <class H> static GameObject* GetEventHandler(GameObject* go);
    // Calls fn on every enabled component of `go` implementing H; true if any.
    template <class H, class F> static bool Execute(GameObject* go, F&& fn);

private:
    void PointerDown(const Vector2& screen);
    void PointerMove(const Vector2& screen);
    void PointerUp(const Vector2& screen);
    void Key(const std::string& key);
    void UpdateHover(GameObject* hit);

    PointerEventData data_;
    bool pressed_ = false;
    Vector2 lastScreen_{-1.f};
    Ref<GameObject> selected_;
    Ref<GameObject> hover_;
    static inline EventSystem* current_ = nullptr;
};

} // namespace engine

#include "engine/core/game_object.h"

namespace engine {

template <class H>
GameObject* EventSystem::GetEventHandler(GameObject* go) {
    for (GameObject* g = go; g; g = g->transform()->parent() ? g->transform()->parent()->gameObject() : nullptr) {
        for (auto& c : g->Components())
            if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return g;
    }
    return nullptr;
}

template <class H, class F>
bool EventSystem::Execute(GameObject* go, F&& fn) {
    if (!go) return false;
    std::vector<Ref<Component>> comps;
    for (auto& c : go->Components())
        if (dynamic_cast<H*>(c.get())) comps.emplace_back(c.get());
    bool any = false;
    for (auto& r : comps) {
        Component* c = r.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        fn(*dynamic_cast<H*>(c));
        any = true;
    }
    return any;
}

} // namespace engine
