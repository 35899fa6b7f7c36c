/*
 * Runs one on-screen keyboard at a time: a panel instantiated from a JSON template, with text
 * edited by typed key names. Open ends any previous keyboard, builds the overlay and returns the
 * handle; HandleKey then edits the text or ends the entry, and Refresh copies the result to the
 * label. The callers' shared pointers own the keyboard, as only a weak reference is kept here, so
 * letting go of the last handle closes it. End is the one way out of Visible, and the final text
 * stays readable through the handle.
 */
#include "engine/ui/keyboard.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/template.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

namespace engine {

namespace {
std::weak_ptr<TouchScreenKeyboard> g_current;

// Bottom panel with an entry box, over everything else on screen.
Json OverlayJson() {
    auto rect = [](Json aMin, Json aMax, Json pivot, Json pos, Json size) {
        return Json{{"type", "RectTransform"}, {"anchorMin", aMin}, {"anchorMax", aMax}, {"pivot", pivot}, {"anchoredPosition", pos}, {"sizeDelta", size}};
    };
    // Refresh finds this label by the path Panel/Field/Text, so the three names here and that path
    // must change together.
    Json text = {{"name", "Text"},
                 {"components", Json::array({rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {-60, 0}),
                                             {{"type", "Text"}, {"fontSize", 64}, {"alignment", "MiddleLeft"}, {"horizontalOverflow", "Overflow"},
                                              {"color", {0.1, 0.1, 0.12, 1}}, {"raycastTarget", false}}})}};
    Json field = {{"name", "Field"},
                  {"components", Json::array({rect({0, 0.5}, {1, 0.5}, {0.5, 0.5}, {0, 40}, {-80, 170}), {{"type", "Image"}, {"color", {0.97, 0.97, 0.97, 1}}}})},
                  {"children", Json::array({text})}};
    Json panel = {{"name", "Panel"},
                  {"components", Json::array({rect({0, 0}, {1, 0}, {0.5, 0}, {0, 0}, {0, 420}), {{"type", "Image"}, {"color", {0.18, 0.19, 0.22, 0.96}}}})},
                  {"children", Json::array({field})}};
    return {{"name", "TouchScreenKeyboard"},
            {"components", Json::array({{{"type", "RectTransform"}},
                                        {{"type", "Canvas"}, {"sortingOrder", 30000}},
                                        {{"type", "CanvasScaler"}, {"uiScaleMode", "ScaleWithScreenSize"}, {"referenceResolution", {1248, 2688}},
                                         {"matchWidthOrHeight", 0}}})},
            {"children", Json::array({panel})}};
}

// Forgets the open keyboard when the engine goes.
class KeyboardSystem : public EngineSystem {
public:
    void OnShutdown() override { TouchScreenKeyboard::Reset(); }
};
} // namespace

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, TouchScreenKeyboardType type, bool autocorrection,
                                                               bool multiline, bool secure, bool alert, const std::string& textPlaceholder,
                                                               int characterLimit) {
    // A keyboard that has already ended keeps its Done or Canceled status, since End ignores one
    // that is no longer visible.
    if (auto old = g_current.lock()) old->End(Status::LostFocus);
    std::shared_ptr<TouchScreenKeyboard> k(new TouchScreenKeyboard());
    k->type_ = type;
    k->autocorrection_ = autocorrection;
    k->multiline_ = multiline;
    k->secure_ = secure;
    k->alert_ = alert;
    k->placeholder_ = textPlaceholder;
    // Zero and negative limits both become 0, which switches the limit off.
    k->characterLimit_ = characterLimit > 0 ? characterLimit : 0;
    // The limit counts code points, so the text is cut as UTF-32; cutting the UTF-8 bytes could
    // split a character. With a limit of 3, "héllo" becomes "hél".
    std::u32string cps = ui::Utf8ToUtf32(text);
    if (k->characterLimit_ > 0 && static_cast<int>(cps.size()) > k->characterLimit_) cps.resize(static_cast<size_t>(k->characterLimit_));
    k->text_ = ui::Utf32ToUtf8(cps);
    // Without a world or a usable template the keyboard still opens and takes keys; it just has no
    // overlay, and Refresh does nothing.
    if (World* w = World::Current()) {
        auto tpl = Template::FromJson(OverlayJson(), "TouchScreenKeyboard");
        if (GameObject* go = tpl ? tpl->Instantiate(*w) : nullptr) {
            w->DontDestroyOnLoad(go);
            k->overlay_.Reset(go);
        }
    }
    k->Refresh();
    g_current = k;
    return k;
}

TouchScreenKeyboard* TouchScreenKeyboard::Current() {
    auto k = g_current.lock();
    return k && k->active() ? k.get() : nullptr;
}

// Counts code points, not bytes: "né" is three bytes in UTF-8 but shows two stars.
std::string TouchScreenKeyboard::DisplayText() const {
    if (!secure_) return text_;
    return std::string(ui::Utf8ToUtf32(text_).size(), '*');
}

bool TouchScreenKeyboard::HandleKey(const std::string& key) {
    auto k = g_current.lock();
    if (!k || !k->active()) return false;
    // rfind with position 0 looks only at the start of the string, so this is a prefix check;
    // substr(5) then skips "text:".
    if (key.rfind("text:", 0) == 0) {
        std::u32string cur = ui::Utf8ToUtf32(k->text_);
        for (char32_t c : ui::Utf8ToUtf32(key.substr(5))) {
            if (k->characterLimit_ > 0 && static_cast<int>(cur.size()) >= k->characterLimit_) break;
            if (c == U'\n' || c == U'\r') continue;
            cur.push_back(c);
        }
        k->text_ = ui::Utf32ToUtf8(cur);
        k->Refresh();
    } else if (key == "Backspace") {
        std::u32string cur = ui::Utf8ToUtf32(k->text_);
        if (!cur.empty()) cur.pop_back();
        k->text_ = ui::Utf32ToUtf8(cur);
        k->Refresh();
    } else if (key == "Return" || key == "Keypad Enter") {
        k->End(Status::Done);
    } else if (key == "Escape") {
        k->End(Status::Canceled);
    }
    // Other keys (arrows and the like) go nowhere while the keyboard is open.
    return true;
}

// Drops the overlay reference without destroying the object, so a handle that outlives the engine
// finds nothing to destroy when it ends later.
void TouchScreenKeyboard::Reset() {
    if (auto k = g_current.lock()) k->overlay_.Reset();
    g_current.reset();
}

void TouchScreenKeyboard::End(Status s) {
    if (!active()) return;
    status_ = s;
    if (GameObject* go = overlay_.Get()) {
        if (World* w = World::Current()) w->Destroy(go);
    }
    overlay_.Reset();
}

void TouchScreenKeyboard::Refresh() {
    GameObject* go = overlay_.Get();
    if (!go) return;
    Transform* t = go->transform()->Find("Panel/Field/Text");
    Text* label = t ? t->gameObject()->GetComponent<Text>() : nullptr;
    if (!label) return;
    std::string shown = DisplayText();
    // Both branches set the colour as well, since the same label switches between placeholder and
    // typed text.
    if (shown.empty()) {
        label->SetText(placeholder_);
        label->color = Color(0.55f, 0.55f, 0.58f, 1);
    } else {
        label->SetText(shown);
        label->color = Color(0.1f, 0.1f, 0.12f, 1);
    }
}

TouchScreenKeyboard::~TouchScreenKeyboard() {
    // A handle dropped while open closes its keyboard.
    if (active()) End(Status::LostFocus);
}

ENGINE_REGISTER_SYSTEM(KeyboardSystem, 101)

} // namespace engine
