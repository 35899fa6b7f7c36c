/*
 * Gives game components the shared scene services and a few helpers. The references are static, so
 * one component's walk over the roots in Awake serves all the others, and later Awakes return
 * early once the five services are set. Keyboard input runs as a chain: OpenKeyboard starts a
 * wait, each check books the next through InvokeCallback, and the text goes to the stored action
 * at the end.
 */
#include "game/qx_behaviour.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"

#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "game/cam.h"
#include "game/data_manager.h"
#include "game/game.h"
#include "game/player.h"
#include "game/resources_manager.h"
#include "kit/qx_manager.h"

namespace {
// A reference that is already set is kept, so the first root with a T wins.
template <class T> void FillFrom(engine::Ref<T>& ref, engine::GameObject* root) {
    if (!ref) ref.Reset(root->GetComponentInChildren<T>(true));
}
} // namespace

bool QXBehaviour::IsInit() { return GAME && DATAMANAGER && RESOURCESMANAGER && PLAYER && CAM; }

void QXBehaviour::Awake() {
    // Taken ahead of the early return because IsInit does not cover this reference.
    QXMANAGER = QXManager::instance;
    if (IsInit()) return;
    engine::World* world = engine::World::Current();
    if (!world) return;
    for (engine::GameObject* root : world->Roots()) {
        FillFrom(GAME, root);
        FillFrom(DATAMANAGER, root);
        FillFrom(RESOURCESMANAGER, root);
        FillFrom(PLAYER, root);
        FillFrom(CAM, root);
        if (IsInit()) break;
    }
}

bool QXBehaviour::Missing(bool missing, const char* what) {
    if (!missing) return false;
    // Names are compared by their text, not by pointer, so equal literals from different places
    // count as one.
    if (std::find(reportedMissing_.begin(), reportedMissing_.end(), what) == reportedMissing_.end()) {
        reportedMissing_.push_back(what);
        engine::Log::Error(TypeName() + ": " + what + " is not set");
    }
    return true;
}

void QXBehaviour::OnApplicationQuit() { isQuitting = true; }

void QXBehaviour::OnDestroy() {
    // Inactive components get no quit step; the engine's flag covers them.
    if (isQuitting || engine::Application::isQuitting()) return;
    OnDestroyNotQuitting();
}

void QXBehaviour::InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
    InvokeDelayed(delay, std::move(lambda), unscaleTIme);
}

void QXBehaviour::OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text, engine::TouchScreenKeyboardType kind,
                               bool autocorrection, bool multiline, bool secure, bool alert, const std::string& textPlaceholder,
                               int characterLimit) {
    _keyboardAction = std::move(action);
    _keyboard = engine::TouchScreenKeyboard::Open(text, kind, autocorrection, multiline, secure, alert, textPlaceholder, characterLimit);
    // A new wait supersedes one for an earlier keyboard of this component.
    if (_keyboard) KeyboardWait(++keyboardWait_);
}

void QXBehaviour::KeyboardWait(uint64_t wait) {
    // Checked once a frame, in real time so a frozen game still sees it end.
    InvokeCallback(0, [this, wait] {
        // The number tells an outdated check from the current one: once a second keyboard has
        // raised the counter to 2, the check still holding 1 stops here and leaves the new action
        // alone.
        if (wait != keyboardWait_ || !_keyboard) return;
        if (_keyboard->active()) {
            KeyboardWait(wait);
            return;
        }
        if (_keyboard->status() == engine::TouchScreenKeyboard::Status::Done && _keyboardAction) _keyboardAction(_keyboard->text());
    }, true);
}

// A screen 624 pixels wide gives 0.5, one 2496 wide gives 2.
float QXBehaviour::ScreenScaleW() { return static_cast<float>(engine::Device::ScreenWidth()) / 1248.f; }
float QXBehaviour::ScreenScaleH() { return static_cast<float>(engine::Device::ScreenHeight()) / 2688.f; }

ENGINE_REGISTER_COMPONENT(QXBehaviour, engine::Component)
