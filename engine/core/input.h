#pragma once
// One pointer (mouse or touch) and the keyboard. The window, the automation
// script and tests all feed the same queue; it is applied at the input phase.
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct InputEvent {
    enum Kind { PointerDown, PointerMove, PointerUp, Key } kind;
    Vector2 position{0.f};   // screen pixels from the top left
    std::string key;
};

class Input {
public:
    static void Queue(const InputEvent& e) { queued_.push_back(e); }
    static void PointerDown(float x, float y) { Queue({InputEvent::PointerDown, {x, y}, {}}); }
    static void PointerMove(float x, float y) { Queue({InputEvent::PointerMove, {x, y}, {}}); }
    static void PointerUp(float x, float y) { Queue({InputEvent::PointerUp, {x, y}, {}}); }
    static void KeyPress(const std::string& k) { Queue({InputEvent::Key, {}, k}); }

    // Polled state. While a modal overlay (a full-screen advertisement) owns
    // the screen, the game sees no pointer or key at all.
    static Vector2 pointerPosition() { return position_; }
    static bool pointerHeld() { return held_ && !modal_; }
    static bool pointerDownThisFrame() { return downThisFrame_ && !modal_; }
    static bool pointerUpThisFrame() { return upThisFrame_ && !modal_; }
    static bool GetKeyDown(const std::string& k) { return !modal_ && keysDown_.count(k) > 0; }
    // Events applied this frame, in order (the UI event system walks them).
    static const std::vector<InputEvent>& FrameEvents() { return modal_ ? empty_ : frame_; }
    // What the modal overlay itself reads.
    static const std::vector<InputEvent>& RawFrameEvents() { return frame_; }
    static void SetModal(bool on) { modal_ = on; }
    static bool Modal() { return modal_; }

    // Engine-internal: moves queued events into this frame.
    static void BeginFrame() {
        frame_.swap(queued_);
        queued_.clear();
        downThisFrame_ = upThisFrame_ = false;
        keysDown_.clear();
        for (auto& e : frame_) {
            switch (e.kind) {
                case InputEvent::PointerDown: held_ = true; downThisFrame_ = true; position_ = e.position; break;
                case InputEvent::PointerMove: position_ = e.position; break;
                case InputEvent::PointerUp: held_ = false; upThisFrame_ = true; position_ = e.position; break;
                case InputEvent::Key: keysDown_.insert(e.key); break;
            }
        }
    }
    static void Reset() {
        queued_.clear(); frame_.clear(); keysDown_.clear();
        held_ = downThisFrame_ = upThisFrame_ = false;
        modal_ = false;
    }

private:
    static inline std::vector<InputEvent> queued_, frame_;
    static inline const std::vector<InputEvent> empty_{};
    static inline bool modal_ = false;
    static inline std::set<std::string> keysDown_;
    static inline Vector2 position_{0.f};
    static inline bool held_ = false, downThisFrame_ = false, upThisFrame_ = false;
};

} // namespace engine
