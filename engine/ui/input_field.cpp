/*
 * Edits a line of UTF-8 text from key events, with the caret held as an index in code points, so
 * an edit decodes the text, changes it and encodes it again. OnSelect begins an edit and remembers
 * the text, OnKeyInput changes it while the field has focus, and EndEdit closes it. Each change
 * made here passes through UpdateLabel, which refreshes the label and placeholder and has
 * UpdateCaret place the caret image. The change event is raised after that, so listeners find the
 * label current.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/codecs.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(InputField, Selectable)

namespace ui {

std::u32string Utf8ToUtf32(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c >> 5) == 0x6) { cp = c & 0x1F; n = 2; }
        else if ((c >> 4) == 0xE) { cp = c & 0x0F; n = 3; }
        else if ((c >> 3) == 0x1E) { cp = c & 0x07; n = 4; }
        else { ++i; continue; }   // stray byte: skipped
        // A sequence cut short by the end of the string ends the decoding; without this test the
        // loop below would read past the end.
        if (i + n > s.size()) break;
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) { ok = false; break; }
            // Each continuation byte adds six low bits: E2 82 AC starts as 0x2, becomes 0x82, then
            // 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // After a bad continuation byte only the lead byte is skipped, so a valid character
        // starting inside the broken sequence is still found.
        i += ok ? n : 1;
        if (ok) out.push_back(cp);
    }
    return out;
}

std::string Utf32ToUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t cp : s) {
        if (cp < 0x80) out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) {
            // Two bytes carry five and six bits: 0xE9 becomes C3 (0xC0 | 3) and A9 (0x80 | 0x29).
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace ui

void InputField::Reflect(TypeBuilder<InputField>& t) {
    t.Field("text", &InputField::text)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("contentType", &InputField::contentType)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("caretColor", &InputField::caretColor)
        .Field("caretWidth", &InputField::caretWidth)
        .Field("caretBlinkRate", &InputField::caretBlinkRate)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onEndEdit", &InputField::onEndEdit);
}

// One '*' per code point, not per byte, so caret_ indexes the masked string and the real text
// alike.
std::string InputField::DisplayText() const {
    if (contentType == ContentType::Password) return std::string(ui::Utf8ToUtf32(text).size(), '*');
    return text;
}

void InputField::Start() { UpdateLabel(); }

void InputField::SetTextWithoutNotify(const std::string& s) {
    std::u32string u = ui::Utf8ToUtf32(s);
    // The limit counts code points and cuts before encoding, so a multi-byte character is never
    // split.
    if (characterLimit > 0 && static_cast<int>(u.size()) > characterLimit) u.resize(characterLimit);
    text = ui::Utf32ToUtf8(u);
    // Without focus the caret is only pulled back inside a shorter text; during an edit it jumps
    // to the end.
    caret_ = std::min(caret_, static_cast<int>(u.size()));
    if (focused_) caret_ = static_cast<int>(u.size());
    UpdateLabel();
}

// Compares the stored result, not the argument: with a limit of 3 and text "abc", setting "abcd"
// is cut to "abc" and raises nothing.
void InputField::SetText(const std::string& s) {
    std::string before = text;
    SetTextWithoutNotify(s);
    if (text != before) onValueChanged.Invoke(text);
}

void InputField::SetCaretPosition(int p) {
    int n = static_cast<int>(ui::Utf8ToUtf32(text).size());
    caret_ = std::clamp(p, 0, n);
    // Restarting the blink puts the caret in its visible half, so it shows right after a move.
    blinkStart_ = Time::unscaledTimeD();
    UpdateCaret();
}

void InputField::ActivateInputField() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
    else OnSelect();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // EndEdit clears focused_ before the selection is dropped, so an OnDeselect that follows does
    // nothing and onEndEdit runs once.
    EndEdit();
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject()) es->SetSelectedGameObject(nullptr);
}

void InputField::OnPointerClick(PointerEventData&) {
    if (!focused_) ActivateInputField();
}

void InputField::OnSelect() {
    // The focused_ test keeps a repeated select from overwriting editStart_, which Escape needs
    // unchanged for the whole edit.
    if (!isActiveAndEnabled() || !IsInteractable() || focused_) return;
    focused_ = true;
    editStart_ = text;
    caret_ = static_cast<int>(ui::Utf8ToUtf32(text).size());
    blinkStart_ = Time::unscaledTimeD();
    UpdateCaret();
}

void InputField::OnDeselect() {
    if (focused_) EndEdit();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    if (focused_) {
        // Disabling drops focus without raising onEndEdit; the text typed so far stays.
        focused_ = false;
        UpdateCaret();
    }
    // A field hidden while selected must take a press again when it comes back.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject()) es->SetSelectedGameObject(nullptr);
}

void InputField::EndEdit() {
    // Focus is cleared before the event, so a listener that calls DeactivateInputField returns at
    // once instead of ending the edit twice.
    focused_ = false;
    UpdateCaret();
    onEndEdit.Invoke(text);
}

// Tells whether cp may be inserted into cur at index at. Control characters are refused for every
// content type. A '-' is taken only at index 0 of a text not already starting with one: "5" can
// become "-5" but not "5-".
bool InputField::Accepts(uint32_t cp, const std::u32string& cur, int at) const {
    if (cp < 32 || cp == 127) return false;
    auto digit = cp >= '0' && cp <= '9';
    switch (contentType) {
        case ContentType::IntegerNumber:
            return digit || (cp == '-' && at == 0 && (cur.empty() || cur[0] != '-'));
        case ContentType::DecimalNumber:
            return digit || (cp == '-' && at == 0 && (cur.empty() || cur[0] != '-')) || (cp == '.' && cur.find(U'.') == std::u32string::npos);
        case ContentType::Alphanumeric:
            return digit || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
        default: return true;
    }
}

void InputField::Insert(const std::string& utf8) {
    std::u32string cur = ui::Utf8ToUtf32(text);
    // text is a public field and may have been shortened directly, so the caret is brought into
    // range before it is used as an index.
    caret_ = std::clamp(caret_, 0, static_cast<int>(cur.size()));
    bool changed = false;
    for (char32_t cp : ui::Utf8ToUtf32(utf8)) {
        if (characterLimit > 0 && static_cast<int>(cur.size()) >= characterLimit) break;
        // Tested against the text built so far and skipped alone: "1.2.3" typed into an empty
        // DecimalNumber field gives "1.23". The limit above ends the loop instead.
        if (!Accepts(cp, cur, caret_)) continue;
        cur.insert(cur.begin() + caret_, cp);
        ++caret_;
        changed = true;
    }
    if (!changed) return;
    text = ui::Utf32ToUtf8(cur);
    UpdateLabel();
    // Raised once for the whole inserted string, and not at all when no character was accepted.
    onValueChanged.Invoke(text);
}

void InputField::OnKeyInput(const std::string& key) {
    if (!focused_ || !isActiveAndEnabled()) return;
    blinkStart_ = Time::unscaledTimeD();
    if (key.rfind("text:", 0) == 0) {
        Insert(key.substr(5));
        return;
    }
    std::u32string cur = ui::Utf8ToUtf32(text);
    int n = static_cast<int>(cur.size());
    caret_ = std::clamp(caret_, 0, n);
    // The branches set caret_ before calling this, because UpdateLabel also places the caret.
    auto commit = [&] {
        text = ui::Utf32ToUtf8(cur);
        UpdateLabel();
        onValueChanged.Invoke(text);
    };
    if (key == "Backspace") {
        if (caret_ > 0) {
            cur.erase(cur.begin() + caret_ - 1);
            --caret_;
            commit();
        }
    } else if (key == "Delete") {
        if (caret_ < n) {
            cur.erase(cur.begin() + caret_);
            commit();
        }
    } else if (key == "Left") {
        caret_ = std::max(0, caret_ - 1);
    } else if (key == "Right") {
        caret_ = std::min(n, caret_ + 1);
    } else if (key == "Home") {
        caret_ = 0;
    } else if (key == "End") {
        caret_ = n;
    } else if (key == "Return" || key == "Keypad Enter" || key == "Enter") {
        DeactivateInputField();
        return;
    } else if (key == "Escape") {
        // An undone edit reports the restored text through onValueChanged first, then onEndEdit;
        // an unchanged one reports only the end.
        if (text != editStart_) {
            text = editStart_;
            UpdateLabel();
            onValueChanged.Invoke(text);
        }
        DeactivateInputField();
        return;
    }
    UpdateCaret();
}

void InputField::UpdateLabel() {
    if (Text* t = textComponent.Get()) t->text = DisplayText();
    // The placeholder depends on the text alone, so it stays visible in a focused field until
    // something is entered.
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text.empty());
    UpdateCaret();
}

void InputField::UpdateCaret() {
    Text* t = textComponent.Get();
    GameObject* caret = caretObject_.Get();
    if (!focused_ || !t) {
        if (caret && caret->activeSelf()) caret->SetActive(false);
        return;
    }
    World* w = gameObject()->world();
    // The caret object is made on first focus as a child of the label, then hidden and shown again
    // for later edits.
    if (!caret && w) {
        caret = w->CreateObject("Caret", t->transform());
        caret->AddComponent<RectTransform>();
        auto* img = caret->AddComponent<Image>();
        // The caret lies over the field and must not take hits meant for it.
        img->raycastTarget = false;
        caretObject_.Reset(caret);
    }
    if (!caret) return;
    if (!caret->activeSelf()) caret->SetActive(true);
    auto* crt = caret->GetComponent<RectTransform>();
    auto* img = caret->GetComponent<Image>();
    img->color = caretColor;
    RectTransform* trt = t->rectTransform();
    if (!crt || !trt) return;
    UIRect r = trt->rect();
    std::u32string shown = ui::Utf8ToUtf32(DisplayText());
    std::string prefix = ui::Utf32ToUtf8(shown.substr(0, std::min<size_t>(caret_, shown.size())));
    // Both widths are measured on the shown string, so a password caret follows the asterisks and
    // not the hidden letters.
    float total = t->MeasureWidth(t->text);
    float before = t->MeasureWidth(prefix);
    // Alignment counts row by row, three to a row: value 5 gives ha 2 (right) and va 1 (middle).
    int ha = static_cast<int>(t->alignment) % 3, va = static_cast<int>(t->alignment) / 3;
    // Left edge of the text line. Centred in a rect from -100 to 100, a text 60 wide starts at
    // -30; with 20 before the caret, it lands at x = -10.
    float x0 = ha == 0 ? r.xMin() : ha == 1 ? r.center().x - total * 0.5f : r.xMax() - total;
    float lh = t->LineHeight();
    float y = va == 0 ? r.yMax() - lh * 0.5f : va == 1 ? r.center().y : r.yMin() + lh * 0.5f;
    // The caret's parent is the label: place it in the label's rect space.
    crt->SetAnchors(trt->pivot, trt->pivot);
    crt->SetSizeDelta({caretWidth, lh});
    crt->SetAnchoredPosition({x0 + before, y});
}

void InputField::Update() {
    GameObject* caret = caretObject_.Get();
    if (!caret || !focused_) return;
    auto* img = caret->GetComponent<Image>();
    if (!img) return;
    double period = caretBlinkRate > 0.f ? 1.0 / caretBlinkRate : 0.0;
    // Visible for the first half of each period: at 0.85 blinks per second that is about 0.59 of
    // 1.18 seconds. A rate of zero or less keeps it lit.
    bool on = period <= 0.0 || std::fmod(Time::unscaledTimeD() - blinkStart_, period) < period * 0.5;
    // Cross-fade alpha hides the image without disabling it or touching caretColor.
    img->SetCrossAlpha(on ? 1.f : 0.f);
}

} // namespace engine
