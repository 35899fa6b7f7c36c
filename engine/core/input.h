#pragma once
// One pointer (mouse or touch) and the keyboard. The window, the automation
// script and tests all feed the same queue; it is applied at the input phase.
//
// Keys come two ways: a press (KeyPress, for the interface: typing, shortcuts)
// and, for driving, a key held from KeyDown until KeyUp. Held keys feed two
// named axes, "Horizontal" (Left/A negative, Right/D positive) and "Vertical"
// (Down/S negative, Up/W positive): each moves toward its keys' direction at
// 3 a second, falls back toward 0 at 3 a second when they are let go, and
// snaps to 0 first when the direction reverses. Key names are the window's
// ("Left", "Left Shift", "A"), compared without case.
#include <algorithm>
#include <cctype>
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
    // A key goes down and stays held until KeyUp (applied at the next input phase).
    static void KeyDown(const std::string& k) { heldQueue_.push_back({Normal(k), true}); }
    static void KeyUp(const std::string& k) { heldQueue_.push_back({Normal(k), false}); }
    // Every held key is let go (the window lost the focus).
    static void ReleaseAllKeys() { heldQueue_.push_back({std::string(), false}); }

    // Polled state. While a modal overlay (a full-screen advertisement) owns
    // the screen, the game sees no pointer or key at all.
    static Vector2 pointerPosition() { return position_; }
    static bool pointerHeld() { return held_ && !modal_; }
    static bool pointerDownThisFrame() { return downThisFrame_ && !modal_; }
    static bool pointerUpThisFrame() { return upThisFrame_ && !modal_; }
    static bool GetKeyDown(const std::string& k) { return !modal_ && keysDown_.count(k) > 0; }
    // Held now.
    static bool GetKey(const std::string& k) { return !modal_ && heldKeys_.count(Normal(k)) > 0; }
    // "Horizontal" or "Vertical", -1..1, smoothed as above; 0 for any other name.
    static float GetAxis(const std::string& name) {
        if (modal_) return 0.f;
        if (name == "Horizontal") return axis_[0];
        if (name == "Vertical") return axis_[1];
        return 0.f;
    }
    // The same axes unsmoothed: -1, 0 or 1.
    static float GetAxisRaw(const std::string& name) {
        if (modal_) return 0.f;
        if (name == "Horizontal") return Raw(0);
        if (name == "Vertical") return Raw(1);
        return 0.f;
    }
    // Events applied this frame, in order (the UI event system walks them).
    static const std::vector<InputEvent>& FrameEvents() { return modal_ ? empty_ : frame_; }
    // What the modal overlay itself reads.
    static const std::vector<InputEvent>& RawFrameEvents() { return frame_; }
    static void SetModal(bool on) { modal_ = on; }
    static bool Modal() { return modal_; }

    // Engine-internal: moves queued events into this frame.
    // `delta` is the frame's real time, which the axes move by.
    static void BeginFrame(float delta = 0.f) {
        for (auto& [k, down] : heldQueue_) {
            if (k.empty()) heldKeys_.clear();
            else if (down) heldKeys_.insert(k);
            else heldKeys_.erase(k);
        }
        heldQueue_.clear();
        for (int a = 0; a < 2; ++a) axis_[a] = StepAxis(axis_[a], Raw(a), delta);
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
        heldQueue_.clear(); heldKeys_.clear();
        axis_[0] = axis_[1] = 0.f;
        held_ = downThisFrame_ = upThisFrame_ = false;
        modal_ = false;
    }

    static constexpr float kAxisSpeed = 3.f;   // per second, toward the keys and back to 0

private:
    static std::string Normal(const std::string& k) {
        std::string n = k;
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return n;
    }
    static bool Held(const char* k) { return heldKeys_.count(k) > 0; }
    static float Raw(int a) {
        bool neg = a == 0 ? (Held("left") || Held("a")) : (Held("down") || Held("s"));
        bool pos = a == 0 ? (Held("right") || Held("d")) : (Held("up") || Held("w"));
        return (pos ? 1.f : 0.f) - (neg ? 1.f : 0.f);
    }
    static float StepAxis(float value, float target, float delta) {
        if (!(delta > 0.f)) delta = 0.f;
        if (target != 0.f && value * target < 0.f) value = 0.f;   // reversing snaps through 0
        float step = kAxisSpeed * delta;
        if (value < target) return std::min(target, value + step);
        return std::max(target, value - step);
    }

    static inline std::vector<std::pair<std::string, bool>> heldQueue_;
    static inline std::set<std::string> heldKeys_;
    static inline float axis_[2] = {0.f, 0.f};
    static inline std::vector<InputEvent> queued_, frame_;
    static inline const std::vector<InputEvent> empty_{};
    static inline bool modal_ = false;
    static inline std::set<std::string> keysDown_;
    static inline Vector2 position_{0.f};
    static inline bool held_ = false, downThisFrame_ = false, upThisFrame_ = false;
};

} // namespace engine
