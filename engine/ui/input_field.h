#pragma once
// A single-line text entry. Pressing it selects it (caret shown, blinking);
// keys then edit the text: typed text arrives as "text:<utf8>" key events
// (the window forwards SDL text input that way; ui::TypeText in scripts and
// tests), plus "Backspace", "Delete", "Left", "Right", "Home", "End";
// "Return" / "Keypad Enter" end the edit, "Escape" restores the text the edit
// began with and ends it; pressing elsewhere ends it too. onValueChanged runs
// on every change (also SetText), onEndEdit when the edit ends.
//
// Template:
//   {"type": "InputField", "text": "", "textComponent": "Text", "placeholder": "Placeholder",
//    "contentType": "Password", "characterLimit": 0, "caretColor": [0,0,0,1], "caretWidth": 3,
//    "onValueChanged": [...], "onEndEdit": [...]}
// Password fields show one '*' per character; IntegerNumber and
// DecimalNumber accept digits (a leading '-', one '.'); Alphanumeric letters
// and digits.
#include <string>

#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

enum class ContentType { Standard, Password, IntegerNumber, DecimalNumber, Alphanumeric };
ENGINE_NAMED_ENUM(ContentType, {"Standard", ContentType::Standard}, {"Password", ContentType::Password},
                  {"IntegerNumber", ContentType::IntegerNumber}, {"DecimalNumber", ContentType::DecimalNumber},
                  {"Alphanumeric", ContentType::Alphanumeric})

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IKeyInputHandler {
public:
    std::string text;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;          // code points; 0: none
    Color caretColor{0.2f, 0.2f, 0.2f, 1};
    float caretWidth = 3.f;
    float caretBlinkRate = 0.85f;    // blinks per second
    UIEvent<std::string> onValueChanged;
    UIEvent<std::string> onEndEdit;

    static void Reflect(TypeBuilder<InputField>& t);

    void SetText(const std::string& s);               // raises onValueChanged when it changes
    void SetTextWithoutNotify(const std::string& s);
    bool isFocused() const { return focused_; }
    int caretPosition() const { return caret_; }      // in code points
    void SetCaretPosition(int p);
    void ActivateInputField();
    void DeactivateInputField();
    // What the label shows (the text, or '*' per code point for passwords).
    std::string DisplayText() const;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnKeyInput(const std::string& key) override;

private:
    void Insert(const std::string& utf8);
    void EndEdit();
    void UpdateLabel();
    void UpdateCaret();
    bool Accepts(uint32_t cp, const std::u32string& current, int at) const;

    bool focused_ = false;
    int caret_ = 0;
    std::string editStart_;
    Ref<GameObject> caretObject_;
    double blinkStart_ = 0;
};

namespace ui {
std::u32string Utf8ToUtf32(const std::string& s);
std::string Utf32ToUtf8(const std::u32string& s);
}

} // namespace engine
