#pragma once
// The platform's on-screen keyboard. Open() shows a small text-entry overlay at
// the bottom of the screen and gives back a handle; while it is open it takes
// every typed key before the interface does: "text:<utf8>" adds text (the
// character limit holds), "Backspace" removes the last character, "Return" /
// "Keypad Enter" end it as done, "Escape" cancels it. Opening another keyboard
// replaces the open one, which ends as having lost focus. In the window the
// keys come from SDL's text input; in scripts from `type TEXT` and `key NAME`.
// A secure keyboard shows one '*' per character, and its text is never logged.
#include <memory>
#include <string>

#include "engine/core/ref.h"

namespace engine {

class GameObject;

enum class TouchScreenKeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, Social, Search };

class TouchScreenKeyboard {
public:
    enum class Status { Visible, Done, Canceled, LostFocus };

    static std::shared_ptr<TouchScreenKeyboard> Open(const std::string& text, TouchScreenKeyboardType type = TouchScreenKeyboardType::Default,
                                                     bool autocorrection = true, bool multiline = false, bool secure = false, bool alert = false,
                                                     const std::string& textPlaceholder = {}, int characterLimit = 0);
    // The open keyboard, or none.
    static TouchScreenKeyboard* Current();

    const std::string& text() const { return text_; }
    Status status() const { return status_; }
    bool active() const { return status_ == Status::Visible; }
    bool secure() const { return secure_; }
    TouchScreenKeyboardType type() const { return type_; }
    int characterLimit() const { return characterLimit_; }
    // What the entry box shows.
    std::string DisplayText() const;

    // Engine: the open keyboard's share of a typed key; true when it took it.
    static bool HandleKey(const std::string& key);
    // Engine: forgets the open keyboard (engine shutdown).
    static void Reset();

    ~TouchScreenKeyboard();

private:
    TouchScreenKeyboard() = default;
    void End(Status s);
    void Refresh();

    std::string text_, placeholder_;
    Status status_ = Status::Visible;
    TouchScreenKeyboardType type_ = TouchScreenKeyboardType::Default;
    bool autocorrection_ = true, multiline_ = false, secure_ = false, alert_ = false;
    int characterLimit_ = 0;   // code points; 0: none
    Ref<GameObject> overlay_;
};

} // namespace engine
