#pragma once
// The camera rig: the real camera and five virtual cameras (car, helicopter,
// their close "zoom" cameras used inside crowd zones, and the on-foot cop's).
// The chosen follow camera gets priority 20, the other two 10. It softens the
// car camera's follow outside play and fades buildings that stand between the
// camera and the car.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/camera/virtual_camera.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "game/game.h"
#include "game/qx_behaviour.h"

class Cam : public QXBehaviour {
public:
    engine::Ref<engine::Camera> qxCamera;
    engine::Ref<engine::VirtualCamera> vCamCar;
    engine::Ref<engine::VirtualCamera> vCamHelicopter;
    engine::Ref<engine::VirtualCamera> vCamCarZoom;
    engine::Ref<engine::VirtualCamera> vCamHeliZoom;
    engine::Ref<engine::VirtualCamera> vCamPlayer;
    engine::Ref<engine::GameObject> test;   // the building last made transparent

    static constexpr int kChosenPriority = 20;
    static constexpr int kOtherPriority = 10;
    static constexpr float kFadedAlpha = 0.5f;
    static constexpr float kFadeDuration = 0.5f;
    static constexpr float kRayLength = 100.f;

    void SetCarCamera();
    void SetHeliCamera();
    void SetPlayerCamera();
    void SetCamera(bool state);
    void CamZoom(bool isActive);
    void SetDamping(float damping);
    void SetCamFov(float fov);
    void Game_onStateChanged(Game::States state);

    void CheckRaycast();
    void ActivateFade(engine::GameObject* gm);
    void DeFade(engine::GameObject* gm);
    static void ToFadeMode(engine::Material* material);

    // The alpha a building was last sent toward (1 when never faded).
    float WantedAlpha(const engine::GameObject* gm) const;
    // Fades started so far (each one tweens every material of a building).
    int fadesStarted() const { return fadesStarted_; }

    static void Reflect(engine::TypeBuilder<Cam>& t);

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Fade(engine::GameObject* gm, float alpha);
    static void SetPriority(engine::VirtualCamera* v, int priority);
    static void SetLive(engine::VirtualCamera* v, bool on);

    engine::EventToken stateToken_ = 0;
    std::unordered_map<uint64_t, float> wanted_;
    int fadesStarted_ = 0;
};
