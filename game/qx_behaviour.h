#pragma once
// Base of every game component: static references to the scene's shared
// services, found once by a walk over the scene roots, a quitting-aware
// destruction step and a delayed call.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/ui/keyboard.h"

class Game;
class DataManager;
class ResourcesManager;
class QXManager;
class Player;
class Cam;

class QXBehaviour : public engine::Component {
public:
    static inline engine::Ref<Game> GAME;
    static inline engine::Ref<DataManager> DATAMANAGER;
    static inline engine::Ref<ResourcesManager> RESOURCESMANAGER;
    static inline engine::Ref<QXManager> QXMANAGER;
    static inline engine::Ref<Player> PLAYER;
    static inline engine::Ref<Cam> CAM;

    Game* game() const { return GAME.Get(); }
    DataManager* dataManager() const { return DATAMANAGER.Get(); }
    ResourcesManager* resourcesManager() const { return RESOURCESMANAGER.Get(); }
    QXManager* qxManager() const { return QXMANAGER.Get(); }
    Player* player() const { return PLAYER.Get(); }
    Cam* cam() const { return CAM.Get(); }

    bool isQuitting = false;
    // The on-screen keyboard this component opened, and what it does with the text.
    std::shared_ptr<engine::TouchScreenKeyboard> _keyboard;
    std::function<void(const std::string&)> _keyboardAction;

    // Calls `lambda` once after `delay` seconds of game time (or real time),
    // never in this frame; dropped when this object is deactivated or the
    // component destroyed first.
    void InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme);

    // Opens the on-screen keyboard; `action` gets the text once the keyboard
    // is done (nothing when it is cancelled or loses focus). Opening another
    // keyboard replaces this one, whose action then never runs.
    void OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text, engine::TouchScreenKeyboardType kind,
                      bool autocorrection, bool multiline, bool secure, bool alert, const std::string& textPlaceholder, int characterLimit);

    // Screen size over the reference layout 1248 x 2688.
    static float ScreenScaleW();
    static float ScreenScaleH();

    // All five scene services are set.
    static bool IsInit();

protected:
    // Scene data that is missing: logged once per name and component as
    // "<Class>: <what> is not set", then skipped (returns `missing`).
    bool Missing(bool missing, const char* what);

    void Awake() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
    virtual void OnDestroyNotQuitting() {}

private:
    void KeyboardWait(uint64_t wait);
    uint64_t keyboardWait_ = 0;
    std::vector<std::string> reportedMissing_;
};
