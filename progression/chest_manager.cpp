/*
 * Runs the chest room from the Play click to the return home. Wins raise _currentLevel; once it
 * reaches _levelInterval, the beforePlay hook takes the click and SetupChest places the camera,
 * chests and buttons. A tap goes through OnChestClicked, by way of an ad when the free openings
 * are spent, to ShowReward, which raises an event for a listener to fill the chest. During that
 * event the listener may also call SetCanShowReward(false), which ends the openings. Next, or the
 * Home state, takes the room down through ClearChest.
 */
#include "progression/chest_manager.h"

#include "screens/hub_calls.h"

#include "engine/anim/animator.h"
#include "engine/camera/camera_brain.h"
#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/render/camera.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/cam.h"
#include "screens/menu_home.h"
#include "screens/screen_ads.h"

namespace tween = engine::tween;

void Chest::Reflect(engine::TypeBuilder<Chest>& t) {
    t.Field("_rewardContainer", &Chest::_rewardContainer).Field("_image", &Chest::_image).Field("_text", &Chest::_text);
}

void Chest::Awake() {
    QXBehaviour::Awake();
    _anim.Reset(gameObject()->GetComponentInChildren<engine::Animator>(true));
    if (_rewardContainer) _rewardContainer->SetActive(false);
}

void Chest::ShowReward(const std::shared_ptr<engine::Sprite>& icon, const std::string& title) {
    if (_image) _image->SetSprite(icon);
    if (_text) _text->SetText(title);
    engine::GameObject* box = _rewardContainer.Get();
    if (box) {
        box->SetActive(true);
        // Active but at scale zero, the box stays invisible while the lid opens. The pop starts
        // after 0.5 s, grows to 1.2 in 0.25 s and settles at 1 in another 0.1 s, about 0.85 s in
        // all.
        box->transform()->SetLocalScale(engine::Vector3(0.f));
    }
    if (engine::Animator* a = _anim.Get()) a->SetTrigger("Open");
    else engine::Log::Error("Chest: no animator to open the lid");
    if (!box) return;
    // The room can be cleared within that half second and destroy the chest, so the callback holds
    // a Ref and tests it first.
    engine::Ref<engine::GameObject> target(box);
    InvokeCallback(0.5f, [target] {
        if (!target) return;
        engine::Transform* tr = target->transform();
        tween::DOScale(tr, 1.2f, 0.25f).OnComplete([tr] { tween::DOScale(tr, 1.f, 0.1f); });
    }, false);
}

void UI_ChestButton::Reflect(engine::TypeBuilder<UI_ChestButton>& t) { t.Field("_videoImage", &UI_ChestButton::_videoImage); }

void UI_ChestButton::Awake() {
    QXBehaviour::Awake();
    _button.Reset(gameObject()->GetComponentInChildren<engine::Button>(true));
    if (!_button) {
        engine::Log::Error("UI_ChestButton: no button on its object or below it");
        return;
    }
    // Passes the inner button's click on as OnClick, so the manager can subscribe without knowing
    // where that button sits.
    _button->onClick.AddListener(this, [this] {
        if (!OnClick.Empty()) OnClick.Raise();
    });
}

void UI_ChestButton::Enable(bool enable) {
    // Switches the child and not this object, so the component and its subscriptions stay in
    // place; without a child nothing happens.
    engine::Transform* t = transform();
    if (t->childCount() > 0) t->GetChild(0)->gameObject()->SetActive(enable);
}

void UI_ChestButton::ShowVideoIcon(bool show) {
    if (_videoImage) _videoImage->SetEnabled(show);
}

// ---------------------------------------------------------------------------

void ChestManager::Reflect(engine::TypeBuilder<ChestManager>& t) {
    t.Field("_useHiddenItem", &ChestManager::_useHiddenItem)
        .Field("_levelInterval", &ChestManager::_levelInterval)
        .Field("_chestCount", &ChestManager::_chestCount)
        .Field("_freeCount", &ChestManager::_freeCount)
        .Field("_height", &ChestManager::_height)
        .Field("_distance", &ChestManager::_distance)
        .Field("_space", &ChestManager::_space)
        .Field("_chestTemplate", &ChestManager::_chestTemplate)
        .Field("_buttonTemplate", &ChestManager::_buttonTemplate)
        .Field("_buttonsContainer", &ChestManager::_buttonsContainer)
        .Field("_nextButton", &ChestManager::_nextButton)
        .Field("_nextText", &ChestManager::_nextText)
        .Field("_itemImage", &ChestManager::_itemImage);
}

// Null when there is no Cam or it holds no camera, so callers have to test the result.
engine::Transform* ChestManager::CameraTransform() const {
    Cam* cam = CAM.Get();
    engine::Camera* c = cam ? cam->qxCamera.Get() : nullptr;
    return c ? c->transform() : nullptr;
}

engine::CameraBrain* ChestManager::Brain() const {
    engine::Transform* t = CameraTransform();
    return t ? t->gameObject()->GetComponent<engine::CameraBrain>() : nullptr;
}

void ChestManager::OnSingletonAwake() {
    // Overrides the value _useHiddenItem got from the scene: the item stays off until
    // EnableItem(true), which RewardController calls on OnShowChest when it has a unique reward.
    EnableItem(false);
    if (Game* g = GAME.Get()) g->onStateChanged.Add(this, [this](Game::States s) { OnStateChange(s); });
    else engine::Log::Error("ChestManager: no Game in the scene; the room is never cleared");
    if (_nextButton) _nextButton->onClick.AddListener(this, [this] { Next(); });
    if (engine::Transform* cam = CameraTransform()) {
        // Taken once at awake, so every room is set up from the same pose, wherever the rig has
        // moved the camera since.
        _initCamRotation = cam->rotation();
        _initCamPosition = cam->position();
    } else {
        engine::Log::Error("ChestManager: no camera; the room is set up where the world's origin is");
    }
    engine::Transform* t = transform();
    // Looked up now because the chests are later instantiated under this same transform.
    if (t->childCount() > 0) _canvas.Reset(t->GetChild(0)->gameObject());
    canShowReward_ = true;
}

void ChestManager::Start() {
    Game* g = GAME.Get();
    auto* home = g ? dynamic_cast<MenuHome*>(g->menuHome.Get()) : nullptr;
    if (!home) {
        engine::Log::Error("ChestManager: no home screen to open the room from");
        return;
    }
    // One Play click: it opens the room when one is due, else it starts the level.
    home->beforePlay.Add(this, [this](bool& taken) {
        // If another listener has already taken the click, ShowChest is not called and the count
        // of wins is kept.
        if (!taken) taken = ShowChest();
    });
}

bool ChestManager::ShowChest() {
    // With _levelInterval at 2, one win gives 1 < 2 and the level starts; after a second win the
    // room opens. When it is canShowReward_ that refuses, the count is kept, so the room can open
    // at the first Play click after the flag is set again.
    if (_currentLevel < _levelInterval || !canShowReward_) return false;
    _currentLevel = 0;
    SetupChest();
    // Raised after the setup, so listeners find the chests and buttons already made.
    OnShowChest.Raise();
    return true;
}

void ChestManager::SetupChest() {
    _currentLevel = 0;
    if (_canvas) _canvas->SetActive(true);
    if (Game* g = GAME.Get(); g && g->menuHome) g->menuHome->Hide();
    if (engine::Transform* cam = CameraTransform()) {
        // The rig would take the camera back to the vehicle at once.
        if (engine::CameraBrain* b = Brain()) b->SetEnabled(false);
        cam->SetRotation(_initCamRotation);
        // AddChest reads the camera's pose, so it has to be moved before the chests are laid out.
        cam->SetPosition(_initCamPosition + engine::Vector3(0.f, 10.f, 0.f));
    }
    for (int id = 0; id < _chestCount; ++id) AddChest(id);
    CheckShowVideo();
}

void ChestManager::AddChest(int id) {
    engine::Transform* cam = CameraTransform();
    engine::Vector3 f = cam ? cam->forward() : engine::Vector3(0, 0, 1);
    engine::Vector3 p = cam ? cam->position() : engine::Vector3(0.f);
    engine::Vector3 r = cam ? cam->right() : engine::Vector3(1, 0, 0);
    float n = static_cast<float>(_chestCount);
    // Centres the row on the camera: three chests with a _space of 2.5 get the offsets -2.5, 0 and
    // 2.5 along its right axis.
    float o = _space * (n - 1.f) * -0.5f + _space * static_cast<float>(id);
    // The flattened forward is not normalised, so a pitched camera brings the row nearer: at 60
    // degrees down its length is 0.5, and a _distance of 14 gives 7 units. _height is relative to
    // the camera, so -1 is one unit below it.
    engine::Vector3 position = p + engine::Vector3(f.x, 0.f, f.z) * _distance + r * o + engine::Vector3(0.f, 1.f, 0.f) * _height;
    // Facing back towards the camera; a camera looking straight down gives the identity.
    engine::Quaternion rotation = engine::math::LookRotation(engine::Vector3(-f.x, 0.f, -f.z));
    if (!_chestTemplate) {
        engine::Log::Error("ChestManager: the chest template is not set");
        return;
    }
    engine::GameObject* go = engine::Instantiate(_chestTemplate, position, rotation, transform());
    if (!go) return;
    // Names by place, so a script can tap one chest's button.
    go->name = "Chest" + std::to_string(id);
    // Listed before the component check, so ClearChest also destroys an object that turns out to
    // have no Chest.
    _chests.emplace_back(go);
    Chest* chest = go->GetComponent<Chest>();
    if (!chest) {
        engine::Log::Error("ChestManager: the chest template has no Chest");
        return;
    }
    AddButton(chest);
}

void ChestManager::AddButton(Chest* chest) {
    if (!_buttonTemplate || !_buttonsContainer) {
        engine::Log::Error("ChestManager: the chest button template or its container is not set");
        return;
    }
    engine::GameObject* go = engine::Instantiate(_buttonTemplate, _buttonsContainer->transform());
    UI_ChestButton* button = go ? go->GetComponent<UI_ChestButton>() : nullptr;
    if (!button) {
        engine::Log::Error("ChestManager: the chest button template has no UI_ChestButton");
        if (go) engine::Destroy(go);
        return;
    }
    // The size is read before the push, so numbering starts at ChestButton0.
    go->name = "ChestButton" + std::to_string(_buttons.size());
    engine::Ref<Chest> c(chest);
    engine::Ref<UI_ChestButton> b(button);
    button->OnClick.Add(this, [this, c, b] {
        if (c && b) OnChestClicked(c.Get(), b.Get());
    });
    _buttons.emplace_back(button);
}

void ChestManager::OnChestClicked(Chest* chest, UI_ChestButton* button) {
    // A double tap, or a tap while its ad plays, opens nothing more.
    if (chest->opened || chest->pending) return;
    // Compares how many are open, not which one was tapped: with _freeCount at 1, the first chest
    // tapped is free wherever it stands in the row.
    if (_currentOpenCount < _freeCount) {
        ShowReward(chest, button);
        return;
    }
    chest->pending = true;
    engine::Ref<Chest> c(chest);
    engine::Ref<UI_ChestButton> b(button);
    engine::Ref<ChestManager> self(this);
    // The room may be gone by the time the ad answers; a destroyed chest or button then gets no
    // reward. A failed ad only clears pending, so the chest can be tapped again.
    screens::ShowRewarded([self, c, b](bool success) {
        if (!c) return;
        c->pending = false;
        if (success && self && b && !c->opened) self->ShowReward(c.Get(), b.Get());
    });
}

void ChestManager::ShowReward(Chest* chest, UI_ChestButton* button) {
    // Marked and counted before the events, so listeners already see this chest as open.
    chest->opened = true;
    button->Enable(false);
    _currentOpenCount += 1;
    CheckShowVideo();
    // One of the two events is raised, not both: with three chests and the hidden item on, the
    // first two openings raise OnShowReward and the third raises OnShowLastReward instead.
    if (_useHiddenItem && _currentOpenCount >= _chestCount) OnShowLastReward.Raise(chest);
    else OnShowReward.Raise(chest);
    // A listener may have cleared the flag during the event. The remaining chests then have
    // nothing to give, so the buttons go, and NEXT replaces whatever CheckShowVideo chose from the
    // count.
    if (!canShowReward_) {
        RemoveButtons();
        SetButtonNext(true);
    }
}

void ChestManager::CheckShowVideo() {
    // With _freeCount at 1, no icon shows before the first opening, and all the buttons get one
    // after it.
    for (auto& b : _buttons)
        if (b) b->ShowVideoIcon(_currentOpenCount >= _freeCount);
    SetButtonNext(_currentOpenCount >= _chestCount);
}

void ChestManager::SetButtonNext(bool next) {
    if (_nextText) _nextText->SetText(screens::Translate(next ? "NEXT" : "NO THANKS", _nextText.Get()));
    SetButtonAlpha(_nextButton.Get(), next ? 1.f : 0.f);
}

void ChestManager::SetButtonAlpha(engine::Button* button, float alpha) {
    if (!button) return;
    if (engine::Image* img = button->GetComponent<engine::Image>()) img->SetAlpha(alpha);
}

void ChestManager::Next() {
    engine::Ref<ChestManager> self(this);
    screens::ShowInterstitial([self] {
        // Set up from the home screen, the room is left while the game is
        // still in Home: the state does not change, so it clears itself.
        if (self) self->ClearChest();
        Game* g = GAME.Get();
        if (!g) return;
        if (g->state() == Game::States::Home && g->menuHome) g->menuHome->Display();
        // Coming from another state, this reaches ClearChest a second time through OnStateChange;
        // it then finds both lists empty.
        g->SetState(Game::States::Home);
    });
}

void ChestManager::ClearChest() {
    // Gives the next room its free openings again.
    _currentOpenCount = 0;
    if (_canvas) _canvas->SetActive(false);
    for (auto& c : _chests)
        if (c) engine::Destroy(c.Get());
    _chests.clear();
    RemoveButtons();
    // The camera is not moved back; the rig takes it again from here.
    if (engine::CameraBrain* b = Brain(); b && !b->enabled()) b->SetEnabled(true);
}

void ChestManager::RemoveButtons() {
    for (auto& b : _buttons)
        if (b) engine::Destroy(b->gameObject());
    _buttons.clear();
}

// Only Win counts towards the interval; a Lose leaves the count as it is.
void ChestManager::OnStateChange(Game::States state) {
    if (state == Game::States::Home) ClearChest();
    else if (state == Game::States::Win) _currentLevel += 1;
}

void ChestManager::StopPulse() {
    // Killing the tween does not reach a pulse still waiting out its 0.5 s delay. Raising the
    // generation does: the delayed callback compares it with the number it captured and gives up
    // when they differ.
    ++pulseGeneration_;
    pulse_.Kill();
    if (_itemImage) tween::DOKill(_itemImage->transform());
}

void ChestManager::EnableItem(bool enable) {
    _useHiddenItem = enable;
    StopPulse();
    if (!_itemImage) return;
    _itemImage->SetEnabled(enable);
    if (!enable) return;
    engine::Transform* tr = _itemImage->transform();
    // A killed pulse can leave the scale anywhere between 1 and 1.3; starting again from 1 keeps
    // the yoyo swinging between those two.
    tr->SetLocalScale(engine::Vector3(1.f));
    int generation = pulseGeneration_;
    InvokeCallback(0.5f, [this, tr, generation] {
        // A later EnableItem restarted or stopped the pulse meanwhile.
        if (generation != pulseGeneration_ || !_useHiddenItem) return;
        pulse_ = tween::DOScale(tr, 1.3f, 1.f).SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo);
    }, false);
}

void ChestManager::SetItemIcon(const std::shared_ptr<engine::Sprite>& icon) {
    if (_itemImage) _itemImage->SetSprite(icon);
}

using ChestManagerSingleton = ISingleton<ChestManager>;
ENGINE_REGISTER_COMPONENT(Chest, QXBehaviour)
ENGINE_REGISTER_COMPONENT(UI_ChestButton, QXBehaviour)
ENGINE_REGISTER_COMPONENT(ChestManagerSingleton, Module)
ENGINE_REGISTER_COMPONENT(ChestManager, ChestManagerSingleton)
