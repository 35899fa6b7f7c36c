/*
 * Keeps a list of options with one chosen index, shows the choice in a caption text and image, and
 * builds a pop-up list from plain UI objects when clicked. Changes of the index through the
 * setters end in RefreshShownValue, which copies the choice into the caption. A click toggles
 * between Show, which creates a blocker and a list under the root canvas, and Hide, which destroys
 * both. An item's button calls SetValue and then Hide. The reference to the list doubles as the
 * open or closed state.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/data/codecs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Dropdown, Selectable)

void FieldCodec<DropdownOption>::Read(DropdownOption& o, const Json& v, LoadContext& ctx) {
    // The short form replaces the whole option, so an image left from before is dropped. The
    // object form below overwrites just the keys it finds.
    if (v.is_string()) {
        o.text = v.get<std::string>();
        o.image.reset();
        return;
    }
    if (!v.is_object()) { ctx.Fail("an option is a text or {\"text\", \"image\"}"); return; }
    if (v.contains("text")) FieldCodec<std::string>::Read(o.text, v["text"], ctx);
    if (v.contains("image")) FieldCodec<std::shared_ptr<Sprite>>::Read(o.image, v["image"], ctx);
}

// Mirrors Read: an option without an image is written as a bare string, which Read takes back.
Json FieldCodec<DropdownOption>::Write(const DropdownOption& o) {
    if (!o.image) return o.text;
    return Json{{"text", o.text}, {"image", o.image->path}};
}

void Dropdown::Reflect(TypeBuilder<Dropdown>& t) {
    t.Field("options", &Dropdown::options)
        .Field("value", &Dropdown::value)
        .Field("captionText", &Dropdown::captionText)
        .Field("captionImage", &Dropdown::captionImage)
        .Field("itemHeight", &Dropdown::itemHeight)
        .Field("itemColor", &Dropdown::itemColor)
        .Field("itemTextColor", &Dropdown::itemTextColor)
        .Field("selectedItemColor", &Dropdown::selectedItemColor)
        .Field("onValueChanged", &Dropdown::onValueChanged);
}

void Dropdown::Start() {
    // Loading writes the value field directly, so it can be out of range until this clamps it. No
    // event is raised for the initial value.
    SetValueWithoutNotify(value);
}

// Resets the index without raising onValueChanged.
void Dropdown::ClearOptions() {
    options.clear();
    value = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    // The index stays as it was; only the caption is refreshed, since the first option added to an
    // empty list becomes the shown one.
    for (auto& t : texts) options.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<DropdownOption>& opts) {
    options.insert(options.end(), opts.begin(), opts.end());
    RefreshShownValue();
}

void Dropdown::SetValueWithoutNotify(int v) {
    value = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    RefreshShownValue();
}

// Compares after clamping, so a request that lands on the current index is silent. With 3 options
// and value 2, SetValue(7) clamps to 2 and raises nothing.
void Dropdown::SetValue(int v) {
    int before = value;
    SetValueWithoutNotify(v);
    if (value != before) onValueChanged.Invoke(value);
}

std::string Dropdown::SelectedText() const {
    if (options.empty()) return "";
    // Clamped again because value is a public field that can be set without the setters.
    return options[std::clamp(value, 0, static_cast<int>(options.size()) - 1)].text;
}

void Dropdown::RefreshShownValue() {
    if (Text* t = captionText.Get()) t->text = SelectedText();
    if (Image* i = captionImage.Get()) {
        i->sprite = options.empty() ? nullptr : options[std::clamp(value, 0, static_cast<int>(options.size()) - 1)].image;
        // An image without a sprite would still draw as a plain coloured quad, so it is faded out
        // instead.
        i->SetCrossAlpha(i->sprite ? 1.f : 0.f);
    }
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    if (IsExpanded()) Hide();
    else Show();
}

void Dropdown::Show() {
    // An empty dropdown never opens, and a second call while open does not build a second list.
    if (IsExpanded() || options.empty()) return;
    RectTransform* self = GetComponent<RectTransform>();
    Canvas* canvas = self ? self->RootCanvas() : nullptr;
    World* w = gameObject()->world();
    if (!canvas || !w) return;
    Transform* root = canvas->transform();

    // Pressing outside the list closes it.
    GameObject* blocker = w->CreateObject("Blocker", root);
    auto* brt = blocker->AddComponent<RectTransform>();
    brt->SetAnchors({0, 0}, {1, 1});
    brt->SetSizeDelta({0, 0});
    brt->SetAnchoredPosition({0, 0});
    blocker->AddComponent<RaycastArea>();
    blocker->AddComponent<Button>()->onClick.AddListener(this, [this] { Hide(); });
    blocker_.Reset(blocker);

    GameObject* list = w->CreateObject("Dropdown List", root);
    auto* lrt = list->AddComponent<RectTransform>();
    UIRect r = self->rect();
    int n = static_cast<int>(options.size());
    lrt->SetPivot({0.5f, 1.f});
    // One row per option: 3 options at itemHeight 60 give a height of 180, with the rows placed at
    // 0, -60 and -120 from the top.
    lrt->SetSizeDelta({r.width, itemHeight * n});
    // The middle of this element's bottom edge, in world space. With the pivot at top centre, the
    // list hangs down from that point.
    Vector3 bottom = transform()->TransformPoint({r.center().x, r.yMin(), 0});
    list->transform()->SetPosition(bottom);
    list->transform()->SetRotation(transform()->rotation());
    lrt->Sync();
    list->AddComponent<Image>()->color = itemColor;
    // The rows are a snapshot of options. Options added while the list is open appear only after
    // it is closed and shown again.
    for (int i = 0; i < n; ++i) {
        GameObject* item = w->CreateObject("Item " + std::to_string(i) + ": " + options[i].text, list->transform());
        auto* irt = item->AddComponent<RectTransform>();
        irt->SetAnchors({0, 1}, {1, 1});
        irt->SetPivot({0.5f, 1.f});
        irt->SetSizeDelta({0, itemHeight});
        irt->SetAnchoredPosition({0, -itemHeight * i});
        item->AddComponent<Image>()->color = i == value ? selectedItemColor : itemColor;
        // The index is captured by value, so each row keeps its own. SetValue runs first, so
        // listeners of onValueChanged still see the list as expanded.
        item->AddComponent<Button>()->onClick.AddListener(this, [this, i] {
            SetValue(i);
            Hide();
        });
        GameObject* label = w->CreateObject("Item Label", item->transform());
        auto* trt = label->AddComponent<RectTransform>();
        trt->SetAnchors({0, 0}, {1, 1});
        // With anchors stretched over the row, a negative size delta makes the label 20 narrower
        // than the row.
        trt->SetSizeDelta({-20, 0});
        trt->SetAnchoredPosition({0, 0});
        auto* t = label->AddComponent<Text>();
        t->text = options[i].text;
        t->color = itemTextColor;
        t->alignment = TextAnchor::MiddleLeft;
        t->raycastTarget = false;
        if (Text* c = captionText.Get()) {
            t->font = c->font;
            t->fontSize = c->fontSize;
        }
    }
    list_.Reset(list);
}

// Harmless when nothing is open, as both references are then empty. This lets the disable and
// destroy paths call it unconditionally.
void Dropdown::Hide() {
    if (World::Current() && World::Current()->Quitting()) return;
    for (Ref<GameObject>* r : {&list_, &blocker_}) {
        if (GameObject* g = r->Get()) {
            // Deactivating first takes the object out of hit testing at once, whenever the
            // destruction itself takes effect.
            g->SetActive(false);
            Destroy(g);
        }
        r->Reset();
    }
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // The list hangs under the root canvas, not under this object, so it would stay on screen if
    // it were not closed here.
    Hide();
}

void Dropdown::OnDestroy() { Hide(); }

} // namespace engine
