#pragma once
// The chest room: every few won levels the Play button opens a row of chests
// in front of the camera; the first opens for free, each further one after a
// rewarded ad, and each shows the reward the reward controller gives it. The
// bottom button reads "NO THANKS" until every chest is open, then "NEXT";
// either way it leaves through an interstitial to the home screen.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/data/template.h"
#include "engine/render/texture.h"
#include "engine/tween/tweens.h"
#include "game/game.h"
#include "game/i_singleton.h"

namespace engine {
class Animator;
class Button;
class Image;
class Text;
class RectTransform;
class CameraBrain;
}

// One chest: its lid opens on the animator's "Open" trigger, then its reward pops up.
class Chest : public QXBehaviour {
public:
    engine::Ref<engine::GameObject> _rewardContainer;
    engine::Ref<engine::Image> _image;
    engine::Ref<engine::Text> _text;

    void ShowReward(const std::shared_ptr<engine::Sprite>& icon, const std::string& title);

    // A chest opens once: while its ad plays it is pending, then opened.
    bool opened = false;
    bool pending = false;
    engine::Animator* anim() const { return _anim.Get(); }

    static void Reflect(engine::TypeBuilder<Chest>& t);

protected:
    void Awake() override;

private:
    engine::Ref<engine::Animator> _anim;
};

// The button under one chest.
class UI_ChestButton : public QXBehaviour {
public:
    engine::Ref<engine::Image> _videoImage;
    engine::Event<> OnClick;

    engine::Button* button() const { return _button.Get(); }
    // Shows or hides the button's first child (its picture and button).
    void Enable(bool enable);
    void ShowVideoIcon(bool show);

    static void Reflect(engine::TypeBuilder<UI_ChestButton>& t);

protected:
    void Awake() override;

private:
    engine::Ref<engine::Button> _button;
};

class ChestManager : public ISingleton<ChestManager> {
public:
    bool _useHiddenItem = true;
    int _levelInterval = 2;
    int _chestCount = 3;
    int _freeCount = 1;
    float _height = -1.f;
    float _distance = 14.f;
    float _space = 2.5f;
    std::shared_ptr<engine::Template> _chestTemplate;
    std::shared_ptr<engine::Template> _buttonTemplate;
    engine::Ref<engine::RectTransform> _buttonsContainer;
    engine::Ref<engine::Button> _nextButton;
    engine::Ref<engine::Text> _nextText;
    engine::Ref<engine::Image> _itemImage;

    engine::Event<Chest*> OnShowReward;
    engine::Event<Chest*> OnShowLastReward;
    engine::Event<> OnShowChest;

    bool CanShowReward() const { return canShowReward_; }
    void SetCanShowReward(bool v) { canShowReward_ = v; }

    // The Play button's hook: true when a room was due and is now set up (the
    // level then does not start).
    bool ShowChest();
    void EnableItem(bool enable);
    void SetItemIcon(const std::shared_ptr<engine::Sprite>& icon);

    // What tests and the dump look at.
    int currentLevel() const { return _currentLevel; }
    int currentOpenCount() const { return _currentOpenCount; }
    const std::vector<engine::Ref<engine::GameObject>>& chests() const { return _chests; }
    const std::vector<engine::Ref<UI_ChestButton>>& buttons() const { return _buttons; }
    engine::GameObject* canvas() const { return _canvas.Get(); }
    bool useHiddenItem() const { return _useHiddenItem; }

    static void Reflect(engine::TypeBuilder<ChestManager>& t);

protected:
    void OnSingletonAwake() override;
    void Start() override;

private:
    void Next();
    void SetupChest();
    void ClearChest();
    void AddChest(int id);
    void AddButton(Chest* chest);
    void OnChestClicked(Chest* chest, UI_ChestButton* button);
    void ShowReward(Chest* chest, UI_ChestButton* button);
    void CheckShowVideo();
    void SetButtonNext(bool next);
    static void SetButtonAlpha(engine::Button* button, float alpha);
    void RemoveButtons();
    void OnStateChange(Game::States state);
    void StopPulse();
    engine::CameraBrain* Brain() const;
    engine::Transform* CameraTransform() const;

    int _currentLevel = 0;
    int _currentOpenCount = 0;
    std::vector<engine::Ref<engine::GameObject>> _chests;
    std::vector<engine::Ref<UI_ChestButton>> _buttons;
    engine::Quaternion _initCamRotation = engine::math::Identity();
    engine::Vector3 _initCamPosition{0.f};
    engine::Ref<engine::GameObject> _canvas;
    bool canShowReward_ = true;
    engine::Tween pulse_;
    int pulseGeneration_ = 0;
};
